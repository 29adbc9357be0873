// THttpClient against the scripted servers of http_test_server.py: plain
// HTTP on 127.0.0.1, HTTPS on localhost with a certificate of a test CA that
// the test trusts for its run, and HTTPS with an untrusted certificate.
#include <winsock2.h>

#include <windows.h>

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "tests/support/TestCa.h"
#include "toolkit/core/HttpClient.h"

namespace {

std::wstring Env(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

std::wstring Plain(const std::wstring& path) { return L"http://127.0.0.1:" + Env(L"VX_HTTP_PORT") + path; }
std::wstring Secure(const std::wstring& path) { return L"https://localhost:" + Env(L"VX_HTTPS_PORT") + path; }

std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 251);
    return s;
}

const auto* const kTrust = ::testing::AddGlobalTestEnvironment(new TrustTestCa);

void ExpectFailure(THttpClient& client, const std::wstring& url, THttpErrorKind kind) {
    try {
        client.GetBytes(url);
        ADD_FAILURE() << "no failure";
    } catch (const EHttpError& e) {
        EXPECT_EQ(e.Kind(), kind) << e.what();
    }
}

ULONGLONG Since(ULONGLONG start) { return GetTickCount64() - start; }

TEST(HttpClientTest, ReturnsTheBodyByteForByte) {
    THttpClient client;
    for (size_t n : {0u, 1u, 65536u, 65537u, 300000u}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(client.GetBytes(Plain(L"/bytes/" + std::to_wstring(n))), Pattern(n));
        EXPECT_EQ(client.StatusCode(), 200);
    }
}

TEST(HttpClientTest, DecodesTextAsUtf8) {
    THttpClient client;
    EXPECT_EQ(client.GetText(Plain(L"/text")), L"Привет, мир\n");
    EXPECT_EQ(client.GetText(Plain(L"/text-bom")), L"Привет, мир\n");
}

