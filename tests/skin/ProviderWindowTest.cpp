// The form skin provider on shown toolkit forms: what it does only while
// the form is showing.
#include <windows.h>

#include <gtest/gtest.h>

#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "tests/skin/ProviderFixture.h"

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

}  // namespace
