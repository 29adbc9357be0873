// The caption buttons of a skinned form: their images for the current skin,
// their sizes and places, their painting into the frame cache and onto the
// window, their hot and pressed states with the glow of a hot system button,
// the hint of a user caption button, and the system menu the form drops.
#include "skin/forms/CaptionButtons.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "skin/data/acGlow.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/SystemMenu.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/sSkinMenus.h"
#include "imaging/records/DesktopComposition.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/HintWindow.h"

namespace {

// The size CaptionButtonWidth and CaptionButtonHeight return when the mask index is invalid. It is
// also the smallest width TitleButtonWidth returns when the user-button mask is invalid.
constexpr int kNoImageSize = 21;     // a caption button without image
constexpr int kNoMDIImageSize = 16;  // an MDI button without image
// PaintCaptionButtons steps x left by this gap, and ButtonsAreaWidth adds it, whenever the
// title-button list is non-empty, even if every item is hidden.
constexpr int kUserButtonGap = 8;    // between the system buttons and the user buttons

// Null when the provider or its common data is missing; every helper below tests for that before
// using the manager.
TsSkinManager* ManagerOf(TsSkinProvider* Provider) {
    return Provider && Provider->FCommonData ? Provider->FCommonData->SkinManager() : nullptr;
}

// Without a manager or skin data, a static default-constructed TsSkinData is returned, so callers
// can read its fields without checking for null.
const TsSkinData& SkinValuesOf(TsSkinManager* Manager) {
    static const TsSkinData none;
    return Manager && Manager->SkinData ? *Manager->SkinData : none;
}

bool ValidImage(TsSkinManager* Manager, int Index) { return Manager && Manager->IsValidImgIndex(Index); }

// Indexes ma without any check, so every caller first passes the index through ValidImage.
const TsMaskData& MaskOf(TsSkinManager* Manager, int Index) { return Manager->ma[static_cast<size_t>(Index)]; }

// Returns -1 without a manager.
int GlobalMask(TsSkinManager* Manager, const wchar_t* Name) {
    return Manager ? Manager->GetMaskIndex(L"GLOBALINFO", Name) : -1;
}

// A name of "GLOBALINFO", else of the provider's own section.
int GlobalOrFormMask(TsSkinProvider* Provider, const wchar_t* Name) {
    TsSkinManager* manager = ManagerOf(Provider);
    if (!manager) return -1;
    const int global = GlobalMask(manager, Name);
    // A valid GLOBALINFO mask wins. Otherwise the form's own section is asked, whose answer may
    // still be invalid; drawing checks it again through ValidImage.
    if (manager->IsValidImgIndex(global)) return global;
    return manager->GetMaskIndex(Provider->FCommonData->SkinSection(), Name);
}

bool Zoomed(TsSkinProvider* Provider) {
    HWND wnd = Provider->FormWnd();
    // Either test is enough. So a form whose state is wsMaximized counts as zoomed even while
    // FormWnd() returns no handle.
    return (wnd && IsZoomed(wnd)) || (Provider->Form && Provider->Form->WindowState() == wsMaximized);
}

// The form's system menu shows a close button (and with it the others).
bool SysButtonsShown(TsSkinProvider* Provider) {
    // False when there is no SystemMenu. ButtonsAreaWidth, VisibleSysButtonCount and
    // PaintCaptionButtons dereference SystemMenu only after this returns true.
    return Provider->HaveSysMenu && Provider->SystemMenu && Provider->SystemMenu->VisibleClose();
}

bool HelpShown(TsSkinProvider* Provider) { return Provider->Form && Provider->Form->BorderIcons().Contains(biHelp); }

// The space between two buttons: the skin's for large border styles.
int ButtonSpacing(TsSkinProvider* Provider) {
    // Other border styles get no spacing.
    return Provider->IsStandardBorder() ? SkinValuesOf(ManagerOf(Provider)).BISpacing : 0;
}

// Every code from kHTUserButton up names a user button. Its index in TitleButtons is the code
// minus kHTUserButton.
bool IsUserCode(int HitCode) { return HitCode >= kHTUserButton; }

// For example, kHTUserButton + 2 gives item 2. Null is returned for a code past the end of the
// list or for a hidden button.
TsTitleButton* UserButtonOf(TsSkinProvider* Provider, int HitCode) {
    if (!IsUserCode(HitCode) || !Provider->TitleButtons()) return nullptr;
    const int i = HitCode - kHTUserButton;
    if (i >= Provider->TitleButtons()->Count()) return nullptr;
    TsTitleButton* button = Provider->TitleButtons()->Items(i);
    return button->Visible() ? button : nullptr;
}

// The system menu of the active MDI child's provider allows it (true
// without one).
bool ChildAllows(bool (TsCustomSysMenu::*Rule)()) {
    // Reads the global ChildProvider. With no child provider or no system menu on it, everything
    // is allowed.
    if (!ChildProvider || !ChildProvider->SystemMenu) return true;
    return (ChildProvider->SystemMenu->*Rule)();
}

bool OwnAllows(TsSkinProvider* Provider, bool (TsCustomSysMenu::*Rule)()) {
    // Unlike ChildAllows, this is false when the provider has no system menu.
    return Provider->SystemMenu && (Provider->SystemMenu->*Rule)();
}

// A glyph centred in a button: 32-bit glyphs blend, others are copied
// without the colour of their bottom-left pixel.
void DrawUserGlyph(TBitmap* Cache, TBitmap* Glyph, const RECT& Rect, int ButtonHeight, bool Pressed) {
    // Nothing is drawn for a missing glyph or one with no width or height. A pressed button moves
    // its glyph one pixel right and down.
    if (!Cache || !Glyph || Glyph->Width() <= 0 || Glyph->Height() <= 0) return;
    const int shift = Pressed ? 1 : 0;
    // The glyph is centred in the rect's width and in ButtonHeight measured from the rect's top.
    // For example, a 21-wide rect and a 16-wide glyph give an offset of (21 - 16) / 2 = 2 from
    // Rect.left.
    const int x = Rect.left + (Rect.right - Rect.left - Glyph->Width()) / 2 + shift;
    const int y = Rect.top + (ButtonHeight - Glyph->Height()) / 2 + shift;
    if (Glyph->PixelFormat() == pf32bit) {
        DrawAlphaImage(RECT{x, y, x + Glyph->Width(), y + Glyph->Height()}, RECT{0, 0, Glyph->Width(), Glyph->Height()},
                       Cache, Glyph, TCacheInfo{}, false);
        return;
    }
    // A glyph that is not 32-bit is first copied into a 24-bit bitmap. The colour at its
    // bottom-left corner (0, height - 1) is then passed to CopyOpaquePixels as the key colour.
    TBitmap copy(Glyph->Width(), Glyph->Height(), pf24bit);
    BitBlt(copy.Canvas()->Handle(), 0, 0, Glyph->Width(), Glyph->Height(), Glyph->Canvas()->Handle(), 0, 0, SRCCOPY);
    const COLORREF key = GetPixel(copy.Canvas()->Handle(), 0, Glyph->Height() - 1);
    CopyOpaquePixels(Cache, &copy, x, y, static_cast<TColor>(key));
}

// Draws a mask's state at the button's corner: the inactive look for a
// button at rest (or fading) on an inactive form or a disabled button.
void DrawButtonImage(TsSkinProvider* Provider, const TsCaptionButton& Button, int ImageIndex, bool Enabled) {
    TsSkinManager* manager = ManagerOf(Provider);
    TBitmap* cache = Provider->FCommonData ? Provider->FCommonData->FCacheBmp.get() : nullptr;
    if (!cache || !ValidImage(manager, ImageIndex)) return;
    // A button with a timer counts as at rest and is drawn in state 0, whatever its State holds.
    const bool atRest = Button.State == 0 || Button.Timer != nullptr;
    // Mode 2 is the inactive look and mode 1 the normal one. For example, a hot button (State 1,
    // no timer) on an inactive form still gets mode 1.
    const int mode = atRest && (!Provider->FormActive || !Enabled) ? 2 : 1;
    PaintMaskGlyph(cache, POINT{Button.Rect.left, Button.Rect.top}, Button.Timer ? 0 : Button.State, mode,
                   MaskOf(manager, ImageIndex), TCacheInfo{});
}

}  // namespace

