// The update road: the one updater object of the program, and the one-shot
// thread that fetches the version file or the updater.
//
// A downloaded updater runs with the user interface's rights, so it is only
// fetched over https from the site that named it, and only run when its
// SHA-256 matches the one the version file gives, checked as it arrives and
// again on disk right before it starts. Nothing turns these checks off.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "toolkit/core/DateTime.h"
#include "toolkit/core/HttpClient.h"
#include "toolkit/core/Sha256.h"
#include "toolkit/core/Threads.h"

class TUpdateThread;

class TMyUpdater : public TObject {
public:
    TMyUpdater();
    // Aborts a running download and waits, on the main thread, until the
    // threads working for this updater have ended, so that no end handler
    // reaches a freed updater.
    ~TMyUpdater() override;
    TMyUpdater(const TMyUpdater&) = delete;
    TMyUpdater& operator=(const TMyUpdater&) = delete;

    TDateTime LastUpdateTime = 0;
    std::wstring XMLUrl;
    std::wstring XMLText;
    std::wstring VerStr;
    std::wstring AvalableVer;
    std::wstring Url;
    std::wstring DateStr;
    TDateTime DT = 0;
    std::wstring SizeStr;
    std::wstring UpdaterExePath;  // the update folder, with a trailing backslash
    bool UpdateFlag = false;
    std::wstring VerOnDisk;
    bool UpdatesOnDisk = false;
    std::atomic<bool> CancelFlag = false;  // also read by the download thread
    bool DownloadDoneFlag = false;
    bool IsShowProgress = false;
    bool LastUpdateErrorFlag = false;
    // The updater's digest from the version file; HasSha256 only when the
    // file carried a well-formed one.
    TSha256Digest Sha256 = {};
    bool HasSha256 = false;

    void PrepareUpdate(TObject* Sender = nullptr);
    // True when As1 names a newer version than As2 (four dotted numbers).
    static bool CompareVerStr(const std::wstring& As1, const std::wstring& As2);
    bool CheckNewVer(bool ASilent) const;
    void SetAvalableVer(const std::wstring& AVer);
    void SetUpdateTime();
    bool DeleteOldFiles();
    void DoCancelUpdate();
    void DeleteLastError();
    bool FinalUpdates();
    void ParseVersionXml();

    // Whether Url may be fetched at all: an https address on the host of
    // XMLUrl, with a digest to check it against.
    bool DownloadAllowed() const;
    std::wstring UpdaterFile() const { return UpdaterExePath + L"updater.exe"; }
    std::wstring UpdaterCommandLine() const;

    // Starts a check unless one runs; false when one was running.
    bool StartCheck(bool silent);

private:
    friend class TUpdateThread;
    // Threads made for this updater and not yet freed, and whether the
    // updater is going away (their end handlers then do nothing).
    std::atomic<int> threadsRunning_ = 0;
    bool closing_ = false;                  // main thread only
    TUpdateThread* checkThread_ = nullptr;  // the check StartCheck made; main thread only
};

extern TMyUpdater* MyUpdater;

// Whether the user declined an offer less than a day ago (or "canceldt" lies
// in the future), which holds the timer's checks back.
bool UpdateDeclinedRecently();

// Reads "<sha256>...</sha256>" anywhere in the text, without regard to case.
// False when missing, not 64 hexadecimal digits, or not closed.
bool ParseVersionSha256(const std::wstring& text, TSha256Digest& digest);

class TUpdateThread : public TThread {
public:
    explicit TUpdateThread(TMyUpdater& updater);
    ~TUpdateThread() override;

    std::wstring mode;  // "checkversion" or "download"
    bool FSilent = false;
    int64_t FCount = 0;
    int FPos = 0;

    // Ends the running request (the program is closing).
    void AbortRequest();

protected:
    void Execute() override;

private:
    void Download();
    void OnEnd(TObject* Sender);
    void CheckResult();
    void DownloadResult();

    TMyUpdater& updater_;
    std::unique_ptr<THttpClient> IdHTTP1;
};

// The download thread while one runs, so a closing program can abort it.
extern std::atomic<TUpdateThread*> RunningDownload;
