// A form's icon, canvas and paint handler.
#include <gtest/gtest.h>

#include <stdexcept>

#include "WindowTestSupport.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/windows/Forms.h"

namespace {

// Reads the icon the window holds for ICON_BIG or ICON_SMALL; the result is null when there is
// none.
HICON WindowIcon(HWND wnd, WPARAM which) { return reinterpret_cast<HICON>(SendMessageW(wnd, WM_GETICON, which, 0)); }

// Runs twice: once setting the icon before the window exists and once after. Each time, SetIcon
// must store a copy and hand it to both icon slots, and SetIcon(nullptr) must empty the icon and
// clear both slots.
TEST(FormPaintTest, TheIconReachesTheWindowLargeAndSmallWhetherSetBeforeOrAfterTheWindow) {
    for (bool before : {true, false}) {
        SCOPED_TRACE(before ? "set before the window" : "set on the window");
        TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
        if (!before) form->HandleNeeded();
        EXPECT_EQ(WindowIcon(form->Handle(), ICON_BIG), nullptr) << "none of its own yet";
        TIcon icon;
        // CopyIcon gives the TIcon its own handle instead of the shared icon that LoadIconW
        // returns.
        icon.SetHandle(CopyIcon(LoadIconW(nullptr, IDI_APPLICATION)));
        ASSERT_NE(icon.Handle(), nullptr);
        form->SetIcon(&icon);
        ASSERT_NE(form->Icon()->Handle(), nullptr);
        EXPECT_NE(form->Icon()->Handle(), icon.Handle()) << "the form keeps its own copy";
        EXPECT_EQ(WindowIcon(form->Handle(), ICON_BIG), form->Icon()->Handle());
        EXPECT_EQ(WindowIcon(form->Handle(), ICON_SMALL), form->Icon()->Handle());
        form->SetIcon(nullptr);
        EXPECT_TRUE(form->Icon()->Empty());
        EXPECT_EQ(WindowIcon(form->Handle(), ICON_BIG), nullptr);
        EXPECT_EQ(WindowIcon(form->Handle(), ICON_SMALL), nullptr);
    }
}

// Fills a band of the form through its canvas and notes what it saw.
struct BandPainter {
    // What the handler saw: how often it was called, and the canvas DC and lock count at call
    // time. fail makes it throw before drawing anything.
    int calls = 0;
    HDC seenDC = nullptr;
    int seenLocks = 0;
    bool fail = false;
    void Paint(TObject* sender) {
        auto* form = static_cast<TForm*>(sender);
        ++calls;
        seenDC = form->Canvas()->Handle();
        seenLocks = form->Canvas()->LockCount();
        if (fail) throw std::runtime_error("paint failed");
        form->Canvas()->Brush()->SetColor(RGB(200, 10, 20));
        RECT band{0, 0, 40, 20};
        form->Canvas()->FillRect(band);
    }
};

// WM_PRINTCLIENT with PRF_ERASEBKGND paints into the 100x60 DIB. The background comes first in the
// form colour, then OnPaint runs once with the canvas bound to that DC and locked once. Afterwards
// the canvas must hold neither a DC nor a lock.
TEST(FormPaintTest, OnPaintDrawsThroughTheCanvasBoundToThePaintDCAfterTheBackground) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBounds(0, 0, 200, 120);
    form->SetColor(RGB(30, 60, 90));
    BandPainter painter;
    form->OnPaint = TNotifyEvent::Of<&BandPainter::Paint>(&painter);
    form->HandleNeeded();
    TestDib dib(100, 60);
    SendMessageW(form->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_EQ(painter.calls, 1);
    EXPECT_EQ(painter.seenDC, dib.dc);
    EXPECT_EQ(painter.seenLocks, 1);
    EXPECT_EQ(dib.At(10, 10), RGB(200, 10, 20)) << "the handler's band";
    EXPECT_EQ(dib.At(60, 40), RGB(30, 60, 90)) << "the erased background";
    EXPECT_FALSE(form->Canvas()->HandleAllocated());
    EXPECT_EQ(form->Canvas()->LockCount(), 0);

    // A failing handler still gives the DC and the lock back.
    painter.fail = true;
    // Perform passes the DIB's DC as WParam of WM_PAINT, and the handler's exception must come out
    // of Perform.
    EXPECT_THROW(form->Perform(WM_PAINT, reinterpret_cast<WPARAM>(dib.dc), 0), std::runtime_error);
    EXPECT_FALSE(form->Canvas()->HandleAllocated());
    EXPECT_EQ(form->Canvas()->LockCount(), 0);
}

// Lock, SetHandle, draw, SetHandle(nullptr), Unlock is the order another painter follows. Clearing
// the handle before unlocking leaves the canvas with no DC afterwards.
TEST(FormPaintTest, AnotherPainterMayLockTheCanvasAndSwapItsDC) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    TestDib dib(20, 20, RGB(0, 0, 0));
    TCanvas* canvas = form->Canvas();
    canvas->Lock();
    canvas->SetHandle(dib.dc);
    canvas->Brush()->SetColor(RGB(0, 255, 0));
    RECT all{0, 0, 20, 20};
    canvas->FillRect(all);
    canvas->SetHandle(nullptr);
    canvas->Unlock();
    EXPECT_EQ(dib.At(5, 5), RGB(0, 255, 0));
    EXPECT_FALSE(canvas->HandleAllocated());
}

}  // namespace
