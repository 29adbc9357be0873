#include "ui/network/uThreadUpdate.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

#include "common/Constants.h"
#include "common/Handles.h"
#include "common/RegistryStore.h"
#include "common/StoreContract.h"
#include "service/ServiceControl.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/core/Url.h"
#include "ui/app/FolderTree.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/ProcessStart.h"
#include "ui/app/UiPlatform.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/store/FirewallUnit.h"

TMyUpdater* MyUpdater = nullptr;
std::atomic<TUpdateThread*> RunningDownload = nullptr;

namespace {

std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

bool FileExistsW(const std::wstring& path) {
    DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Takes the text between <tag> and </tag> from the front part of work (the
// tags found without regard to case) and cuts work to what follows <tag>.
bool TakeElement(std::wstring& work, const std::wstring& tag, std::wstring& value) {
    size_t open = Lower(work).find(L"<" + tag + L">");
    if (open == std::wstring::npos) return false;
    work.erase(0, open + tag.size() + 2);
    size_t close = Lower(work).find(L"</" + tag + L">");
    if (close == std::wstring::npos) return false;
    value = Trim(work.substr(0, close));
    return true;
}

// The digest of an open file's contents, read from its start.
bool Sha256OfOpenFile(HANDLE file, TSha256Digest& digest) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
    TSha256 hash;
    char block[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, block, sizeof block, &got, nullptr)) return false;
        if (got == 0) break;
        hash.Update(block, got);
    }
    digest = hash.Finish();
    return true;
}

// Waits for the process while the message queue is served, at most limitMs.
// True when it ended; code then holds its exit code.
bool WaitServingMessages(HANDLE process, DWORD limitMs, DWORD& code) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= limitMs) break;
        DWORD r = MsgWaitForMultipleObjects(1, &process, FALSE, limitMs - elapsed, QS_ALLINPUT);
        if (r == WAIT_OBJECT_0) break;
        if (r != WAIT_OBJECT_0 + 1) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(process, &code) != FALSE;
}

}  // namespace

bool UpdateDeclinedRecently() {
    if (!StoreKeyExists(kKeyUpdate)) return false;
    int64_t declined = 0;
    if (!TryStrToInt64(StoreReadString(kKeyUpdate, kValueCancelDt), declined)) return false;
    return LocalUnixSeconds() - declined < 86400;
}

bool ParseVersionSha256(const std::wstring& text, TSha256Digest& digest) {
    std::wstring work = text;
    std::wstring value;
    if (!TakeElement(work, L"sha256", value)) return false;
    return ParseSha256Text(value, digest);
}

TMyUpdater::TMyUpdater() {
    UpdaterExePath = UiPlatform().programFolder() + L"Update\\";
    XMLUrl = UiPlatform().siteRoot() + L"/version.xml";
}

TMyUpdater::~TMyUpdater() {
    if (threadsRunning_ == 0) return;
    closing_ = true;
    CancelFlag = true;
    // A thread is freed only after its end handler has run on this thread,
    // and the handler clears these pointers first, so what is read here is
    // still alive.
    if (checkThread_) checkThread_->AbortRequest();
    if (TUpdateThread* running = RunningDownload.load()) running->AbortRequest();
    for (DWORD start = GetTickCount(); threadsRunning_ > 0 && GetTickCount() - start < 30000;) CheckSynchronize(10);
}

void TMyUpdater::PrepareUpdate(TObject*) {
    UpdateFlag = true;
    CancelFlag = false;
    DownloadDoneFlag = false;
    LastUpdateErrorFlag = false;
}

bool TMyUpdater::CompareVerStr(const std::wstring& As1, const std::wstring& As2) {
    std::wstring a = As1, b = As2;
    for (int round = 1; round <= 4; ++round) {
        std::wstring partA, partB;
        if (round < 4) {
            size_t da = a.find(L'.'), db = b.find(L'.');
            if (da == std::wstring::npos || db == std::wstring::npos) return false;
            partA = a.substr(0, da);
            partB = b.substr(0, db);
            a.erase(0, da + 1);
            b.erase(0, db + 1);
        } else {
            partA = a;
            partB = b;
        }
        int64_t na = 0, nb = 0;
        if (!TryStrToInt64(partA, na) || !TryStrToInt64(partB, nb)) return false;
        if (na != nb) return na > nb;
    }
    return false;
}

bool TMyUpdater::CheckNewVer(bool) const {
    return !VerStr.empty() && CompareVerStr(VerStr, Globalparams.CurrentVersion);
}

void TMyUpdater::SetAvalableVer(const std::wstring& AVer) {
    AvalableVer = AVer;
    SetRegistryRoot(L"avalablever", AVer, kKeyUpdate);
}

void TMyUpdater::SetUpdateTime() {
    LastUpdateTime = UiPlatform().now();
    SetRegistryRoot(L"timeupdate", IntToStr(DateTimeToUnixSeconds(LastUpdateTime)), kKeyUpdate);
}