// ---- Look-ups and sizes ------------------------------------------------------------

TsCaptionButton* CaptionButtonOf(TsSkinProvider* Provider, int HitCode) {
    // Null for a null provider.
    if (!Provider) return nullptr;
    switch (HitCode) {
        case HTMINBUTTON: return &Provider->ButtonMin;
        case HTMAXBUTTON: return &Provider->ButtonMax;
        case HTCLOSE: return &Provider->ButtonClose;
        case HTHELP: return &Provider->ButtonHelp;
        case kHTMDIClose: return &Provider->MDIClose;
        case kHTMDIMax: return &Provider->MDIMax;
        case kHTMDIMin: return &Provider->MDIMin;
        default: break;
    }
    // Any other code is tried as a user button. Unknown codes and hidden buttons give null.
    TsTitleButton* user = UserButtonOf(Provider, HitCode);
    return user ? &user->BtnData : nullptr;
}

void TsSkinProvider::UpdateButtonIndexes() {
    TsSkinManager* manager = ManagerOf(this);
    // Without a manager or a valid GLOBALINFO section, nothing changes and the indexes keep their
    // previous values.
    if (!manager || !manager->IsValidSkinIndex(manager->ConstData.IndexGLobalInfo)) return;
    auto mask = [&](const wchar_t* name) { return GlobalMask(manager, name); };
    ButtonMin.HitCode = HTMINBUTTON;
    ButtonMax.HitCode = HTMAXBUTTON;
    ButtonClose.HitCode = HTCLOSE;

    // Standard borders use the large BICON masks; other borders use the small SICON masks.
    if (IsStandardBorder()) {
        ButtonMin.ImageIndex = mask(L"BICONMIN");
        ButtonMax.ImageIndex = mask(L"BICONMAX");
        const bool minOrMax = SystemMenu && (SystemMenu->VisibleMax() || SystemMenu->VisibleMin());
        // The lone close image is asked for only when there is no system menu, or when neither
        // minimize nor maximize is visible. If min or max is visible, or that mask is invalid, the
        // regular BICONCLOSE is used instead.
        ButtonClose.ImageIndex = !HaveSysMenu || !minOrMax ? mask(L"BICLOSEALONE") : -1;
        if (!ValidImage(manager, ButtonClose.ImageIndex) || minOrMax) ButtonClose.ImageIndex = mask(L"BICONCLOSE");
        ButtonHelp.ImageIndex = mask(L"BICONHELP");
        ButtonMin.HaveAlignment = true;
    } else {
        ButtonClose.ImageIndex = mask(L"SICONCLOSE");
        ButtonMin.ImageIndex = mask(L"SICONMIN");
        ButtonMax.ImageIndex = mask(L"SICONMAX");
        ButtonHelp.ImageIndex = mask(L"SICONHELP");
        // A missing small help image falls back to the large one.
        if (!ValidImage(manager, ButtonHelp.ImageIndex)) ButtonHelp.ImageIndex = mask(L"BICONHELP");
        ButtonMin.HaveAlignment = false;
    }
    // Min, max and close share one alignment flag. Help is set unaligned here and is aligned only
    // by the fallback below.
    ButtonMax.HaveAlignment = ButtonClose.HaveAlignment = ButtonMin.HaveAlignment;
    ButtonHelp.HaveAlignment = false;

    const bool mdiMain = Form && Form->FormStyle() == fsMDIForm;
    auto setMDI = [&](int min, int max, int close, bool alignment) {
        MDIMin.ImageIndex = min;
        MDIMax.ImageIndex = max;
        MDIClose.ImageIndex = close;
        MDIMin.HaveAlignment = MDIMax.HaveAlignment = MDIClose.HaveAlignment = alignment;
    };
    // When no valid close image was found, the whole large set is used, all aligned. MDI images
    // are set from it only on an MDI main form.
    if (!ValidImage(manager, ButtonClose.ImageIndex)) {
        ButtonMin.ImageIndex = mask(L"BICONMIN");
        ButtonMax.ImageIndex = mask(L"BICONMAX");
        ButtonClose.ImageIndex = mask(L"BICONCLOSE");
        ButtonHelp.ImageIndex = mask(L"BICONHELP");
        ButtonMin.HaveAlignment = ButtonMax.HaveAlignment = ButtonClose.HaveAlignment = ButtonHelp.HaveAlignment = true;
        if (mdiMain) setMDI(mask(L"BICONMIN"), mask(L"BICONMAX"), mask(L"BICONCLOSE"), true);
    } else {
        if (mdiMain) setMDI(mask(L"SICONMIN"), mask(L"SICONMAX"), mask(L"SICONCLOSE"), false);
        // An invalid MDI minimize index, as on a form that is not an MDI main form, makes all
        // three MDI buttons reuse the caption buttons' images, aligned.
        if (!ValidImage(manager, MDIMin.ImageIndex))
            setMDI(ButtonMin.ImageIndex, ButtonMax.ImageIndex, ButtonClose.ImageIndex, true);
    }
    // TitleButtonWidth and PaintCaptionButtons read this index for every user button.
    UserBtnIndex = mask(L"TITLEBUTTON");
}

