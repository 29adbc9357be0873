// The skinned form's measurements: frame widths, caption and header
// heights, the menu line's rows, the frame cache's size, the client area's
// place inside it and the caption icon's place. All in pixels; frame
// coordinates start at the cache's top-left corner (the window's, or the
// border window's shadow's).
#include <windows.h>

#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/sSkinProvider.h"
#include "toolkit/core/Application.h"
#include "toolkit/windows/Menus.h"

namespace {

// Tool-window border styles take the small caption height.
bool IsToolWindow(TFormBorderStyle style) { return style == bsToolWindow || style == bsSizeToolWin; }

// The skin's values; an empty record without a skin.
const TsSkinData& SkinValues(TsCommonData* data) {
    // One static default record serves every call without a skin, so callers always get a
    // reference.
    static const TsSkinData none;
    TsSkinManager* manager = data ? data->SkinManager() : nullptr;
    return manager && manager->SkinData ? *manager->SkinData : none;
}

bool HasVisibleItem(TMainMenu* menu) {
    if (!menu) return false;
    // Only top-level items count; submenus are not looked into.
    for (int i = 0; i < menu->Items()->Count(); ++i)
        if (menu->Items()->Items(i)->Visible()) return true;
    return false;
}

}  // namespace

// Maps a caption height to the fallback icon size: 20 gives 16, 12 gives 8, and 8 or less gives 1.
int IconSizeFor(int H) {
    if (H <= 8) return 1;
    if (H <= 16) return 8;
    return 16;
}

// Counts the menu rows from the gap between the first item's bottom and the client top. For
// example, ItemBottom 50, ClientTop 90 and a row of 19 give 40/19 + 1 = 3. An item reaching the
// client top, or a row height of zero or less, gives 1 and never divides.
int MenuRowsFor(int ItemBottom, int ClientTop, int MenuRowHeight) {
    if (ItemBottom >= ClientTop || MenuRowHeight <= 0) return 1;
    return (ClientTop - ItemBottom) / MenuRowHeight + 1;
}

// ---- Small predicates ----

bool TsSkinProvider::FormHasFrame() {
    if (!Form) return false;
    // A form has a frame when it has any border style, when it is an MDI child, or when its window
    // has the WS_CHILD style.
    if (Form->BorderStyle() != bsNone || Form->FormStyle() == fsMDIChild) return true;
    return Form->HandleAllocated() && (GetWindowLongW(Form->Handle(), GWL_STYLE) & WS_CHILD) != 0;
}

bool TsSkinProvider::IsStandardBorder() {
    return Form && (Form->BorderStyle() == bsSingle || Form->BorderStyle() == bsSizeable);
}

// The toolkit has no automatic menu merging, so a main menu always counts
// as not auto-merged.
bool TsSkinProvider::MainMenuShown() {
    return Form && Form->Menu() && Form->Menu()->Items()->Count() > 0 && Form->FormStyle() != fsMDIChild &&
           Form->BorderStyle() != bsDialog;
}

bool TsSkinProvider::MenuPresent() {
    // Dialogs and MDI children never show a menu line. An MDI form also counts the active child's
    // menu, whose items may be shown in its line.
    if (!Form || Form->BorderStyle() == bsDialog || Form->FormStyle() == fsMDIChild || !Form->Menu()) return false;
    if (HasVisibleItem(Form->Menu())) return true;
    if (Form->FormStyle() != fsMDIForm) return false;
    TCustomForm* child = Form->ActiveMDIChild();
    return child && HasVisibleItem(child->Menu());
}

int TsSkinProvider::MenuHeight() { return MainMenuShown() ? GetSystemMetrics(SM_CYMENU) - 1 : 0; }

bool TsSkinProvider::FormMinimized() {
    if (!Form) return false;
    // With a handle, the window's real iconic state decides; before that, the WindowState property
    // does.
    if (Form->HandleAllocated()) return IsIconic(Form->Handle()) != FALSE;
    return Form->WindowState() == wsMinimized;
}

HWND TsSkinProvider::FormWnd() { return Form && Form->HandleAllocated() ? Form->Handle() : nullptr; }

// ---- Heights and widths ----