TEST(HttpClientTest, SendsItsThreeHeadersAndNoCredentials) {
    THttpClient client;
    std::string echo = client.GetBytes(Plain(L"/echo"));
    EXPECT_NE(echo.find("\nUser-Agent: firewall\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("\nAccept: text/html, */*\n"), std::string::npos) << echo;
    EXPECT_NE(echo.find("\nAccept-Language: ru\n"), std::string::npos) << echo;
    EXPECT_EQ(echo.find("Authorization"), std::string::npos) << echo;
    EXPECT_EQ(echo.find("Cookie"), std::string::npos) << echo;
}

TEST(HttpClientTest, NeverSendsBackACookie) {
    THttpClient client;
    // Set on the way through a redirect, where a client that keeps cookies
    // sends it at once, and on the next request of the same session.
    std::string afterRedirect = client.GetBytes(Plain(L"/cookie-redirect"));
    EXPECT_EQ(afterRedirect.rfind("PATH /echo\n", 0), 0u) << afterRedirect;
    EXPECT_EQ(afterRedirect.find("vxsession"), std::string::npos) << afterRedirect;
    std::string next = client.GetBytes(Plain(L"/echo"));
    EXPECT_EQ(next.find("vxsession"), std::string::npos) << next;
}

TEST(HttpClientTest, FollowsRedirectsExceptFromHttpsToHttp) {
    THttpClient client;
    struct Case {
        const char* name;
        std::wstring url;
        bool followed;
    } const cases[] = {
        {"HttpToHttp", Plain(L"/redirect?to=/echo/moved"), true},
        {"HttpsToHttps", Secure(L"/redirect?to=") + Secure(L"/echo/moved"), true},
        {"HttpsToHttp", Secure(L"/redirect?to=") + Plain(L"/echo/moved"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.followed) {
            std::string echo = client.GetBytes(c.url);
            EXPECT_EQ(echo.rfind("PATH /echo/moved\n", 0), 0u) << echo;
        } else {
            EXPECT_THROW(client.GetBytes(c.url), EHttpError);
        }
    }
}

TEST(HttpClientTest, EncodesTheAddressOnlyWhenAsked) {
    THttpClient client;
    EXPECT_FALSE(client.EncodeUrl());
    // As it stands: an escape already there is neither decoded nor escaped
    // again.
    EXPECT_EQ(client.GetBytes(Plain(L"/echo/a%20b")).rfind("PATH /echo/a%20b\n", 0), 0u);

    client.SetEncodeUrl(true);
    std::string echo = client.GetBytes(Plain(L"/echo/a b/файл?q=x y"));
    EXPECT_EQ(echo.rfind("PATH /echo/a%20b/%D1%84%D0%B0%D0%B9%D0%BB?q=x%20y\n", 0), 0u) << echo;
}

TEST(HttpClientTest, ServesHttpsWithATrustedCertificateOnly) {
    THttpClient client;
    EXPECT_EQ(client.GetBytes(Secure(L"/bytes/1000")), Pattern(1000));
    std::wstring untrusted = L"https://localhost:" + Env(L"VX_HTTPS_UNTRUSTED_PORT") + L"/bytes/10";
    ExpectFailure(client, untrusted, THttpErrorKind::Network);
}

// A port where nothing listens: bound once, then let go.
std::wstring ClosedPort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    closesocket(s);
    return std::to_wstring(ntohs(address.sin_port));
}

TEST(HttpClientTest, ReportsEachKindOfFailure) {
    struct Case {
        const char* name;
        std::wstring url;
        THttpErrorKind kind;
        int status;
    } const cases[] = {
        {"NotFound", Plain(L"/status/404"), THttpErrorKind::Status, 404},
        {"ServerError", Plain(L"/status/500"), THttpErrorKind::Status, 500},
        {"Dropped", Plain(L"/drop"), THttpErrorKind::Network, 0},
        {"Refused", L"http://127.0.0.1:" + ClosedPort() + L"/echo", THttpErrorKind::Network, 0},
        {"OtherScheme", L"ftp://127.0.0.1/echo", THttpErrorKind::BadUrl, 0},
        {"Credentials", L"http://user:secret@127.0.0.1:" + Env(L"VX_HTTP_PORT") + L"/echo", THttpErrorKind::BadUrl, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THttpClient client;
        try {
            client.GetBytes(c.url);
            ADD_FAILURE() << "no failure";
        } catch (const EHttpError& e) {
            EXPECT_EQ(e.Kind(), c.kind) << e.what();
            EXPECT_EQ(e.StatusCode(), c.status);
        }
    }
}

TEST(HttpClientTest, ReadTimeoutEndsASilentServer) {
    THttpClient client;
    client.SetReadTimeout(500);
    ULONGLONG start = GetTickCount64();
    ExpectFailure(client, Plain(L"/silent/5"), THttpErrorKind::Timeout);
    EXPECT_GE(Since(start), 400u);
    EXPECT_LT(Since(start), 2500u);
}

TEST(HttpClientTest, TimeLimitEndsATricklingServer) {
    // Each byte comes well within the read time-out; only the total limit
    // can end it.
    THttpClient client;
    client.SetReadTimeout(2000);
    client.SetTimeLimit(1000);
    ULONGLONG start = GetTickCount64();
    ExpectFailure(client, Plain(L"/trickle/100/100"), THttpErrorKind::TimeLimit);
    EXPECT_GE(Since(start), 900u);
    EXPECT_LT(Since(start), 2500u);
}

TEST(HttpClientTest, SizeLimitRefusesLargerBodies) {
    struct Case {
        const char* name;
        std::wstring route;
        bool accepted;
    } const cases[] = {
        {"Exact", L"/bytes/4096", true},
        {"Announced", L"/big/4097", false},
        {"AnnouncedHuge", L"/big/1000000000", false},
        {"Unannounced", L"/unsized/70000", false},
        {"UnannouncedSmall", L"/unsized/100", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        THttpClient client;
        client.SetMaxSize(4096);
        if (c.accepted) {
            EXPECT_NO_THROW(client.GetBytes(Plain(c.route)));
        } else {
            ExpectFailure(client, Plain(c.route), THttpErrorKind::SizeLimit);
        }
    }
}

TEST(HttpClientTest, AbortFromAnotherThreadEndsTheRequestAtOnce) {
    THttpClient client;
    ULONGLONG abortedAt = 0;
    std::thread aborter([&] {
        Sleep(500);
        abortedAt = GetTickCount64();
        client.Abort();
    });
    ULONGLONG start = GetTickCount64();
    ExpectFailure(client, Plain(L"/trickle/100/200"), THttpErrorKind::Aborted);
    ULONGLONG end = GetTickCount64();
    aborter.join();
    EXPECT_GE(end - start, 400u);
    EXPECT_LT(end - abortedAt, 1000u);

    // It stays aborted: the next request does not start.
    EXPECT_TRUE(client.Aborted());
    start = GetTickCount64();
    ExpectFailure(client, Plain(L"/bytes/10"), THttpErrorKind::Aborted);
    EXPECT_LT(Since(start), 200u);
}

TEST(HttpClientTest, WhatTheSinkThrowsReachesTheCaller) {
    THttpClient client;
    EXPECT_THROW(
        client.Get(Plain(L"/bytes/100000"), [](const uint8_t*, size_t) { throw std::runtime_error("enough"); }),
        std::runtime_error);
    // The client is fit for the next request.
    EXPECT_EQ(client.GetBytes(Plain(L"/bytes/10")), Pattern(10));
}

}  // namespace

int main(int argc, char** argv) {
    if (int code = 0; HandleTestCaArgument(argc, argv, code)) return code;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