int TsSkinProvider::CaptionButtonWidth(const TsCaptionButton& Button) {
    TsSkinManager* manager = ManagerOf(this);
    if (!ValidImage(manager, Button.ImageIndex)) return kNoImageSize;
    const TsMaskData& mask = MaskOf(manager, Button.ImageIndex);
    // A mask without a bitmap is measured by MaskStateWidth.
    if (!mask.Bmp) return MaskStateWidth(mask);
    // The states lie side by side in the bitmap. For example, 84 pixels wide with ImageCount 4
    // gives 21.
    return mask.ImageCount > 0 ? mask.Bmp->Width() / mask.ImageCount : mask.Bmp->Width();
}

int TsSkinProvider::CaptionButtonHeight() {
    TsSkinManager* manager = ManagerOf(this);
    // Every caption button, user buttons included, takes its height from the close mask.
    if (!ValidImage(manager, ButtonClose.ImageIndex)) return kNoImageSize;
    return MaskStateHeight(MaskOf(manager, ButtonClose.ImageIndex));
}

int TsSkinProvider::TitleButtonWidth(TsTitleButton* TitleButton) {
    TsSkinManager* manager = ManagerOf(this);
    const TBitmap* glyph = TitleButton ? TitleButton->Glyph() : nullptr;
    // A glyph gets two pixels of padding. The larger of glyph and skin width wins: a 16-wide glyph
    // (18) beside a 63-wide, 3-state mask (21) gives 21.
    const int glyphWidth = glyph && glyph->Width() > 0 ? glyph->Width() + 2 : 0;
    int skinWidth = kNoImageSize;
    if (ValidImage(manager, UserBtnIndex)) {
        const TsMaskData& mask = MaskOf(manager, UserBtnIndex);
        skinWidth = mask.ImageCount > 0 ? (mask.R.right - mask.R.left) / mask.ImageCount : mask.R.right - mask.R.left;
    }
    return std::max(glyphWidth, skinWidth);
}

int TsSkinProvider::ButtonsAreaWidth() {
    // Sums the right margin, the visible system buttons and, after the gap, the visible user
    // buttons, each but close followed by the spacing. PaintCaptionButtons places the same buttons
    // in the same order.
    int result = SkinValuesOf(ManagerOf(this)).BIRightMargin;
    const int s = ButtonSpacing(this);
    if (SysButtonsShown(this)) {
        result += CaptionButtonWidth(ButtonClose);
        if (SystemMenu->VisibleMax()) result += CaptionButtonWidth(ButtonMax) + s;
        if (SystemMenu->VisibleMin()) result += CaptionButtonWidth(ButtonMin) + s;
        if (HelpShown(this)) result += CaptionButtonWidth(ButtonHelp) + s;
    }
    if (FTitleButtons && FTitleButtons->Count() > 0) {
        result += kUserButtonGap;
        for (int i = 0; i < FTitleButtons->Count(); ++i) {
            TsTitleButton* button = FTitleButtons->Items(i);
            if (button->Visible()) result += TitleButtonWidth(button) + s;
        }
    }
    return result;
}