int TsSkinProvider::LinesCount() {
    // A cached value is used unless it is -1, the marker that the MDI hook sets to force a
    // recount. The early returns of 0 and 1 are not cached, so they are recomputed on every call.
    if (FLinesCount != -1) return FLinesCount;
    if (!Form || !Form->Menu() || FormMinimized()) return 0;
    HWND wnd = FormWnd();
    RECT item{};
    if (!wnd || !GetMenuItemRect(wnd, GetMenu(wnd), 0, &item)) return 1;
    // Forms never scroll in the toolkit: no horizontal bar of ListSW.
    const int bar = 0;
    RECT window{};
    GetWindowRect(wnd, &window);
    // This gives the client top in screen coordinates, taken from the window's bottom, to match
    // the screen rectangle that GetMenuItemRect returns.
    const int clientTop = window.bottom - WndClientHeight(wnd) - BorderHeight(false) - bar - 2 * Form->BorderWidth();
    FLinesCount = MenuRowsFor(item.bottom, clientTop, GetSystemMetrics(SM_CYMENU) - 1);
    return FLinesCount;
}

int TsSkinProvider::BorderWidth(bool CheckSkin) {
    // The system border plus the form's own BorderWidth; BorderHeight below adds the same form
    // border.
    return SysBorderWidth(FormWnd(), BorderForm.get(), CheckSkin) + (Form ? Form->BorderWidth() : 0);
}

int TsSkinProvider::BorderHeight(bool CheckSkin) {
    return SysBorderHeight(FormWnd(), BorderForm.get(), CheckSkin) + (Form ? Form->BorderWidth() : 0);
}

int TsSkinProvider::CaptionHeight(bool CheckSkin) {
    if (!Form) return 0;
    const bool minimized = FormMinimized();
    HWND wnd = FormWnd();
    const LONG style = wnd ? GetWindowLongW(wnd, GWL_STYLE) : 0;
    // A form that is not minimized, and has no frame or lacks the full WS_CAPTION style, has no
    // caption.
    if (!minimized && (!FormHasFrame() || (style & WS_CAPTION) != WS_CAPTION)) return 0;
    const int r = CheckSkin ? ExTitleHeightOf(BorderForm.get()) : 0;
    const int s = GetSystemMetrics(IsToolWindow(Form->BorderStyle()) && !minimized ? SM_CYSMCAPTION : SM_CYCAPTION);
    // With FSysExHeight, the larger of the system height plus 4 and the skin's title height is
    // used. For example, s 23 and r 20 give 27, while r 30 gives 30. Otherwise the skin's height
    // is used when it is nonzero.
    if (FSysExHeight) return s + 4 >= r ? s + 4 : r;
    return r != 0 ? r : s;
}

int TsSkinProvider::HeaderHeight() {
    HWND wnd = FormWnd();
    if (!wnd) return 0;
    int result;
    // With a border form, the header is the system border height plus the caption. Otherwise it is
    // the window's non-client height minus the bottom border; without a caption, the bottom border
    // is subtracted only under WS_BORDER.
    if (BorderForm) {
        result = SysBorderHeight(wnd, BorderForm.get(), true) + CaptionHeight(true);
    } else if (CaptionHeight(true) > 0) {
        result = WndHeight(wnd) - WndClientHeight(wnd) - BorderHeight(true);
    } else {
        const bool border = (GetWindowLongW(wnd, GWL_STYLE) & WS_BORDER) != 0;
        result = WndHeight(wnd) - WndClientHeight(wnd) - (border ? BorderHeight(true) : 0);
    }
    // The header is clamped at zero. A minimized form gets one more unskinned border height.
    if (result < 0) result = 0;
    if (FormMinimized()) result += SysBorderHeight(wnd, BorderForm.get(), false);
    // No horizontal bar of ListSW to take off: forms never scroll.
    return result;
}

