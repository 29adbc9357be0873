/*
 * Splits http and https addresses into scheme, host, port and path, and percent-encodes addresses
 * for sending. CrackUrl refuses other schemes, user information and bad ports, and leaves parts
 * empty on failure. PercentEncodeUrl keeps address characters and existing escapes, and turns
 * everything else into UTF-8 escapes.
 */
#include "toolkit/core/Url.h"

#include <windows.h>

#include <cwctype>

namespace {

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

// Unreserved and reserved characters of an address, and nothing else.
bool IsAddressChar(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    for (const char* p = "-._~:/?#[]@!$&'()*+,;="; *p; ++p)
        if (c == static_cast<unsigned char>(*p)) return true;
    return false;
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

}  // namespace

bool CrackUrl(const std::wstring& url, TUrlParts& parts) {
    parts = TUrlParts{};
    size_t colon = url.find(L"://");
    if (colon == std::wstring::npos) return false;
    // The scheme is lowercased for the comparison and the result; the host keeps its case.
    std::wstring scheme = Lower(url.substr(0, colon));
    uint16_t defaultPort = 0;
    if (scheme == L"http") {
        defaultPort = 80;
    } else if (scheme == L"https") {
        defaultPort = 443;
    } else {
        return false;
    }

    size_t start = colon + 3;
    size_t end = url.find_first_of(L"/?#", start);
    if (end == std::wstring::npos) end = url.size();
    std::wstring authority = url.substr(start, end - start);
    if (authority.find(L'@') != std::wstring::npos) return false;

    // The port follows the last colon, unless that colon is inside an IPv6
    // address in brackets.
    std::wstring host = authority;
    uint32_t port = defaultPort;
    size_t portColon = authority.rfind(L':');
    size_t bracket = authority.rfind(L']');
    // In "[::1]:8080" the last colon comes after the bracket, giving port 8080 and host "[::1]";
    // "[::1]" alone keeps the default port.
    if (portColon != std::wstring::npos && (bracket == std::wstring::npos || portColon > bracket)) {
        std::wstring digits = authority.substr(portColon + 1);
        host = authority.substr(0, portColon);
        if (digits.empty() || digits.size() > 5) return false;
        port = 0;
        for (wchar_t c : digits) {
            if (c < L'0' || c > L'9') return false;
            port = port * 10 + static_cast<uint32_t>(c - L'0');
        }
        // Five digits still allow 65536 to 99999, which are refused here along with port 0.
        if (port == 0 || port > 65535) return false;
    }
    if (host.empty()) return false;

    std::wstring path = url.substr(end);
    size_t hash = path.find(L'#');
    if (hash != std::wstring::npos) path.erase(hash);
    // The query stays in the path and the fragment is dropped. An empty path becomes "/", and
    // "?q=1" becomes "/?q=1".
    if (path.empty() || path[0] != L'/') path.insert(0, L"/");

    parts.Scheme = scheme;
    parts.Host = host;
    parts.Port = static_cast<uint16_t>(port);
    parts.Path = path;
    return true;
}

std::wstring PercentEncodeUrl(const std::wstring& url) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    for (size_t i = 0; i < url.size(); ++i) {
        wchar_t c = url[i];
        if (c == L'%' && i + 2 < url.size() && IsHexDigit(url[i + 1]) && IsHexDigit(url[i + 2])) {
            // An existing escape is copied from its "%", and its two hex digits then pass as
            // address characters.
            out += c;
            continue;
        }
        if (c < 0x80 && IsAddressChar(static_cast<unsigned char>(c))) {
            out += c;
            continue;
        }
        // A surrogate pair is one character of four UTF-8 bytes.
        size_t units = (c >= 0xD800 && c <= 0xDBFF && i + 1 < url.size()) ? 2 : 1;
        char bytes[8];
        // A lone "%", a space or any non-ASCII character ends up here. A space gives "%20", and
        // U+00E9 gives the bytes C3 A9, written as "%C3%A9".
        int n = WideCharToMultiByte(CP_UTF8, 0, url.data() + i, static_cast<int>(units), bytes, sizeof bytes, nullptr,
                                    nullptr);
        for (int b = 0; b < n; ++b) {
            auto byte = static_cast<unsigned char>(bytes[b]);
            out += L'%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
        // Skips the low surrogate that was already encoded with its pair.
        i += units - 1;
    }
    return out;
}
