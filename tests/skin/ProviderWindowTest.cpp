// The form skin provider on shown toolkit forms: what it does only while
// the form is showing.
#include <windows.h>

#include <gtest/gtest.h>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "tests/skin/ProviderFixture.h"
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