int TsSkinProvider::VisibleSysButtonCount() {
    if (!SysButtonsShown(this)) return 0;
    // Close always counts. For example, min hidden, max shown and help shown give 3 - 1 - 0 + 1 =
    // 3.
    return 3 - (SystemMenu->VisibleMin() ? 0 : 1) - (SystemMenu->VisibleMax() ? 0 : 1) + (HelpShown(this) ? 1 : 0);
}

int TsSkinProvider::MDIButtonWidth() {
    TsSkinManager* manager = ManagerOf(this);
    if (!ValidImage(manager, MDIClose.ImageIndex)) return kNoMDIImageSize;
    const TsMaskData& mask = MaskOf(manager, MDIClose.ImageIndex);
    // A bitmap MDI mask is taken as three columns by two rows. For example, 48 by 32 gives a 16 by
    // 16 button.
    if (mask.Bmp) return mask.Bmp->Width() / 3;
    const int w = mask.R.right - mask.R.left;
    return mask.ImageCount > 0 ? w / mask.ImageCount : w;
}

int TsSkinProvider::MDIButtonHeight() {
    TsSkinManager* manager = ManagerOf(this);
    if (!ValidImage(manager, MDIClose.ImageIndex)) return kNoMDIImageSize;
    const TsMaskData& mask = MaskOf(manager, MDIClose.ImageIndex);
    if (mask.Bmp) return mask.Bmp->Height() / 2;
    // A mask without a bitmap is measured by MaskStateHeight.
    return MaskStateHeight(mask);
}

// ---- Places and painting -----------------------------------------------------------

int CaptionButtonTop(TsSkinProvider* Provider, const TsCaptionButton& Button) {
    HWND wnd = Provider->FormWnd();
    TacBorderForm* border = Provider->BorderForm.get();
    const TsSkinData& skin = SkinValuesOf(ManagerOf(Provider));
    RECT shadow{};
    Provider->ShadowSize(shadow);
    const bool zoomed = Zoomed(Provider);
    // Unaligned buttons, or skins whose BIVAlign is not 1, are centred in the border plus caption
    // height. For example, border 8, caption 22 and button 18 give (8 + 22 - 18) / 2 = 6, plus
    // shadow.top.
    if (!Button.HaveAlignment || skin.BIVAlign != 1) {
        int top =
            (SysBorderHeight(wnd, border, true) + Provider->CaptionHeight(true) - Provider->CaptionButtonHeight()) / 2 +
            shadow.top;
        if (border) top += skin.ExCenterOffs;
        // A maximized form with a border form is shifted up by 2, by half the title-height
        // difference when the skin's title and maximized heights differ, and down by half the
        // border width.
        if (zoomed && border) {
            top -= 2;
            if (skin.ExTitleHeight != skin.ExMaxHeight)
                top += (skin.ExTitleHeight - skin.ExMaxHeight - skin.ExCenterOffs) / 2 - 2;
            top += SysBorderWidth(wnd, border, false) / 2;
        }
        // Standard-border buttons shorter than 16 pixels move down 2.
        if (Provider->IsStandardBorder() && Provider->CaptionButtonHeight() < 16) top += 2;
        return top;
    }
    if (border && zoomed) {
        // Aligned buttons on a maximized border form sit under the border width and the extra
        // title height. Below that comes either shadow.top plus the title delta plus 4 (when
        // FSysExHeight is set) or the border form's OffsetY. Without DWM composition the result is
        // one pixel less.
        const int below = Provider->FSysExHeight ? shadow.top + ExTitleDelta(border) + 4 : border->OffsetY();
        return SysBorderWidth(wnd, border, false) + Provider->ExTitleExtra() + below - (IsDwmCompositionOn() ? 0 : 1);
    }
    if (border) return shadow.top + skin.BITopMargin;
    // Without a border form, aligned buttons sit at the top, or 3 down when maximized.
    return zoomed ? 3 : 0;
}