bool TMyUpdater::DeleteOldFiles() {
    UpdatesOnDisk = false;
    VerOnDisk.clear();
    DeleteFolderTree(UpdaterExePath, true);
    return true;
}

void TMyUpdater::DoCancelUpdate() { CancelFlag = true; }

void TMyUpdater::DeleteLastError() {
    if (StoreKeyExists(kKeyUpdate)) StoreDeleteValue(kKeyUpdate, kValueUpdateError);
}

void TMyUpdater::ParseVersionXml() {
    VerStr.clear();
    Url.clear();
    DateStr.clear();
    SizeStr.clear();
    DT = UiPlatform().now();
    HasSha256 = ParseVersionSha256(XMLText, Sha256);
    // The url is looked for only after the version, as the file lists them.
    std::wstring work = XMLText;
    if (!TakeElement(work, L"version", VerStr)) return;
    TakeElement(work, L"url", Url);
}

bool TMyUpdater::DownloadAllowed() const {
    if (!HasSha256) return false;
    TUrlParts file, site;
    if (!CrackUrl(Url, file) || !CrackUrl(XMLUrl, site)) return false;
    return file.Scheme == L"https" && Lower(file.Host) == Lower(site.Host);
}

std::wstring TMyUpdater::UpdaterCommandLine() const {
    std::wstring folder = UpdaterExePath;
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return L"/VERYSILENT /NORESTART /SUPPRESSMSGBOXES /update /updatepath=\"" + folder + L"\"";
}

bool TMyUpdater::StartCheck(bool silent) {
    if (UpdateFlag) return false;
    PrepareUpdate();
    auto* thread = TThread::New<TUpdateThread>(*this);
    thread->mode = L"checkversion";
    thread->FSilent = silent;
    checkThread_ = thread;
    thread->Start();
    return true;
}

