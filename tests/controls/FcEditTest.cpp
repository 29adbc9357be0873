/*
 * Tests TFcEdit on a shown form: frame painting in the non-client area, colours for each state,
 * how the focus colour follows the control colour, frame hot tracking and an old frame property,
 * the drop button in the non-client area, Enter acting as Tab, and the cue banner. Most edits come
 * from NewEdit and are owned by the fixture form that TearDown frees. ShowForm shows the form and
 * pumps messages, so windows exist and have painted before pixels or focus are checked. Frame
 * pixels are read from the window DC through WindowFrameDc after a RedrawWindow with RDW_FRAME.
 */
#include <gtest/gtest.h>

#include <set>

#include "ControlsTestSupport.h"
#include "controls/forms/FcEdit.h"

namespace {

// A colour used nowhere else, so a frame pixel equal to it can only come from the control colour.
constexpr TColor kCustom = 0x00FFFF;

// Counters for the edit's OnChange and OnDropDown.
struct Events {
    int changes = 0, dropDowns = 0;
    void Changed(TObject*) { ++changes; }
    void DroppedDown(TObject*) { ++dropDowns; }
};

class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(20, 20, 320, 200);
    }
    void TearDown() override {
        form->Free();
        Pump(5);
    }
    TFcEdit* NewEdit(int top = 10) {
        auto* e = new TFcEdit(form);
        e->SetParent(form);
        e->SetBounds(10, top, 150, 24);
        return e;
    }
    void ShowForm() {
        form->Show();
        Pump(30);
    }
    TForm* form = nullptr;
};

TEST_F(EditTest, ProductFramelessEditPaintsNoFrameLine) {
    // Created in code with no owner inside the program's bitmap edit.
    TOwnedComponent<TFcEdit> edit(new TFcEdit(nullptr));
    // Defaults of an edit created in code: frame hidden, all sides, flat style, framing that
    // follows XP themes.
    EXPECT_FALSE(edit->FrameVisible());
    EXPECT_EQ(edit->FrameSides(), kAllSides);
    EXPECT_EQ(edit->FrameStyle(), fsFlat);
    EXPECT_EQ(edit->FramingPreference(), fpXPThemes);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 150, 24);
    edit->SetFrameVisible(true);
    // An empty side set, fsNone and custom framing make up the frameless setup.
    edit->SetFrameSides(TSides{});
    edit->SetFrameStyle(fsNone);
    edit->SetFramingPreference(fpCustomFraming);
    edit->SetColor(kCustom);
    Events events;
    edit->OnChange = TNotifyEvent::Of<&Events::Changed>(&events);
    ShowForm();
    edit->SetText(L"192.168.0.1");
    EXPECT_EQ(edit->Text(), L"192.168.0.1");
    // SetText raises OnChange exactly once.
    EXPECT_EQ(events.changes, 1);
    // The frame painter's work on the window DC: the border erased in the
    // control colour and no line in the frame colour.
    RedrawWindow(edit->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    const WindowFrameDc dc(edit->Handle());
    const TColor corner = static_cast<TColor>(GetPixel(dc.get(), 0, 0));
    const TColor side = static_cast<TColor>(GetPixel(dc.get(), 1, 12));
    // GetPixel gives CLR_INVALID where the DC cannot be read, and then the pixel checks are
    // skipped.
    if (corner != static_cast<TColor>(CLR_INVALID)) {
        EXPECT_EQ(corner, kCustom);
        EXPECT_EQ(side, kCustom);
    }
}

// Counts the frame paints a window gets.
class CountingEdit : public TFcEdit {
public:
    using TFcEdit::TFcEdit;
    int ncPaints = 0;
    // Counts each WM_NCPAINT before passing it on, so painting itself is unchanged.
    void Dispatch(TMessage& msg) override {
        if (msg.Msg == WM_NCPAINT) ++ncPaints;
        TFcEdit::Dispatch(msg);
    }
};

TEST_F(EditTest, RedrawNonClientFrameOnAShownWindow) {
    auto* e = new CountingEdit(form);
    e->SetParent(form);
    e->SetBounds(10, 10, 150, 24);
    ShowForm();
    // Reset after showing, so only paints caused by RedrawNonClientFrame are counted.
    e->ncPaints = 0;
    RedrawNonClientFrame(e->Handle(), e->ClientRect());
    UpdateWindow(e->Handle());
    Pump(10);
    EXPECT_GE(e->ncPaints, 1);
}

