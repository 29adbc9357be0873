// Taking addresses apart and escaping what a request line cannot carry.
#include <gtest/gtest.h>

#include "toolkit/core/Url.h"

namespace {

TEST(UrlTest, CracksHttpAndHttpsAddresses) {
    struct Case {
        const wchar_t* url;
        bool valid;
        const wchar_t* scheme;
        const wchar_t* host;
        uint16_t port;
        const wchar_t* path;
    } const cases[] = {
        {L"https://example.com/version.xml", true, L"https", L"example.com", 443, L"/version.xml"},
        {L"HTTP://Example.com", true, L"http", L"Example.com", 80, L"/"},
        {L"http://127.0.0.1:8080/a/b?c=d#top", true, L"http", L"127.0.0.1", 8080, L"/a/b?c=d"},
        {L"http://host?q=1", true, L"http", L"host", 80, L"/?q=1"},
        {L"https://[::1]:8443/x", true, L"https", L"[::1]", 8443, L"/x"},
        {L"https://[::1]/x", true, L"https", L"[::1]", 443, L"/x"},
        {L"ftp://host/file", false, nullptr, nullptr, 0, nullptr},
        {L"host/path", false, nullptr, nullptr, 0, nullptr},
        {L"http:///path", false, nullptr, nullptr, 0, nullptr},
        {L"http://host:/x", false, nullptr, nullptr, 0, nullptr},
        {L"http://host:0/x", false, nullptr, nullptr, 0, nullptr},
        {L"http://host:65536/x", false, nullptr, nullptr, 0, nullptr},
        {L"http://host:12a/x", false, nullptr, nullptr, 0, nullptr},
        {L"http://user:pass@host/x", false, nullptr, nullptr, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.url)));
        TUrlParts parts;
        ASSERT_EQ(CrackUrl(c.url, parts), c.valid);
        if (!c.valid) continue;
        EXPECT_EQ(parts.Scheme, c.scheme);
        EXPECT_EQ(parts.Host, c.host);
        EXPECT_EQ(parts.Port, c.port);
        EXPECT_EQ(parts.Path, c.path);
    }
}

TEST(UrlTest, PercentEncodesWhatAnAddressCannotHold) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } const cases[] = {
        {L"https://example.com/a/b.txt?x=1&y=2#f", L"https://example.com/a/b.txt?x=1&y=2#f"},
        {L"http://h/a b", L"http://h/a%20b"},
        {L"http://h/файл", L"http://h/%D1%84%D0%B0%D0%B9%D0%BB"},
        {L"http://h/\U0001F600", L"http://h/%F0%9F%98%80"},
        {L"http://h/a%20b%2fc", L"http://h/a%20b%2fc"},
        {L"http://h/100%", L"http://h/100%25"},
        {L"http://h/%zz", L"http://h/%25zz"},
        {L"http://h/\"<>\\^`{|}", L"http://h/%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {L"http://h/-._~:@!$&'()*+,;=[]", L"http://h/-._~:@!$&'()*+,;=[]"},
        {L"http://h/\t\r\n", L"http://h/%09%0D%0A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.in)));
        EXPECT_EQ(PercentEncodeUrl(c.in), c.out);
        EXPECT_EQ(PercentEncodeUrl(c.out), c.out);  // twice is once
    }
}

}  // namespace