void TsSkinProvider::PaintCaptionButtons() {
    // Nothing is placed or drawn for a form without a frame or without common data.
    if (!FormHasFrame() || !FCommonData) return;
    TsSkinManager* manager = ManagerOf(this);
    HWND wnd = FormWnd();
    RECT shadow{};
    ShadowSize(shadow);
    const int s = ButtonSpacing(this);
    // x starts at the caption's right edge, inside the right margin, shadow and border. Buttons
    // are then placed from right to left.
    int x = CaptionWidth() - SkinValuesOf(manager).BIRightMargin - shadow.right -
            SysBorderWidth(wnd, BorderForm.get(), true);
    RestoreButtonsBackground();

    // Places a button of width w right-aligned at x, draws it, moves x on.
    auto place = [&](TsCaptionButton& button, int w, int imageIndex, bool enabled) {
        // The rect is stored even when DrawButtonImage draws nothing. RepaintButton, the glow and
        // the hint placement later read these rects.
        button.Rect.right = x;
        button.Rect.left = x - w;
        button.Rect.top = CaptionButtonTop(this, button);
        button.Rect.bottom = button.Rect.top + CaptionButtonHeight();
        DrawButtonImage(this, button, imageIndex, enabled);
        x = button.Rect.left - s;
    };

    if (SysButtonsShown(this)) {
        // Close is the rightmost button and is always drawn enabled.
        place(ButtonClose, CaptionButtonWidth(ButtonClose), ButtonClose.ImageIndex, true);
        if (SystemMenu->VisibleMax()) {
            bool enabled;
            if (Zoomed(this)) {
                // ImageIndex itself is switched between restore and maximize on each paint.
                // RepaintButton and the glow read ImageIndex and so follow the zoom state.
                ButtonMax.ImageIndex = GlobalOrFormMask(this, L"BICONNORM");
                enabled = SystemMenu->EnabledRestore();
            } else {
                ButtonMax.ImageIndex = GlobalMask(manager, L"BICONMAX");
                enabled = SystemMenu->EnabledMax();
            }
            place(ButtonMax, CaptionButtonWidth(ButtonMax), ButtonMax.ImageIndex, enabled);
        }
        if (SystemMenu->VisibleMin()) {
            // The restore image of a minimized form is drawn in the minimize
            // button's place; the button keeps its own image for later.
            if (FormMinimized())
                place(ButtonMin, CaptionButtonWidth(ButtonMin), GlobalOrFormMask(this, L"BICONNORM"),
                      SystemMenu->EnabledRestore());
            else
                place(ButtonMin, CaptionButtonWidth(ButtonMin), ButtonMin.ImageIndex, SystemMenu->EnabledMin());
        }
        if (HelpShown(this)) place(ButtonHelp, CaptionButtonWidth(ButtonHelp), ButtonHelp.ImageIndex, true);
    }

    if (FTitleButtons && FTitleButtons->Count() > 0) {
        x -= kUserButtonGap;
        const int h = CaptionButtonHeight();
        for (int i = 0; i < FTitleButtons->Count(); ++i) {
            TsTitleButton* button = FTitleButtons->Items(i);
            if (!button->Visible()) continue;
            TsCaptionButton& data = button->BtnData;
            // Without skin data the index is -1, so DrawButtonImage draws nothing and only the
            // glyph shows.
            data.ImageIndex = button->UseSkinData() && ValidImage(manager, UserBtnIndex) ? UserBtnIndex : -1;
            // The code counts every item, hidden ones too, so it matches the index UserButtonOf
            // derives.
            data.HitCode = static_cast<UINT>(kHTUserButton + i);
            place(data, TitleButtonWidth(button), data.ImageIndex, button->Enabled());
            // Glyphs are always drawn unpressed here; RepaintButton draws them pressed.
            DrawUserGlyph(FCommonData->FCacheBmp.get(), button->Glyph(), data.Rect, h, false);
        }
    }

    if (MDIChildIsMaximized()) {
        const int bw = SysBorderWidth(wnd, BorderForm.get(), true);
        const int w = MDIButtonWidth(), h = MDIButtonHeight();
        // The buttons sit on the last menu row. For example, menu height 20, button height 16 and
        // 2 rows put the top (20 - 16) / 2 + 20 = 22 below caption plus border plus shadow.
        const int rows = std::max(LinesCount(), 1);
        const int y = SysBorderHeight(wnd, BorderForm.get(), true) + CaptionHeight(true) + shadow.top +
                      (MenuHeight() - h) / 2 + (rows - 1) * MenuHeight();
        const int right = CaptionWidth() - bw - shadow.right;
        auto placeMDI = [&](TsCaptionButton& button, int widths, int imageIndex, bool enabled) {
            // widths is the slot counted from the right: close 1, max 2, min 3. For example, w 16
            // and right 500 give close 485..501, max 470..486 and min 455..471.
            button.Rect = RECT{right - widths * w + widths, y, right - widths * w + widths + w, y + h};
            DrawButtonImage(this, button, imageIndex, enabled);
        };
        TCustomForm* child = Form->ActiveMDIChild();
        const bool childMaximized = child && child->WindowState() == wsMaximized;
        // MDI buttons are drawn enabled only while the form is active and, for min and max, while
        // the child's menu allows the command.
        placeMDI(MDIMin, 3, MDIMin.ImageIndex, FormActive && ChildAllows(&TsCustomSysMenu::EnabledMin));
        int maxImage = MDIMax.ImageIndex;
        if (childMaximized) {
            // The restore image of a maximized child is the small one, falling back to the large
            // one.
            maxImage = GlobalMask(manager, L"SICONNORM");
            if (!ValidImage(manager, maxImage)) maxImage = GlobalMask(manager, L"BICONNORM");
        }
        placeMDI(MDIMax, 2, maxImage, FormActive && ChildAllows(&TsCustomSysMenu::EnabledRestore));
        placeMDI(MDIClose, 1, MDIClose.ImageIndex, FormActive);
    }
}

bool CaptionButtonFades(int HitCode, bool AllowGlowing, bool HasBorderForm, uint32_t FormState, bool IsChild) {
    // Codes from kHTMDIClose to kHTMDIMin never fade.
    if (HitCode >= kHTMDIClose && HitCode <= kHTMDIMin) return false;
    if (!AllowGlowing && !HasBorderForm) return false;
    // Fading needs glowing allowed or a border form, a FormState of 0, and a form that is not a
    // child.
    return FormState == 0 && !IsChild;
}

