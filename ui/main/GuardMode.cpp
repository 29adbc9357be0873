// Protection state and block mode of the main window: the two settings that
// steer the provider, stored, kept in the global record and shown on the
// tray icon, the tray menu, the protection tile and the mode button.
#include <windows.h>

#include <array>

#include "common/StoreContract.h"
#include "controls/forms/FcBmpBtn.h"
#include "imaging/PngImage.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/AnimatedImage.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Menus.h"
#include "toolkit/windows/TrayIcon.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/StartupTimes.h"
#include "ui/app/uLang.h"
#include "ui/dialogs/DialogBridge.h"
#include "ui/main/uFrGuardBlock.h"
#include "ui/main/uFrmMain.h"
#include "ui/main/uFrmSettings.h"
#include "ui/store/FirewallUnit.h"
#include "ui/widgets/uGrafUtils.h"

namespace {

// How each block-mode code shows, in the order of the block-mode index.
struct TModeLook {
    const wchar_t* code;
    const wchar_t* buttonStyle;  // the mode button's pictures and engraved colour
    intptr_t tag;
    const wchar_t* tools;
};
constexpr std::array<TModeLook, 5> kModeLooks = {{
    {kBlockModeAsk, L"BtnBlockMode1", 1, L"BtnTools1"},
    {kBlockModeAllowAll, L"BtnBlockMode2", 2, L"BtnTools2"},
    {kBlockModeBlockAll, L"BtnBlockMode3", 3, L"BtnTools3"},
    {kBlockModeAllowListed, L"BtnBlockMode4", 4, L"BtnTools4"},
    {kBlockModeBlockListed, L"BtnBlockMode4", 4, L"BtnTools4"},
}};

constexpr UINT kTrayFrameMs = 135;

void LoadFrames(TImageList* list, const wchar_t* prefix) {
    if (list->Count() > 0) return;
    const TStartupPart timed(L"artwork");
    for (int i = 1; i <= 4; ++i) {
        TPngImage png;
        png.LoadFromResourceName(GetModuleHandleW(nullptr), prefix + std::to_wstring(i));
        TBitmap frame;
        png.AssignTo(&frame);
        list->Add(&frame, nullptr);
    }
}

}  // namespace

void TfrmMain::SetGuardState(bool AState, bool AShowDialog) {
    const TDialogBridge& bridge = DialogBridge();
    const bool dialogActive = AnyDialogActive();
    if (AShowDialog && dialogActive) return;
    if (AShowDialog && !AState) {
        // Protection goes off only with the user's yes.
        if (!bridge.guardQuestion || bridge.guardQuestion(true) != mrYes) return;
    }
    // What the provider reads is what the user sees: a write that did not
    // land changes nothing.
    if (!SetSetingsRegistry(kValueGuardState, GuardText(AState))) return;
    Globalparams.GuardState = AState;
    UpdateGuardControls();
    if (AState && AShowDialog && bridge.guardQuestion) bridge.guardQuestion(false);
}

void TfrmMain::UpdateGuardControls() {
    try {
        const bool on = Globalparams.GuardState;
        FrGuardBlock1->FFadeValue = 100;
        FrGuardBlock1->DrawImage(false);
        TrayIcon1->SetAnimate(false);
        PopupItem10->SetVisible(!on);
        RunActivityAnimations();
        LoadFrames(ImgsTrayIcon1, L"trayanim1_");
        LoadFrames(ImgsTrayIcon2, L"trayanim2_");
        TrayIcon1->SetIcons(on ? ImgsTrayIcon1 : ImgsTrayIcon2);
        TrayIcon1->LoadIconFromResource(GetModuleHandleW(nullptr), on ? L"trayicon1" : L"trayicon2");
        TrayIcon1->SetAnimateInterval(kTrayFrameMs);
        TrayIcon1->SetAnimate(true);
        if (frmSettings) frmSettings->UpdateGuardControls();
    } catch (...) {
        // A picture that cannot be loaded leaves the display as it was.
    }
}

void TfrmMain::RunActivityAnimations() {
    const bool seen =
        Visible() && !(HandleAllocated() && IsIconic(Handle())) && !(Application && Application->Minimized());
    for (TAnimatedImage* gif : {JvGIF3, JvGIF4})
        if (gif) gif->SetAnimate(Globalparams.GuardState && seen);
}

void TfrmMain::SetActiveBlockMode2(const std::wstring& AMode) {
    TMenuItem* items[] = {PopupItem1_1, PopupItem1_2, PopupItem1_3, PopupItem1_4, PopupItem1_5};
    const std::wstring code = AMode.empty() ? kBlockModeAsk : AMode;
    const int index = BlockModeToIndex(code);
    if (index == 0) {
        for (TMenuItem* item : items) item->SetChecked(false);
        return;
    }
    // A mode the provider would not read is not shown, unless it is the
    // stored one being applied at start-up.
    if (!SetSetingsRegistry(kValueTrafBlockMode, code) && !FInitFlag) return;
    for (TMenuItem* item : items) item->SetChecked(false);

    const TModeLook& look = kModeLooks[index - 1];
    SkinBmpButton(FcBtnBlockMode, look.buttonStyle, clWhite, true);
    FcBtnBlockMode->SetButtonSize(bszSmartScale);
    FcBtnBlockMode->SetTag(look.tag);
    FcBtnBlockMode->SetCaption(ModeButtonTexts[index - 1][CurrentLanguage]);
    PngResToBitmap(look.tools, ImgBtnTools->Picture()->Bitmap(), clWhite);
    ImgBtnTools->Invalidate();
    Globalparams.BlockMode = code;
    items[index - 1]->SetChecked(true);
    if (frmSettings && frmSettings->FCreated) frmSettings->BlockModeChanged(code);
}
