// The form skin provider on shown toolkit forms: what it does only while
// the form is showing.
#include <windows.h>

#include <gtest/gtest.h>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/forms/FormAnimations.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/skin/RealInput.h"
#include "tests/support/Pump.h"
#include "toolkit/windows/ControlMessages.h"

namespace {

// What GetWindowRgn says of the window's region (ERROR: none).
int WindowRegionKind(HWND wnd) {
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(wnd, copy);
    DeleteObject(copy);
    return kind;
}

using provtest::FormPtr;
using provtest::MakeForm;
using provtest::ProviderTest;

bool HasSysMenu(TForm* form) { return (GetWindowLongPtrW(form->Handle(), GWL_STYLE) & WS_SYSMENU) != 0; }

TEST_F(ProviderTest, DrawNonClientAreaOffLeavesAShownFormRectangular) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    form->Show();
    ASSERT_TRUE(form->Showing());
    SetWindowRgn(form->Handle(), CreateEllipticRgn(0, 0, 200, 120), TRUE);
    ASSERT_NE(WindowRegionKind(form->Handle()), ERROR);
    p->SetDrawNonClientArea(false);
    EXPECT_EQ(WindowRegionKind(form->Handle()), ERROR);
    EXPECT_TRUE(HasSysMenu(form.get()));
    p->SetDrawNonClientArea(true);
    EXPECT_FALSE(HasSysMenu(form.get()));
    form->Hide();
}

TEST_F(ProviderTest, ARunTimeProviderStartsWhenTheFormIsShown) {
    FormPtr form = MakeForm();
    TsSkinProvider* p = TsSkinProvider::CreateRT(form.get());
    ASSERT_TRUE(p->RTInit);
    ASSERT_TRUE(HasSysMenu(form.get()));
    form->Show();
    EXPECT_FALSE(p->RTInit);
    EXPECT_FALSE(HasSysMenu(form.get()));
    form->Hide();
}

// ---- Real mouse input ----------------------------------------------------------------

using realinput::Cursor;
using realinput::FullDragScope;
using realinput::MouseInput;

// In border mode a press on the caption gives one drag, the drag frame's,
// ended by its release: real mouse input through the form's own handling
// and the system (full-window dragging on) moves the form once by the
// mouse's way, nothing holds the mouse afterwards, and a later click in
// the client area moves nothing.
TEST_F(ProviderTest, ACaptionDragInBorderModeMovesTheFormOnceAndEndsAtTheRelease) {
    const FullDragScope fullDrag;
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    p->SetResizeMode(rmBorder);
    form->Show();
    const HWND wnd = form->Handle();
    SetForegroundWindow(wnd);
    Pump(50);
    ASSERT_EQ(p->ResizeMode(), rmBorder);
    BorderDrag() = TBorderDragState{};

    RECT start{};
    GetWindowRect(wnd, &start);
    const POINT caption{(start.left + start.right) / 2, start.top + 8};
    ASSERT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(caption.x, caption.y)), HTCAPTION);
    RECT client{};
    GetClientRect(wnd, &client);
    POINT inside{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(wnd, &inside);
    ASSERT_EQ(SendMessageW(wnd, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCLIENT);

    POINT pressedAt{}, releasedAt{};
    RECT afterRelease{};
    HWND captureAfterRelease = nullptr;
    bool dragAfterRelease = true;
    realinput::Script s;
    s.steps = {
        [&] { MouseInput(caption); },
        [&] {
            MouseInput(caption, MOUSEEVENTF_LEFTDOWN);
            pressedAt = Cursor();
        },
        [&] {
            MouseInput(POINT{caption.x + 20, caption.y + 13});
        },
        [&] {
            MouseInput(POINT{caption.x + 40, caption.y + 27});
        },
        [&] {
            MouseInput(POINT{caption.x + 60, caption.y + 40});
        },
        [&] {
            MouseInput(POINT{caption.x + 60, caption.y + 40}, MOUSEEVENTF_LEFTUP);
            releasedAt = Cursor();
        },
        [&] {
            GetWindowRect(wnd, &afterRelease);
            captureAfterRelease = GetCapture();
            dragAfterRelease = BorderDrag().Active;
        },
        [&] {
            MouseInput(POINT{(caption.x + inside.x) / 2, (caption.y + inside.y) / 2});
        },
        [&] { MouseInput(inside); },
        [&] { MouseInput(inside, MOUSEEVENTF_LEFTDOWN); },
        [&] { MouseInput(inside, MOUSEEVENTF_LEFTUP); },
    };
    ASSERT_TRUE(realinput::RunScript(s)) << "the input steps did not all run";

    const int dx = releasedAt.x - pressedAt.x, dy = releasedAt.y - pressedAt.y;
    EXPECT_GT(dx, 50);
    EXPECT_GT(dy, 30);
    // Moved once by the mouse's way, at the release.
    EXPECT_EQ(afterRelease.left - start.left, dx);
    EXPECT_EQ(afterRelease.top - start.top, dy);
    EXPECT_NE(captureAfterRelease, wnd);
    EXPECT_FALSE(dragAfterRelease);
    // The click in the client area left it there.
    RECT end{};
    GetWindowRect(wnd, &end);
    EXPECT_EQ(end.left, afterRelease.left);
    EXPECT_EQ(end.top, afterRelease.top);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(BorderDrag().Active);
    EXPECT_EQ(BorderDrag().Kind, bdkNone);
    EXPECT_EQ(BorderDrag().Desktop, nullptr);
    form->Hide();
}

// A form whose skin goes away while it is being shown (its section is
// dropped while its own procedure takes the showing).
class SkinLosingForm : public TForm {
public:
    using TForm::TForm;
    TsSkinProvider* provider = nullptr;

protected:
    void WndProc(TMessage& msg) override {
        if (msg.Msg == CM_SHOWINGCHANGED && provider && provider->FCommonData)
            provider->FCommonData->FSkinSection.clear();
        TForm::WndProc(msg);
    }
};

// A form put at alpha 0 for its show animation whose skin goes away while
// it is shown: no animation shows it, so it gets its alpha back at once.
TEST_F(ProviderTest, AnAlphaBlendedFormThatLosesItsSkinWhileShownGetsItsAlphaBack) {
    TacFormShow* show = manager->AnimEffects()->FormShow();
    const bool wasActive = show->Active();
    show->SetActive(true);
    TOwnedComponent<SkinLosingForm> form(TCustomForm::New<SkinLosingForm>(nullptr));
    form->SetBounds(40, 30, 320, 200);
    form->SetAlphaBlend(true);
    form->SetAlphaBlendValue(180);
    form->HandleNeeded();
    form->provider = new TsSkinProvider(form.get());  // the form owns it
    form->Show();
    show->SetActive(wasActive);
    ASSERT_TRUE(form->Showing());
    EXPECT_FALSE(form->provider->FCommonData->Skinned());
    EXPECT_FALSE(form->provider->FInAnimation);
    EXPECT_EQ(form->AlphaBlendValue(), 180);
    form->Hide();
}

}  // namespace