void TsSkinProvider::RepaintButton(int HitCode) {
    TsCaptionButton* button = CaptionButtonOf(this, HitCode);
    if (!button || !Form) return;
    // The MDI close button is repainted only while a child is maximized.
    if (HitCode == kHTMDIClose && !MDIChildIsMaximized()) return;
    TsSkinManager* manager = ManagerOf(this);
    HWND wnd = FormWnd();
    // A parented form or an MDI child counts as a child; such forms neither fade nor glow.
    const bool isChild = Form->Parent() != nullptr || Form->FormStyle() == fsMDIChild;

    if (CaptionButtonFades(HitCode, manager && manager->AllowGlowing(), BorderForm != nullptr, FormState, isChild) &&
        button->State != -1) {
        // A pressed button takes one step and any other state takes ten. When the animation takes
        // over, the glow handling below is skipped as well.
        const int iterations = button->State == 2 ? 1 : 10;
        if (AnimateCaptionButton(*button, button->State, iterations, nullptr, this, button->State != 0)) return;
    }

    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp.get() : nullptr;
    // Buttons whose left edge is not right of the title icon are neither painted nor given a glow.
    const bool rightOfIcon = button->Rect.left > TitleIconRect().right;
    if (button->State != -1 && rightOfIcon && cache && wnd) {
        // An MDI minimize button the child may not use is left as the frame
        // drew it: nothing at all is painted, not even its background.
        if (HitCode == kHTMDIMin && !ChildAllows(&TsCustomSysMenu::EnabledMin)) return;
        // The background under the button, as the frame left it.
        if (TempBmp) {
            // TempBmp covers the right end of the caption, and origin is its left edge in cache
            // coordinates. For example, caption 800 and TempBmp 200 wide give 599, so a button at
            // 700 reads column 101.
            const int origin = CaptionWidth() - TempBmp->Width() - 1;
            BitBlt(cache->Canvas()->Handle(), button->Rect.left, button->Rect.top,
                   button->Rect.right - button->Rect.left, button->Rect.bottom - button->Rect.top,
                   TempBmp->Canvas()->Handle(), button->Rect.left - origin, button->Rect.top, SRCCOPY);
            // Flushed so the background copy is finished before the image is drawn over it.
            GdiFlush();
        }
        int image = button->ImageIndex;
        bool enabled = true;
        TsTitleButton* user = UserButtonOf(this, HitCode);
        switch (HitCode) {
            // While minimized, max shows the maximize image; while zoomed it shows restore. Each
            // case is enabled by its own system-menu rule.
            case HTMAXBUTTON:
                if (FormMinimized()) {
                    image = GlobalOrFormMask(this, L"BICONMAX");
                    enabled = OwnAllows(this, &TsCustomSysMenu::EnabledMax);
                } else if (Zoomed(this)) {
                    image = GlobalOrFormMask(this, L"BICONNORM");
                    enabled = OwnAllows(this, &TsCustomSysMenu::EnabledRestore);
                } else {
                    enabled = OwnAllows(this, &TsCustomSysMenu::EnabledMax);
                }
                break;
            case HTMINBUTTON:
                if (FormMinimized()) {
                    image = GlobalOrFormMask(this, L"BICONNORM");
                    enabled = OwnAllows(this, &TsCustomSysMenu::EnabledRestore);
                } else {
                    enabled = OwnAllows(this, &TsCustomSysMenu::EnabledMin);
                }
                break;
            case kHTMDIMax: {
                TCustomForm* child = Form->ActiveMDIChild();
                if (child && child->WindowState() == wsMaximized) {
                    image = GlobalMask(manager, L"SICONNORM");
                    if (!ValidImage(manager, image)) image = GlobalOrFormMask(this, L"BICONNORM");
                }
                enabled = FormActive && ChildAllows(&TsCustomSysMenu::EnabledRestore);
                break;
            }
            // MDI minimize and close are enabled simply by the form being active.
            case kHTMDIMin: enabled = FormActive; break;
            case kHTMDIClose: enabled = FormActive; break;
            default:
                if (user) enabled = user->Enabled();
                break;
        }
        if (user) {
            // A user button is drawn inactive only at rest on an inactive form.
            if (user->UseSkinData()) DrawButtonImage(this, *button, image, true);
            // The glyph is shifted while the button is pressed (State 2).
            DrawUserGlyph(cache, user->Glyph(), button->Rect, CaptionButtonHeight(), button->State == 2);
        } else {
            DrawButtonImage(this, *button, image, enabled);
        }

        // Onto the window, where the frame shows the cache.
        RECT shadow{};
        ShadowSize(shadow);
        // Cache coordinates become window coordinates. With a border form, its border delta and
        // shadow are taken off, and the vertical amount depends on the zoom state as in
        // CaptionButtonTop.
        int dx = button->Rect.left, dy = button->Rect.top;
        if (BorderForm) {
            dx -= ExBorderDelta(BorderForm.get()) + shadow.left;
            if (Zoomed(this))
                dy -= FSysExHeight ? shadow.top + ExTitleDelta(BorderForm.get()) + 4 : BorderForm->OffsetY();
            else
                dy -= ExTitleDelta(BorderForm.get()) + shadow.top;
        }
        const WindowFrameDc dc(wnd);
        // Without a DC nothing reaches the window, though the cache already holds the new image.
        if (dc.get()) {
            GdiFlush();
            BitBlt(dc.get(), dx, dy, button->Rect.right - button->Rect.left, button->Rect.bottom - button->Rect.top,
                   cache->Canvas()->Handle(), button->Rect.left, button->Rect.top, SRCCOPY);
        }
    }

    // The glow of a hot system button.
    const TsSkinData& skin = SkinValuesOf(manager);
    // Only minimize, maximize and close have glow sizes; every other code keeps 0 and gets no
    // glow.
    int glowSize = 0, glowMargin = 0;
    switch (HitCode) {
        case HTMINBUTTON:
            glowSize = skin.BIMinGlow;
            glowMargin = skin.BIMinGlowMargin;
            break;
        case HTMAXBUTTON:
            glowSize = skin.BIMaxGlow;
            glowMargin = skin.BIMaxGlowMargin;
            break;
        case HTCLOSE:
            glowSize = skin.BICloseGlow;
            glowMargin = skin.BICloseGlowMargin;
            break;
        default: break;
    }
    // The glow lives only while the button is hot. Any other state, or any failed condition, hides
    // an existing glow and resets GlowID to -1.
    if (rightOfIcon && button->State == 1 && glowSize > 0 && manager && manager->AllowGlowing() && !isChild && wnd &&
        ValidImage(manager, button->ImageIndex)) {
        // A negative GlowID means no glow is showing, so one is created once per hot spell.
        if (button->GlowID < 0) {
            HWND host = BorderForm && BorderForm->AForm && BorderForm->AForm->HandleAllocated()
                            ? BorderForm->AForm->Handle()
                            : wnd;
            RECT hostRect{};
            GetWindowRect(host, &hostRect);
            // The button rect is relative to the host window's top-left and is moved by the window
            // rect to screen coordinates.
            const RECT r{hostRect.left + button->Rect.left, hostRect.top + button->Rect.top,
                         hostRect.left + button->Rect.right, hostRect.top + button->Rect.bottom};
            const RECT whole{0, 0, r.right - r.left, r.bottom - r.top};
            button->GlowID =
                ShowGlowEffect(r, whole, L"GLOBALINFO", MaskOf(manager, button->ImageIndex).PropertyName + L"GLOW",
                               glowMargin, 255, host, manager);
        }
    } else if (button->GlowID >= 0) {
        HideGlowEffect(button->GlowID);
        button->GlowID = -1;
    }
}

