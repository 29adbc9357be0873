// The tool's dispatcher: the first argument is the switch, compared
// case-sensitively; each run performs one action and ends with its exit code.
#pragma once

#include <string>
#include <vector>

#include "installer/MorvexPlatform.h"

// args are the arguments after the program name, quotes already removed by
// the runtime. Returns the process exit code: 1 when -i, -u, -isrv or -usrv
// failed, else 0. Nothing escapes.
int RunMorvex(const std::vector<std::wstring>& args, const MorvexPlatform& p = {});

// The provider path as written into the catalog: quote characters removed,
// made absolute. False when it does not name an existing file, so that no
// socket-using process ever resolves it through its DLL search order.
bool ResolveProviderPath(const std::wstring& given, std::wstring& fullPath);

// The service's command line: the absolute program path in quotes, then
// " -srv". Unquoted, a path with spaces lets a program placed at the first
// space run as LocalSystem.
std::wstring ServiceCommandLine(const std::wstring& programPath);
