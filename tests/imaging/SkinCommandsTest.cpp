// The skin command senders and the control queries, on hidden windows and
// controls without windows.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/Forms.h"

namespace {

// A plain window that counts the skin commands it gets and answers each
// with a set value.
struct Spy {
    // Counts skin commands by the code in the high word of wParam.
    std::map<WORD, int> got;
    // The value to return for each code; codes not listed return 0.
    std::map<WORD, LRESULT> answers;
    // Counts the WM_APP + 5 test message.
    int other = 0;
};
// A function-local static, so the map exists before the first window procedure call. It is keyed
// by window handle.
std::map<HWND, Spy>& Spies() {
    static std::map<HWND, Spy> spies;
    return spies;
}

// Windows not in the map go straight to DefWindowProcW. That includes messages sent during
// CreateWindowExW, before the constructor registers the handle. Skin commands are answered here
// and never passed on.
LRESULT CALLBACK SpyProc(HWND wnd, UINT msg, WPARAM w, LPARAM l) {
    auto it = Spies().find(wnd);
    if (it != Spies().end()) {
        if (msg == SM_SKINCMD) {
            const WORD code = HIWORD(w);
            ++it->second.got[code];
            auto a = it->second.answers.find(code);
            return a == it->second.answers.end() ? 0 : a->second;
        }
        if (msg == WM_APP + 5) ++it->second.other;
    }
    return DefWindowProcW(wnd, msg, w, l);
}

class SpyWindow {
public:
    explicit SpyWindow(HWND parent = nullptr, DWORD style = WS_CHILD) {
        // The window class is registered once per process, when the first SpyWindow is built.
        static const ATOM atom = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = SpyProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"VxSkinCommandSpy";
            return RegisterClassW(&wc);
        }();
        (void)atom;
        // A child style needs a parent, so without one the window is a popup whatever style was
        // passed.
        wnd_ = CreateWindowExW(0, L"VxSkinCommandSpy", L"", parent ? style : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
        // Inserts an empty Spy for this handle, so counting starts from here.
        Spies()[wnd_];
    }
    // The window is destroyed before its entry is erased, so messages sent during destruction are
    // still recognised.
    ~SpyWindow() {
        DestroyWindow(wnd_);
        Spies().erase(wnd_);
    }
    // A copy would destroy the same window twice.
    SpyWindow(const SpyWindow&) = delete;
    SpyWindow& operator=(const SpyWindow&) = delete;
    HWND get() const { return wnd_; }
    Spy& spy() { return Spies()[wnd_]; }

private:
    HWND wnd_;
};

// A toolkit window control that counts the skin commands it is given.
class TCountingControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::map<WORD, int> got;
    LRESULT skinned = 0;
    // Skin commands are answered and not passed on: scmIsSkinned returns the skinned field and
    // every other code returns 0. The test message is counted under code 0 and then handled
    // normally.
    void WndProc(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD) {
            const WORD code = HIWORD(msg.WParam);
            ++got[code];
            msg.Result = code == scmIsSkinned ? skinned : 0;
            return;
        }
        if (msg.Msg == WM_APP + 5) ++got[0];
        TWinControl::WndProc(msg);
    }
};

class TCountingGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::map<WORD, int> got;
    // Counts both kinds of message but still passes every message to the base class.
    void WndProc(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD) ++got[HIWORD(msg.WParam)];
        if (msg.Msg == WM_APP + 5) ++got[0];
        TGraphicControl::WndProc(msg);
    }
};

// A skinned graphic control whose background is the button face.
class TAnsweringGraphic : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    LPARAM askedWith = 0;
    // Reports itself skinned and answers the background query with clBtnFace, keeping the LParam
    // it was asked with.
    void WndProc(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmIsSkinned) {
            msg.Result = 1;
            return;
        }
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmGetBgColor) {
            askedWith = msg.LParam;
            msg.Result = clBtnFace;
            return;
        }
        TGraphicControl::WndProc(msg);
    }
};