int TsSkinProvider::ExTitleExtra() {
    const int h = CaptionHeight(true);
    const int a = SysCaptionHeight(Form);
    const TsSkinData& skin = SkinValues(FCommonData);
    int e = 0;
    // In draw mode 1 the extra is the title height's excess over the maximized height plus
    // BITopMargin. From this is subtracted how far the caption exceeds the system caption plus 4.
    // For example, title 30, max 26 and margin 2 give 6; a caption h 34 and a system height a 23
    // then take off 7, leaving -1.
    if (skin.ExDrawMode == 1) {
        if (skin.ExTitleHeight > skin.ExMaxHeight) e = skin.ExTitleHeight - skin.ExMaxHeight;
        e += skin.BITopMargin;
    }
    return e - (a + 4 < h ? h - a - 4 : 0);
}

int TsSkinProvider::CaptionWidth() {
    if (!Form) return 0;
    RECT shadow{};
    ShadowSize(shadow);
    HWND wnd = FormWnd();
    // A minimized form that is not the main form uses its window's actual width plus the shadows.
    if (FormMinimized() && wnd && Application && Application->MainForm() != Form)
        return WndWidth(wnd) + shadow.left + shadow.right;
    int width = Form->Width() + shadow.left + shadow.right;
    // This width is the one that CacheSizeChanged compares the cache against.
    if (BorderForm) width += 2 * ExBorderDelta(BorderForm.get());
    return width;
}

int TsSkinProvider::OffsetX() {
    HWND wnd = FormWnd();
    if (BorderForm) {
        RECT shadow{};
        ShadowSize(shadow);
        // With a border form, the client's left edge in the cache lies past the skinned border and
        // the left shadow.
        return BorderWidth(true) + shadow.left;
    }
    if (!wnd) return 0;
    // No vertical bar of ListSW to leave out: forms never scroll.
    return (WndWidth(wnd) - WndClientWidth(wnd)) / 2;
}

int TsSkinProvider::OffsetY() {
    HWND wnd = FormWnd();
    if (BorderForm) {
        RECT shadow{};
        ShadowSize(shadow);
        const int menuHeight = MenuHeight();
        // For example, caption 30, one row with menu height 19, form border 0 and shadow top 5
        // give 30+19+0+5+1 = 55. The 1 is added only when a menu is shown.
        return CaptionHeight(true) + LinesCount() * menuHeight + (Form ? Form->BorderWidth() : 0) + shadow.top +
               (menuHeight > 0 ? 1 : 0);
    }
    if (!wnd) return 0;
    const bool border = (GetWindowLongW(wnd, GWL_STYLE) & WS_BORDER) != 0;
    return WndHeight(wnd) - WndClientHeight(wnd) - (border ? BorderWidth(true) : 0);
}

POINT TsSkinProvider::MenuLineOrigin() {
    const int formBorder = Form ? Form->BorderWidth() : 0;
    // Steps back from the client origin over the menu rows, the form border and 1 pixel. In the
    // OffsetY example, 55 - (19+0+1) = 35 is the caption plus the shadow, where the menu line
    // starts.
    return POINT{OffsetX() - formBorder, OffsetY() - (LinesCount() * MenuHeight() + formBorder + 1)};
}

// ---- Places ----

void TsSkinProvider::FrameOrigin(POINT& Point) {
    Point = POINT{};
    HWND wnd = FormWnd();
    if (!wnd) return;
    // A top-level form's frame starts at its window's corner. An MDI child starts from its client
    // origin in screen coordinates, moved out by the borders and, unless minimized, by the
    // caption.
    if (Form->FormStyle() != fsMDIChild) {
        RECT r{};
        GetWindowRect(wnd, &r);
        Point = POINT{r.left, r.top};
        return;
    }
    ClientToScreen(wnd, &Point);
    Point.x -= SysBorderWidth(wnd, BorderForm.get(), true);
    Point.y -= SysBorderHeight(wnd, BorderForm.get(), true);
    if (!FormMinimized()) Point.y -= CaptionHeight(true);
}

void TsSkinProvider::ScreenToFrame(int X, int Y, POINT& Point) {
    POINT origin{};
    FrameOrigin(origin);
    Point = POINT{X - origin.x, Y - origin.y};
}

bool TsSkinProvider::CacheSizeChanged() {
    const TBitmap* cache = FCommonData ? FCommonData->FCacheBmp.get() : nullptr;
    // With no cache at all, or a cache whose size differs from CaptionWidth by the form's height,
    // the cache counts as changed.
    return !cache || cache->Width() != CaptionWidth() || cache->Height() != (Form ? Form->Height() : 0);
}

