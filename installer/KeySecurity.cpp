/*
 * Builds an open security descriptor and applies it to a registry key or a file-system object. The
 * descriptor holds a DACL that gives Everyone kOpenAccessMask, inherited by child containers and
 * objects, and, where the system can build one, a Low mandatory label with no-write-up in the
 * SACL. SetRegistryKeysSecurity creates each key of kOpenKeys under the store root and passes its
 * open handle to SetMyObjectSecurity. SetMyObjectSecurity builds both lists and falls back to the
 * DACL alone when the label cannot be built or applied. The calls that tests replace go through
 * MorvexPlatform, and failures come back as errorText and error-log lines rather than exceptions.
 */
#include "installer/KeySecurity.h"

#include <vector>

#include "common/Constants.h"
#include "common/Handles.h"
#include "common/LogWriter.h"
#include "common/RegistryStore.h"
#include "common/StepLog.h"
#include "common/Text.h"

namespace {

// Size of each ACL buffer in bytes; an ACL header plus one allowed ACE or one label ACE fits well
// within it.
constexpr DWORD kAclBytes = 1024;

// A SID from AllocateAndInitializeSid, freed with FreeSid.
class UniqueSid {
public:
    UniqueSid() = default;
    ~UniqueSid() {
        if (sid_) FreeSid(sid_);
    }
    // Not copyable, so the SID is freed exactly once, by the single owner.
    UniqueSid(const UniqueSid&) = delete;
    UniqueSid& operator=(const UniqueSid&) = delete;
    // Gives AllocateAndInitializeSid the address of the held pointer to fill; a SID already held
    // is not freed first, so it is used on a fresh object.
    PSID* put() { return &sid_; }
    PSID get() const { return sid_; }

private:
    PSID sid_ = nullptr;
};

// Applies the descriptor's parts named by info to the key or the file.
DWORD Apply(const MorvexPlatform& p, const std::wstring& objectName, HKEY key, SECURITY_INFORMATION info,
            SECURITY_DESCRIPTOR& sd, PACL dacl, PACL sacl) {
    // An empty name selects the registry path, where only the descriptor is passed and dacl and
    // sacl reach the key through it.
    if (objectName.empty()) return p.regSetKeySecurity(key, info, &sd);
    // SetNamedSecurityInfoW takes a non-const name, so a writable copy is handed over.
    std::wstring name = objectName;
    // Owner and group are left unchanged; the SACL is passed only when the label is among the
    // parts being set.
    return p.setNamedSecurityInfo(name.data(), SE_FILE_OBJECT, info, nullptr, nullptr, dacl,
                                  (info & LABEL_SECURITY_INFORMATION) ? sacl : nullptr);
}

}  // namespace

std::wstring SystemErrorMessage(DWORD code) {
    std::wstring text = SystemErrorText(code);
    // Falls back to a generic text when the system has none; code 12345 without a message gives
    // "system error 12345".
    return text.empty() ? L"system error " + std::to_wstring(code) : text;
}

AddMandatoryAceFn LookupAddMandatoryAce() {
    // advapi32 is linked in, so the module stays loaded for the process.
    HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
    // Loaded only when not already present; the module is never freed.
    if (!advapi) advapi = LoadLibraryW(L"advapi32.dll");
    if (!advapi) return nullptr;
    // The cast goes through void* to turn the FARPROC into the typed pointer; GetProcAddress gives
    // nullptr when the export is missing.
    return reinterpret_cast<AddMandatoryAceFn>(reinterpret_cast<void*>(GetProcAddress(advapi, "AddMandatoryAce")));
}