// Without a window handle the command is not sent, no handle is created, and the result is 0. A
// graphic control has no window, so QuerySkinCommand reaches it through its own WndProc. A null
// control also gives 0.
TEST(SkinCommandSenders, PerformWithoutAWindowSendsNothingAndMakesNone) {
    TCountingControl control(nullptr);
    EXPECT_EQ(0, PerformSkinCommand(&control, scmIsSkinned));
    EXPECT_FALSE(control.HandleAllocated());
    EXPECT_EQ(0, control.got[scmIsSkinned]);

    TCountingGraphic graphic(nullptr);
    QuerySkinCommand(&graphic, scmIsSkinned);
    EXPECT_EQ(1, graphic.got[scmIsSkinned]);  // a graphic control through its own dispatch
    EXPECT_EQ(0, PerformSkinCommand(nullptr, scmIsSkinned));
}

// Only an answer of exactly 1 counts as answered, so 2 and 257 do not. SendSkinCommand returns the
// full answer, 257, not a truncated byte.
TEST(SkinCommandSenders, AnsweredMeansExactlyOne) {
    SpyWindow wnd;
    for (LRESULT answer : {0, 1, 2, 257}) {
        wnd.spy().answers[scmIsSkinned] = answer;
        EXPECT_EQ(answer == 1, SkinCommandAnswered(wnd.get(), scmIsSkinned)) << answer;
    }
    EXPECT_EQ(257, SendSkinCommand(wnd.get(), scmIsSkinned));
}

// Only the direct children of top receive the message; neither top itself nor the grandchild does.
TEST(SkinCommandSenders, BroadcastToChildWindowsReachesNoGrandchild) {
    SpyWindow top;
    SpyWindow child(top.get());
    SpyWindow second(top.get());
    SpyWindow grandchild(child.get());
    BroadcastToChildWindows(top.get(), BuildMessage(WM_APP + 5, 0, 0, 0));
    EXPECT_EQ(1, child.spy().other);
    EXPECT_EQ(1, second.spy().other);
    EXPECT_EQ(0, grandchild.spy().other);
    EXPECT_EQ(0, top.spy().other);
}

// The stop-updating command reaches only the direct child window, not the grandchild.
TEST(SkinCommandSenders, ChildWindowsEndUpdateGoesToChildStyledWindows) {
    SpyWindow top;
    SpyWindow child(top.get());
    SpyWindow grandchild(child.get());
    NotifyChildWindowsEndUpdate(top.get());
    EXPECT_EQ(1, child.spy().got[scmStopUpdating]);
    EXPECT_EQ(0, grandchild.spy().got[scmStopUpdating]);
}

// AnimationInProgress is set around one call and cleared before any check, so later tests see it
// false. While it is set, no child is told to stop updating.
TEST(SkinCommandSenders, ChildrenEndUpdateSilentDuringAnAnimation) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    auto* windowed = new TCountingControl(form.get());
    windowed->SetParent(form.get());
    windowed->HandleNeeded();
    auto* graphic = new TCountingGraphic(form.get());
    graphic->SetParent(form.get());

    AnimationInProgress = true;
    NotifyChildrenEndUpdate(form.get());
    AnimationInProgress = false;
    EXPECT_EQ(0, windowed->got[scmStopUpdating]);

    NotifyChildrenEndUpdate(form.get());
    EXPECT_EQ(1, windowed->got[scmStopUpdating]);
    EXPECT_EQ(0, graphic->got[scmStopUpdating]);  // graphic controls are skipped

    // A window child without its window gets nothing and gets no window.
    TWinControl parent(nullptr);
    // A windowless child gets nothing, and the call does not create its handle.
    TCountingControl windowless(nullptr);
    windowless.SetParent(&parent);
    NotifyChildrenEndUpdate(&parent);
    EXPECT_EQ(0, windowless.got[scmStopUpdating]);
    EXPECT_FALSE(windowless.HandleAllocated());
}

// Skinned window children and graphic controls get the message directly. An unskinned window child
// is not sent it, but its own children are visited, so insidePlain gets it through plain.
TEST(SkinCommandSenders, BroadcastToChildrenWalksUnskinnedWindows) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    auto* skinned = new TCountingControl(form.get());
    skinned->SetParent(form.get());
    skinned->skinned = 1;
    auto* plain = new TCountingControl(form.get());
    plain->SetParent(form.get());
    auto* insidePlain = new TCountingControl(form.get());
    insidePlain->SetParent(plain);
    insidePlain->skinned = 1;
    auto* graphic = new TCountingGraphic(form.get());
    graphic->SetParent(form.get());
    form->HandleNeeded();
    skinned->HandleNeeded();
    insidePlain->HandleNeeded();

    TMessage message = BuildMessage(WM_APP + 5, 0, 0, 0);
    BroadcastToChildren(form.get(), message);
    EXPECT_EQ(1, skinned->got[0]);
    EXPECT_EQ(0, plain->got[0]);  // walked into instead
    EXPECT_EQ(1, insidePlain->got[0]);
    EXPECT_EQ(1, graphic->got[0]);
}

