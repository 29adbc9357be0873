// The advert download: one request for the maker's "/rec.txt". The texts are
// parsed into a copy on the thread; the end handler installs the copy on the
// main thread, which is the one that paints them.
#pragma once

#include <memory>

#include "toolkit/core/HttpClient.h"
#include "toolkit/core/Threads.h"
#include "ui/app/uLang.h"

class TThreadAdvert : public TThread {
public:
    TThreadAdvert();
    ~TThreadAdvert() override;

    bool FSuccess = false;
    // The table as the reply left it (a copy of the current one before).
    TAdvertTexts Texts;

protected:
    void Execute() override;

private:
    void OnEnd(TObject* Sender);

    std::unique_ptr<THttpClient> IdHTTP1;
};

// Starts one download; its end handler re-enables the advert timer after a
// failure and installs the texts after a success.
void StartAdvertDownload();