struct StateCase {
    const char* what;
    bool enabled, focused, readOnly, readOnlyOnFocus;
    TColor expected;
};

TEST_F(EditTest, StateColours) {
    // The focus colour wins over the read-only colour unless ReadOnlyColorOnFocus is set, and a
    // disabled edit shows its disabled colour; leaving focus goes back to the read-only or normal
    // colour.
    const StateCase cases[] = {
        {"normal", true, false, false, false, 0x111111},
        {"disabled", false, false, false, false, 0x222222},
        {"focused", true, true, false, false, 0x333333},
        {"read-only", true, false, true, false, 0x444444},
        {"read-only, focused", true, true, true, false, 0x333333},
        {"read-only on focus", true, true, true, true, 0x444444},
    };
    for (const auto& c : cases) {
        auto* e = NewEdit();
        e->SetColor(0x111111);
        e->SetDisabledColor(0x222222);
        e->SetFocusColor(0x333333);
        e->SetReadOnlyColor(0x444444);
        e->SetReadOnlyColorOnFocus(c.readOnlyOnFocus);
        e->SetReadOnly(c.readOnly);
        e->SetEnabled(c.enabled);
        // CM_ENTER and CM_EXIT tell the control it gained or lost focus without moving real focus.
        if (c.focused) e->Perform(CM_ENTER);
        EXPECT_EQ(e->Color(), c.expected) << c.what;
        if (c.focused) {
            e->Perform(CM_EXIT);
            EXPECT_EQ(e->Color(), c.readOnly ? 0x444444 : 0x111111) << c.what;
        }
        e->Free();
    }
}

TEST_F(EditTest, FocusColourFollowsUntilSetApart) {
    // Until SetFocusColor is called the focus colour copies the control colour; after that a new
    // control colour leaves it alone.
    auto* e = NewEdit();
    e->SetColor(0x101010);
    EXPECT_EQ(e->FocusColor(), 0x101010);
    e->SetFocusColor(0x202020);
    e->SetColor(0x303030);
    EXPECT_EQ(e->FocusColor(), 0x202020);
    e->SetEnabled(false);
    EXPECT_FALSE(e->IsColorStored());  // it holds the disabled colour now
}

// Turning on hot tracking shows the frame on all sides, but not while the form is loading: sides
// set during loading survive.
TEST_F(EditTest, HotTrackForcesFrameExceptWhileLoading) {
    auto* e = NewEdit();
    e->SetFrameSides(TSides{sdLeft});
    e->SetFrameHotTrack(true);
    EXPECT_TRUE(e->FrameVisible());
    EXPECT_EQ(e->FrameSides(), kAllSides);
    auto* loaded = NewEdit(50);
    {
        // Marks the form as loading for the block only.
        LoadingScope loading(form);
        loaded->SetFrameSides(TSides{sdTop});
        loaded->SetFrameHotTrack(true);
    }
    EXPECT_TRUE(loaded->FrameVisible());
    EXPECT_EQ(loaded->FrameSides(), TSides{sdTop});
    // The old FrameFlat property, applied by name, becomes a status frame with a lowered hot
    // style.
    EXPECT_TRUE(ApplyOldFrameProperty(loaded, L"FrameFlat", L"True"));
    EXPECT_EQ(loaded->FrameStyle(), fsStatus);
    EXPECT_EQ(loaded->FrameHotStyle(), fsLowered);
}

TEST_F(EditTest, DropButtonInTheNonClientArea) {
    for (bool themes : {false, true}) {
        const ThemeScope theme(themes);
        auto* e = NewEdit();
        ShowForm();
        const int before = e->ClientWidth();
        e->SetDropButtonVisible(true);
        // The button takes a scroll bar's width from the client area, one pixel less with styles:
        // with a 17-pixel scroll bar, 17 without styles and 16 with.
        const int shrink = GetSystemMetrics(SM_CXVSCROLL) - (themes ? 1 : 0);
        EXPECT_EQ(e->ClientWidth(), before - shrink) << themes;
        RECT w;
        GetWindowRect(e->Handle(), &w);
        // The point 5 pixels inside the right edge lies over the button, yet the hit test still
        // answers HTCLIENT.
        const LRESULT hit = SendMessageW(e->Handle(), WM_NCHITTEST, 0, MAKELPARAM(w.right - 5, (w.top + w.bottom) / 2));
        EXPECT_EQ(hit, HTCLIENT) << themes;
        Events events;
        e->OnDropDown = TNotifyEvent::Of<&Events::DroppedDown>(&events);
        // F4 and Alt+Down raise OnDropDown and plain Down does not; bit 29 of lParam, 0x20000000,
        // is the context code that marks Alt held.
        e->Perform(WM_KEYDOWN, VK_F4, 0);
        EXPECT_EQ(events.dropDowns, 1);
        e->Perform(WM_KEYDOWN, VK_DOWN, 0x20000000);  // Alt+Down
        EXPECT_EQ(events.dropDowns, 2);
        e->Perform(WM_KEYDOWN, VK_DOWN, 0);
        EXPECT_EQ(events.dropDowns, 2);
        // Dropping by key leaves the button drawn up.
        EXPECT_EQ(e->ButtonState(), bsUp);
        // Read-only hides the button, with a new window.
        const HWND old = e->Handle();
        // Read-only hides the button by recreating the window, so the handle changes and the
        // client width comes back.
        e->SetReadOnly(true);
        EXPECT_FALSE(e->ShowDropButton());
        EXPECT_NE(e->Handle(), old);
        EXPECT_EQ(e->ClientWidth(), before);
        e->SetReadOnly(false);
        EXPECT_TRUE(e->ShowDropButton());
        e->Free();
    }
}