// A form that counts the skin commands it is sent and keeps their LParam.
class TCountingForm : public TForm {
public:
    using TForm::TForm;
    std::map<WORD, int> got;
    LPARAM lastParam = 0;
    // Skin commands are counted, their LParam is kept, and they are then swallowed, so the form
    // never processes them itself.
    void WndProc(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD) {
            ++got[HIWORD(msg.WParam)];
            lastParam = msg.LParam;
            return;
        }
        TForm::WndProc(msg);
    }
};

// The graphic sits in a frame inside the form. The notice must still reach the owning form past
// the frame, with the control's pointer as LParam.
TEST(SkinCommandSenders, FormOfAControlIsToldToAttachIt) {
    TOwnedComponent<TCountingForm> form(TCustomForm::New<TCountingForm>(nullptr));
    auto* frame = new TCustomFrame(form.get());
    frame->SetParent(form.get());
    auto* graphic = new TCountingGraphic(form.get());
    graphic->SetParent(frame);
    form->HandleNeeded();
    NotifyFormOfControl(graphic);
    EXPECT_EQ(1, form->got[scmAttachControls]);
    EXPECT_EQ(reinterpret_cast<LPARAM>(graphic), form->lastParam);
    {
        // While the control is in its loading state no notice is sent, so the count stays 1 after
        // the scope ends.
        LoadingScope loading(graphic);
        NotifyFormOfControl(graphic);  // nothing while it is loaded
    }
    EXPECT_EQ(1, form->got[scmAttachControls]);
}

// InitializeSkinCommands sets SetWindowThemeProc, and FinalizeSkinCommands sets it back to null.
TEST(SkinCommandSenders, ThemeFunctionLookedUpAtStartAndDroppedAtEnd) {
    InitializeSkinCommands();
    EXPECT_NE(nullptr, SetWindowThemeProc);
    FinalizeSkinCommands();
    EXPECT_EQ(nullptr, SetWindowThemeProc);
}

// With no window or control the background is clFuchsia. A system colour, whether answered by a
// window or set on the control, is converted to its actual RGB value, as GetSysColor gives it.
TEST(ControlQueries, Colours) {
    EXPECT_EQ(clFuchsia, GetWindowBgColor(nullptr));
    EXPECT_EQ(clFuchsia, GetControlBgColor(nullptr));
    SpyWindow wnd;
    wnd.spy().answers[scmGetBgColor] = clBtnFace;
    EXPECT_EQ(static_cast<TColor>(GetSysColor(COLOR_BTNFACE)), GetWindowBgColor(wnd.get()));
    TCountingGraphic graphic(nullptr);
    graphic.SetColor(clWindow);
    EXPECT_EQ(static_cast<TColor>(GetSysColor(COLOR_WINDOW)), GetControlBgColor(&graphic));
    // A skinned control's own answer, asked with clFuchsia.
    TAnsweringGraphic skinned(nullptr);
    EXPECT_EQ(static_cast<TColor>(GetSysColor(COLOR_BTNFACE)), GetControlBgColor(&skinned));
    // The query to a skinned control carries clFuchsia in LParam.
    EXPECT_EQ(clFuchsia, skinned.askedWith);
}

