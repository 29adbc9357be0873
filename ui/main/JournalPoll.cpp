// The event drain: registry events into the journal, and the overview counters.
#include "toolkit/windows/ExtCtrls.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/UiErrorLog.h"
#include "ui/lists/EventList.h"
#include "ui/lists/JournalDrain.h"
#include "ui/lists/JournalFile.h"
#include "ui/main/uFrmMain.h"
#include "ui/widgets/uGrafUtils.h"

// Makes the shared event list on first call only; later calls keep the existing list.
void TfrmMain::CreateEventList() {
    if (!eventList_) eventList_ = std::make_shared<TEventList>();
}

// The timer stays off while a tick drains, so ticks cannot overlap; a std::exception is logged and
// the timer is still switched back on.
void TfrmMain::TimerEventsTimer(TObject*) {
    TimerEvents->SetEnabled(false);
    try {
        // The list must exist before it is dereferenced on the next line.
        CreateEventList();
        // Without an Events key there is nothing to show either.
        if (DrainEventRecords(*eventList_, GetJournalFile()).eventsKey) UpdateEventsControls();
    } catch (const std::exception&) {
        LogUiError(L"Ruv err - [TimerEvents #final] [except]", true);
    }
    TimerEvents->SetEnabled(true);
}

// Draws the blocked and trusted counts as badges and writes the total count on the main line; a
// missing painter or image skips only its own badge.
void TfrmMain::UpdateEventsControls() {
    const auto badge = [](TRangeNumberObj* painter, TImage* image, int value) {
        if (!painter || !image) return;
        painter->InitImage(image, std::to_wstring(value), false, -13, clWhite, clWhite);
        painter->DrawImage(image);
    };
    badge(RangeRed, ImgRange7, Globalparams.BlEventCount);
    badge(RangeGreen, ImgRange8, Globalparams.TrEventCount);
    SetMain1Line(std::to_wstring(Globalparams.EventCount));
}
