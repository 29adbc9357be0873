// The scroll hook on real hidden windows (LISTBOX, multi-line EDIT) with the
// generated skin: the room the bars take, the hit test, the grip, the arrow
// repeat and the thumb drag driven by sent mouse and timer messages (the
// timers by WM_TIMER with their ids, never the clock), and what a spy
// behind the hook receives.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/sMessages.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/ScrollBarHook.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/DibPixels.h"
#include "toolkit/windows/Edit.h"

namespace {

// Property name under which Watch attaches the spy's subclass. It differs from the "ACSBSC"
// property the hook sets on a window, so the two subclasses never share a slot.
constexpr wchar_t kSpyProp[] = L"ScrollTestSpy";
// Registered by RegisterParentClass and also used for the panel in the grip test, so the nested
// parent there behaves like the top parent (plain DefWindowProcW).
constexpr wchar_t kParentClass[] = L"VxScrollTestParent";

// A window is destroyed only while the handle still names one. A child that already went with its
// parent, such as the edit nested in a panel, is therefore skipped rather than destroyed twice.
struct WindowDeleter {
    void operator()(HWND wnd) const {
        if (wnd && IsWindow(wnd)) DestroyWindow(wnd);
    }
};
using WindowPtr = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDeleter>;

// What the window behind the hook received.
struct Spy {
    // One WM_VSCROLL or WM_HSCROLL as the control would receive it: code is the low word of wParam
    // and high its high word (the position for thumb codes). lParam is kept because a window that
    // answers scmBeginScroll gets the whole position there.
    struct Scroll {
        UINT msg;
        WORD code;
        WORD high;
        LPARAM lParam;
    };
    std::vector<Scroll> scrolls;
    // Shows whether each scroll message arrived between the "begin" and "end" skin commands the
    // hook sends around it.
    std::vector<std::string> order;           // "begin", "scroll N", "end"
    // Counted before anything else, so swallowed scroll messages and answered skin commands are
    // counted too.
    std::map<UINT, int> received;             // every message, counted
    // Runs before the message reaches the control, so a callback that reads the scroll info sees
    // it as it stood before the control acts on this message.
    std::function<void(WORD code)> onScroll;  // called as a scroll message arrives
    bool answerBeginScroll = false;           // scmBeginScroll answered 1
    // The drag tests set this so the control never acts on the tracks; the scroll info then stays
    // as SetInfo left it for the whole drag.
    bool swallowScrolls = false;              // WM_HSCROLL / WM_VSCROLL kept from the control

    // Counts over both bars' messages alike; the tests here only drive the vertical bar.
    int Count(WORD code) const {
        int n = 0;
        for (const Scroll& s : scrolls) n += s.code == code;
        return n;
    }
    // Copies in arrival order, so back() is the latest message with that code.
    std::vector<Scroll> Of(WORD code) const {
        std::vector<Scroll> out;
        for (const Scroll& s : scrolls)
            if (s.code == code) out.push_back(s);
        return out;
    }
};

// Called on each suite load; the repeat registration fails because the class already exists, and
// the return value is not checked.
void RegisterParentClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kParentClass;
    // The usual system-colour brush convention: the colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassExW(&wc);
}

