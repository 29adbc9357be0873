#include <gtest/gtest.h>

#include "toolkit/Dialogs.h"
#include "toolkit/MenuTypes.h"

TEST(ShortCutTest, ModifierBitsAndText) {
    TShortCut sc = ShortCut('O', TShiftState{ssCtrl});
    EXPECT_EQ(sc, 0x4000 + 'O');
    EXPECT_EQ(ShortCutToText(sc), L"Ctrl+O");
    EXPECT_EQ(ShortCut(VK_F3, TShiftState{ssShift}), 0x2000 + VK_F3);
    EXPECT_EQ(ShortCutToText(ShortCut(VK_F3, TShiftState{ssShift})), L"Shift+F3");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_DELETE, TShiftState{ssAlt, ssCtrl})), L"Ctrl+Alt+Del");
    EXPECT_EQ(ShortCutToText(ShortCut(VK_F13, {})), L"F13");
    WORD key = 0;
    TShiftState shift;
    ShortCutToKey(0x8000 | 0x2000 | 'X', key, shift);
    EXPECT_EQ(key, 'X');
    EXPECT_TRUE(shift.Contains(ssAlt));
    EXPECT_TRUE(shift.Contains(ssShift));
    EXPECT_FALSE(shift.Contains(ssCtrl));
    EXPECT_EQ(ShortCutToText(0), L"");
}

TEST(OwnerDrawStateTest, FollowsOdsBits) {
    TOwnerDrawState s = OwnerDrawStateFromODS(ODS_SELECTED | ODS_DISABLED | ODS_DEFAULT | ODS_COMBOBOXEDIT);
    EXPECT_TRUE(s.Contains(odSelected));
    EXPECT_TRUE(s.Contains(odDisabled));
    EXPECT_TRUE(s.Contains(odDefault));
    EXPECT_TRUE(s.Contains(odComboBoxEdit));
    EXPECT_FALSE(s.Contains(odGrayed));
    EXPECT_TRUE(OwnerDrawStateFromODS(ODS_HOTLIGHT).Contains(odHotLight));
    EXPECT_TRUE(OwnerDrawStateFromODS(ODS_NOFOCUSRECT).Contains(odNoFocusRect));
}

namespace {
UINT seenStyle = 0;
std::wstring seenCaption;
int answer = 0;
int FakeBox(HWND, const std::wstring&, const std::wstring& caption, UINT style, int) {
    seenStyle = style;
    seenCaption = caption;
    return answer;
}
}  // namespace

TEST(MessageDlgTest, StyleByTypeAndButtonsAndAnswerAsModalResult) {
    struct Case {
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        UINT style;
    } cases[] = {
        {mtWarning, {mbOK}, MB_ICONWARNING | MB_OK},
        {mtError, {mbOK, mbCancel}, MB_ICONERROR | MB_OKCANCEL},
        {mtInformation, {mbAbort, mbRetry, mbIgnore}, MB_ICONINFORMATION | MB_ABORTRETRYIGNORE},
        {mtConfirmation, {mbYes, mbNo, mbCancel}, MB_ICONQUESTION | MB_YESNOCANCEL},
        {mtConfirmation, {mbYes, mbNo}, MB_ICONQUESTION | MB_YESNO},
        {mtCustom, {mbRetry, mbCancel}, MB_RETRYCANCEL},
        {mtCustom, {mbYes, mbHelp}, MB_YESNO | MB_HELP},
        {mtCustom, {}, MB_OK},
    };
    for (const Case& c : cases) EXPECT_EQ(MessageDlgStyle(c.type, c.buttons), c.style);

    TMessageBoxFunc saved = MessageBoxHook;
    MessageBoxHook = FakeBox;
    answer = IDYES;
    EXPECT_EQ(MessageDlg(L"Overwrite?", mtConfirmation, mbYesNoCancel, 0), mrYes);
    EXPECT_EQ(seenStyle & 0xFF, static_cast<UINT>(MB_ICONQUESTION | MB_YESNOCANCEL));
    EXPECT_EQ(seenCaption, L"Confirm");
    answer = IDCANCEL;
    EXPECT_EQ(MessageDlg(L"x", mtError, mbOKCancel, 0), mrCancel);
    EXPECT_EQ(seenCaption, L"Error");
    MessageBoxHook = saved;
}
