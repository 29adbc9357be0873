// The form skin provider's window procedure on a shown toolkit form: what
// a size change and repeated frame paints do while the form is showing.
#include <windows.h>

#include <gtest/gtest.h>

#include "imaging/WindowAnimation.h"
#include "tests/skin/ProviderFixture.h"
#include "tests/support/Pump.h"

namespace {

using provtest::FormPtr;
using provtest::MakeForm;

class WndProcWindowTest : public provtest::ProviderTest {
protected:
    void SetUp() override {
        provtest::ProviderTest::SetUp();
        AnimationInProgress = false;
    }
};

RECT RegionBox(HWND wnd) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    RECT box{};
    if (GetWindowRgn(wnd, rgn) != ERROR) GetRgnBox(rgn, &box);
    DeleteObject(rgn);
    return box;
}

TEST_F(WndProcWindowTest, SizingAShownFormGivesItsRegionAndCacheTheNewSize) {
    FormPtr form = MakeForm();
    auto* p = new TsSkinProvider(form.get());
    form->Show();
    ASSERT_TRUE(form->Showing());
    Pump(30);
    form->SetBounds(form->Left(), form->Top(), 420, 270);
    Pump(30);
    const RECT box = RegionBox(form->Handle());
    EXPECT_EQ(box.right - box.left, 420);
    EXPECT_EQ(box.bottom - box.top, 270);
    ASSERT_TRUE(p->FCommonData->FCacheBmp);
    EXPECT_EQ(p->FCommonData->FCacheBmp->Width(), p->CaptionWidth());
    EXPECT_EQ(p->FCommonData->FCacheBmp->Height(), form->Height());

    // Every frame paint paints, whether the region was marked or not.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        p->FCommonData->BGChanged = true;
        SendMessageW(form->Handle(), WM_NCPAINT, 1, 0);
        EXPECT_FALSE(p->FCommonData->BGChanged);
    }
    form->Hide();
}

}  // namespace
