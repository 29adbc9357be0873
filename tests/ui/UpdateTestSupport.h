// What the update road's tests share: the addresses and files folder of the
// scripted web servers around the program (http_test_server.py), the site
// root the platform struct hands the updater, version files, digests as
// text, and a wait that runs the main thread's side of the threads.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/TestCa.h"
#include "tests/ui/UiTestSupport.h"
#include "toolkit/core/Sha256.h"
#include "toolkit/core/Threads.h"

inline std::wstring SecureRoot() { return L"https://localhost:" + testca::Env(L"VX_HTTPS_PORT") + L"/files"; }
inline std::wstring PlainRoot() { return L"http://127.0.0.1:" + testca::Env(L"VX_HTTP_PORT") + L"/files"; }
// The server's files folder as this program sees it, with a backslash.
inline std::wstring ServedFolder() { return testca::Env(L"VX_HTTP_FILES") + L"\\"; }

// The site root the updater is given (platform siteRoot = &TestSiteRoot).
inline std::wstring SiteRoot;
inline std::wstring TestSiteRoot() { return SiteRoot; }

inline std::string HexOf(const TSha256Digest& d) { return Narrow(Sha256Text(d)); }

inline std::string FileDigestHex(const std::wstring& path) {
    TSha256Digest d = {};
    Sha256OfFile(path, d);
    return HexOf(d);
}

inline std::string VersionFile(const std::string& version, const std::string& url, const std::string& sha) {
    return "<xml><version>" + version + "</version><url>" + url + "</url><sha256>" + sha + "</sha256></xml>";
}

// Runs the main thread's side of the threads until done() holds or the
// limit passes.
template <class F>
bool SyncUntil(F done, DWORD limitMs = 20000) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < limitMs;) {
        if (done()) return true;
        CheckSynchronize(10);
    }
    return done();
}