std::wstring TsSkinProvider::TitleSection() { return FTitleSkin.empty() ? std::wstring(L"FORMTITLE") : FTitleSkin; }

int TsSkinProvider::TitleSkinIndex() {
    // The index is looked up once and cached. It stays -1 without a manager and is looked up again
    // on the next call.
    if (FTitleSkinIndex == -1) {
        TsSkinManager* manager = FCommonData ? FCommonData->SkinManager() : nullptr;
        if (manager) FTitleSkinIndex = manager->GetSkinIndex(TitleSection());
    }
    return FTitleSkinIndex;
}

bool TsSkinProvider::MDIChildIsMaximized() {
    if (!ChildProvider || !Form || Form->FormStyle() != fsMDIForm || !Form->Menu()) return false;
    TCustomForm* child = Form->ActiveMDIChild();
    // This reads the child's WindowState property and its system-menu icon, not the window's
    // zoomed state.
    return child && child->WindowState() == wsMaximized && child->BorderIcons().Contains(biSystemMenu);
}

bool TsSkinProvider::IconShown() {
    HWND wnd = FormWnd();
    // The icon is shown only on single or sizeable borders, when the app icon is wanted and the
    // window has a system menu.
    return IsStandardBorder() && FShowAppIcon && wnd && GetSystemMenu(wnd, FALSE) != nullptr;
}

int TsSkinProvider::TitleIconWidth() {
    if (!IconShown()) return 0;
    // The icon's own width is used, or a size derived from the caption height when the icon is
    // empty.
    return FTitleIcon->Width() != 0 ? FTitleIcon->Width() : IconSizeFor(CaptionHeight(true));
}

int TsSkinProvider::TitleIconHeight() {
    if (!IconShown()) return 0;
    return FTitleIcon->Height() != 0 ? FTitleIcon->Height() : IconSizeFor(CaptionHeight(true));
}

RECT TsSkinProvider::TitleIconRect() {
    HWND wnd = FormWnd();
    TacBorderForm* border = BorderForm.get();
    const TsSkinData& skin = SkinValues(FCommonData);
    RECT shadow{};
    ShadowSize(shadow);
    RECT r{};
    // The icon's left edge lies past the border, the skin's left margin and the left shadow.
    r.left = SysBorderWidth(wnd, border, true) + skin.BILeftMargin + shadow.left;
    r.right = r.left + TitleIconWidth();
    r.top = SysBorderWidth(wnd, border, false) / 2 + shadow.top - 1;
    const int iconHeight = TitleIconHeight();
    const int d = SysBorderHeight(wnd, border, false) + CaptionHeight(true) + shadow.top - r.top - iconHeight;
    // The icon is centred in the header below the starting top. For example, border width 8,
    // border height 8, caption 23, shadow 0 and an icon 16 high give top 3, then d = 31-3-16 = 12,
    // so the icon spans 9 to 25.
    r.top += d / 2;
    r.bottom = r.top + iconHeight;
    if (border) {
        int dy = skin.ExCenterOffs;
        // A zoomed form whose title and maximized heights differ is moved by half their difference
        // less 2, on top of ExCenterOffs.
        if (wnd && IsZoomed(wnd) && skin.ExTitleHeight != skin.ExMaxHeight)
            dy += (skin.ExTitleHeight - skin.ExMaxHeight) / 2 - 2;
        OffsetRect(&r, 0, dy);
    }
    return r;
}

void TsSkinProvider::UpdateSysExHeight() {
    HWND wnd = FormWnd();
    const TsSkinData& skin = SkinValues(FCommonData);
    // A maximized height of 0 falls back to the title height. The flag is set only for a zoomed
    // form with a border form and a handle, when that height is below the system caption plus 4,
    // and CaptionHeight then uses the larger of the two.
    const int maxTitle = skin.ExMaxHeight != 0 ? skin.ExMaxHeight : skin.ExTitleHeight;
    FSysExHeight = BorderForm && wnd && IsZoomed(wnd) && maxTitle < SysCaptionHeight(Form) + 4;
}