// Integer midpoint, rounded toward zero.
POINT Center(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
// WM_NCHITTEST and WM_NCLBUTTONDOWN take screen coordinates packed as two 16-bit words.
LPARAM ScreenParam(POINT p) { return MAKELPARAM(p.x, p.y); }

// The generated skin a suite loads once (with a grip image), and the
// manager that loaded it.
struct SharedSkin {
    // Members are destroyed in reverse order, so the manager goes first and the scratch directory
    // it loaded from goes last.
    ScratchDir dir{L"skins"};
    mgrtest::CaughtBoxes boxes;
    std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
};

class ScrollHookTest : public testing::Test {
protected:
    // Runs once per suite. ScrollPaintTest hides it with its own version, so each suite loads its
    // own skin into shared_ and replaces the one before it.
    static void SetUpTestSuite() { LoadShared(nullptr); }
    static void TearDownTestSuite() { shared_.reset(); }

    // prepare changes the generated skin before it is written and loaded.
    static void LoadShared(void (*prepare)(skingen::SkinGenerator&)) {
        // The parent class is registered before any test creates a parent window.
        RegisterParentClass();
        shared_ = std::make_unique<SharedSkin>();
        shared_->manager->SetSkinDirectory(shared_->dir.path());
        skingen::SkinGenerator skin;
        // A one-state 6 by 6 grip image under GLOBALINFO, so the loaded skin has a grip image.
        skingen::MaskRequest grip;
        grip.form = skingen::ImageForm::Bang;
        grip.imageCount = 1;
        grip.maskType = 1;
        grip.stateWidth = 6;
        grip.stateHeight = 6;
        skin.AddImage("GLOBALINFO", "GRIPIMAGE", grip);
        if (prepare) prepare(skin);
        // The skin name is set only if the folder was written. Otherwise SkinData is not active
        // and SetUp's assertion stops every test of the suite.
        if (skin.WriteFolder(shared_->dir / L"Test")) shared_->manager->SetSkinName(L"Test");
    }

    // Each test gets a fresh parent: overlapped, 400 by 300 at (100, 100), clipping its children
    // and never shown. The children are WS_VISIBLE but stay unseen under it.
    void SetUp() override {
        ASSERT_TRUE(shared_);
        manager = shared_->manager.get();
        ASSERT_TRUE(manager->SkinData && manager->SkinData->Active);
        parent_.reset(CreateWindowExW(0, kParentClass, L"parent", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 100, 400,
                                      300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(parent_);
    }

    // Hooks go first so each detaches from a living window, then the children, then the parent.
    // The capture is released in case a test stopped between a press and its release.
    void TearDown() override {
        hooks_.clear();
        windows_.clear();
        parent_.reset();
        if (GetCapture()) ReleaseCapture();
    }

    // r is a rectangle in the parent's client coordinates and is turned into a width and height.
    // WS_CHILD | WS_VISIBLE is always added. EXPECT rather than ASSERT is used because the
    // function returns a value.
    HWND Child(const wchar_t* cls, DWORD style, RECT r, HWND parent = nullptr, DWORD exStyle = 0) {
        HWND wnd = CreateWindowExW(exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                                   r.bottom - r.top, parent ? parent : parent_.get(), nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(wnd, nullptr);
        windows_.emplace_back(wnd);
        return wnd;
    }

    // LBS_NOINTEGRALHEIGHT keeps the height exactly as given, so the bar's length follows r. The
    // half-arrow test relies on this with a height of one arrow plus 6. The items are the strings
    // "0" to items - 1.
    HWND ListBox(int items, RECT r = {10, 10, 210, 160}, DWORD exStyle = 0) {
        HWND wnd = Child(L"LISTBOX", WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, r, nullptr, exStyle);
        for (int i = 0; i < items; ++i)
            SendMessageW(wnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
        return wnd;
    }

    // A spy between the hook and the control (attached first, so the hook
    // passes its messages through it).
    Spy& Watch(HWND wnd) {
        // Each spy is held by a unique_ptr, so its address stays fixed for the lambda that
        // captures it as the vector grows.
        auto& spy = spies_.emplace_back(std::make_unique<Spy>());
        Spy* s = spy.get();
        EXPECT_TRUE(AttachSubclass(wnd, kSpyProp, s, [s](HWND w, TMessage& m) {
            ++s->received[m.Msg];
            // The SM_SKINCMD != 0 guards keep a zero value from matching WM_NULL as a skin
            // command.
            if (SM_SKINCMD != 0 && m.Msg == SM_SKINCMD && HIWORD(m.WParam) == scmBeginScroll)
                s->order.push_back("begin");
            if (SM_SKINCMD != 0 && m.Msg == SM_SKINCMD && HIWORD(m.WParam) == scmEndScroll) s->order.push_back("end");
            if (m.Msg == WM_VSCROLL || m.Msg == WM_HSCROLL) {
                s->order.push_back("scroll " + std::to_string(LOWORD(m.WParam)));
                s->scrolls.push_back({m.Msg, LOWORD(m.WParam), HIWORD(m.WParam), m.LParam});
                if (s->onScroll) s->onScroll(LOWORD(m.WParam));
                if (s->swallowScrolls) {
                    // A swallowed scroll message returns 0 without CallPrevious, so the control
                    // never sees it.
                    m.Result = 0;
                    return;
                }
            }
            // The answer of 1 returns at once; with it the hook puts the whole thumb position in
            // lParam, as LargePositionsWholeInLParam checks.
            if (SM_SKINCMD != 0 && m.Msg == SM_SKINCMD && HIWORD(m.WParam) == scmBeginScroll && s->answerBeginScroll) {
                m.Result = 1;
                return;
            }
            // Every other message, and each scroll that is not swallowed, goes on to the control's
            // own handling.
            CallPrevious(w, m);
        }));
        return *s;
    }

    TacScrollWnd* Hook(HWND wnd) {
        // Every hook here uses the "EDIT" skin section, list boxes included. hooks_ owns it, so
        // TearDown can detach it before the window goes.
        hooks_.push_back(MakeHook<TacScrollWnd>(wnd, nullptr, manager, L"EDIT", true));
        return hooks_.back().get();
    }

    // The rectangle is in screen coordinates; the tests compare it with GetWindowRect and pass its
    // points to WM_NCHITTEST.
    RECT VertBar(TacScrollWnd* hook) {
        RECT r{};
        VertScrollBarRect(hook, hook->CtrlHandle, r);
        return r;
    }

    // The hit test is sent through the window, so the hook answers it before the control does.
    LRESULT HitTest(HWND wnd, POINT screen) { return SendMessageW(wnd, WM_NCHITTEST, 0, ScreenParam(screen)); }

    // Mouse messages at screen points, as the system would send them.
    void PressBar(HWND wnd, WPARAM hit, POINT screen) { SendMessageW(wnd, WM_NCLBUTTONDOWN, hit, ScreenParam(screen)); }
    // After a press the window holds the capture, so moves and the release arrive as client-area
    // messages. Each screen point is converted here for that reason.
    void MoveTo(HWND wnd, POINT screen) {
        POINT p = screen;
        ScreenToClient(wnd, &p);
        SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }
    void Release(HWND wnd, POINT screen) {
        POINT p = screen;
        ScreenToClient(wnd, &p);
        SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    // Nothing here pumps messages, so a hook timer acts only when a test sends its id, which makes
    // each repeat step exact.
    void Tick(HWND wnd, UINT_PTR id) { SendMessageW(wnd, WM_TIMER, id, 0); }

    // SIF_DISABLENOSCROLL keeps the bar shown, though unavailable, when the range is empty, for
    // the "kept shown" cases. FALSE skips the redraw. Field order: cbSize, fMask, nMin, nMax,
    // nPage, nPos, nTrackPos.
    void SetInfo(HWND wnd, int nMin, int nMax, UINT nPage, int nPos) {
        SCROLLINFO si{sizeof(si), SIF_ALL | SIF_DISABLENOSCROLL, nMin, nMax, nPage, nPos, 0};
        SetScrollInfo(wnd, SB_VERT, &si, FALSE);
    }

    // One skin for all the tests of a suite; it is set by LoadShared and reset in
    // TearDownTestSuite.
    inline static std::unique_ptr<SharedSkin> shared_;
    TsSkinManager* manager = nullptr;
    WindowPtr parent_;
    std::vector<WindowPtr> windows_;
    std::vector<std::unique_ptr<Spy>> spies_;
    std::vector<THookOwner<TacScrollWnd>> hooks_;
};

// The system functions the unit looks up by name, kept while any start
// of the unit holds (the library started it once already).
TEST(ScrollBarHookUnit, LookUpsLiveWithTheirLastStart) {
    // The unit was already started once before this test runs.
    ASSERT_NE(GetScrollBarInfoProc, nullptr);
    EXPECT_NE(InitializeFlatSBProc, nullptr);
    EXPECT_NE(UninitializeFlatSBProc, nullptr);
    // A second start, so one stop leaves the look-ups in place.
    InitializeScrollBarHook();
    FinalizeScrollBarHook();
    EXPECT_NE(GetScrollBarInfoProc, nullptr);
    // Stops now match starts, so the look-ups are cleared.
    FinalizeScrollBarHook();
    EXPECT_EQ(GetScrollBarInfoProc, nullptr);
    EXPECT_EQ(InitializeFlatSBProc, nullptr);
    FinalizeScrollBarHook();  // a stop without a start is harmless
    // The lookups are started again, so the look-ups are back for the tests that follow.
    InitializeScrollBarHook();
    EXPECT_NE(GetScrollBarInfoProc, nullptr);
}

// ------------------------------------------------------------------ room

TEST_F(ScrollHookTest, TheHookReservesTheBarsRoom) {
    HWND list = ListBox(100);
    Spy& spy = Watch(list);
    TacScrollWnd* hook = Hook(list);
    // The property holds the hook as its TacMainWnd base, hence the cast before comparing.
    EXPECT_EQ(GetPropW(list, L"ACSBSC"), static_cast<HANDLE>(static_cast<TacMainWnd*>(hook)));
    EXPECT_TRUE(hook->sBarVert->fScrollVisible);
    EXPECT_FALSE(hook->sBarHorz->fScrollVisible);
    EXPECT_NE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL, 0) << "the style stays";

    RECT wr{}, client{};
    GetWindowRect(list, &wr);
    GetClientRect(list, &client);
    // With a 200-wide list box, borders of 1 and a thickness of 17, the client would be 200 - 1 -
    // 1 - 17 = 181 wide.
    const int thickness = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(client.right, (wr.right - wr.left) - hook->cxLeftEdge - hook->cxRightEdge - thickness);
    EXPECT_EQ(hook->cxLeftEdge, GetSystemMetrics(SM_CXBORDER));

    // A bar twice as thick takes twice the room: the room is the hook's.
    // The style the hook hides meanwhile is no news to the control.
    hook->sBarVert->nArrowWidth = -2;
    spy.received.clear();
    // Recomputing the frame reaches the control as exactly one WM_NCCALCSIZE through the spy and
    // no style change.
    RedrawWindowFrame(list, true);
    EXPECT_EQ(spy.received[WM_NCCALCSIZE], 1);
    EXPECT_EQ(spy.received[WM_STYLECHANGED], 0);
    RECT wider{};
    GetClientRect(list, &wider);
    // The client loses one more thickness, because the bar is now two thick.
    EXPECT_EQ(wider.right, client.right - thickness);
    const RECT bar = VertBar(hook);
    EXPECT_EQ(bar.right - bar.left, 2 * thickness);
    // The bar's right edge sits against the right border.
    EXPECT_EQ(bar.right, wr.right - hook->cxRightEdge);
}

// ------------------------------------------------------------- hit test

TEST_F(ScrollHookTest, HitTestOverTheBar) {
    HWND list = ListBox(100);
    TacScrollWnd* hook = Hook(list);
    const RECT bar = VertBar(hook);
    EXPECT_EQ(HitTest(list, Center(bar)), HTVSCROLL);
    RECT client{};
    GetClientRect(list, &client);
    // The client rectangle is mapped to screen points, since WM_NCHITTEST takes screen
    // coordinates.
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(HitTest(list, Center(client)), HTCLIENT);

    // Both arrows marked disabled: the bar answers nothing.
    hook->sBarVert->fScrollFlags |= 3;
    EXPECT_EQ(HitTest(list, Center(bar)), HTNOWHERE);
    // Cast to WORD so the mask fits the flag field.
    hook->sBarVert->fScrollFlags &= static_cast<WORD>(~3);
    EXPECT_EQ(HitTest(list, Center(bar)), HTVSCROLL);
    // A bar the system reports unavailable (nothing to scroll, kept shown).
    SetInfo(list, 0, 0, 0, 0);
    ASSERT_EQ(VertBar(hook).right - VertBar(hook).left, bar.right - bar.left) << "still shown";
    EXPECT_EQ(HitTest(list, Center(bar)), HTNOWHERE);
}

TEST_F(ScrollHookTest, LeftScrollBarAndNoGrip) {
    HWND edit =
        Child(L"EDIT", WS_VSCROLL | WS_HSCROLL | ES_MULTILINE, RECT{190, 100, 390, 270}, nullptr, WS_EX_LEFTSCROLLBAR);
    // The edit's corner meets the parent's client corner.
    RECT pc{};
    GetClientRect(parent_.get(), &pc);
    // The edit is moved so its bottom right meets the parent's client corner, where a grip would
    // otherwise count.
    SetWindowPos(edit, nullptr, pc.right - 200, pc.bottom - 170, 200, 170, SWP_NOZORDER | SWP_NOACTIVATE);
    TacScrollWnd* hook = Hook(edit);
    EXPECT_TRUE(hook->fLeftScrollbar);
    RECT wr{};
    GetWindowRect(edit, &wr);
    const RECT bar = VertBar(hook);
    EXPECT_EQ(bar.left, wr.left + hook->cxLeftEdge);
    RECT client{};
    GetClientRect(edit, &client);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    // With the bar on the left, the client area starts at the bar's right edge.
    EXPECT_EQ(origin.x, bar.right) << "the client starts after the bar";
    // The extended style followed when it changes.
    SetWindowLongW(edit, GWL_EXSTYLE, GetWindowLongW(edit, GWL_EXSTYLE) & ~WS_EX_LEFTSCROLLBAR);
    EXPECT_FALSE(hook->fLeftScrollbar);
    SetWindowLongW(edit, GWL_EXSTYLE, GetWindowLongW(edit, GWL_EXSTYLE) | WS_EX_LEFTSCROLLBAR);
    EXPECT_TRUE(hook->fLeftScrollbar);
    // Where the grip would be (bottom right) nothing answers 17.
    const POINT corner{wr.right - hook->cxRightEdge - 2, wr.bottom - hook->cyBottomEdge - 2};
    EXPECT_NE(HitTest(edit, corner), HTBOTTOMRIGHT);
}

TEST_F(ScrollHookTest, GripOnlyForADirectChildAtTheParentsCorner) {
    RECT pc{};
    GetClientRect(parent_.get(), &pc);
    const RECT atCorner{pc.right - 200, pc.bottom - 150, pc.right, pc.bottom};
    HWND edit = Child(L"EDIT", WS_VSCROLL | WS_HSCROLL | ES_MULTILINE, atCorner);
    TacScrollWnd* hook = Hook(edit);
    ASSERT_TRUE(hook->sBarHorz->fScrollVisible && hook->sBarVert->fScrollVisible);
    RECT h{}, v{};
    HorzScrollBarRect(hook, edit, h);
    VertScrollBarRect(hook, edit, v);
    // x lies between the horizontal bar's right end and the vertical bar's right edge, and y at
    // the horizontal bar's middle. The point falls in the square where the two bars meet.
    const POINT corner{(h.right + v.right) / 2, (h.top + h.bottom) / 2};
    EXPECT_EQ(HitTest(edit, corner), HTBOTTOMRIGHT);

    // Away from the corner: none.
    SetWindowPos(edit, nullptr, 0, 0, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
    HorzScrollBarRect(hook, edit, h);
    VertScrollBarRect(hook, edit, v);
    EXPECT_NE(HitTest(edit, POINT{(h.right + v.right) / 2, (h.top + h.bottom) / 2}), HTBOTTOMRIGHT);

    // Nested one level deeper, even at its parent's corner: none.
    HWND panel = Child(kParentClass, 0, RECT{0, 0, pc.right, pc.bottom});
    HWND nested = Child(L"EDIT", WS_VSCROLL | WS_HSCROLL | ES_MULTILINE, atCorner, panel);
    TacScrollWnd* deep = Hook(nested);
    HorzScrollBarRect(deep, nested, h);
    VertScrollBarRect(deep, nested, v);
    EXPECT_NE(HitTest(nested, POINT{(h.right + v.right) / 2, (h.top + h.bottom) / 2}), HTBOTTOMRIGHT);
}

TEST_F(ScrollHookTest, ABarShorterThanTwoArrowsIsTwoHalfArrows) {
    const int arrow = GetSystemMetrics(SM_CXHSCROLL);
    // A list-box height of one arrow plus 6, so the bar comes out shorter than two arrows; the
    // assertion below checks this.
    HWND list = ListBox(100, RECT{10, 10, 210, 10 + arrow + 6});
    TacScrollWnd* hook = Hook(list);
    const RECT bar = VertBar(hook);
    const int length = bar.bottom - bar.top;
    ASSERT_LT(length, 2 * arrow);
    // Brings the bar's copy of the scroll info up to date before the hit test is called directly,
    // without a message.
    hook->sBarVert->ReadScrollInfo(list);
    const int x = (bar.left + bar.right) / 2;
    // The point is passed as y then x. Each half of the bar's length answers as its own arrow.
    for (int y = bar.top; y < bar.top + length / 2; ++y)
        EXPECT_EQ(HitTestScrollBar(hook->sBarVert.get(), list, bar, y, x), kPartFirstArrow) << y;
    for (int y = bar.bottom - length / 2; y < bar.bottom; ++y)
        EXPECT_EQ(HitTestScrollBar(hook->sBarVert.get(), list, bar, y, x), kPartSecondArrow) << y;
}

// ----------------------------------------------------------------- mouse

TEST_F(ScrollHookTest, ArrowRepeatsWhileHeldOnIt) {
    HWND list = ListBox(100);
    Spy& spy = Watch(list);
    TacScrollWnd* hook = Hook(list);
    const RECT bar = VertBar(hook);
    // The arrow's length along the bar. The point below sits in the middle of the second arrow.
    const int arrow = ScrollBarMetric(hook->sBarVert.get(), false, true);
    const POINT down{(bar.left + bar.right) / 2, bar.bottom - arrow / 2};

    // A press sends one line at once, wrapped in begin and end, and takes the capture.
    PressBar(list, HTVSCROLL, down);
    EXPECT_EQ(spy.Count(SB_LINEDOWN), 1) << "one at once";
    EXPECT_EQ(spy.order, (std::vector<std::string>{"begin", "scroll 1", "end"}));
    EXPECT_EQ(GetCapture(), list);
    // The first timer only switches to the repeat timer, whose id the RepeatTimer global then
    // holds.
    Tick(list, kFirstRepeatTimerId);
    EXPECT_EQ(spy.Count(SB_LINEDOWN), 1) << "the first delay only starts the repeat";
    EXPECT_EQ(RepeatTimer, kRepeatTimerId);
    Tick(list, kRepeatTimerId);
    Tick(list, kRepeatTimerId);
    EXPECT_EQ(spy.Count(SB_LINEDOWN), 3);

    // Off the pressed part the arrow is drawn unpressed. Repeats send nothing there, and no page
    // either, since the pressed part is still the arrow.
    MoveTo(list, Center(bar));  // off the arrow, onto the track
    EXPECT_EQ(ShownPressedPart, -1);
    Tick(list, kRepeatTimerId);
    EXPECT_EQ(spy.Count(SB_LINEDOWN), 3) << "stops off the arrow";
    EXPECT_EQ(spy.Count(SB_PAGEDOWN), 0);

    MoveTo(list, down);
    Tick(list, kRepeatTimerId);
    EXPECT_EQ(spy.Count(SB_LINEDOWN), 4) << "resumes on it";

    spy.order.clear();
    // The release sends SB_ENDSCROLL (8) in its own begin and end pair, and clears the capture and
    // the pressed part.
    Release(list, down);
    EXPECT_EQ(spy.Count(SB_ENDSCROLL), 1);
    EXPECT_EQ(spy.order, (std::vector<std::string>{"begin", "scroll 8", "end"}));
    EXPECT_NE(GetCapture(), list);
    EXPECT_EQ(PressedPart, -1);
    // One line at the press, two repeats and one more after coming back make a top index of 4.
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 4) << "the list really scrolled";
    // A stray tick after the release sends nothing.
    Tick(list, kRepeatTimerId);
    EXPECT_EQ(spy.Count(SB_LINEDOWN), 4) << "nothing after the release";
}

// Paging repeats until the thumb reaches the mouse, and stops there.
TEST_F(ScrollHookTest, PageRepeatStopsUnderTheThumb) {
    HWND list = ListBox(40);
    Spy& spy = Watch(list);
    TacScrollWnd* hook = Hook(list);
    const RECT bar = VertBar(hook);
    const int arrow = ScrollBarMetric(hook->sBarVert.get(), false, true);
    // Three quarters of the way down the track; with a track of 160, that is 120 below the first
    // arrow.
    const POINT at{(bar.left + bar.right) / 2, bar.top + arrow + (bar.bottom - bar.top - 2 * arrow) * 3 / 4};
    // Where the mouse is against the thumb as each page is sent.
    std::vector<int> partsAtSend;
    // Each entry records where the mouse stood against the thumb as a page was sent, read before
    // the control moves. Every entry must be kPartTrackAfter, so no page is sent once the thumb
    // has reached the mouse.
    spy.onScroll = [&](WORD code) {
        if (code != SB_PAGEDOWN) return;
        TacScrollBar now = *hook->sBarVert;
        now.ReadScrollInfo(list);
        partsAtSend.push_back(HitTestScrollBar(&now, list, bar, at.y, at.x));
    };
    PressBar(list, HTVSCROLL, at);
    ASSERT_EQ(PressedPart, kPartTrackAfter);
    Tick(list, kFirstRepeatTimerId);
    // Sixty repeats are more than the 40-item list needs; fewer than 60 pages shows the repeat
    // stopped on its own.
    for (int i = 0; i < 60; ++i) Tick(list, kRepeatTimerId);
    Release(list, at);
    spy.onScroll = nullptr;
    EXPECT_GT(partsAtSend.size(), 1u);
    EXPECT_LT(partsAtSend.size(), 60u) << "the repeat stopped";
    for (int part : partsAtSend) EXPECT_EQ(part, kPartTrackAfter) << "a page sent with the thumb already there";
    // After the release the thumb covers the point or has passed it.
    hook->sBarVert->ReadScrollInfo(list);
    EXPECT_NE(HitTestScrollBar(hook->sBarVert.get(), list, bar, at.y, at.x), kPartTrackAfter);
}

TEST_F(ScrollHookTest, MultiLineEditScrollsByItsArrow) {
    HWND edit = Child(L"EDIT", WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, RECT{10, 10, 210, 110});
    std::wstring text;
    for (int i = 0; i < 40; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
    SetWindowTextW(edit, text.c_str());
    TacScrollWnd* hook = Hook(edit);
    const RECT bar = VertBar(hook);
    const int arrow = ScrollBarMetric(hook->sBarVert.get(), false, true);
    ASSERT_EQ(HitTest(edit, Center(bar)), HTVSCROLL);
    const POINT down{(bar.left + bar.right) / 2, bar.bottom - arrow / 2};
    PressBar(edit, HTVSCROLL, down);
    Tick(edit, kFirstRepeatTimerId);
    Tick(edit, kRepeatTimerId);
    Release(edit, down);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    // The bar's copy of the info, once reread, agrees with the system's position for the edit.
    hook->sBarVert->ReadScrollInfo(edit);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(edit, SB_VERT, &si);
    EXPECT_EQ(hook->sBarVert->ScrollInfo.nPos, si.nPos);
}

// A toolkit control: the hook swaps its handler while the skin data is
// skinned, the window procedure stays, and the hook goes with the skin.
TEST_F(ScrollHookTest, ToolkitControlHookFollowsTheSkin) {
    mgrtest::SpyFormPtr form = mgrtest::MakeSpyForm();
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    const HWND wnd = edit->Handle();
    // Saved to show that the hook neither replaces the window procedure nor leaves it changed.
    const LONG_PTR proc = GetWindowLongPtrW(wnd, GWLP_WNDPROC);
    TsCommonData data(edit, true);
    data.SetSkinSection(L"EDIT");
    ASSERT_TRUE(data.Skinned());

    THookOwner<TacScrollWnd> hook;
    // Skinned data makes the hook; a second update keeps the same living hook.
    UpdateScrollHook(&data, hook);
    ASSERT_TRUE(hook);
    EXPECT_EQ(GetScrollHook(wnd), hook.get());
    EXPECT_EQ(hook->HandlerOwner(), edit);
    EXPECT_EQ(GetWindowLongPtrW(wnd, GWLP_WNDPROC), proc);
    // The skin command is answered through the window procedure, so the control reports itself
    // skinned.
    EXPECT_EQ(SendMessageW(wnd, SM_SKINCMD, MAKEWPARAM(0, scmIsSkinned), 0), 1);
    TacScrollWnd* first = hook.get();
    UpdateScrollHook(&data, hook);
    EXPECT_EQ(hook.get(), first) << "a living hook is kept";

    // The window destroyed under the hook: it detaches itself, and the
    // next update makes a hook on the new window.
    edit->DestroyHandle();
    EXPECT_TRUE(hook->Destroyed);
    const HWND again = edit->Handle();
    EXPECT_EQ(GetPropW(again, L"ACSBSC"), nullptr);
    // The update sees the destroyed hook and makes a fresh one on the new handle.
    UpdateScrollHook(&data, hook);
    ASSERT_TRUE(hook);
    EXPECT_FALSE(hook->Destroyed);
    EXPECT_EQ(GetScrollHook(again), hook.get());
    EXPECT_EQ(hook->CtrlHandle, again);

    // A section with no skin leaves the data unskinned. The update then drops the hook, and the
    // property goes with it.
    data.SetSkinSection(L"NOSUCHSECTION");
    ASSERT_FALSE(data.Skinned());
    UpdateScrollHook(&data, hook);
    EXPECT_FALSE(hook);
    EXPECT_EQ(GetPropW(again, L"ACSBSC"), nullptr);
    EXPECT_EQ(GetWindowLongPtrW(again, GWLP_WNDPROC), proc);
}

TEST_F(ScrollHookTest, BarsAndMinimumThumbByWindow) {
    HWND list = ListBox(100);
    // Before a hook exists, a window has no bars to find and no minimum to set.
    EXPECT_EQ(GetScrollBarOf(list, SB_VERT), nullptr);
    EXPECT_FALSE(SetMinThumbSize(list, SB_BOTH, 20));
    TacScrollWnd* hook = Hook(list);
    EXPECT_EQ(GetScrollBarOf(list, SB_HORZ), hook->sBarHorz.get());
    EXPECT_EQ(GetScrollBarOf(list, SB_VERT), hook->sBarVert.get());
    // Only SB_HORZ and SB_VERT map to bars; SB_CTL finds none.
    EXPECT_EQ(GetScrollBarOf(list, SB_CTL), nullptr);
    EXPECT_EQ(hook->sBarVert->nMinThumbSize, DefaultMinThumbSize);
    EXPECT_TRUE(SetMinThumbSize(list, SB_VERT, 30));
    EXPECT_EQ(hook->sBarVert->nMinThumbSize, 30);
    EXPECT_EQ(hook->sBarHorz->nMinThumbSize, DefaultMinThumbSize);
    // SB_BOTH sets both bars at once.
    EXPECT_TRUE(SetMinThumbSize(list, SB_BOTH, 12));
    EXPECT_EQ(hook->sBarHorz->nMinThumbSize, 12);
    EXPECT_EQ(hook->sBarVert->nMinThumbSize, 12);
}

// A thumb drag: the thumb's centre pressed, then moved by dy.
struct Drag {
    POINT start;
    // Screen y of the thumb's top at each end of its travel: just below the first arrow, and one
    // arrow plus the thumb size above the bottom.
    int travelStart, travelEnd;  // the thumb's start at the track's ends (screen)
};

class ThumbDragTest : public ScrollHookTest {
protected:
    Drag PressThumb(TacScrollWnd* hook) {
        HWND wnd = hook->CtrlHandle;
        const RECT bar = VertBar(hook);
        // The info is reread first so the thumb is measured from the current scroll info. The bar
        // rectangle is in screen coordinates, so pos is a screen y as well.
        hook->sBarVert->ReadScrollInfo(wnd);
        int size = 0, pos = 0;
        GetThumbMetrics(hook->sBarVert.get(), bar, size, pos);
        const int arrow = ScrollBarMetric(hook->sBarVert.get(), false, true);
        Drag d{POINT{(bar.left + bar.right) / 2, pos + size / 2}, bar.top + arrow, bar.bottom - arrow - size};
        EXPECT_EQ(HitTestScrollBar(hook->sBarVert.get(), wnd, bar, d.start.y, d.start.x), kPartThumb);
        PressBar(wnd, HTVSCROLL, d.start);
        // Pressing the thumb's centre starts tracking instead of a page.
        EXPECT_TRUE(hook->fThumbTracking);
        return d;
    }
};

TEST_F(ThumbDragTest, TrackSentOnlyOnChangeThenPositionAndEnd) {
    HWND list = ListBox(100);
    Spy& spy = Watch(list);
    spy.swallowScrolls = true;
    TacScrollWnd* hook = Hook(list);
    // Range 0 to 99 with a page of 25. The last position is 99 - 25 + 1 = 75, and halfway through
    // the travel is 37.5, rounded to 38.
    SetInfo(list, 0, 99, 25, 0);
    const Drag d = PressThumb(hook);
    // Moving to the press point leaves the position unchanged, so no track is sent.
    MoveTo(list, d.start);
    EXPECT_EQ(spy.Count(SB_THUMBTRACK), 0) << "no change, nothing sent";
    MoveTo(list, POINT{d.start.x, d.start.y + (d.travelEnd - d.travelStart) / 2});
    // The same point again: the position does not change, so the count stays at one.
    MoveTo(list, POINT{d.start.x, d.start.y + (d.travelEnd - d.travelStart) / 2});
    ASSERT_EQ(spy.Count(SB_THUMBTRACK), 1);
    const int middle = spy.Of(SB_THUMBTRACK).back().high;
    // Within 1 of 38, since halving the travel in whole pixels can move the point by a pixel.
    EXPECT_NEAR(middle, 38, 1);
    // Far past the track's end, the position is held at the last page.
    MoveTo(list, POINT{d.start.x, d.start.y + 1000});
    ASSERT_EQ(spy.Count(SB_THUMBTRACK), 2);
    EXPECT_EQ(spy.Of(SB_THUMBTRACK).back().high, 75) << "the last page";
    Release(list, d.start);
    ASSERT_EQ(spy.Count(SB_THUMBPOSITION), 1);
    EXPECT_EQ(spy.Of(SB_THUMBPOSITION)[0].high, 75);
    ASSERT_EQ(spy.Count(SB_ENDSCROLL), 1);
    // The release sends the position, then SB_ENDSCROLL last.
    EXPECT_EQ(spy.scrolls.back().code, SB_ENDSCROLL);
    EXPECT_FALSE(hook->fThumbTracking);
}

// A range that does not start at 0 scrolls within it.
TEST_F(ThumbDragTest, RangeNotStartingAtZero) {
    HWND list = ListBox(100);
    Spy& spy = Watch(list);
    spy.swallowScrolls = true;
    TacScrollWnd* hook = Hook(list);
    // With 100 to 199 and a page of 25, the ends are 100 and 199 - 25 + 1 = 175.
    SetInfo(list, 100, 199, 25, 100);
    const Drag d = PressThumb(hook);
    MoveTo(list, POINT{d.start.x, d.start.y + 1000});
    MoveTo(list, POINT{d.start.x, d.start.y - 1000});
    Release(list, d.start);
    const auto tracks = spy.Of(SB_THUMBTRACK);
    ASSERT_EQ(tracks.size(), 2u);
    EXPECT_EQ(tracks[0].high, 175);
    EXPECT_EQ(tracks[1].high, 100);
    EXPECT_EQ(spy.Of(SB_THUMBPOSITION).at(0).high, 100);
}

// A window answering scmBeginScroll with 1 gets the whole position in LParam.
TEST_F(ThumbDragTest, LargePositionsWholeInLParam) {
    HWND list = ListBox(100);
    Spy& spy = Watch(list);
    spy.swallowScrolls = true;
    spy.answerBeginScroll = true;
    TacScrollWnd* hook = Hook(list);
    // The last page of 0 to 200000 with a page of 10 is 200000 - 10 + 1 = 199991, which does not
    // fit in 16 bits.
    SetInfo(list, 0, 200000, 10, 0);
    const Drag d = PressThumb(hook);
    MoveTo(list, POINT{d.start.x, d.start.y + 1000});
    Release(list, d.start);
    const auto tracks = spy.Of(SB_THUMBTRACK);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].lParam, 199991);
    // The high word is held at 0xFFFF, the largest 16-bit value, while lParam carries the whole
    // position.
    EXPECT_EQ(tracks[0].high, 0xFFFF);
    EXPECT_EQ(spy.Of(SB_THUMBPOSITION).at(0).lParam, 199991);

    // Without the answer the position is cut to 16 bits and LParam is 0.
    spy.scrolls.clear();
    spy.answerBeginScroll = false;
    // The info is set again so that the second drag starts from the same range and position as the
    // first.
    SetInfo(list, 0, 200000, 10, 0);
    const Drag again = PressThumb(hook);
    MoveTo(list, POINT{again.start.x, again.start.y + 1000});
    Release(list, again.start);
    const auto cut = spy.Of(SB_THUMBTRACK);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].lParam, 0);
    EXPECT_EQ(cut[0].high, 0xFFFF);
}

// ---------------------------------------------------------------- painting

// The thumbs are plain colour sections here, so that their pixels tell
// whether a thumb was drawn.
class ScrollPaintTest : public ScrollHookTest {
protected:
    // Hides the base suite's loader, so this suite loads a skin whose thumb and track sections are
    // plain colours. The inherited TearDownTestSuite resets it.
    static void SetUpTestSuite() { LoadShared(&PlainParts); }
    // The mask, glyph and pattern keys are dropped so each section paints only its COLOR. The
    // colours are read back before the skin is written, for the pixel checks.
    static void PlainParts(skingen::SkinGenerator& skin) {
        for (const char* section : {"SCROLLSLIDERH", "SCROLLSLIDERV", "SCROLLBAR1V", "SCROLLBAR2V"})
            for (const char* key : {"BORDERSMASK", "GLYPHMASK", "PATTERN", "HOTPATTERN"}) skin.Drop(section, key);
        sliderH_ = skin.Color("SCROLLSLIDERH", "COLOR");
        sliderV_ = skin.Color("SCROLLSLIDERV", "COLOR");
        track1V_ = skin.Color("SCROLLBAR1V", "COLOR");
        track2V_ = skin.Color("SCROLLBAR2V", "COLOR");
    }

    // A TColor has red in its low byte; the 32-bit pixels read back hold red in bits 16 to 23, so
    // the bytes are moved to compare.
    static Pixel32 PixelOf(TColor color) {
        return (static_cast<Pixel32>(GetRValue(color)) << 16) | (static_cast<Pixel32>(GetGValue(color)) << 8) |
               GetBValue(color);
    }

    // The vertical bar painted into a bitmap length high; its pixels.
    std::vector<Pixel32> PaintVertical(TacScrollBar* bar, int length, int& width, int pressed = -1) {
        // The bar's thickness becomes the bitmap width; the bitmap is as high as the given length.
        width = ScrollBarMetric(bar, true, false);
        TBitmap bmp(width, length, pf32bit);
        EXPECT_EQ(
            PaintScrollBar(bar, bar->sw->CtrlHandle, bmp.Canvas()->Handle(), -1, pressed, RECT{0, 0, width, length}),
            1);
        // Row-major pixels, width to a row, as the at() lookup below reads them.
        return bmp.ReadPixels();
    }

    // The hover globals are cleared so a hover set by one test does not change the next test's
    // painting.
    void TearDown() override {
        HoverWnd = nullptr;
        HoverBar = HoverPart = -1;
        ScrollHookTest::TearDown();
    }

    // Paints the bar into a bitmap of length x thickness; how many of its
    // pixels have the colour.
    int PixelsOf(TacScrollBar* bar, int length, TColor color) {
        const int thickness = ScrollBarMetric(bar, true, false);
        const bool vertical = bar->nBarType == SB_VERT;
        // Laid along the bar's own direction: tall for the vertical bar, wide for the horizontal
        // one.
        TBitmap bmp(vertical ? thickness : length, vertical ? length : thickness, pf32bit);
        const RECT r{0, 0, bmp.Width(), bmp.Height()};
        EXPECT_EQ(PaintScrollBar(bar, bar->sw->CtrlHandle, bmp.Canvas()->Handle(), -1, -1, r), 1);
        const Pixel32 want = (static_cast<Pixel32>(GetRValue(color)) << 16) |
                             (static_cast<Pixel32>(GetGValue(color)) << 8) | GetBValue(color);
        int n = 0;
        // Only the colour bytes are compared, ignoring the top byte.
        for (Pixel32 p : bmp.ReadPixels()) n += (p & 0xFFFFFF) == want;
        return n;
    }

    // Filled in by PlainParts while the suite's skin is made.
    inline static TColor sliderH_ = 0, sliderV_ = 0, track1V_ = 0, track2V_ = 0;
};

// Both bars hide a thumb that their track cannot hold.
TEST_F(ScrollPaintTest, NoThumbOverATrackTooShortForIt) {
    HWND edit = Child(L"EDIT", WS_VSCROLL | WS_HSCROLL | ES_MULTILINE, RECT{10, 10, 210, 160});
    TacScrollWnd* hook = Hook(edit);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    si.nMax = 99;
    si.nPage = 25;
    SetScrollInfo(edit, SB_HORZ, &si, FALSE);
    SetScrollInfo(edit, SB_VERT, &si, FALSE);
    // Both bars must have something to scroll, or no thumb would be drawn on either.
    ASSERT_TRUE(ScrollBarEnabled(hook->sBarHorz.get()));
    ASSERT_TRUE(ScrollBarEnabled(hook->sBarVert.get()));
    const int arrow = ScrollBarMetric(hook->sBarHorz.get(), false, true);
    struct Case {
        TacScrollBar* bar;
        TColor color;
    } const bars[] = {{hook->sBarHorz.get(), sliderH_}, {hook->sBarVert.get(), sliderV_}};
    for (const Case& c : bars) {
        SCOPED_TRACE(c.bar->nBarType);
        EXPECT_GT(PixelsOf(c.bar, 2 * arrow + 100, c.color), 0) << "a long track shows its thumb";
        // Two pixels fewer than the smallest thumb leaves a track too short to hold one.
        EXPECT_EQ(PixelsOf(c.bar, 2 * arrow + DefaultMinThumbSize - 2, c.color), 0)
            << "a track shorter than the smallest thumb shows none";
    }
}

// The track halves meet at the thumb's centre; the arrows at the ends; a
// bar with nothing to scroll is faded and has no thumb.
TEST_F(ScrollPaintTest, PartsInTheirPlaces) {
    HWND list = ListBox(100);
    TacScrollWnd* hook = Hook(list);
    TacScrollBar* bar = hook->sBarVert.get();
    // Position 38 of 0 to 99 with a page of 25 puts the thumb near the middle of the track.
    SetInfo(list, 0, 99, 25, 38);
    const int arrow = ScrollBarMetric(bar, false, true);
    const int length = 2 * arrow + 100;
    bar->ReadScrollInfo(list);
    int thumbSize = 0, thumbPos = 0;
    // A rectangle with top 0 and the painted length, so thumbPos is a row in the bitmap.
    GetThumbMetrics(bar, RECT{0, 0, 10, length}, thumbSize, thumbPos);
    ASSERT_GT(thumbSize, 4);
    int width = 0;
    const std::vector<Pixel32> pixels = PaintVertical(bar, length, width);
    // Reads the middle column of row y, with the top byte masked.
    auto at = [&](int y) { return pixels[static_cast<size_t>(y * width + width / 2)] & 0xFFFFFF; };
    EXPECT_EQ(at(arrow + 1), PixelOf(track1V_));
    EXPECT_EQ(at(thumbPos + thumbSize / 2), PixelOf(sliderV_));
    EXPECT_EQ(at(length - arrow - 2), PixelOf(track2V_));
    EXPECT_NE(at(arrow / 2), PixelOf(track1V_)) << "the first arrow";
    EXPECT_NE(at(length - arrow / 2), PixelOf(track2V_)) << "the second arrow";

    // Nothing to scroll (the bar kept shown): no thumb, the bar faded.
    SetInfo(list, 0, 0, 0, 0);
    const std::vector<Pixel32> faded = PaintVertical(bar, length, width);
    int slider = 0, track = 0;
    for (Pixel32 p : faded) {
        slider += (p & 0xFFFFFF) == PixelOf(sliderV_);
        track += (p & 0xFFFFFF) == PixelOf(track1V_) || (p & 0xFFFFFF) == PixelOf(track2V_);
    }
    EXPECT_EQ(slider, 0);
    EXPECT_EQ(track, 0);
}

// The second arrow: pressed only on its own window, hot while the mouse is
// over it there, normal otherwise.
TEST_F(ScrollPaintTest, ArrowStatesFollowPressAndHover) {
    HWND list = ListBox(100);
    TacScrollWnd* hook = Hook(list);
    TacScrollBar* bar = hook->sBarVert.get();
    const int arrow = ScrollBarMetric(bar, false, true);
    const int length = 2 * arrow + 60;
    int width = 0;
    auto secondArrow = [&](int pressed) {
        const std::vector<Pixel32> all = PaintVertical(bar, length, width, pressed);
        // The last arrow rows of the bitmap hold the second arrow.
        return std::vector<Pixel32>(all.end() - arrow * width, all.end());
    };
    // With the hover on no window, a second-arrow press draws exactly like the normal state.
    HoverWnd = nullptr;
    const auto normal = secondArrow(-1);
    EXPECT_EQ(secondArrow(kPartSecondArrow), normal) << "a press on another window";
    HoverWnd = list;
    HoverBar = SB_VERT;
    HoverPart = kPartFirstArrow;
    EXPECT_EQ(secondArrow(-1), normal) << "the mouse on the other arrow";
    HoverPart = kPartSecondArrow;
    const auto hot = secondArrow(-1);
    EXPECT_NE(hot, normal);
    const auto pressed = secondArrow(kPartSecondArrow);
    EXPECT_NE(pressed, normal);
    EXPECT_NE(pressed, hot);
    // The hover is on this window and part but on the horizontal bar, so the vertical arrow stays
    // normal.
    HoverBar = SB_HORZ;
    EXPECT_EQ(secondArrow(-1), normal) << "the mouse over the other bar";
}

}  // namespace
