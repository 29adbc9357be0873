// The provider's auxiliary windows around a shown form: the caption cover
// held over the caption while the system paints it, and the "acMDIIcons"
// window of an MDI main form with a maximized child while a menu is open.
#include <windows.h>

#include <gtest/gtest.h>

#include "skin/forms/FrameGeometry.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/windows/Menus.h"

namespace {

using provtest::FormPtr;
using provtest::MakeForm;
using provtest::ProviderTest;

RECT WindowBox(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    return r;
}

TEST_F(ProviderTest, TheCaptionCoverLiesOverTheHeaderWithoutActivationUntilHidden) {
    FormPtr form = MakeForm(bsSizeable, 300, 200);
    auto* p = new TsSkinProvider(form.get());
    form->Show();
    ASSERT_TRUE(IsWindowVisible(form->Handle()));
    const HWND active = GetActiveWindow();

    // Not while redrawing is locked.
    p->LockCount = 1;
    p->ShowCaptionCover(0);
    EXPECT_EQ(p->CaptForm, nullptr);
    p->LockCount = 0;

    p->ShowCaptionCover(0);
    ASSERT_NE(p->CaptForm, nullptr);
    const HWND cover = p->CaptForm->Handle();
    EXPECT_TRUE(IsWindowVisible(cover));
    EXPECT_EQ(GetActiveWindow(), active);
    EXPECT_NE(GetWindowLongPtrW(cover, GWL_EXSTYLE) & WS_EX_NOACTIVATE, 0);
    const RECT f = WindowBox(form->Handle()), c = WindowBox(cover);
    EXPECT_EQ(c.left, f.left);
    EXPECT_EQ(c.top, f.top);
    EXPECT_EQ(c.right, f.right);
    EXPECT_EQ(c.bottom - c.top, p->HeaderHeight());
    EXPECT_EQ(SendMessageW(cover, WM_ERASEBKGND, 0, 0), 1) << "the erase is swallowed";

    // A given height replaces the header's.
    p->HideCaptionCover();
    EXPECT_EQ(p->CaptForm, nullptr);
    EXPECT_FALSE(IsWindow(cover));
    p->ShowCaptionCover(7);
    ASSERT_NE(p->CaptForm, nullptr);
    const RECT seven = WindowBox(p->CaptForm->Handle());
    EXPECT_EQ(seven.bottom - seven.top, 7);
    p->HideCaptionCover();
    form->Hide();
}

TEST_F(ProviderTest, TheMDIIconsWindowLivesWhileTheMenuOfAFrameWithAMaximizedChildIsOpen) {
    FormPtr frame(TCustomForm::New<TForm>(nullptr));
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(20, 20, 500, 380);
    auto* menu = new TMainMenu(frame.get());
    auto* file = new TMenuItem(menu);
    file->SetCaption(L"&File");
    menu->Items()->Add(file);
    frame->SetMenu(menu);
    frame->HandleNeeded();
    auto* p = new TsSkinProvider(frame.get());
    frame->Show();
    auto* child = TCustomForm::New<TForm>(frame.get());
    child->SetFormStyle(fsMDIChild);
    child->SetBounds(0, 0, 200, 150);
    child->Show();
    child->SetWindowState(wsMaximized);
    TsSkinProvider* savedChild = ChildProvider;
    ChildProvider = p;  // stands for the child's provider
    ASSERT_TRUE(p->MDIChildIsMaximized());

    p->ShowMDIIcons();
    EXPECT_TRUE(p->InMenu);
    auto* icons = dynamic_cast<TForm*>(p->FindComponent(L"acMDIIcons"));
    ASSERT_NE(icons, nullptr);
    EXPECT_TRUE(IsWindowVisible(icons->Handle()));
    const RECT r = WindowBox(icons->Handle()), f = WindowBox(frame->Handle());
    EXPECT_EQ(r.right - r.left, 60);
    EXPECT_EQ(r.bottom - r.top, p->MenuHeight() + 3);
    EXPECT_EQ(r.right, f.right - SysBorderWidth(frame->Handle(), nullptr));
    p->ShowMDIIcons();  // a second entry makes no second window
    int count = 0;
    for (int i = 0; i < p->ComponentCount(); ++i) count += p->Components(i)->Name() == L"acMDIIcons";
    EXPECT_EQ(count, 1);

    p->HideMDIIcons();
    EXPECT_FALSE(p->InMenu);
    EXPECT_EQ(p->FindComponent(L"acMDIIcons"), nullptr);
    ChildProvider = savedChild;
    frame->Hide();
}

}  // namespace
