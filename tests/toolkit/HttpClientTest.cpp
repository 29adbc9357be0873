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

std::string ReadTestCa() {
    std::ifstream file(std::filesystem::path(Env(L"VX_HTTP_TEST_CA")), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

HCERTSTORE OpenMachineRoot() {
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
}

// The subject of the CA that http_test_server.py makes.
constexpr wchar_t kTestCaName[] = L"Vantrelix HTTP Client Test CA";

// Adds the test CA to the machine's trusted roots, or takes it out again.
// The registry store itself: the system store's copy in Wine forgets the
// removal.
// Run in a process of its own: a process reads the trusted roots once, so
// the tests' process must not have read them before the CA is there.
int ChangeTestCa(bool add) {
    std::string der = ReadTestCa();
    PCCERT_CONTEXT ca = CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                     static_cast<DWORD>(der.size()));
    HCERTSTORE store = OpenMachineRoot();
    int result = 1;
    if (ca && store && add) {
        if (CertAddCertificateContextToStore(store, ca, CERT_STORE_ADD_REPLACE_EXISTING, nullptr)) result = 0;
    } else if (store) {
        // Every copy, those of runs that ended early too.
        result = 0;
        while (PCCERT_CONTEXT found = CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SUBJECT_STR,
                                                                 kTestCaName, nullptr)) {
            if (!CertDeleteCertificateFromStore(found)) result = 1;  // frees found either way
            if (result) break;
        }
    }
    if (store) CertCloseStore(store, 0);
    if (ca) CertFreeCertificateContext(ca);
    return result;
}

DWORD RunSelf(const wchar_t* argument) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(self) + L"\" " + argument;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return GetLastError();
    WaitForSingleObject(process.hProcess, 30000);
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Trusts the test CA for the run.
class TrustTestCa : public ::testing::Environment {
public:
    void SetUp() override {
        ASSERT_FALSE(Env(L"VX_HTTP_PORT").empty()) << "run through http_test_server.py (ctest)";
        ASSERT_EQ(RunSelf(L"--add-test-ca"), 0u) << "the test CA was not added";
    }
    void TearDown() override { EXPECT_EQ(RunSelf(L"--remove-test-ca"), 0u) << "the test CA was not removed"; }
};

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
    if (argc == 2 && std::string(argv[1]) == "--add-test-ca") return ChangeTestCa(true);
    if (argc == 2 && std::string(argv[1]) == "--remove-test-ca") return ChangeTestCa(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
