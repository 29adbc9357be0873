/*
 * Covers how shortcut values are packed and named, how owner-draw state bits map, and how
 * MessageDlg and the open dialog behave. MessageDlg is checked three ways: its style mapping
 * alone, with MessageBoxHook swapped for FakeBox, and through real dialog windows that a helper
 * thread from WhenShown clicks or closes. WhenShown must start before the blocking call, and the
 * thread is joined before its results are read. MessageBoxHook and UseLatestCommonDialogs are
 * globals that later tests also use, so every test that changes one sets it back at its end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/support/ShownWindow.h"
#include "toolkit/windows/Dialogs.h"
#include "toolkit/windows/MenuTypes.h"

// The expectations show the packing: the key code sits in the low bits, Ctrl adds 0x4000 and Shift
// adds 0x2000. For example, Ctrl+O is 0x4000 + 0x4F. The decode below reads 0x8000 back as Alt.
// The text always lists modifiers as Ctrl, Alt, Shift, whatever order the set was written in.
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
    // Zero is the empty shortcut and gets no text at all.
    EXPECT_EQ(ShortCutToText(0), L"");
}

// Each ODS flag maps to its own member. odGrayed stays out because ODS_GRAYED was not passed.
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
// FakeBox writes these globals and the test reads them after MessageDlg returns.
UINT seenStyle = 0;
std::wstring seenCaption;
int answer = 0;
// Installed through MessageBoxHook in place of the real box. It ignores the window, the message
// text and the last argument, and returns the preset answer so the test decides which button was
// pressed.
int FakeBox(HWND, const std::wstring&, const std::wstring& caption, UINT style, int) {
    seenStyle = style;
    seenCaption = caption;
    return answer;
}
}  // namespace

// The table shows the rules: the dialog type picks the icon, and mtCustom adds none. The button
// set picks the matching MB_ combination, mbHelp adds MB_HELP, and an empty set falls back to
// MB_OK.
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

    // The previous hook is kept so it can be restored at the end for later tests.
    TMessageBoxFunc saved = MessageBoxHook;
    MessageBoxHook = FakeBox;
    answer = IDYES;
    // The box's IDYES comes back as mrYes. The caption comes from the type: "Confirm" for
    // mtConfirmation and "Error" for mtError.
    EXPECT_EQ(MessageDlg(L"Overwrite?", mtConfirmation, mbYesNoCancel, 0), mrYes);
    // Only the low byte, which holds the icon and button bits, is compared, so any other flags
    // MessageDlg adds do not matter.
    EXPECT_EQ(seenStyle & 0xFF, static_cast<UINT>(MB_ICONQUESTION | MB_YESNOCANCEL));
    EXPECT_EQ(seenCaption, L"Confirm");
    answer = IDCANCEL;
    EXPECT_EQ(MessageDlg(L"x", mtError, mbOKCancel, 0), mrCancel);
    EXPECT_EQ(seenCaption, L"Error");
    MessageBoxHook = saved;
}

namespace {

// The buttons of a dialog window, by caption.
std::vector<std::wstring> ButtonCaptions(HWND dlg) {
    // The vector travels through LPARAM because the callback is a capture-less lambda. Only
    // Button-class children with non-empty text are kept, and longer captions are cut at 63
    // characters.
    std::vector<std::wstring> r;
    EnumChildWindows(
        dlg,
        [](HWND w, LPARAM lp) -> BOOL {
            wchar_t cls[32] = {}, text[64] = {};
            GetClassNameW(w, cls, 32);
            GetWindowTextW(w, text, 64);
            if (_wcsicmp(cls, L"Button") == 0 && text[0])
                reinterpret_cast<std::vector<std::wstring>*>(lp)->push_back(text);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&r));
    return r;
}

}  // namespace

// None of these sets has a matching MB_ combination. FakeBox would overwrite seenCaption, so the
// sentinel surviving to the end shows that MessageDlg never called the box here.
TEST(MessageDlgTest, SetsAMessageBoxCannotShowGetTheirOwnButtons) {
    TMessageBoxFunc saved = MessageBoxHook;
    MessageBoxHook = FakeBox;  // the box must not be used for these sets
    seenCaption = L"(not asked)";
    struct Case {
        TMsgDlgButtons buttons;
        int press;  // modal result of the button to press; 0 closes the dialog
        int expected;
        size_t buttonCount;
    } cases[] = {
        {{mbYes, mbNo, mbNoToAll, mbYesToAll}, mrYesToAll, mrYesToAll, 4},
        {{mbYes, mbNo, mbNoToAll, mbYesToAll}, mrNoToAll, mrNoToAll, 4},
        {{mbYes, mbNo, mbNoToAll, mbYesToAll}, mrNo, mrNo, 4},
        {{mbOK, mbCancel, mbAll}, mrAll, mrAll, 3},
        {{mbYes, mbYesToAll}, 0, mrCancel, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::wstring> captions;
        // The dialog is found by the caption "Confirm", which comes from mtConfirmation. captions
        // is written on the helper thread and read only after join.
        std::thread clicker = WhenShown(L"Confirm", [&c, &captions](HWND dlg) {
            captions = ButtonCaptions(dlg);
            // The posted command id is 100 plus the modal result, so the test expects each
            // button's id to follow that rule. In the last case WM_CLOSE yields mrCancel even
            // though the set has no Cancel button.
            if (c.press)
                PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(100 + c.press, BN_CLICKED), 0);
            else
                PostMessageW(dlg, WM_CLOSE, 0, 0);
        });
        int answer = MessageDlg(L"Overwrite file?", mtConfirmation, c.buttons, 0);
        clicker.join();
        EXPECT_EQ(answer, c.expected);
        // One button is expected per member of the set.
        EXPECT_EQ(captions.size(), c.buttonCount);
    }
    EXPECT_EQ(seenCaption, L"(not asked)");
    MessageBoxHook = saved;
}

// With the flag off, each set is reduced to the nearest box: Yes/No/NoToAll/YesToAll becomes
// MB_YESNO, and OK/Cancel/All becomes MB_OKCANCEL. The box's answer is compared directly with
// MessageDlg's result, so the test expects those ID values to equal the modal results for these
// buttons.
TEST(MessageDlgTest, WithoutTheLatestDialogsEverySetGetsTheMessageBox) {
    // The test restores the flag to true, not to a saved value, so it first asserts that true is
    // the starting state.
    ASSERT_TRUE(UseLatestCommonDialogs);  // the default
    TMessageBoxFunc saved = MessageBoxHook;
    MessageBoxHook = FakeBox;
    UseLatestCommonDialogs = false;
    struct Case {
        TMsgDlgButtons buttons;
        int answer;
        UINT style;
    } cases[] = {
        {{mbYes, mbNo, mbNoToAll, mbYesToAll}, IDNO, MB_ICONQUESTION | MB_YESNO},
        {{mbOK, mbCancel, mbAll}, IDOK, MB_ICONQUESTION | MB_OKCANCEL},
        {{mbYes, mbNo}, IDYES, MB_ICONQUESTION | MB_YESNO},
    };
    for (const Case& c : cases) {
        seenStyle = 0;
        answer = c.answer;
        EXPECT_EQ(c.answer, MessageDlg(L"Overwrite file?", mtConfirmation, c.buttons, 0));
        EXPECT_EQ(c.style, seenStyle & 0xFF);
    }
    UseLatestCommonDialogs = true;
    MessageBoxHook = saved;
}

// The file has to exist so that OK in the open dialog accepts the typed path. It is deleted at the
// end.
TEST(FileDialogTest, OpenDialogReturnsTheChosenFileAndCancelKeepsTheName) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring path = std::wstring(temp) + L"vx_open_dialog_test.txt";
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);

    TFileDialogOptions options;
    options.Title = L"Pick a program";
    options.Filter = L"Text files|*.txt|All files|*.*";
    options.InitialDir = temp;
    // The dialog window is found by its title, which comes from options.Title.
    std::thread chooser = WhenShown(L"Pick a program", [&path](HWND dlg) {
        // The file name box of the dialog (its id is the same in every style).
        SetDlgItemTextW(dlg, 0x47C, path.c_str());
        SetDlgItemTextW(dlg, 0x480, path.c_str());
        PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    // This blocks until the helper posts IDOK, and the chosen path lands in options.FileName. The
    // comparison ignores case.
    bool chosen = ExecuteOpenDialog(nullptr, options);
    chooser.join();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(_wcsicmp(options.FileName.c_str(), path.c_str()), 0);

    // On Cancel the call returns false and leaves FileName as it was.
    options.FileName = L"kept.txt";
    std::thread canceller = WhenShown(L"Pick a program", [](HWND dlg) { PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_FALSE(ExecuteOpenDialog(nullptr, options));
    canceller.join();
    EXPECT_EQ(options.FileName, L"kept.txt");
    DeleteFileW(path.c_str());
}
