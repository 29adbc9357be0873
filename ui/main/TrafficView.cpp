// Traffic and connection polling, once a second: the registry work is in
// TrafficPolling; here its results reach the overview and the statistics page.
#include <exception>

#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/UiPlatform.h"
#include "ui/main/TrafficPolling.h"
#include "ui/main/uFrmConnects.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmStats.h"
#include "ui/widgets/uGrafUtils.h"

void TfrmMain::Timer1Timer(TObject*) {
    TrafficUpdate();
    ConnectionsUpdate();
}

void TfrmMain::TrafficUpdate() {
    try {
        const TTrafficSums sums =
            CountTraffic(TrafficGlobals, ReadTrafficCounters(), Globalparams.GuardState, UiPlatform().tickCount());
        // The totals' lines are laid out again only when their text changed.
        const std::wstring recv = KbText(TrafficGlobals.RecvTotal), send = KbText(TrafficGlobals.SendTotal);
        if (LbMain3_v && LbMain3_v->Caption() != recv) {
            LbMain3_v->SetCaption(recv);
            AlignForMain3Line();
        }
        if (LbMain4_v && LbMain4_v->Caption() != send) {
            LbMain4_v->SetCaption(send);
            AlignForMain4Line();
        }
        if (frmStats) FeedTrafficCharts(frmStats->PollingTargets(), sums, UiPlatform().now());
    } catch (const std::exception&) {
        // A failed round leaves the totals as they were; the next second tries
        // again.
    }
}

void TfrmMain::ConnectionsUpdate() {
    try {
        const TConnectionCounts counts = CountConnections(
            TrafficGlobals, ReadConnections(NetTableInfo, UiPlatform().tickCount()), Globalparams.GuardState);
        DrawConnectionBadges(counts.in, counts.out);
        if (frmStats) FeedConnectionCharts(frmStats->PollingTargets(), counts);
    } catch (const std::exception&) {
        // As above: the table and the counts stay as the last round left them.
    }
}

void TfrmMain::DrawConnectionBadges(int64_t in, int64_t out) {
    if (!RangeGray || (in == badgeIn_ && out == badgeOut_)) return;
    badgeIn_ = in;
    badgeOut_ = out;
    const struct {
        TImage* image;
        int64_t count;
    } badges[] = {{ImgRange3, in}, {ImgRange4, out}};
    for (const auto& badge : badges) {
        if (!badge.image) continue;
        // The badge stands left of its label: a longer number widens it leftwards.
        RangeGray->InitImage(badge.image, IntToStr(badge.count), true, -13, clWhite, clWhite);
        RangeGray->DrawImage(badge.image);
    }
}

void TfrmMain::EmbedTrafficPages() {
    if (frmStats && PanelPage2) EmbedForm(frmStats, PanelPage2);
    if (FrmConnects && PanelPage3) {
        // Only the body moves: the page's form stays hidden and keeps its timer.
        FrmConnects->PanelBody->SetParent(PanelPage3);
        FrmConnects->PanelBody->SetAlign(alClient);
        FrmConnects->PanelBody->SetVisible(true);
    }
}