// ---- Hot and pressed ---------------------------------------------------------------

void SetHotButton(TsSkinProvider* Provider, int HitCode, bool Repaint) {
    // Does nothing for a provider that does not draw the non-client area.
    if (!Provider || !Provider->DrawNonClientArea()) return;
    // No hot button: a press that was not released over a button is over.
    if (HitCode == 0) CaptionButtonPressed = false;
    // The menu line is left as the mouse goes onto a button: its item the
    // menus drew hot goes back to normal. Only then: a hit on the menu line
    // clears the hot button too, and would put out the item under the mouse.
    if (CaptionButtonOf(Provider, HitCode)) Provider->RestoreHotLineItem();
    // Nothing changes when the code is already current, or when none is current (-1) and none is
    // asked for (0).
    if (HitCode == Provider->CurrentHT || (Provider->CurrentHT == -1 && HitCode == 0)) return;
    // The previous hot button returns to rest, loses its hint, and is repainted if Repaint is set.
    if (Provider->CurrentHT > 0) {
        if (TsCaptionButton* old = CaptionButtonOf(Provider, Provider->CurrentHT)) {
            old->State = 0;
            if (TsTitleButton* user = UserButtonOf(Provider, Provider->CurrentHT)) Provider->HideTitleButtonHint(user);
            if (Repaint) Provider->RepaintButton(Provider->CurrentHT);
        }
    }
    // CurrentHT takes codes that name no button too, such as the caption, so the next move
    // compares against them.
    Provider->CurrentHT = HitCode;
    if (TsCaptionButton* button = CaptionButtonOf(Provider, HitCode)) {
        button->State = 1;
        if (TsTitleButton* user = UserButtonOf(Provider, HitCode)) Provider->ShowTitleButtonHint(user);
        if (Repaint) Provider->RepaintButton(HitCode);
    }
}

void TsSkinProvider::SetPressedButton(int HitCode) {
    // A different button that was hot or pressed is reset and repainted first.
    if (HitCode != CurrentHT && CurrentHT != 0) {
        if (TsCaptionButton* old = CaptionButtonOf(this, CurrentHT)) {
            old->State = 0;
            if (TsTitleButton* user = UserButtonOf(this, CurrentHT)) HideTitleButtonHint(user);
            RepaintButton(CurrentHT);
        }
    }
    CurrentHT = HitCode;
    TsCaptionButton* button = CaptionButtonOf(this, HitCode);
    // Maximize can be pressed only if the menu allows maximize, or allows restore while zoomed.
    // Otherwise CurrentHT is cleared and nothing is repainted.
    if (HitCode == HTMAXBUTTON) {
        const bool allowed = OwnAllows(this, &TsCustomSysMenu::EnabledMax) ||
                             (Zoomed(this) && OwnAllows(this, &TsCustomSysMenu::EnabledRestore));
        if (!allowed) {
            CurrentHT = 0;
            return;
        }
    }
    if (button) {
        // The MDI maximize button turns pressed only when the form's own menu enables maximize;
        // without a system menu it never does.
        if (HitCode != kHTMDIMax || OwnAllows(this, &TsCustomSysMenu::EnabledMax)) button->State = 2;
        if (TsTitleButton* user = UserButtonOf(this, HitCode)) HideTitleButtonHint(user);
    }
    // Set even for a code that names no button, and cleared again by SetHotButton with code 0.
    CaptionButtonPressed = true;
    RepaintButton(HitCode);
}

// ---- The hint of a user caption button ----------------------------------------------

RECT PlaceTitleButtonHint(SIZE Hint, POINT Cursor, const RECT& WorkArea) {
    // The hint sits 8 right of and 16 below the cursor and is pushed back inside the work area's
    // right and bottom edges. The 4 extra pixels of height are added after that. For example,
    // cursor (1900, 1000), hint 200x40 and work area 1920x1040 give 1720..1920 and 1000..1044.
    RECT r{Cursor.x + 8, Cursor.y + 16, Cursor.x + 8 + Hint.cx, Cursor.y + 16 + Hint.cy};
    if (r.right > WorkArea.right) OffsetRect(&r, WorkArea.right - r.right, 0);
    if (r.bottom > WorkArea.bottom) OffsetRect(&r, 0, WorkArea.bottom - r.bottom);
    r.bottom += 4;
    return r;
}

