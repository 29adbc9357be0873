// Opening the maker's web pages in the user's browser. The user interface
// may run as the system account (started by the service), so the browser is
// the one the console user registered, started with that user's token.
#pragma once

#include <windows.h>

#include <string>

#include "common/Handles.h"

// The user token of the session the user interface runs in, with its user's
// SID as text. Invalid (and "") when it cannot be had: querying a session's
// token needs the system account's rights.
struct TConsoleUser {
    UniqueHandle token;
    std::wstring sid;
};
TConsoleUser GetConsoleUserToken();

// The browser of the "http" class: the console user's own
// (HKEY_USERS\<SID>_Classes) when the token has a SID, else the machine's
// (HKEY_CLASSES_ROOT). "iexplore.exe" when neither names a program. The
// token is handed on.
struct TDefaultBrowser {
    UniqueHandle token;
    std::wstring browser;
};
TDefaultBrowser GetDefaultBrowser();

// An address fit for a browser's command line: after trimming, http:// or
// https:// (any case) followed by no quote, blank or control character.
// Returns the trimmed address, "" when it is not one.
std::wstring CleanWebAddress(const std::wstring& address);

// Opens the address in the browser; an address that is not a plain web
// address starts nothing. Nothing is reported.
void OpenUrl(const std::wstring& address);
