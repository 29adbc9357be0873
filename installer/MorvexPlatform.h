// The system calls of the tool that tests replace: the Winsock catalog, the
// security calls and the clock of the quit signal. Defaults are the real
// calls; the real program runs with a default-constructed struct.
#pragma once

#include <winsock2.h>
#include <ws2spi.h>
#include <sporder.h>
#include <windows.h>
#include <aclapi.h>

#include "service/ServiceControl.h"

using AddMandatoryAceFn = BOOL(WINAPI*)(PACL acl, DWORD aceRevision, DWORD aceFlags, DWORD mandatoryPolicy,
                                        PSID labelSid);

// Looks AddMandatoryAce up in advapi32 at run time: systems without
// mandatory labels lack it. nullptr when missing.
AddMandatoryAceFn LookupAddMandatoryAce();

struct MorvexPlatform {
    // Winsock catalog
    decltype(&::WSAStartup) wsaStartup = ::WSAStartup;
    decltype(&::WSACleanup) wsaCleanup = ::WSACleanup;
    decltype(&::WSCEnumProtocols) enumProtocols = ::WSCEnumProtocols;
    decltype(&::WSCInstallProvider) installProvider = ::WSCInstallProvider;
    decltype(&::WSCDeinstallProvider) deinstallProvider = ::WSCDeinstallProvider;
    decltype(&::WSCWriteProviderOrder) writeProviderOrder = ::WSCWriteProviderOrder;

    // Security of the shared registry keys
    decltype(&::RegSetKeySecurity) regSetKeySecurity = ::RegSetKeySecurity;
    decltype(&::SetNamedSecurityInfoW) setNamedSecurityInfo = ::SetNamedSecurityInfoW;
    AddMandatoryAceFn (*lookupAddMandatoryAce)() = LookupAddMandatoryAce;

    // Clock of the quit signal
    decltype(&::Sleep) sleep = ::Sleep;
    decltype(&::GetTickCount64) tickCount = ::GetTickCount64;

    // The service that -isrv and -usrv act on.
    const wchar_t* serviceName = kServiceName;
};
