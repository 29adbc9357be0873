// The test CA of http_test_server.py, trusted by the machine for one test
// run. A process reads the trusted roots once, so the CA is added and
// removed by a child process (the test program started again with
// "--add-test-ca" or "--remove-test-ca"), before the tests' process has
// read them.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testca {

inline std::wstring Env(const wchar_t* name) {
    const wchar_t* value = _wgetenv(name);
    return value ? value : L"";
}

inline std::string ReadTestCa() {
    std::ifstream file(std::filesystem::path(Env(L"VX_HTTP_TEST_CA")), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

inline HCERTSTORE OpenMachineRoot() {
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
}

// The subject of the CA that http_test_server.py makes.
constexpr wchar_t kTestCaName[] = L"Vantrelix HTTP Client Test CA";

// Adds the test CA to the machine's trusted roots, or takes it out again.
// The registry store itself: the system store's copy in Wine forgets the
// removal.
// Run in a process of its own: a process reads the trusted roots once, so
// the tests' process must not have read them before the CA is there.
inline int ChangeTestCa(bool add) {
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

inline DWORD RunSelf(const wchar_t* argument) {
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

}  // namespace testca

// Trusts the test CA for the run; add it with
// ::testing::AddGlobalTestEnvironment(new TrustTestCa).
using testca::TrustTestCa;

// Handles the child's arguments: true (with its exit code) when this process
// is the child that adds or removes the CA.
inline bool HandleTestCaArgument(int argc, char** argv, int& code) {
    if (argc != 2) return false;
    std::string arg = argv[1];
    if (arg == "--add-test-ca") code = testca::ChangeTestCa(true);
    else if (arg == "--remove-test-ca") code = testca::ChangeTestCa(false);
    else return false;
    return true;
}
