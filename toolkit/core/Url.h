// Web addresses: taking an http or https address apart, and escaping the
// characters a request line cannot carry.
#pragma once

#include <cstdint>
#include <string>

struct TUrlParts {
    std::wstring Scheme;  // "http" or "https", lower case
    std::wstring Host;    // as written; an IPv6 address keeps its brackets
    uint16_t Port = 0;    // the scheme's port when none is written
    std::wstring Path;    // path and query, "/" at least; never the fragment
};

// Splits an absolute http or https address. False for any other scheme, an
// empty host, a bad port, or user information before the host (credentials
// never travel in an address here).
bool CrackUrl(const std::wstring& url, TUrlParts& parts);

// Escapes, as %XX of their UTF-8 bytes, the characters that may not appear
// in an address: controls, space, non-ASCII letters, " < > \ ^ ` { | } and a
// '%' that does not begin an escape. Reserved and unreserved characters and
// escapes already present stay as they are, so encoding twice changes
// nothing.
std::wstring PercentEncodeUrl(const std::wstring& url);
