/*
 * Tests the control layer on real windows of a hidden form: messages passing through WindowProc
 * and Dispatch, notifications a parent reflects to its child as CN messages, exceptions stopped at
 * the window procedure and handed to Application->OnException, mouse enter and leave for window
 * and graphic children, alignment, anchors and constraints, painting into device contexts,
 * reparenting that keeps windows, docking zones and deferred release. The probe controls log the
 * message numbers they dispatch and paint solid colours, so each test checks either what reached a
 * control or which pixels it left. The ControlsTest fixture makes a 300 by 200 form with theming
 * forced off, and afterwards frees it and pumps messages before putting theming back.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Themes.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/StdCtrls.h"

namespace {

// A window control that records the reflected and toolkit messages it gets.
class RecordingControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Message numbers at or above CN_BASE, and those in the first 0x100 after CM_BASE, in the
    // order they arrived.
    std::vector<UINT> seen;
    bool throwOnUser = false;
    COLORREF paintColor = RGB(0, 0, 255);

    // Logs before the base call, so a message is recorded even when its handler throws; answers
    // CN_COMMAND with 0x1234 so a test can see the child's result come back through the parent;
    // and throws on WM_USER + 1 when asked, before the base sees it.
    void Dispatch(TMessage& msg) override {
        if (msg.Msg >= CN_BASE || (msg.Msg >= CM_BASE && msg.Msg < CM_BASE + 0x100)) seen.push_back(msg.Msg);
        if (msg.Msg == CN_COMMAND) msg.Result = 0x1234;
        if (msg.Msg == WM_USER + 1 && throwOnUser) throw EInvalidOperation(L"handler failed");
        TCustomControl::Dispatch(msg);
    }
    bool Saw(UINT m) const { return std::find(seen.begin(), seen.end(), m) != seen.end(); }

protected:
    // Fills the whole client area with paintColor, blue by default, which the pixel tests look for
    // as the window child.
    void Paint() override {
        Canvas()->Brush()->SetColor(static_cast<TColor>(paintColor));
        RECT r = ClientRect();
        Canvas()->FillRect(r);
    }
};

// A control without window that paints itself in one colour.
class SolidGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    // Red fill; seen logs every message, not only toolkit ones, so Count can also show mouse moves
    // routed here from the parent.
    COLORREF color = RGB(255, 0, 0);
    std::vector<UINT> seen;
    void Dispatch(TMessage& msg) override {
        seen.push_back(msg.Msg);
        TGraphicControl::Dispatch(msg);
    }
    // Counts how many times m was dispatched to this control.
    int Count(UINT m) const { return static_cast<int>(std::count(seen.begin(), seen.end(), m)); }

protected:
    void Paint() override {
        Canvas()->Brush()->SetColor(static_cast<TColor>(color));
        RECT r = ClientRect();
        Canvas()->FillRect(r);
    }
};

// Replaces a control's WindowProc and passes every message on.
struct WindowProcHook {
    // The WindowProc in place before the hook; Proc has to pass each message on to it, or the
    // control would stop handling messages.
    TWndMethod old;
    std::vector<UINT> seen;
    void Proc(TMessage& msg) {
        seen.push_back(msg.Msg);
        old(msg);
    }
};

// Collects what the application object is told about stopped exceptions.
struct ExceptionSink {
    std::vector<std::wstring> messages;
    std::vector<TObject*> senders;
    // Keeps the sender and the message text; exceptions not derived from Exception show as "?".
    void Report(TObject* sender, const std::exception& e) {
        senders.push_back(sender);
        auto* own = dynamic_cast<const Exception*>(&e);
        messages.push_back(own ? own->Message() : L"?");
    }
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With themes off, panels, bevels and labels draw in plain system colours, which the pixel
        // checks rely on.
        ThemeServices().SetThemesEnabledOverride(false);
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override {
        form->Free();
        Pump(10);
        ThemeServices().SetThemesEnabledOverride(std::nullopt);
    }
    TForm* form = nullptr;
};

TEST_F(ControlsTest, ReplacedWindowProcSeesEveryMessageAndPassesItOn) {
    auto* c = new RecordingControl(form);
    c->SetParent(form);
    c->SetBounds(10, 10, 50, 20);
    WindowProcHook hook;
    hook.old = c->WindowProc;
    // From here every message to the control goes through hook.Proc before reaching the earlier
    // WindowProc.
    c->WindowProc = TWndMethod::Of<&WindowProcHook::Proc>(&hook);
    HWND wnd = c->Handle();
    SendMessageW(wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"));
    // Perform goes through the same WindowProc as a window message, so the hook sees it too.
    c->Perform(CM_TEXTCHANGED);
    EXPECT_NE(std::find(hook.seen.begin(), hook.seen.end(), UINT(WM_SETTEXT)), hook.seen.end());
    EXPECT_NE(std::find(hook.seen.begin(), hook.seen.end(), UINT(CM_TEXTCHANGED)), hook.seen.end());
    // Passed on: the window got its text and the control saw the message.
    EXPECT_EQ(c->Text(), L"abc");
    EXPECT_TRUE(c->Saw(CM_TEXTCHANGED));
    // Put back before the form frees the control, so no later message reaches a hook whose stack
    // frame is gone.
    c->WindowProc = hook.old;
}

TEST_F(ControlsTest, ParentReflectsNotificationsToTheChildAsCnMessages) {
    auto* c = new RecordingControl(form);
    c->SetParent(form);
    c->SetBounds(10, 10, 50, 20);
    HWND child = c->Handle();
    HWND parent = form->Handle();

    // WM_COMMAND goes to the parent with the child's window in lParam; the parent passes it to the
    // child as CN_COMMAND and returns the child's result.
    LRESULT r =
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED), reinterpret_cast<LPARAM>(child));
    EXPECT_TRUE(c->Saw(CN_COMMAND));
    EXPECT_EQ(r, 0x1234);  // the child's answer comes back

    // hwndFrom names the child, which is how the parent finds where to send CN_NOTIFY.
    NMHDR hdr{child, static_cast<UINT_PTR>(GetDlgCtrlID(child)), 1};
    SendMessageW(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    EXPECT_TRUE(c->Saw(CN_NOTIFY));

    TestDib dib(10, 10);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.hwndItem = child;
    dis.hDC = dib.dc;
    // WM_DRAWITEM finds its child through hwndItem in the struct.
    SendMessageW(parent, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    EXPECT_TRUE(c->Saw(CN_DRAWITEM));
    // The reflected message numbers are checked as exact fixed values.
    EXPECT_EQ(CN_DRAWITEM, 0xBC2Bu);
    EXPECT_EQ(CN_COMMAND, 0xBD11u);
    EXPECT_EQ(CN_NOTIFY, 0xBC4Eu);
}

TEST_F(ControlsTest, ExceptionInAHandlerStopsAtTheWindowProcedure) {
    auto* c = new RecordingControl(form);
    c->SetParent(form);
    c->throwOnUser = true;
    ExceptionSink sink;
    TExceptionEvent saved = Application->OnException;
    Application->OnException = TExceptionEvent::Of<&ExceptionSink::Report>(&sink);
    // The handler throws on this sent message; the window procedure catches it, reports it with
    // the control as sender and returns 0.
    LRESULT r = SendMessageW(c->Handle(), WM_USER + 1, 0, 0);
    // Also from a message that came through the queue.
    PostMessageW(c->Handle(), WM_USER + 1, 0, 0);
    Pump(10);
    Application->OnException = saved;
    EXPECT_EQ(r, 0);
    // One report for the sent message and one for the posted one.
    ASSERT_EQ(sink.messages.size(), 2u);
    EXPECT_EQ(sink.messages[0], L"handler failed");
    EXPECT_EQ(sink.senders[0], c);
    // The window still works afterwards.
    EXPECT_TRUE(IsWindow(c->Handle()));
    SendMessageW(c->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ok"));
    EXPECT_EQ(c->Text(), L"ok");
}

// Fills itself green; its first paint throws. With its own DC, whatever a
// paint leaves on the DC is still there for the next one.
class FailingPaintControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    int paints = 0;

protected:
    // CS_OWNDC gives the window one DC kept across paints, so a SaveDC level left behind by the
    // failed paint would still show on the next GetDC.
    void CreateParams(TCreateParams& p) override {
        TCustomControl::CreateParams(p);
        p.WindowClassStyle |= CS_OWNDC;
    }
    void Paint() override {
        Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(0, 160, 0)));
        RECT r = ClientRect();
        Canvas()->FillRect(r);
        // Throws after the fill and only on the first paint, so the second paint runs in full.
        if (++paints == 1) throw EInvalidOperation(L"paint failed");
    }
};

TEST_F(ControlsTest, PaintThatThrowsStillEndsThePaint) {
    auto* c = new FailingPaintControl(form);
    c->SetParent(form);
    c->SetBounds(10, 10, 40, 30);
    ExceptionSink sink;
    TExceptionEvent saved = Application->OnException;
    Application->OnException = TExceptionEvent::Of<&ExceptionSink::Report>(&sink);
    form->Show();
    HWND wnd = c->Handle();
    // The first paint throws; the expected single report and empty update region show the paint
    // was still ended and the window validated despite the exception.
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0], L"paint failed");
    EXPECT_FALSE(GetUpdateRect(wnd, nullptr, FALSE));
    // The saved DC state was put back: one more save is the first level.
    HDC dc = GetDC(wnd);
    // SaveDC returns the new save level, so 1 means no save from the failed paint was left on the
    // DC.
    EXPECT_EQ(SaveDC(dc), 1);
    RestoreDC(dc, -1);
    ReleaseDC(wnd, dc);
    // The next paint runs in full.
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    Application->OnException = saved;
    EXPECT_EQ(c->paints, 2);
    EXPECT_EQ(sink.messages.size(), 1u);
    EXPECT_FALSE(GetUpdateRect(wnd, nullptr, FALSE));
    dc = GetDC(wnd);
    // The green fill of the second paint is on the window and nothing more was reported.
    EXPECT_EQ(GetPixel(dc, 20, 15), RGB(0, 160, 0));
    EXPECT_EQ(SaveDC(dc), 1);
    RestoreDC(dc, -1);
    ReleaseDC(wnd, dc);
    form->Hide();
}

TEST_F(ControlsTest, MouseEnterAndLeaveForWindowAndGraphicChildren) {
    auto* panel = new RecordingControl(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 200, 100);
    auto* g = new SolidGraphic(form);
    g->SetParent(panel);
    g->SetBounds(50, 50, 20, 20);
    HWND wnd = panel->Handle();

    // (5, 5) lies in the panel but outside g, which covers 50 to 70, so only the panel gets
    // CM_MOUSEENTER.
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(panel->Saw(CM_MOUSEENTER));
    EXPECT_EQ(g->Count(CM_MOUSEENTER), 0);
    // Moving into g gives it one enter, and the move itself is passed on to g.
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(55, 55));
    EXPECT_EQ(g->Count(CM_MOUSEENTER), 1);
    EXPECT_EQ(g->Count(WM_MOUSEMOVE), 1);  // routed to the graphic child
    // A further move inside g enters nothing again.
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(60, 60));
    EXPECT_EQ(g->Count(CM_MOUSEENTER), 1);
    // Moving back out of g gives it its leave.
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(g->Count(CM_MOUSELEAVE), 1);
    SendMessageW(wnd, WM_MOUSEMOVE, 0, MAKELPARAM(55, 55));
    // WM_MOUSELEAVE on the panel while the pointer is over g gives g its second leave as well as
    // the panel its own.
    SendMessageW(wnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(g->Count(CM_MOUSELEAVE), 2);
    EXPECT_TRUE(panel->Saw(CM_MOUSELEAVE));
}

TEST_F(ControlsTest, GraphicChildGetsClickBeforeMouseUp) {
    struct Recorder {
        EventLog log;
        void Click(TObject*) { log.Add(L"click"); }
        void Up(TObject*, TMouseButton, TShiftState, int x, int y) {
            log.Add(L"up:" + std::to_wstring(x) + L"," + std::to_wstring(y));
        }
    } rec;
    auto* g = new SolidGraphic(form);
    g->SetParent(form);
    g->SetBounds(40, 30, 20, 20);
    g->OnClick = TNotifyEvent::Of<&Recorder::Click>(&rec);
    g->OnMouseUp = TMouseEvent::Of<&Recorder::Up>(&rec);
    HWND wnd = form->Handle();
    // The form point (45, 35) lies in g, which starts at (40, 30).
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(45, 35));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(45, 35));
    // Click comes before mouse up, and the coordinates are in g's client space: 45 - 40 = 5 and 35
    // - 30 = 5.
    EXPECT_EQ(rec.log.Joined(), L"click,up:5,5");
}

TEST(BiDiTest, DrawTextFlagsFollowTheControlsReadingAndAlignment) {
    TOwnedComponent<TPanel> control(new TPanel(nullptr));
    const UINT single = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
    struct Case {
        TBiDiMode mode;
        UINT flags;
        UINT expected;
    } cases[] = {
        {bdLeftToRight, single | DT_LEFT, single | DT_LEFT},
        {bdLeftToRight, single | DT_RIGHT, single | DT_RIGHT},
        {bdLeftToRight, single | DT_CENTER, single | DT_CENTER},
        {bdRightToLeft, single | DT_LEFT, single | DT_RIGHT | DT_RTLREADING},
        {bdRightToLeft, single | DT_RIGHT, single | DT_LEFT | DT_RTLREADING},
        {bdRightToLeft, single | DT_CENTER, single | DT_CENTER | DT_RTLREADING},
        {bdRightToLeftNoAlign, single | DT_LEFT, single | DT_LEFT | DT_RTLREADING},
        {bdRightToLeftNoAlign, single | DT_RIGHT, single | DT_RIGHT | DT_RTLREADING},
        {bdRightToLeftReadingOnly, single | DT_CENTER, single | DT_CENTER | DT_RTLREADING},
        {bdRightToLeftReadingOnly, DT_RTLREADING, DT_RTLREADING},
    };
    // Right to left swaps DT_LEFT and DT_RIGHT, keeps DT_CENTER and adds DT_RTLREADING; the
    // NoAlign and ReadingOnly modes only add DT_RTLREADING, and flags that already have it come
    // back unchanged.
    for (const Case& c : cases) {
        control->SetBiDiMode(c.mode);
        EXPECT_EQ(c.expected, control->DrawTextBiDiModeFlags(c.flags)) << "mode " << c.mode << " flags " << c.flags;
        // The reading-only flags are DT_RTLREADING for every mode except bdLeftToRight, which
        // gives 0.
        EXPECT_EQ(c.mode == bdLeftToRight ? 0u : static_cast<UINT>(DT_RTLREADING),
                  control->DrawTextBiDiModeFlagsReadingOnly());
    }
}

TEST(AlignTest, AlignedControlsShareTheClientAreaInOrder) {
    TOwnedComponent<TPanel> parent(new TPanel(nullptr));
    parent->SetBevelOuter(bvNone);
    parent->SetBounds(0, 0, 200, 100);
    auto make = [&](TAlign a, int w, int h) {
        auto* c = new TPanel(parent.get());
        c->SetBounds(0, 0, w, h);
        c->SetAlign(a);
        c->SetParent(parent.get());
        return c;
    };
    // Top and bottom take the full width first, then left and right share the band between them,
    // and the client control gets the rest.
    TPanel* top = make(alTop, 10, 20);
    TPanel* bottom = make(alBottom, 10, 15);
    TPanel* left = make(alLeft, 30, 10);
    TPanel* right = make(alRight, 25, 10);
    TPanel* client = make(alClient, 1, 1);
    auto br = [](TControl* c) { return c->BoundsRect(); };
    // Traced: bottom top = 100 - 15 = 85; left spans 20 to 85 and is 30 wide; right left = 200 -
    // 25 = 175; the client is 30 to 175 by 20 to 85.
    EXPECT_EQ(br(top).left, 0);
    EXPECT_EQ(br(top).right, 200);
    EXPECT_EQ(br(top).bottom, 20);
    EXPECT_EQ(br(bottom).top, 85);
    EXPECT_EQ(br(left).top, 20);
    EXPECT_EQ(br(left).bottom, 85);
    EXPECT_EQ(br(left).right, 30);
    EXPECT_EQ(br(right).left, 175);
    RECT c = br(client);
    EXPECT_EQ(c.left, 30);
    EXPECT_EQ(c.top, 20);
    EXPECT_EQ(c.right, 175);
    EXPECT_EQ(c.bottom, 85);

    // A second top control placed below the first stays below it.
    TPanel* top2 = new TPanel(parent.get());
    top2->SetBounds(0, 50, 10, 10);
    top2->SetAlign(alTop);
    top2->SetParent(parent.get());
    // top2 starts at y 50, below top, so it is placed after top at y 20 instead of before it.
    EXPECT_EQ(top2->Top(), 20);
    // The client band is pushed down by top2's 10 rows: 20 + 10 = 30.
    EXPECT_EQ(client->Top(), 30);

    // Resizing the parent realigns; DisableAlign defers it.
    parent->DisableAlign();
    parent->SetBounds(0, 0, 300, 100);
    EXPECT_EQ(top->Width(), 200);
    parent->EnableAlign();
    EXPECT_EQ(top->Width(), 300);
    // After the deferred realign, right's left is 300 - 25 = 275.
    EXPECT_EQ(right->Left(), 275);
}

TEST(AlignTest, PanelClientRectShrinksByBorderAndBevels) {
    TOwnedComponent<TPanel> parent(new TPanel(nullptr));
    parent->SetBounds(0, 0, 100, 80);
    parent->SetBorderWidth(3);
    parent->SetBevelOuter(bvRaised);
    parent->SetBevelInner(bvLowered);
    parent->SetBevelWidth(2);
    auto* c = new TPanel(parent.get());
    c->SetAlign(alClient);
    c->SetParent(parent.get());
    // The border of 3 plus the outer and inner bevels of 2 each give an inset of 3 + 2 + 2 = 7 on
    // every side: 100 - 14 = 86 wide and 80 - 14 = 66 high.
    EXPECT_EQ(c->Left(), 7);
    EXPECT_EQ(c->Top(), 7);
    EXPECT_EQ(c->Width(), 86);
    EXPECT_EQ(c->Height(), 66);
}

TEST(AlignTest, AnchorsFollowTheParentsSize) {
    TOwnedComponent<TPanel> parent(new TPanel(nullptr));
    parent->SetBevelOuter(bvNone);
    parent->SetBounds(0, 0, 200, 100);
    struct Case {
        TAnchors anchors;
        RECT expected;
    } cases[] = {
        {{akLeft, akTop}, {10, 10, 40, 30}},
        {{akRight, akTop}, {60, 10, 90, 30}},
        {{akLeft, akRight, akTop}, {10, 10, 90, 30}},
        {{akLeft, akTop, akBottom}, {10, 10, 40, 50}},
        {{akRight, akBottom}, {60, 30, 90, 50}},
        {{}, {35, 20, 65, 40}},  // neither side: keeps its relative position
    };
    std::vector<TPanel*> kids;
    for (auto& cs : cases) {
        auto* k = new TPanel(parent.get());
        k->SetParent(parent.get());
        k->SetBounds(10, 10, 30, 20);
        k->SetAnchors(cs.anchors);
        kids.push_back(k);
    }
    // The parent grows by 50 across and 20 down. akRight moves a kid to 60..90; akLeft with
    // akRight stretches it to 10..90; akBottom with akTop stretches it to a bottom of 50; with no
    // anchor it moves by half the growth, 10 + 25 = 35 and 10 + 10 = 20, keeping its size.
    parent->SetBounds(0, 0, 250, 120);
    for (size_t i = 0; i < kids.size(); ++i) {
        RECT r = kids[i]->BoundsRect();
        EXPECT_EQ(r.left, cases[i].expected.left) << i;
        EXPECT_EQ(r.top, cases[i].expected.top) << i;
        EXPECT_EQ(r.right, cases[i].expected.right) << i;
        EXPECT_EQ(r.bottom, cases[i].expected.bottom) << i;
    }
}

TEST_F(ControlsTest, ChildWithALiveWindowMovesToAnotherParentWithSetParent) {
    auto* a = new TPanel(form);
    a->SetParent(form);
    a->SetBounds(0, 0, 100, 100);
    auto* b = new TPanel(form);
    b->SetParent(form);
    b->SetBounds(100, 0, 100, 100);
    auto* child = new RecordingControl(form);
    child->SetParent(a);
    child->SetBounds(5, 5, 20, 20);
    HWND wnd = child->Handle();
    // Reparenting a child that has a window moves that window under the new parent instead of
    // making a new one, and updates both parents' control lists.
    child->SetParent(b);
    EXPECT_EQ(child->Handle(), wnd);  // the same window, not a new one
    EXPECT_EQ(GetParent(wnd), b->Handle());
    EXPECT_EQ(a->ControlCount(), 0);
    EXPECT_EQ(b->ControlCount(), 1);
    EXPECT_TRUE(b->ContainsControl(child));
}

TEST_F(ControlsTest, PaintToAndPrintClientPaintGraphicAndWindowChildren) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 60, 40);
    panel->SetBevelOuter(bvRaised);
    panel->SetColor(static_cast<TColor>(RGB(0, 128, 0)));
    auto* g = new SolidGraphic(form);
    g->SetParent(panel);
    g->SetBounds(10, 10, 10, 10);
    auto* w = new RecordingControl(form);
    w->SetParent(panel);
    w->SetBounds(30, 10, 10, 10);
    panel->HandleNeeded();

    TestDib dib(80, 60);
    // Painted at offset 5: the 60 by 40 panel lands on 5..64 by 5..44, the graphic child at 10..19
    // on 15..24, so (24, 24) is red and (25, 25) is panel face, and the window child at 30..39 on
    // 35..44.
    panel->PaintTo(dib.dc, 5, 5);
    EXPECT_EQ(dib.At(5, 5), ColorToRGB(clBtnHighlight));  // bevel, top-left
    EXPECT_EQ(dib.At(64, 44), ColorToRGB(clBtnShadow));   // bevel, bottom-right
    EXPECT_EQ(dib.At(8, 8), RGB(0, 128, 0));              // panel face
    EXPECT_EQ(dib.At(15, 15), RGB(255, 0, 0));            // graphic child
    EXPECT_EQ(dib.At(24, 24), RGB(255, 0, 0));
    EXPECT_EQ(dib.At(25, 25), RGB(0, 128, 0));
    EXPECT_EQ(dib.At(35, 15), RGB(0, 0, 255));  // window child
    // Pixels outside the painted area keep the DIB's starting colour.
    EXPECT_EQ(dib.At(70, 50), RGB(1, 2, 3));    // outside: untouched

    TestDib printed(60, 40);
    // WM_PRINTCLIENT paints at the DC's origin with no offset, so the face shows at (3, 3) and the
    // graphic child at (12, 12).
    SendMessageW(panel->Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(printed.dc), PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_EQ(printed.At(3, 3), RGB(0, 128, 0));
    EXPECT_EQ(printed.At(12, 12), RGB(255, 0, 0));
}

TEST_F(ControlsTest, DoubleBufferedPaintGoesThroughAMemoryBitmap) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 60, 40);
    // Set on the form only; the panel takes double buffering from its parent.
    form->SetDoubleBuffered(true);  // the panel follows its parent
    EXPECT_TRUE(panel->DoubleBuffered());
    panel->SetColor(static_cast<TColor>(RGB(0, 0, 128)));
    auto* g = new SolidGraphic(form);
    g->SetParent(panel);
    g->SetBounds(10, 10, 10, 10);
    form->Show();
    panel->Repaint();
    Pump(50);
    HDC dc = GetDC(panel->Handle());
    // Both the graphic child and the panel face reach the window after the buffered paint is
    // copied out.
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 30, 30), RGB(0, 0, 128));
    ReleaseDC(panel->Handle(), dc);
    form->Hide();
}

TEST_F(ControlsTest, BroadcastReachesChildrenWithoutWindows) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* g1 = new SolidGraphic(form);
    g1->SetParent(panel);
    auto* g2 = new SolidGraphic(form);
    g2->SetParent(panel);
    TMessage m{WM_USER + 7, 0, 0, 0};
    // Broadcast dispatches the message to each child control directly and needs no panel window,
    // so HandleAllocated stays false.
    panel->Broadcast(m);
    EXPECT_FALSE(panel->HandleAllocated());
    EXPECT_EQ(g1->Count(WM_USER + 7), 1);
    EXPECT_EQ(g2->Count(WM_USER + 7), 1);
    // FindControl maps a window handle back to its control, and GetParentForm climbs from a
    // graphic child up to the form.
    EXPECT_EQ(FindControl(form->Handle()), form);
    EXPECT_EQ(GetParentForm(g1, true), form);
}

TEST_F(ControlsTest, PropertyChangesSendTheirNotifications) {
    auto* c = new RecordingControl(form);
    c->SetParent(form);
    c->SetEnabled(false);
    c->SetColor(clRed);
    c->SetText(L"x");
    c->Font()->SetSize(14);
    // Each setter above sent its own CM notification, and ParentFont reads false afterwards.
    EXPECT_TRUE(c->Saw(CM_ENABLEDCHANGED));
    EXPECT_TRUE(c->Saw(CM_COLORCHANGED));
    EXPECT_TRUE(c->Saw(CM_TEXTCHANGED));
    EXPECT_TRUE(c->Saw(CM_FONTCHANGED));
    EXPECT_FALSE(c->ParentFont());
    // A parent's colour reaches children that follow it.
    auto* g = new SolidGraphic(form);
    g->SetParent(c);
    // With ParentColor on, g takes c's colour whenever c's colour changes.
    g->SetParentColor(true);
    c->SetColor(clBlue);
    EXPECT_EQ(g->Color(), clBlue);
    // Without a handle the text is kept by the control itself.
    auto* g2 = new SolidGraphic(form);
    // g2 has no parent and no window, so the caption is held by the control itself.
    g2->SetCaption(L"label");
    EXPECT_EQ(g2->Caption(), L"label");
}

}  // namespace

namespace {

TEST(ShowingTest, ShowingChangesReachWindowChildren) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    auto* panel = new RecordingControl(form.get());
    panel->SetParent(form.get());
    auto* inner = new RecordingControl(form.get());
    inner->SetParent(panel);
    form->HandleNeeded();
    auto count = [](RecordingControl* c) { return std::count(c->seen.begin(), c->seen.end(), CM_SHOWINGCHANGED); };
    // The handles exist, but the form is not shown yet, so no CM_SHOWINGCHANGED has been sent.
    EXPECT_EQ(count(panel), 0);
    // Showing the form sends one CM_SHOWINGCHANGED to the panel and one to the control inside it.
    form->Show();
    EXPECT_TRUE(panel->Showing());
    EXPECT_EQ(count(panel), 1);
    EXPECT_EQ(count(inner), 1);
    // Hiding the panel also reaches inner, which stops showing and whose window is hidden.
    panel->Hide();
    EXPECT_FALSE(inner->Showing());
    EXPECT_FALSE(IsWindowVisible(inner->Handle()));
    EXPECT_EQ(count(panel), 2);
    EXPECT_EQ(count(inner), 2);
    panel->Show();
    EXPECT_TRUE(IsWindowVisible(inner->Handle()));
    EXPECT_EQ(count(inner), 3);
}

}  // namespace

namespace {

TEST(LabelImageTest, LabelSizesToItsTextAndPaintsOpaqueOrTransparent) {
    ThemeServices().SetThemesEnabledOverride(false);
    TOwnedComponent<TPanel> parent(new TPanel(nullptr));
    parent->SetBevelOuter(bvNone);
    parent->SetBounds(0, 0, 200, 60);
    parent->SetColor(static_cast<TColor>(RGB(0, 0, 200)));
    // Gives the parentless panel the desktop as the window to live under, so its children can get
    // windows.
    parent->SetParentWindow(GetDesktopWindow());
    auto* label = new TLabel(parent.get());
    label->SetParent(parent.get());
    label->SetBounds(10, 10, 5, 5);
    label->SetCaption(L"&Label text");
    // A new label follows its parent's colour.
    EXPECT_EQ(label->Color(), parent->Color());  // follows the parent's colour

    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, label->Font()->Handle());
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only measures; with the label's font selected, r gives the width and height
    // AutoSize has to match, with the & handled the way the label handles it.
    DrawTextW(dc, L"&Label text", -1, &r, DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, old);
    DeleteDC(dc);
    EXPECT_EQ(label->Width(), r.right);
    EXPECT_EQ(label->Height(), r.bottom);

    label->SetAutoSize(false);
    label->SetBounds(10, 10, 100, 40);
    label->SetColor(static_cast<TColor>(RGB(0, 180, 0)));
    // An empty caption leaves the fill alone to decide the pixel at (50, 30).
    label->SetCaption(L"");
    TestDib opaque(200, 60);
    parent->PaintTo(opaque.dc, 0, 0);
    EXPECT_EQ(opaque.At(50, 30), RGB(0, 180, 0));
    label->SetTransparent(true);
    TestDib clear(200, 60);
    parent->PaintTo(clear.dc, 0, 0);
    // A transparent label lets the parent's blue through.
    EXPECT_EQ(clear.At(50, 30), RGB(0, 0, 200));
    ThemeServices().SetThemesEnabledOverride(std::nullopt);
}

TEST(LabelImageTest, ImageDrawsItsPictureStretchedOrCentred) {
    TOwnedComponent<TPanel> parent(new TPanel(nullptr));
    parent->SetBevelOuter(bvNone);
    parent->SetBounds(0, 0, 100, 100);
    parent->SetParentWindow(GetDesktopWindow());
    auto* image = new TImage(parent.get());
    image->SetParent(parent.get());
    image->SetBounds(0, 0, 40, 40);
    TBitmap bmp;
    bmp.SetSize(10, 10);
    bmp.Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(255, 128, 0)));
    RECT all{0, 0, 10, 10};
    bmp.Canvas()->FillRect(all);
    image->Picture()->SetGraphic(&bmp);
    RECT d = image->DestRect();
    // Without Center or Stretch the picture sits at the top-left at its own size, so right is 10.
    EXPECT_EQ(d.right, 10);
    image->SetCenter(true);
    d = image->DestRect();
    // Centred in 40: (40 - 10) / 2 = 15.
    EXPECT_EQ(d.left, 15);
    image->SetStretch(true);
    d = image->DestRect();
    EXPECT_EQ(d.left, 0);
    // Stretch fills the whole 40 by 40 box.
    EXPECT_EQ(d.right, 40);
    TestDib dib(100, 100);
    parent->PaintTo(dib.dc, 0, 0);
    EXPECT_EQ(dib.At(35, 35), RGB(255, 128, 0));
    // (45, 45) is outside the image, so it is not picture colour.
    EXPECT_EQ(dib.At(45, 45) == RGB(255, 128, 0), false);
    image->SetAutoSize(true);
    // AutoSize sizes the image to the picture's 10 pixels.
    EXPECT_EQ(image->Width(), 10);
}

TEST(LabelImageTest, FrameIsAContainerWindow) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    auto* frame = new TFrame(form.get());
    frame->SetParent(form.get());
    frame->SetAlign(alClient);
    auto* label = new TLabel(form.get());
    label->SetParent(frame);
    // A frame accepts controls, and with alClient it takes the form's full client width;
    // GetParentForm climbs from the label through the frame.
    EXPECT_TRUE(frame->ControlStyle().Contains(csAcceptsControls));
    EXPECT_EQ(GetParent(frame->Handle()), form->Handle());
    EXPECT_EQ(frame->Width(), form->ClientWidth());
    EXPECT_EQ(GetParentForm(label), form.get());
}

}  // namespace

namespace {

// A borderless top-level window owned by the form, as a drop-down is.
class PopupWindow : public TCustomControl {
public:
    using TCustomControl::TCustomControl;

protected:
    void CreateParams(TCreateParams& p) override {
        TCustomControl::CreateParams(p);
        // Replacing the style with WS_POPUP makes the window top-level instead of a child of its
        // parent's window.
        p.Style = WS_POPUP;
    }
};

TEST_F(ControlsTest, ChildrenMoveIntoATopLevelPopupAndBackKeepingTheirWindows) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    auto* child = new RecordingControl(form);
    child->SetParent(panel);
    HWND wnd = child->Handle();
    auto* popup = new PopupWindow(form);
    popup->SetVisible(false);
    popup->SetParent(form);  // top-level: the form's window is its owner
    child->SetParent(popup);
    ASSERT_TRUE(popup->HandleAllocated());
    // The popup's real parent is the desktop, while the form's window is its owner.
    EXPECT_EQ(GetAncestor(popup->Handle(), GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetWindow(popup->Handle(), GW_OWNER), form->Handle());
    EXPECT_EQ(child->Handle(), wnd);
    EXPECT_EQ(GetParent(wnd), popup->Handle());
    // Being top-level, the popup's bounds are in screen coordinates.
    popup->SetBounds(300, 200, 80, 60);  // screen coordinates
    RECT r;
    GetWindowRect(popup->Handle(), &r);
    EXPECT_EQ(r.left, 300);
    // Moving back into the panel keeps the same window again.
    child->SetParent(panel);
    EXPECT_EQ(child->Handle(), wnd);
    EXPECT_EQ(GetParent(wnd), panel->Handle());
    // Without a parent a child window goes away; it comes back when needed.
    child->SetParent(nullptr);
    // With no parent the child's window is destroyed, and SetParent to the panel makes a new one.
    EXPECT_FALSE(child->HandleAllocated());
    EXPECT_FALSE(IsWindow(wnd));
    child->SetParent(panel);
    EXPECT_TRUE(child->HandleAllocated());
}

}  // namespace

namespace {

TEST_F(ControlsTest, PrintWithChildrenPaintsTheWholeTree) {
    ThemeServices().SetThemesEnabledOverride(false);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 60, 40);
    panel->SetBevelOuter(bvNone);
    panel->SetColor(static_cast<TColor>(RGB(0, 128, 0)));
    auto* g = new SolidGraphic(form);
    g->SetParent(panel);
    g->SetBounds(5, 5, 10, 10);
    auto* w = new RecordingControl(form);
    w->SetParent(panel);
    w->SetBounds(30, 10, 10, 10);
    TestDib dib(60, 40);
    // PRF_CHILDREN makes window children paint themselves into the DC too; graphic children are
    // painted by the panel itself.
    SendMessageW(panel->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(dib.dc),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    EXPECT_EQ(dib.At(2, 2), RGB(0, 128, 0));
    EXPECT_EQ(dib.At(8, 8), RGB(255, 0, 0));
    EXPECT_EQ(dib.At(35, 15), RGB(0, 0, 255));
    // Without PRF_CHILDREN the window child is left out.
    TestDib alone(60, 40);
    SendMessageW(panel->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(alone.dc), PRF_CLIENT | PRF_ERASEBKGND);
    EXPECT_EQ(alone.At(8, 8), RGB(255, 0, 0));
    // Without PRF_CHILDREN the graphic child still shows, but the window child's area shows only
    // the panel face.
    EXPECT_EQ(alone.At(35, 15), RGB(0, 128, 0));
}

}  // namespace

namespace {

// Sizes itself like a square calculator and narrows the constraints.
class SquareControl : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Reports 84 by 84 as the wanted size; it is used only once AutoSize is on.
    bool CanAutoSize(int& w, int& h) override {
        w = h = 84;
        return true;
    }
    // Raises the minimum width to 20 and caps the maximum at 90, including when the caller passes
    // 0 for no limit.
    void ConstrainedResize(int& minW, int&, int& maxW, int&) override {
        minW = 20;
        if (maxW == 0 || maxW > 90) maxW = 90;
    }
};

TEST(AlignTest, ConstraintsAndAutoSize) {
    TOwnedComponent<TPanel> p(new TPanel(nullptr));
    p->Constraints()->SetMaxWidth(50);
    p->Constraints()->SetMinHeight(30);
    // 80 by 10 is clamped to the maximum width of 50 and the minimum height of 30.
    p->SetBounds(0, 0, 80, 10);
    EXPECT_EQ(p->Width(), 50);
    EXPECT_EQ(p->Height(), 30);
    // A lower maximum applies to the current width at once.
    p->Constraints()->SetMaxWidth(40);  // applies at once
    EXPECT_EQ(p->Width(), 40);

    TOwnedComponent<SquareControl> s(new SquareControl(nullptr));
    // 5 wide is raised to the override's minimum of 20.
    s->SetBounds(0, 0, 5, 5);
    EXPECT_EQ(s->Width(), 20);  // the override's minimum
    // 200 wide is capped at the override's maximum of 90.
    s->SetWidth(200);
    EXPECT_EQ(s->Width(), 90);
    s->AdjustSize();  // without AutoSize the size stays
    EXPECT_EQ(s->Width(), 90);
    s->SetAutoSize(true);
    // AutoSize takes CanAutoSize's 84, which lies within 20 to 90.
    EXPECT_EQ(s->Width(), 84);
    EXPECT_EQ(s->Height(), 84);
}

}  // namespace

namespace {

TEST_F(ControlsTest, WindowOrderFollowsTheChildrenList) {
    auto* a = new TPanel(form);
    a->SetParent(form);
    auto* b = new TPanel(form);
    b->SetParent(form);
    auto* c = new TPanel(form);
    c->SetParent(form);
    form->HandleNeeded();
    // GW_HWNDPREV gives the window just above; children added later sit above earlier ones, so c
    // is over b and b is over a.
    auto above = [](TWinControl* x) { return GetWindow(x->Handle(), GW_HWNDPREV); };
    EXPECT_EQ(above(a), b->Handle());
    EXPECT_EQ(above(b), c->Handle());
    // A recreated window is put back at its old place in the stacking order.
    b->RecreateWnd();  // a new window in the middle keeps its place
    EXPECT_EQ(above(a), b->Handle());
    EXPECT_EQ(above(b), c->Handle());
    // BringToFront makes a the top child window and moves it to the end of the form's control
    // list.
    a->BringToFront();
    EXPECT_EQ(GetWindow(form->Handle(), GW_CHILD), a->Handle());
    EXPECT_EQ(form->Controls(form->ControlCount() - 1), a);
}

}  // namespace

namespace {

// Frees itself from its own click handler, as a drop-down does when it closes.
class SelfReleasing : public TCustomControl {
public:
    // gone_ points at the caller's flag, which the destructor sets, so the test can see the
    // deletion without touching the freed object.
    SelfReleasing(TComponent* owner, bool* gone) : TCustomControl(owner), gone_(gone) {}
    ~SelfReleasing() override { *gone_ = true; }
    bool goneInClick = true;
    // Release only queues the deletion: the control stays usable for the rest of Click, and gone_
    // is still false when read.
    void Click() override {
        Release();
        SetCaption(L"still usable");  // the object outlives the handler
        goneInClick = *gone_;
    }

private:
    bool* gone_;
};

TEST_F(ControlsTest, ReleaseDeletesAControlAfterItsHandlerReturned) {
    bool gone = false;
    auto* c = new SelfReleasing(form, &gone);
    c->SetParent(form);
    c->SetBounds(0, 0, 20, 20);
    HWND wnd = c->Handle();
    SendMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_FALSE(c->goneInClick);
    EXPECT_FALSE(gone);
    // Pumping runs the queued deletion: the destructor has run, the window is gone and the form's
    // list is empty.
    Pump(20);
    EXPECT_TRUE(gone);
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(form->ControlCount(), 0);
}

// Records the toolkit notifications a replaced WindowProc sees, with the
// control state at that moment.
struct NotificationHook {
    TControl* control = nullptr;
    TWndMethod old;
    std::vector<TMessage> seen;
    bool recreatingSeen = false;
    // Keeps a copy of each CM message; CM_RECREATEWND is passed on at once, and the new window's
    // WM_NCCREATE records whether csRecreating was on during creation.
    void Proc(TMessage& msg) {
        if (msg.Msg >= CM_BASE && msg.Msg < CM_BASE + 0x100) seen.push_back(msg);
        if (msg.Msg == CM_RECREATEWND) {
            old(msg);  // the window is made again inside the toolkit's handler
            return;
        }
        if (msg.Msg == WM_NCCREATE) recreatingSeen = control->ControlState().Contains(csRecreating);
        old(msg);
    }
    int Count(UINT m) const {
        return static_cast<int>(std::count_if(seen.begin(), seen.end(), [m](const TMessage& x) { return x.Msg == m; }));
    }
    // Saves the current WindowProc before replacing it; Detach puts it back and needs a prior
    // Attach, since control is null until then.
    void Attach(TControl* c) {
        control = c;
        old = c->WindowProc;
        c->WindowProc = TWndMethod::Of<&NotificationHook::Proc>(this);
    }
    void Detach() { control->WindowProc = old; }
};

TEST_F(ControlsTest, RecreationAndNewChildrenAreAnnouncedWithTheirNumbers) {
    // The toolkit message numbers are checked as exact fixed values.
    EXPECT_EQ(CM_MENUCHANGED, 0xB015u);
    EXPECT_EQ(CM_CONTROLLISTCHANGE, 0xB02Cu);
    EXPECT_EQ(CM_RECREATEWND, 0xB033u);

    auto* panel = new TPanel(form);
    panel->SetParent(form);
    NotificationHook hook;
    hook.Attach(panel);
    HWND before = panel->Handle();
    // Expected: one CM_RECREATEWND, csRecreating on while the new window is created and off
    // afterwards, a new handle, and the old window destroyed.
    panel->RecreateWnd();
    EXPECT_EQ(hook.Count(CM_RECREATEWND), 1);
    EXPECT_TRUE(hook.recreatingSeen);
    EXPECT_FALSE(panel->ControlState().Contains(csRecreating));
    EXPECT_NE(panel->Handle(), before);
    EXPECT_FALSE(IsWindow(before));
    hook.Detach();

    // A control put on the panel is announced up to the form.
    NotificationHook formHook;
    formHook.Attach(form);
    auto* g = new SolidGraphic(form);
    g->SetParent(panel);
    // Putting g on the panel sends CM_CONTROLLISTCHANGE up to the form, with WParam the new
    // control and LParam TRUE for an insertion.
    ASSERT_EQ(formHook.Count(CM_CONTROLLISTCHANGE), 1);
    auto it = std::find_if(formHook.seen.begin(), formHook.seen.end(),
                           [](const TMessage& m) { return m.Msg == CM_CONTROLLISTCHANGE; });
    EXPECT_EQ(it->WParam, reinterpret_cast<WPARAM>(g));
    EXPECT_EQ(it->LParam, TRUE);
    formHook.Detach();
}

// Puts the grabber of controls aligned to the top or bottom on their left,
// and of others on top, and paints grabbers in one colour.
class SideGrabberTree : public TDockTree {
public:
    using TDockTree::TDockTree;
    // Each PaintDockFrame call with the control and rect it was given, in call order.
    std::vector<std::pair<TControl*, RECT>> painted;
    // Takes 14 pixels for the grabber from the left of top- or bottom-aligned controls and from
    // the top of all others.
    void AdjustDockRect(TControl* control, RECT& rect) override {
        if (control->Align() == alTop || control->Align() == alBottom)
            rect.left += 14;
        else
            rect.top += 14;
    }
    void PaintDockFrame(TCanvas* canvas, TControl* control, const RECT& rect) override {
        painted.emplace_back(control, rect);
        canvas->Brush()->SetColor(static_cast<TColor>(RGB(200, 200, 0)));
        canvas->FillRect(rect);
    }
};

class DockPanel : public TPanel {
public:
    using TPanel::TPanel;
    // Casts the manager back to the tree CreateDockManager makes; it returns null while there is
    // no manager.
    SideGrabberTree* Tree() const { return static_cast<SideGrabberTree*>(DockManager()); }

protected:
    TDockTree* CreateDockManager() override { return new SideGrabberTree(this); }
};

TEST_F(ControlsTest, DockSiteLaysOutZonesAndPaintsTheirFrames) {
    ThemeServices().SetThemesEnabledOverride(false);
    auto* site = new DockPanel(form);
    site->SetParent(form);
    site->SetBevelOuter(bvNone);
    site->SetBounds(0, 0, 200, 120);
    auto* top = new RecordingControl(form);
    top->SetParent(site);
    top->SetHeight(30);
    top->SetAlign(alTop);
    auto* rest = new RecordingControl(form);
    rest->SetParent(site);
    rest->SetAlign(alClient);
    // No dock manager exists before the panel is a dock site using one, and the layout is plain.
    EXPECT_EQ(site->DockManager(), nullptr);
    EXPECT_EQ(top->BoundsRect().left, 0);

    site->SetDockSite(true);
    site->SetUseDockManager(true);
    ASSERT_NE(site->Tree(), nullptr);
    EXPECT_EQ(site->Tree()->DockSite(), site);
    // The top control keeps its height; its grabber takes 14 on the left.
    RECT t = top->BoundsRect();
    // top keeps its height of 30, and its 14-pixel grabber on the left moves it to 14..200.
    EXPECT_EQ(t.left, 14);
    EXPECT_EQ(t.top, 0);
    EXPECT_EQ(t.right, 200);
    EXPECT_EQ(t.bottom, 30);
    // The client control's zone is the rest; its grabber takes 14 on top.
    RECT c = rest->BoundsRect();
    EXPECT_EQ(c.left, 0);
    // The client zone starts at 30, and its 14-pixel grabber on top puts the control at 30 + 14 =
    // 44.
    EXPECT_EQ(c.top, 44);
    EXPECT_EQ(c.bottom, 120);
    RECT zone = site->Tree()->ZoneRect(rest);
    EXPECT_EQ(zone.top, 30);

    TestDib dib(200, 120);
    site->Tree()->painted.clear();
    site->PaintTo(dib.dc, 0, 0);
    // One frame per docked control, top's first, and top's frame spans the full width 0 to 200.
    ASSERT_EQ(site->Tree()->painted.size(), 2u);
    EXPECT_EQ(site->Tree()->painted[0].second.left, 0);
    EXPECT_EQ(site->Tree()->painted[0].second.right, 200);
    // (5, 10) lies in top's grabber strip, (100, 35) in the client's grabber rows 30 to 43, and
    // (100, 80) in the blue client control.
    EXPECT_EQ(dib.At(5, 10), RGB(200, 200, 0));    // the top control's grabber
    EXPECT_EQ(dib.At(100, 35), RGB(200, 200, 0));  // the client control's grabber
    EXPECT_EQ(dib.At(100, 80), RGB(0, 0, 255));    // the client control itself

    // Without the dock manager the zones are plain again.
    site->SetUseDockManager(false);
    // Turning the manager off removes it and lays the controls out plainly again.
    EXPECT_EQ(site->DockManager(), nullptr);
    EXPECT_EQ(top->BoundsRect().left, 0);
    EXPECT_EQ(rest->BoundsRect().top, 30);
    ThemeServices().SetThemesEnabledOverride(std::nullopt);
}

TEST_F(ControlsTest, ImageLetsItsParentPaintWhereThePictureDoesNotCover) {
    auto* parent = new TPanel(form);
    parent->SetParent(form);
    parent->SetBevelOuter(bvNone);
    parent->SetBounds(0, 0, 60, 60);
    parent->SetColor(static_cast<TColor>(RGB(0, 0, 200)));
    auto* image = new TImage(form);
    image->SetParent(parent);
    TBitmap bmp;
    bmp.SetSize(10, 10);
    bmp.Canvas()->Brush()->SetColor(static_cast<TColor>(RGB(255, 128, 0)));
    RECT all{0, 0, 10, 10};
    bmp.Canvas()->FillRect(all);
    form->Show();
    struct Case {
        const char* what;
        int startHeight;
        bool proportional;
        void (*change)(TImage*);
        // The cases: stretch off leaves the 10 by 10 picture at the top-left; centred puts it at
        // 15..25; proportional keeps a 40 by 50 box from being filled by a square picture; and
        // growing a proportional image to 50 leaves rows below 40 bare.
        POINT uncovered;  // covered by the picture before the change, not after
    } cases[] = {
        {"stretch off", 40, false, [](TImage* i) { i->SetStretch(false); }, {2, 38}},
        {"centred", 40, false, [](TImage* i) { i->SetStretch(false), i->SetCenter(true); }, {2, 38}},
        {"proportional", 50, false, [](TImage* i) { i->SetProportional(true); }, {2, 45}},
        {"grown", 40, true, [](TImage* i) { i->SetBounds(0, 0, 40, 50); }, {2, 45}},
    };
    for (const Case& cs : cases) {
        image->SetCenter(false);
        image->SetStretch(true);
        image->SetProportional(cs.proportional);
        image->SetBounds(0, 0, 40, cs.startHeight);
        image->Picture()->SetGraphic(&bmp);
        // The stretched picture covers the whole box, so the image is marked opaque and the parent
        // does not paint under it.
        EXPECT_TRUE(image->ControlStyle().Contains(csOpaque)) << cs.what;  // the picture covers it all
        image->Update();
        HDC dc = GetDC(parent->Handle());
        // Checked only when the point lies inside the starting box, which the grown case's (2, 45)
        // does not.
        if (cs.uncovered.y < cs.startHeight) {
            EXPECT_EQ(GetPixel(dc, cs.uncovered.x, cs.uncovered.y), RGB(255, 128, 0)) << cs.what;
        }
        // Only the image is repainted; the parent must paint what it leaves.
        cs.change(image);
        // After the change the picture no longer covers everything, so csOpaque is cleared and the
        // point shows the parent's blue.
        EXPECT_FALSE(image->ControlStyle().Contains(csOpaque)) << cs.what;
        image->Update();
        EXPECT_EQ(GetPixel(dc, cs.uncovered.x, cs.uncovered.y), RGB(0, 0, 200)) << cs.what;
        ReleaseDC(parent->Handle(), dc);
    }
    form->Hide();
}

}  // namespace
