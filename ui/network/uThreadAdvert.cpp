#include "ui/network/uThreadAdvert.h"

#include "ui/app/UiPlatform.h"
#include "ui/main/uFrmMain.h"
#include "ui/network/AdvertParser.h"
#include "ui/store/FirewallUnit.h"

TThreadAdvert::TThreadAdvert() : TThread(true), Texts(AdvertTexts) {
    FreeOnTerminate = true;
    IdHTTP1 = std::make_unique<THttpClient>();
    IdHTTP1->SetConnectTimeout(10000);
    IdHTTP1->SetReadTimeout(10000);
    IdHTTP1->SetEncodeUrl(false);
    OnTerminate = TNotifyEvent::Of<&TThreadAdvert::OnEnd>(this);
}

TThreadAdvert::~TThreadAdvert() = default;

void TThreadAdvert::Execute() {
    try {
        std::wstring text = IdHTTP1->GetText(UiPlatform().siteRoot() + L"/rec.txt");
        FSuccess = ParseAdvertTexts(text, Texts);
        if (FSuccess) SetRegistryRoot(L"advt", text);
    } catch (...) {
        // A failed fetch changes nothing; the timer tries again a day later.
    }
}

void TThreadAdvert::OnEnd(TObject*) {
    IdHTTP1.reset();
    if (FSuccess) SetAdvertTexts(Texts);
    if (!frmMain) return;
    // After a failure the next attempt comes a day later; after a success
    // no other one this run.
    frmMain->TimerAdvert->SetEnabled(!FSuccess);
    if (FSuccess) frmMain->AdvertTextsChanged();
}

void StartAdvertDownload() {
    auto* thread = TThread::New<TThreadAdvert>();
    thread->Start();
}
