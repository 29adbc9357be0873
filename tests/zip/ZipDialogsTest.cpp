// The Win32 dialogs: the password form built from its template answers with
// what was typed, and the confirmation returns the button pressed.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "zip/ZipDialogs.h"
#include "tests/support/ShownWindow.h"

using namespace zc;

namespace {

// The dialogs need a display (the test script starts one).
bool HaveDisplay() { return GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) > 0; }

}  // namespace

TEST(ZipWin32Dialogs, PasswordFormReturnsTheTypedText) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    std::thread typist = WhenShown(L"Password for \"a.txt\"", [](HWND dlg) {
        SetDlgItemTextW(dlg, 101, L"typed secret");
        PostMessageW(dlg, WM_COMMAND, IDOK, 0);
    });
    std::wstring value = L"preset";
    bool ok = Win32ZipDialogs().Password(L"Password for \"a.txt\"", L"Enter password: ", value);
    typist.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, L"typed secret");

    std::thread canceller = WhenShown(L"Password for \"b.txt\"", [](HWND dlg) { PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0); });
    value = L"unchanged";
    EXPECT_FALSE(Win32ZipDialogs().Password(L"Password for \"b.txt\"", L"Enter password: ", value));
    canceller.join();
    EXPECT_EQ(value, L"unchanged");
}

TEST(ZipWin32Dialogs, ConfirmationReturnsTheButtonPressed) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
    std::thread clicker = WhenShown(L"Confirm", [](HWND dlg) {
        PostMessageW(dlg, WM_COMMAND, MAKEWPARAM(1000 + dbNoToAll, BN_CLICKED), 0);
    });
    TZcDialogButton b = Win32ZipDialogs().Confirm(L"Overwrite file \"x\" with \"y\"", dbYes | dbNo | dbNoToAll | dbYesToAll);
    clicker.join();
    EXPECT_EQ(b, dbNoToAll);
}