bool SetMyObjectSecurity(const std::wstring& objectName, HKEY key, std::wstring& errorText, bool log,
                         const MorvexPlatform& p) {
    // "err inst (" + step + ") - [SetMyObjectSecurity]" + detail: the step is
    // "result=false" for a refusal and "except:" + the step reached for a
    // failure that was thrown.
    TStepLog steps(L"err inst (", L"SetMyObjectSecurity", L"", [](const std::wstring& line) { WriteErrorLog(line); });
    // Works on a copy, so the "result=false" step does not replace the numbered step that the
    // catch handler reports.
    auto refused = [&steps](const std::wstring& message) {
        TStepLog line = steps;
        line.Step(L"result=false");
        return line.Fail(L" [errmsg=" + message + L"]");
    };
    try {
        // Cleared first; after a successful DACL-only fallback it can still hold the message of
        // the label attempt that failed.
        errorText.clear();
        SECURITY_DESCRIPTOR sd;
        InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
        std::vector<BYTE> daclBytes(kAclBytes);
        PACL dacl = reinterpret_cast<PACL>(daclBytes.data());
        InitializeAcl(dacl, kAclBytes, ACL_REVISION);

        DWORD sidSize = 0;
        // The first call only asks for the size; a zero answer falls back to
        // SECURITY_MAX_SID_SIZE.
        CreateWellKnownSid(WinWorldSid, nullptr, nullptr, &sidSize);
        std::vector<BYTE> everyone(sidSize ? sidSize : SECURITY_MAX_SID_SIZE);
        sidSize = static_cast<DWORD>(everyone.size());
        if (!CreateWellKnownSid(WinWorldSid, nullptr, everyone.data(), &sidSize)) {
            errorText = SystemErrorMessage(GetLastError());
            return refused(errorText);
        }

        steps.Step(1);
        // Short-circuits: when the ACE cannot be added the DACL is not set, and GetLastError then
        // reports the ACE failure.
        bool daclReady = AddAccessAllowedAceEx(dacl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                               kOpenAccessMask, everyone.data()) &&
                         SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE);
        steps.Step(2);
        if (!daclReady) {
            errorText = SystemErrorMessage(GetLastError());
            return refused(errorText);
        }

        // The Low label with no-write-up lets Low-integrity programs write
        // below the key. Systems without labels get the DACL alone.
        steps.Step(3);
        bool labelled = false;
        std::vector<BYTE> saclBytes;
        PACL sacl = nullptr;
        UniqueSid lowLabel;
        SID_IDENTIFIER_AUTHORITY labelAuthority = SECURITY_MANDATORY_LABEL_AUTHORITY;
        // One sub-authority, the Low RID; when this fails errorText gets the reason and the code
        // goes on to the DACL-only path.
        if (AllocateAndInitializeSid(&labelAuthority, 1, SECURITY_MANDATORY_LOW_RID, 0, 0, 0, 0, 0, 0, 0,
                                     lowLabel.put())) {
            // Without AddMandatoryAce the label is skipped and errorText stays empty, so the
            // fallback log line has an empty errmsg.
            if (AddMandatoryAceFn addMandatoryAce = p.lookupAddMandatoryAce()) {
                steps.Step(4);
                saclBytes.assign(kAclBytes, 0);
                sacl = reinterpret_cast<PACL>(saclBytes.data());
                bool saclReady = InitializeAcl(sacl, kAclBytes, ACL_REVISION) &&
                                 addMandatoryAce(sacl, ACL_REVISION_DS, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                                 SYSTEM_MANDATORY_LABEL_NO_WRITE_UP, lowLabel.get()) &&
                                 SetSecurityDescriptorSacl(&sd, TRUE, sacl, FALSE);
                steps.Step(5);
                if (!saclReady) {
                    errorText = SystemErrorMessage(GetLastError());
                } else {
                    steps.Step(6);
                    // DACL and label are applied in one call; only a success here sets labelled.
                    DWORD rc = Apply(p, objectName, key, DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION,
                                     sd, dacl, sacl);
                    if (rc != ERROR_SUCCESS)
                        errorText = SystemErrorMessage(rc);
                    else
                        labelled = true;
                }
                steps.Step(7);
                // A descriptor of the DACL alone for the fallback: clearing the
                // SACL flag would leave its pointer behind.
                InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
                SetSecurityDescriptorDacl(&sd, TRUE, dacl, FALSE);
            }
        } else {
            errorText = SystemErrorMessage(GetLastError());
        }

        bool result = labelled;
        // Reached on every label failure and when labels are unsupported; the rebuilt descriptor
        // carries the DACL alone.
        if (!labelled) {
            // The label failure is logged only on request, before the fallback is tried.
            if (log)
                WriteErrorLog(L"err inst - [SetMyObjectSecurity] [not MandatoryAce] [errmsg=" + errorText + L"]");
            DWORD rc = Apply(p, objectName, key, DACL_SECURITY_INFORMATION, sd, dacl, nullptr);
            result = rc == ERROR_SUCCESS;
            if (!result) errorText = SystemErrorMessage(rc);
        }
        // A failed fallback is logged as a refusal; refused's return value is not needed because
        // result is already false.
        if (!result) refused(errorText);
        return result;
    } catch (...) {
        // The step line records where the throw happened: "except:" followed by the last step
        // reached.
        steps.Step(L"except:" + steps.Current());
        return steps.Fail();
    }
}

void SetRegistryKeysSecurity(const MorvexPlatform& p) {
    StoreRoot root = GetStoreRoot();
    // Keys are made in the order of kOpenKeys, each independently.
    for (const wchar_t* name : kOpenKeys) {
        std::wstring path = StorePath(root.path, name);
        UniqueHKey key;
        // KEY_ALL_ACCESS carries WRITE_DAC and WRITE_OWNER, which the DACL
        // and the label need.
        LSTATUS rc = RegCreateKeyExW(root.hive, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS | kRegistryView, nullptr, key.put(), nullptr);
        if (rc != ERROR_SUCCESS) {
            key.release();
            // Setup programs never see the outcome: the log is all there is.
            WriteErrorLog(L"err inst - [SetRegistryKeysSecurity] [key=" + path + L"] [errmsg=" +
                          SystemErrorMessage(rc) + L"]");
            // A key that cannot be created is logged and skipped, so the remaining keys are still
            // processed.
            continue;
        }
        std::wstring errorText;
        // The empty name selects the key path; errorText is discarded and log is true, so a
        // fallback to the DACL is recorded.
        SetMyObjectSecurity(L"", key.get(), errorText, true, p);
    }
}