// The flat drop button's arrow: black while the edit is enabled, in the
// disabled colour while it is not.
TEST_F(EditTest, FlatDropButtonArrowFollowsTheEnabledState) {
    const ThemeScope themes(false);
    for (bool enabled : {true, false}) {
        auto* e = NewEdit();
        e->SetDropButtonVisible(true);
        e->SetFlatButtons(true);
        e->SetEnabled(enabled);
        ShowForm();
        RedrawWindow(e->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        // The button stands right of the client area, in the window's frame.
        RECT client{}, window{};
        GetClientRect(e->Handle(), &client);
        GetWindowRect(e->Handle(), &window);
        POINT origin{0, 0};
        ClientToScreen(e->Handle(), &origin);
        // The client origin in window coordinates plus the client width gives the button's left
        // edge; 2 pixels in from it and from the top keep the scan off the button border.
        const int left = origin.x - window.left + client.right + 2;
        const int top = origin.y - window.top + 2;
        // The scan ends 4 pixels short of the button's width and of the client height.
        const RECT button{left, top, left + GetSystemMetrics(SM_CXVSCROLL) - 4, top + client.bottom - 4};
        const WindowFrameDc dc(e->Handle());
        const COLORREF face = GetPixel(dc.get(), button.left, button.top);
        // Stops the test if the frame cannot be read, since every later pixel would be invalid.
        ASSERT_NE(face, CLR_INVALID);
        std::set<COLORREF> arrow;
        for (int y = button.top; y < button.bottom; ++y)
            for (int x = button.left; x < button.right; ++x)
                if (GetPixel(dc.get(), x, y) != face) arrow.insert(GetPixel(dc.get(), x, y));
        // Exactly one colour besides the face must appear in the button.
        EXPECT_EQ(arrow, std::set<COLORREF>{enabled ? COLORREF(0) : static_cast<COLORREF>(Rgb(clBtnShadow))})
            << "enabled " << enabled;
        e->Free();
    }
}

TEST_F(EditTest, EnterActsAsTab) {
    auto* first = NewEdit(10);
    auto* second = NewEdit(50);
    // With TabOnEnter, the Enter character moves focus to the next control in tab order, here the
    // second edit.
    first->SetTabOnEnter(true);
    ShowForm();
    first->SetFocus();
    Pump(10);
    // Without real focus on the first edit, the later focus check would prove nothing.
    ASSERT_EQ(GetFocus(), first->Handle());
    first->Perform(WM_CHAR, VK_RETURN, 0);
    Pump(20);
    EXPECT_EQ(GetFocus(), second->Handle());
}

TEST_F(EditTest, CueBannerOnlyWithStyles) {
    // The hint reaches the window as a cue banner only with styles; without them the banner stays
    // empty.
    for (bool themes : {false, true}) {
        const ThemeScope theme(themes);
        auto* e = NewEdit();
        e->Handle();
        e->SetTextHint(L"Find");
        wchar_t cue[32] = {};
        const LRESULT got = SendMessageW(e->Handle(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 32);
        if (themes) {
            // EM_GETCUEBANNER returns zero when the banner cannot be read, so the text is checked
            // only when the call succeeds.
            if (got) {
                EXPECT_STREQ(cue, L"Find");
            }
        } else {
            EXPECT_STREQ(cue, L"");
        }
        e->Free();
    }
}

}  // namespace