bool TitleButtonHintFades(size_t TextLength, bool HaveAnimateWindow, bool ToolTipAnimation, bool ToolTipFade) {
    // Fades only for texts shorter than 100 characters with both tooltip settings on.
    return TextLength < 100 && HaveAnimateWindow && ToolTipAnimation && ToolTipFade;
}

void TsSkinProvider::ShowTitleButtonHint(TsTitleButton* TitleButton) {
    if (!TitleButton) return;
    // Any previous hint window is destroyed first, and an empty hint leaves none.
    TitleButton->HintWnd.reset();
    if (TitleButton->Hint().empty()) return;
    TitleButton->HintWnd.reset(new THintWindow(nullptr));
    THintWindow* hint = TitleButton->HintWnd.get();
    hint->SetColor(clInfoBk);
    // The text is measured to wrap at 800 pixels.
    const RECT size = hint->CalcHintRect(800, TitleButton->Hint());
    POINT cursor{};
    GetCursorPos(&cursor);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    HWND wnd = FormWnd();
    const HMONITOR monitor =
        wnd ? MonitorFromWindow(wnd, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST);
    GetMonitorInfoW(monitor, &info);
    const RECT r = PlaceTitleButtonHint(SIZE{size.right - size.left, size.bottom - size.top}, cursor, info.rcWork);
    hint->SetCaption(TitleButton->Hint());
    hint->HandleNeeded();
    hint->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
    HWND hintWnd = hint->Handle();
    if (Application && Application->Handle())
        SetWindowLongPtrW(hintWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(Application->Handle()));
    SetWindowPos(hintWnd, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    BOOL animation = FALSE, fade = FALSE;
    SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animation, 0);
    SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0);
    if (TitleButtonHintFades(TitleButton->Hint().size(), true, animation != FALSE, fade != FALSE) &&
        AnimateWindow(hintWnd, 200, AW_BLEND))
        return;
    ShowWindow(hintWnd, SW_SHOWNOACTIVATE);
}

void TsSkinProvider::HideTitleButtonHint(TsTitleButton* TitleButton) {
    // Destroying the hint window is how the hint is hidden.
    if (TitleButton) TitleButton->HintWnd.reset();
}

// ---- The system menu popup ----------------------------------------------------------

void TsSkinProvider::DropSysMenu(int X, int Y) {
    TsSkinManager* manager = ManagerOf(this);
    HWND wnd = FormWnd();
    if (!wnd) return;
    if (manager && manager->SkinnedPopups() && SystemMenu) {
        // UpdateItems is told whether the menu has extra items.
        SystemMenu->UpdateItems(SystemMenu->ExtItemsCount > 0);
        // The skin items are rebuilt at each drop: a first item named SkinSelectItem from the last
        // drop is removed before MakeSkinItems adds it again.
        if (FMakeSkinMenu && SystemMenu->Items()->Count() > 0) {
            TMenuItem* first = SystemMenu->Items()->Items(0);
            if (first->Name() == L"SkinSelectItem") {
                first->Free();  // with its sub-items
                // The separator MakeSkinItems put after it goes too, or one
                // more would stay at each drop.
                if (SystemMenu->Items()->Count() > 0 && SystemMenu->Items()->Items(0)->IsLine())
                    SystemMenu->Items()->Items(0)->Free();
            }
            SystemMenu->MakeSkinItems();
        }
        if (manager->SkinableMenus()) manager->SkinableMenus()->HookPopupMenu(SystemMenu, true);
        // The window handle is set only for the length of the popup and cleared right after.
        SystemMenu->SetWindowHandle(wnd);
        SystemMenu->Popup(X, Y);
        SystemMenu->SetWindowHandle(nullptr);
        return;
    }
    // The window's own system menu, its items enabled by the same rules.
    const LONG_PTR visible = GetWindowLongPtrW(wnd, GWL_STYLE) & WS_VISIBLE;
    auto setVisible = [&](LONG_PTR bit) {
        SetWindowLongPtrW(wnd, GWL_STYLE,
                          (GetWindowLongPtrW(wnd, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_VISIBLE)) | bit);
    };
    setVisible(0);  // the window stays shown; the menu is read as for a hidden one
    if (HMENU menu = GetSystemMenu(wnd, FALSE); menu && SystemMenu) {
        auto enable = [&](UINT command, bool on) {
            // A disabled item is both grayed and disabled.
            EnableMenuItem(menu, command, on ? MF_ENABLED : MF_GRAYED | MF_DISABLED);
        };
        TsSystemMenu* m = SystemMenu;
        enable(SC_RESTORE, m->VisibleRestore() && m->EnabledRestore());
        enable(SC_MOVE, m->EnabledMove() && !FormMinimized());
        // Size is enabled only for a form in its normal state, and move only for a form that is
        // not minimized.
        enable(SC_SIZE, m->VisibleSize() && m->EnabledSize() && Form->WindowState() == wsNormal);
        enable(SC_MINIMIZE, m->VisibleMin() && m->EnabledMin());
        enable(SC_MAXIMIZE, m->VisibleMax() && m->EnabledMax());
        enable(SC_CLOSE, m->VisibleClose());
        setVisible(visible);
        // TPM_RETURNCMD makes the chosen command the result, 0 when cancelled. It is posted as
        // WM_SYSCOMMAND so the window handles it as a normal choice.
        const int command = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, X, Y, 0, wnd, nullptr);
        if (command != 0) PostMessageW(wnd, WM_SYSCOMMAND, static_cast<WPARAM>(command), 0);
        return;
    }
    // Reached when there is no system menu handle or no SystemMenu; the visible bit is still put
    // back.
    setVisible(visible);
}
