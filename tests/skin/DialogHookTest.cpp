// The dialog window hook on real hidden "#32770" dialogs: its making and
// freeing, the border styles and button rules, the region, the window
// procedure's rows, and the dialog's system menu.
#include "tests/skin/DialogFixture.h"

namespace {

using namespace dlgtest;

class DialogHookTest : public DialogTest {};

TEST_F(DialogHookTest, HookGoesInAndLeavesTheDialog) {
    OwnedDialog d = Hooked(kModalStyle);
    ASSERT_TRUE(d.hook);
    EXPECT_EQ(GetDialogHook(d.get()), d.hook.get());
    d.hook.reset();
    EXPECT_EQ(GetPropW(d.get(), kHookProp), nullptr);
}

}  // namespace