bool TMyUpdater::FinalUpdates() {
    try {
        const std::wstring updater = UpdaterFile();
        // The file on disk must still be the one whose digest was checked.
        if (UiPlatform().beforeUpdaterRun) UiPlatform().beforeUpdaterRun(updater);
        // Held open from the hash until its process has started, shared for
        // reading only: nobody can write, replace or delete the checked file
        // in between, and the program started is the one hashed.
        UniqueFile held(CreateFileW(updater.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        TSha256Digest onDisk = {};
        if (!held || !HasSha256 || !Sha256OfOpenFile(held.get(), onDisk) || onDisk != Sha256) {
            held.reset();
            DeleteFileW(updater.c_str());
            return false;
        }

        UniqueHandle process = StartProgram(updater, UpdaterCommandLine());
        held.reset();
        if (!process) return false;
        DWORD code = 1;
        bool ended = WaitServingMessages(process.get(), UiPlatform().updaterWaitLimitMs, code);
        // A running updater keeps its file; the next update clears the folder.
        if (ended) DeleteFileW(updater.c_str());
        if (!ended || code != 0) return false;

        if (!StoreWriteString(kKeyUpdate, kValueUpdateStage, kUpdateStageUpdaterRan)) return false;

        const std::wstring newService = UpdaterExePath + L"VantrelixFWSvc.exe";
        try {
            if (FileExistsW(newService)) {
                StopService();
                UiPlatform().sleep(2000);
                const std::wstring installed = UiPlatform().programFolder() + L"VantrelixFWSvc.exe";
                if (!UiPlatform().copyFile(newService.c_str(), installed.c_str(), FALSE)) {
                    // The old program is still in place: run it again.
                    LaunchService(0);
                    return false;
                }
                DeleteFileW(newService.c_str());
                LaunchService(0);
            }
        } catch (...) {
            // The program itself is updated; a service left as it was is
            // replaced by the next update, so the stage still moves on.
        }
        return StoreWriteString(kKeyUpdate, kValueUpdateStage, kUpdateStageServiceDone);
    } catch (...) {
        return false;
    }
}

// --- The request thread ---

TUpdateThread::TUpdateThread(TMyUpdater& updater) : TThread(true), updater_(updater) {
    FreeOnTerminate = true;
    ++updater_.threadsRunning_;
    IdHTTP1 = std::make_unique<THttpClient>();
    IdHTTP1->SetConnectTimeout(10000);
    IdHTTP1->SetReadTimeout(60000);
    IdHTTP1->SetEncodeUrl(true);
    OnTerminate = TNotifyEvent::Of<&TUpdateThread::OnEnd>(this);
}

TUpdateThread::~TUpdateThread() {
    TUpdateThread* self = this;
    RunningDownload.compare_exchange_strong(self, nullptr);
    --updater_.threadsRunning_;  // the last touch of the updater
}

void TUpdateThread::AbortRequest() {
    if (IdHTTP1) IdHTTP1->Abort();
}

void TUpdateThread::Execute() {
    try {
        if (mode == L"checkversion") {
            updater_.XMLText.clear();
            updater_.XMLText = IdHTTP1->GetText(updater_.XMLUrl);
        } else if (mode == L"download") {
            UiPlatform().sleep(1000);
            Download();
        }
    } catch (...) {
        // A failed request leaves no text and no file.
    }
}

// Fetched only from the site that named it, hashed as it arrives, and saved
// under its own name only when the digest matched.
void TUpdateThread::Download() {
    if (updater_.CancelFlag || !updater_.DownloadAllowed()) {
        updater_.CancelFlag = true;
        return;
    }
    IdHTTP1->SetTimeLimit(UiPlatform().downloadTimeLimitMs);
    IdHTTP1->SetMaxSize(UiPlatform().downloadMaxBytes);
    TSha256 hash;
    std::string body;
    IdHTTP1->Get(updater_.Url, [&](const uint8_t* data, size_t size) {
        hash.Update(data, size);
        body.append(reinterpret_cast<const char*>(data), size);
        FCount += static_cast<int64_t>(size);
    });
    if (body.empty() || updater_.CancelFlag) return;
    if (hash.Finish() != updater_.Sha256) {
        updater_.CancelFlag = true;
        return;
    }
    CreateDirectoryW(updater_.UpdaterExePath.c_str(), nullptr);
    const std::wstring part = updater_.UpdaterFile() + L".part";
    {
        UniqueHandle file(
            CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return;
        DWORD written = 0;
        if (!WriteFile(file.get(), body.data(), static_cast<DWORD>(body.size()), &written, nullptr) ||
            written != body.size()) {
            file.reset();
            DeleteFileW(part.c_str());
            return;
        }
    }
    if (!MoveFileExW(part.c_str(), updater_.UpdaterFile().c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(part.c_str());
        return;
    }
    FPos = 100;
}

void TUpdateThread::OnEnd(TObject*) {
    IdHTTP1.reset();
    if (updater_.checkThread_ == this) updater_.checkThread_ = nullptr;
    if (updater_.closing_) {
        TUpdateThread* self = this;
        RunningDownload.compare_exchange_strong(self, nullptr);
    } else if (mode == L"checkversion") {
        CheckResult();
    } else if (mode == L"download") {
        DownloadResult();
    }
}

void TUpdateThread::CheckResult() {
    TMyUpdater& u = updater_;
    try {
        u.ParseVersionXml();
        if (u.CheckNewVer(FSilent)) {
            u.SetAvalableVer(u.VerStr);
            bool offer = !FSilent || !u.UpdatesOnDisk || u.VerOnDisk != u.VerStr;
            if (offer && SelectDialogPage(TDialogPage::UpdateOffer) && ShowDialogPage() == 1) {
                u.DeleteOldFiles();
                CreateDirectoryW(u.UpdaterExePath.c_str(), nullptr);
                auto* download = TThread::New<TUpdateThread>(u);
                download->mode = L"download";
                RunningDownload = download;
                download->Start();
                // The download ends within its time limit; a closing program
                // aborts it and never runs the updater.
                while (!u.DownloadDoneFlag) {
                    Application->ProcessMessages();
                    if (Application->Terminated()) {
                        if (TUpdateThread* running = RunningDownload.load()) running->AbortRequest();
                        u.CancelFlag = true;
                        break;
                    }
                    Sleep(10);
                }
                while (!Application->Terminated() && AnyDialogActive()) {
                    Application->ProcessMessages();
                    Sleep(10);
                }
                if (!Application->Terminated() && !u.CancelFlag && SelectDialogPage(TDialogPage::UpdateLoaded)) {
                    u.DeleteLastError();
                    ShowDialogPage();
                }
            }
        } else {
            u.SetAvalableVer(L"");
            if (!FSilent && SelectDialogPage(TDialogPage::UpdateNo)) ShowDialogPage();
        }
    } catch (...) {
        // A check that fails shows nothing: the timer checks again later.
    }
    u.UpdateFlag = false;
    try {
        if (DialogBridge().updateLabels) DialogBridge().updateLabels();
    } catch (...) {
        // The labels keep their texts until the next check writes them.
    }
}

void TUpdateThread::DownloadResult() {
    TMyUpdater& u = updater_;
    TUpdateThread* self = this;
    RunningDownload.compare_exchange_strong(self, nullptr);
    if (Application->Terminated()) {
        u.CancelFlag = true;
    } else if (u.CancelFlag) {
        u.DoCancelUpdate();
    } else if (!FileExistsW(u.UpdaterFile())) {
        u.DoCancelUpdate();
    } else if (u.FinalUpdates()) {
        u.VerOnDisk = u.VerStr;
        u.UpdatesOnDisk = true;
        u.CancelFlag = false;
        u.SetUpdateTime();
    } else {
        u.CancelFlag = true;
    }
    u.DownloadDoneFlag = true;
}