// A control is ready only when it has a parent and, if it is windowed, a window. It is not ready
// while csCreating is set. A graphic control needs no window.
TEST(ControlQueries, ReadinessOwnersAndSizes) {
    EXPECT_FALSE(ControlIsReady(nullptr));
    TForm* form = TCustomForm::New<TForm>(nullptr);
    TOwnedComponent<TForm> owned(form);
    auto* panel = new TCustomFrame(form);
    panel->SetParent(form);
    auto* graphic = new TCountingGraphic(panel);
    graphic->SetParent(panel);
    EXPECT_FALSE(ControlIsReady(panel));  // no window yet
    EXPECT_TRUE(ControlIsReady(graphic));
    EXPECT_FALSE(ControlIsReady(form));  // no parent
    // csCreating is cleared again so the later checks see the control as ready.
    graphic->ControlState().Include(csCreating);
    EXPECT_FALSE(ControlIsReady(graphic));
    graphic->ControlState().Exclude(csCreating);

    EXPECT_EQ(form, GetOwnerForm(graphic));
    EXPECT_EQ(panel, GetOwnerFrame(graphic));
    EXPECT_EQ(nullptr, GetOwnerFrame(form));

    graphic->SetBounds(0, 0, 30, 7);
    graphic->SetAlign(alTop);
    auto* top = new TCustomFrame(form);
    top->SetParent(panel);
    top->SetHeight(11);
    top->SetAlign(alTop);
    // The panel holds the graphic (height 7) and a frame (height 11), both aligned to the top.
    // With true both count, 7 + 11 = 18; with false only the windowed frame counts, 11. No child
    // is client-aligned, so alClient sums to 0.
    EXPECT_EQ(18, SumAlignedChildSizes(panel, alTop, true));
    EXPECT_EQ(11, SumAlignedChildSizes(panel, alTop, false));
    EXPECT_EQ(0, SumAlignedChildSizes(panel, alClient, true));
}

// DT_EXPANDTABS and DT_VCENTER are added in each case. Right-to-left reading adds DT_RTLREADING
// and leaves centre alignment centred.
TEST(ControlQueries, AlignmentFlagsFollowTheReadingOrder) {
    TCountingGraphic control(nullptr);
    EXPECT_EQ(static_cast<UINT>(DT_CENTER | DT_EXPANDTABS | DT_VCENTER), AlignmentTextFlags(&control, taCenter));
    EXPECT_EQ(static_cast<UINT>(DT_RIGHT | DT_EXPANDTABS | DT_VCENTER), AlignmentTextFlags(&control, taRightJustify));
    control.SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(static_cast<UINT>(DT_CENTER | DT_EXPANDTABS | DT_VCENTER | DT_RTLREADING),
              AlignmentTextFlags(&control, taCenter));
}

// An alignment outside the three kinds (read by name from another
// library's control) reads as left.
TEST(ControlQueries, AnAlignmentOutsideTheKindsReadsAsLeft) {
    // Neither 3 nor 1 << 28 matches an alignment kind, and with no control given the result is the
    // left-aligned flags.
    for (int value : {3, 1 << 28})
        EXPECT_EQ(static_cast<UINT>(DT_LEFT | DT_EXPANDTABS | DT_VCENTER),
                  AlignmentTextFlags(nullptr, static_cast<TAlignment>(value)))
            << value;
}

// The border comes from the style set here, applied by SWP_FRAMECHANGED. The client rectangle is
// in window coordinates, so its left edge equals one border width and its right edge is the
// 40-pixel width minus it.
TEST(WindowQueries, TopParentAndClientInWindow) {
    SpyWindow top;
    SetWindowLongPtrW(top.get(), GWL_STYLE, WS_POPUP | WS_BORDER);
    SetWindowPos(top.get(), nullptr, 0, 0, 40, 30, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SpyWindow child(top.get());
    SpyWindow grandchild(child.get());
    // A top-level window is its own top parent.
    EXPECT_EQ(top.get(), GetTopParentWindow(grandchild.get()));
    EXPECT_EQ(top.get(), GetTopParentWindow(top.get()));
    RECT r{};
    GetClientRectInWindow(top.get(), r);
    const int border = GetSystemMetrics(SM_CXBORDER);
    EXPECT_EQ(border, r.left);
    EXPECT_EQ(40 - border, r.right);
}

// Availability depends only on whether UpdateLayeredWindow is set in the entry table. The table is
// copied first and restored at the end, so later tests see the real entries.
TEST(LayeredWindows, AvailabilityFollowsTheEntryTable) {
    InitializeWindowAnimation();
    TLayeredWindowEntries& entries = LayeredWindowEntries();
    const TLayeredWindowEntries saved = entries;
    EXPECT_EQ(saved.UpdateLayeredWindow != nullptr, LayeredWindowsAvailable());
    entries.UpdateLayeredWindow = nullptr;
    EXPECT_FALSE(LayeredWindowsAvailable());
    // A lambda without captures converts to the function pointer type the entry holds.
    entries.UpdateLayeredWindow = [](HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*, DWORD) -> BOOL {
        return TRUE;
    };
    EXPECT_TRUE(LayeredWindowsAvailable());
    entries = saved;
}

}  // namespace
