// The tab control and page hooks.
#include "skin/hooks/TabHooks.h"

#include "skin/data/SkinnedWindows.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinQueries.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/MenuWindowHook.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "toolkit/core/Boundary.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/Control.h"
#include "toolkit/windows/WinControl.h"

// Skins Win32 tab controls and the page windows inside them through message hooks.
// TacTabControlWnd paints the parent's background under the tabs, the inactive tabs row by row and
// the page frame into the skin data's cache bitmap. It then copies that bitmap to the window with
// the active tab's rectangle clipped out and draws the active tab last. TacPageControlWnd also
// hooks each page window with a TacPageWnd, which paints the page background from the parent's
// background info. The global PageWndHooks owns those page hooks: InitPages fills it lazily, a
// page control's destructor removes the hooks of its own pages, and FinalizeTabHooks empties and
// frees it. Skin commands arriving as SM_SKINCMD are answered here and forwarded to child windows.
std::unique_ptr<std::vector<THookOwner<TacPageWnd>>> PageWndHooks;

namespace {

constexpr UINT kControlListChange = 0xB02C;  // CM_CONTROLLISTCHANGE

int RectW(const RECT& r) { return r.right - r.left; }
int RectH(const RECT& r) { return r.bottom - r.top; }
// Works on a copy, so the caller's rectangle is left unchanged.
RECT Moved(RECT r, POINT by) {
    OffsetRect(&r, by.x, by.y);
    return r;
}

// True only when the command's LParam carries this data's own manager pointer; commands from any
// other manager are still forwarded to children, but the hook itself does not act on them.
bool IsOwnManager(const TsCommonData* data, LPARAM lParam) {
    return data && lParam == reinterpret_cast<LPARAM>(data->SkinManager());
}

// False for null data, for data without a manager and for an inactive manager, so every hook path
// below falls back to default handling in those cases.
bool IsSkinned(const TsCommonData* data) {
    TsSkinManager* manager = data ? data->SkinManager() : nullptr;
    return manager && manager->Active();
}

// The cache as the background of painting over it, origin at its own.
TCacheInfo CacheAsBackground(TBitmap* cache) {
    TCacheInfo ci;
    ci.Bmp = cache;
    ci.Ready = true;
    return ci;
}

// A toolkit owner's font wins. For a plain window, a zero WM_GETFONT reply means the control uses
// the system font, so the stock GUI font stands in for it.
HFONT WindowFont(HWND wnd, TControl* owner) {
    if (owner) return owner->Font()->Handle();
    auto font = reinterpret_cast<HFONT>(SendMessageW(wnd, WM_GETFONT, 0, 0));
    return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// The toolkit control's "Images" list, else the window's image list.
HIMAGELIST TabImages(HWND wnd, TControl* owner) {
    if (auto* images = dynamic_cast<TCustomImageList*>(owner ? ReadObjectProp(owner, L"Images") : nullptr))
        return images->Handle();
    // Reached when there is no owner, no "Images" object, or that object is not an image list. The
    // handle may be null, which DrawSkinTab treats as "no image".
    return reinterpret_cast<HIMAGELIST>(SendMessageW(wnd, TCM_GETIMAGELIST, 0, 0));
}

}  // namespace

// ---- Pure geometry ------------------------------------------------------------------

TTabPosition TabPositionOfStyle(LONG_PTR Style) {
    // TCS_RIGHT and TCS_BOTTOM share one bit in commctrl.h, so the vertical bit must be tested
    // first to tell left/right from top/bottom.
    if (Style & TCS_VERTICAL) return (Style & TCS_RIGHT) ? tpRight : tpLeft;
    return (Style & TCS_BOTTOM) ? tpBottom : tpTop;
}

TTabStyle TabStyleOfStyle(LONG_PTR Style) {
    // Flat buttons are tested first, so a style carrying both button bits reports tsFlatButtons.
    if (Style & TCS_FLATBUTTONS) return tsFlatButtons;
    if (Style & TCS_BUTTONS) return tsButtons;
    return tsTabs;
}

// Grows or shrinks the control's tab rectangle to the size the skin images are drawn at. Buttons
// and empty rectangles pass through unchanged. Example, tpTop: {10,0,70,20} active becomes bottom
// 19, then is inflated to {8,-2,72,21}, then bottom 22. Inactive it becomes {10,0,69,23}, then
// bottom 24, so it reaches down toward the page.
RECT SkinTabRectOf(RECT R, TTabPosition Position, TTabStyle Style, bool Active) {
    if (Style != tsTabs || IsRectEmpty(&R)) return R;
    if (Active) {
        R.bottom -= 1;
    } else {
        R.bottom += 3;
        R.right -= 1;
    }
    switch (Position) {
        case tpTop:
            if (Active) InflateRect(&R, 2, 2);
            R.bottom += 1;
            break;
        case tpBottom:
            if (Active) {
                InflateRect(&R, 2, 1);
                R.top -= 2;
                R.bottom += 1;
            } else {
                R.top -= 2;
                R.bottom -= 3;
            }
            break;
        case tpLeft:
            InflateRect(&R, 0, 1);
            if (Active) {
                R.right += 2;
                InflateRect(&R, 1, 1);
            } else {
                R.bottom -= 4;
                R.right += 4;
            }
            break;
        case tpRight:
            InflateRect(&R, 1, 0);
            OffsetRect(&R, -1, -1);
            if (Active) {
                InflateRect(&R, 1, 1);
                R.bottom += 3;
            } else {
                R.bottom -= 2;
            }
            break;
    }
    return R;
}

LOGFONTW RotatedTabFont(const LOGFONTW& Base, int Escapement) {
    // Only height, style flags and charset are copied. Width, quality and the rest stay zero, and
    // the weight is forced to normal whatever the base weight is.
    LOGFONTW lf{};
    lf.lfHeight = Base.lfHeight;
    lf.lfItalic = Base.lfItalic;
    lf.lfUnderline = Base.lfUnderline;
    lf.lfStrikeOut = Base.lfStrikeOut;
    lf.lfCharSet = Base.lfCharSet;
    lf.lfWeight = FW_NORMAL;
    // Escapement is in tenths of a degree. Setting orientation to the same value turns each glyph
    // together with the baseline.
    lf.lfEscapement = Escapement;
    lf.lfOrientation = Escapement;
    // One listed face name is swapped for another; every other face is kept as given.
    const std::wstring face = _wcsicmp(Base.lfFaceName, L"MS Sans Serif") == 0 ? L"Arial" : Base.lfFaceName;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    return lf;
}

// ---- TacTabControlWnd ---------------------------------------------------------------

TacTabControlWnd::~TacTabControlWnd() = default;

void TacTabControlWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                              const std::wstring& SkinSection, bool Repaint) {
    // An empty section falls back to "PAGECONTROL", the name AC_WMPaint checks to pick a section
    // by tab position.
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection.empty() ? L"PAGECONTROL" : SkinSection, Repaint);
}

int TacTabControlWnd::TabCount() { return static_cast<int>(SendMessageW(CtrlHandle, TCM_GETITEMCOUNT, 0, 0)); }

// TCM_GETCURSEL gives -1 when no tab is selected; AC_WMPaint tests for that before drawing an
// active tab.
int TacTabControlWnd::ActiveTabIndex() { return static_cast<int>(SendMessageW(CtrlHandle, TCM_GETCURSEL, 0, 0)); }

// If the message fails, the rectangle stays all zeros, which SkinTabRectOf passes through as
// empty.
RECT TacTabControlWnd::TabRect(int Index) {
    RECT r{};
    SendMessageW(CtrlHandle, TCM_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
    return r;
}

TTabPosition TacTabControlWnd::TabPosition() { return TabPositionOfStyle(GetWindowLongPtrW(CtrlHandle, GWL_STYLE)); }

TTabStyle TacTabControlWnd::Style() { return TabStyleOfStyle(GetWindowLongPtrW(CtrlHandle, GWL_STYLE)); }

// With FALSE, TCM_ADJUSTRECT turns the window rectangle into the display area. It relies on
// WndSize being current, which AC_WMPaint ensures by reading the geometry first. The extra 2
// pixels are added for every tab position.
RECT TacTabControlWnd::ClientRect() {
    RECT r{0, 0, WndSize.cx, WndSize.cy};
    SendMessageW(CtrlHandle, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
    r.top += 2;
    return r;
}

// With tabs, only the side facing the tabs is pulled in to 4 (top), 2 (bottom) or 1 (sides) pixels
// beyond the display area. Without tabs, the whole window is the page.
RECT TacTabControlWnd::PageRect() {
    RECT r{0, 0, WndSize.cx, WndSize.cy};
    if (TabCount() > 0) {
        const RECT c = ClientRect();
        switch (TabPosition()) {
            case tpTop: r.top = c.top - 4; break;
            case tpBottom: r.bottom = c.bottom + 2; break;
            case tpLeft: r.left = c.left - 1; break;
            case tpRight: r.right = c.right + 1; break;
        }
    }
    return r;
}

// Uses the same edges as PageRect, so with tabs the two rectangles split the window exactly. It
// has no tab-count check, so it is meant for controls that have tabs.
RECT TacTabControlWnd::TabsRect() {
    RECT r{0, 0, WndSize.cx, WndSize.cy};
    const RECT c = ClientRect();
    switch (TabPosition()) {
        case tpTop: r.bottom = c.top - 4; break;
        case tpBottom: r.top = c.bottom + 2; break;
        case tpLeft: r.right = c.left - 1; break;
        case tpRight: r.left = c.right + 1; break;
    }
    return r;
}

// Row 1 is the row at the window's outer edge. Top example: tab height 20, bottom 20 gives
// (10+20)/20 = 1, and bottom 40 gives (10+40)/20 = 2.
int TacTabControlWnd::TabRow(int TabIndex) {
    const int rows = static_cast<int>(SendMessageW(CtrlHandle, TCM_GETROWCOUNT, 0, 0));
    if (rows < 2) return 1;
    const RECT t = TabRect(TabIndex), s = TabsRect();
    const int w = std::max(RectW(t), 1), h = std::max(RectH(t), 1);
    switch (TabPosition()) {
        case tpTop: return (h / 2 + t.bottom) / h;
        case tpLeft: return (w / 2 + t.right) / w;
        // Counted back from the row count. Bottom example: 2 rows, s.top 100, h 20; a tab with
        // bottom 120 gives 2-(30/20)+1 = 2, and one with bottom 140 gives 2-(50/20)+1 = 1.
        case tpRight: return rows - (t.right + w / 2 - s.left) / w + 1;
        case tpBottom: return rows - (t.bottom + h / 2 - s.top) / h + 1;
    }
    return 1;
}

// Out-of-range indexes give an empty rectangle, which both DrawSkinTab overloads treat as nothing
// to draw.
RECT TacTabControlWnd::SkinTabRect(int Index, bool Active) {
    if (Index < 0 || Index >= TabCount()) return RECT{};
    return SkinTabRectOf(TabRect(Index), TabPosition(), Style(), Active);
}

// Re-hooks the tab control's spin window on every call. The old hook is released before the new
// one is made, so two hooks never sit on the same spin window at once.
void TacTabControlWnd::CheckUpDown() {
    if (!IsSkinned(SkinData)) return;
    HWND updown = FindWindowExW(CtrlHandle, nullptr, UPDOWN_CLASSW, nullptr);
    BtnSW.reset();
    if (updown) BtnSW = MakeHook<TacSpinWnd>(updown, nullptr, SkinManager, L"UPDOWNBTN", false);
}

// Fills the tabs strip of the cache and draws every tab except the active one; AC_WMPaint draws
// that one last.
void TacTabControlWnd::DrawSkinTabs(const TCacheInfo& CI) {
    TBitmap* cache = SkinData->FCacheBmp.get();
    const RECT tabs = TabsRect();
    if (CI.Ready && CI.Bmp) {
        // The parent's picture under the tabs, cut to both bitmaps.
        RECT dst = tabs;
        // The destination is cut to the cache and the source to the background bitmap, so neither
        // BitBlt side reads or writes outside a bitmap.
        const RECT cacheArea{0, 0, cache->Width(), cache->Height()};
        IntersectRect(&dst, &dst, &cacheArea);
        // The window's offset inside the parent's bitmap. Example: WndPos (50,30) and CI.X, CI.Y
        // zero map tabs {0,0,200,24} to parent area {50,30,250,54}, which is copied back to (0,0).
        const int sx = CI.X + WndPos.x, sy = CI.Y + WndPos.y;
        const RECT src = Moved(dst, POINT{sx, sy});
        RECT inside{};
        const RECT bgArea{0, 0, CI.Bmp->Width(), CI.Bmp->Height()};
        IntersectRect(&inside, &src, &bgArea);
        if (!IsRectEmpty(&inside))
            BitBlt(cache->Canvas()->Handle(), inside.left - sx, inside.top - sy, RectW(inside), RectH(inside),
                   CI.Bmp->Canvas()->Handle(), inside.left, inside.top, SRCCOPY);
    } else {
        FillRect32(cache, tabs, CI.FillColor);
    }
    // At least 1, so a control that reports no rows still gets a single pass.
    const int rows = std::max(static_cast<int>(SendMessageW(CtrlHandle, TCM_GETROWCOUNT, 0, 0)), 1);
    const int count = TabCount(), active = ActiveTabIndex();
    // Rows go from the outer edge inward. Inner rows are drawn later, so where rectangles overlap
    // they paint over the outer rows.
    for (int row = 1; row <= rows; ++row)
        for (int i = 0; i < count; ++i)
            if (i != active && TabRow(i) == row) DrawSkinTab(i, kTabNormal, cache, POINT{0, 0});
}

// Paints tab Index in State into Bmp. The tab's cache coordinates are shifted by OffsetPoint, and
// SkinData's cache serves as the background.
void TacTabControlWnd::DrawSkinTab(int Index, int State, TBitmap* Bmp, POINT OffsetPoint) {
    if (Index < 0 || !Bmp) return;
    TsSkinManager* manager = SkinData->SkinManager();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!manager || !cache) return;
    const int active = ActiveTabIndex();
    const RECT r0 = SkinTabRect(Index, Index == active);
    // A hot tab whose real rectangle starts left of the window is not drawn.
    if (State == kTabHot && r0.left < 0) return;
    // The enlarged active geometry is used only when drawing the active state of the tab that
    // really is active; r0 above uses the tab's actual selection.
    RECT r = SkinTabRect(Index, State == kTabActive && Index == active);
    if (IsRectEmpty(&r)) return;

    // One slot more than cchTextMax, so the caption always ends in a terminator even if the
    // control fills the whole buffer.
    std::vector<wchar_t> text(4097, L'\0');
    TCITEMW item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_STATE;
    item.pszText = text.data();
    item.cchTextMax = 4096;
    // Stays -1 if the control returns no image, which disables the icon below.
    item.iImage = -1;
    SendMessageW(CtrlHandle, TCM_GETITEMW, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
    const std::wstring caption = text.data();

    const TTabPosition position = TabPosition();
    const TTabStyle style = Style();
    const TConstantSkinData& c = manager->ConstData;
    std::wstring section;
    int index = -1, mask = -1;
    // Button styles name their section here and look up the indexes after the switch; tabs take
    // indexes precomputed in the manager's constant data.
    switch (style) {
        case tsButtons: section = L"BUTTON"; break;
        case tsFlatButtons: section = L"TOOLBUTTON"; break;
        case tsTabs:
            switch (position) {
                case tpTop: section = L"TABTOP", index = c.IndexTabTop, mask = c.MaskTabTop; break;
                case tpBottom: section = L"TABBOTTOM", index = c.IndexTabBottom, mask = c.MaskTabBottom; break;
                case tpLeft: section = L"TABLEFT", index = c.IndexTabLeft, mask = c.MaskTabLeft; break;
                case tpRight: section = L"TABRIGHT", index = c.IndexTabRight, mask = c.MaskTabRight; break;
            }
            break;
    }
    if (style != tsTabs) {
        index = manager->GetSkinIndex(section);
        mask = manager->GetMaskIndex(index, section, L"BORDERSMASK");
    }
    const RECT inBmp = Moved(r, OffsetPoint);
    // When this fails, no tab body is painted and only the caption and image go over what Bmp
    // already holds.
    if (c.IndexTabTop > 0 && manager->IsValidImgIndex(mask) && manager->IsValidSkinIndex(index)) {
        if (State == kTabActive) {
            // Onto a DC: the cache under R, then the item over it.
            BitBlt(Bmp->Canvas()->Handle(), inBmp.left, inBmp.top, RectW(r), RectH(r), cache->Canvas()->Handle(),
                   r.left, r.top, SRCCOPY);
            // Painted straight into Bmp after the cache under the tab has been copied in, so the
            // item is composed over the current background.
            PaintItemToBitmap(index, section, CacheAsBackground(cache), kTabActive, inBmp,
                              POINT{-OffsetPoint.x, -OffsetPoint.y}, Bmp, manager);
        } else {
            // The item is painted into a bitmap of the tab's own size. The (r.left, r.top) offset
            // picks the part of the cache that lies under the tab.
            auto work = CreateBmp32(RectW(r), RectH(r));
            PaintItemToBitmap(index, section, CacheAsBackground(cache), State, RECT{0, 0, RectW(r), RectH(r)},
                              POINT{r.left, r.top}, work.get(), manager);
            HDC dc = Bmp->Canvas()->Handle();
            SavedDcState saved(dc);
            // For top and left tabs the inactive rectangle grows toward the page (by 4 pixels on
            // bottom or right), so the page area is clipped out to keep the page frame intact.
            if (position == tpTop || position == tpLeft) {
                const RECT page = Moved(PageRect(), OffsetPoint);
                ExcludeClipRect(dc, page.left, page.top, page.right, page.bottom);
            }
            BitBlt(dc, inBmp.left, inBmp.top, RectW(r), RectH(r), work->Canvas()->Handle(), 0, 0, SRCCOPY);
        }
    }

    // Caption and image.
    const int textIndex = manager->IsValidSkinIndex(index) ? index : SkinData->SkinIndex;
    // Falls back to the control's own section index; with neither valid, no caption or image is
    // drawn.
    if (!manager->IsValidSkinIndex(textIndex)) return;
    TCanvas* canvas = Bmp->Canvas();
    LOGFONTW base{};
    GetObjectW(WindowFont(CtrlHandle, SkinData->FOwnerControl), sizeof(base), &base);
    canvas->Font()->SetLogFont(base);
    HDC dc = canvas->Handle();
    // Restores the DC's font, colours and alignment on every return below.
    SavedDcState saved(dc);
    RECT tr = inBmp;
    HIMAGELIST images = TabImages(CtrlHandle, SkinData->FOwnerControl);
    int iw = 0, ih = 0;
    // The image is drawn only if its index is within the list and the icon size can be read.
    const bool image = images && item.iImage >= 0 && item.iImage < ImageList_GetImageCount(images) &&
                       ImageList_GetIconSize(images, &iw, &ih);
    SIZE extent{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    // Any nonzero state, the active one included, takes the hot text colouring.
    const bool hot = State != 0;
    if (position == tpTop || position == tpBottom) {
        if (image) {
            // Image and caption are centred as one group with 8 pixels of slack. Example: width
            // 100, text 40, icon 16 gives x = left+18.
            const int x = tr.left + (RectW(tr) - (extent.cx + iw + 8)) / 2;
            const int y = tr.top + (RectH(tr) - iw) / 2;
            ImageList_Draw(images, item.iImage, dc, x, y, ILD_NORMAL);
            // Moving the text rectangle by the icon width centres the caption in what is left
            // after the image.
            tr.left += iw;
        }
        WriteSectionText(canvas, caption, true, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE, textIndex, hot ? 1 : 0,
                         manager);
        return;
    }
    // Tabs on a side: the caption turned to read upward (left) or downward.
    const int tl = extent.cx, th = extent.cy;
    // textIndex was checked as a valid skin index above, so it can index gd.
    const TsGeneralData& gd = manager->gd[static_cast<size_t>(textIndex)];
    // The hot colour is used only when the section defines more than one state.
    const TColor color = hot && gd.States > 1 ? gd.HotFontColor.Color : gd.FontColor.Color;
    // -2700 turns the text to read upward on left tabs; -900 turns it to read downward on right
    // tabs.
    const LOGFONTW lf = RotatedTabFont(base, position == tpLeft ? -2700 : -900);
    // The font is declared before the selection scope, so it is deselected before it is deleted.
    const UniqueGdiObject<HFONT> rotated(CreateFontIndirectW(&lf));
    SelectionScope font(dc, rotated.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(color)));
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    POINT at{};
    if (position == tpLeft) {
        if (image) {
            if (State == kTabActive) OffsetRect(&tr, 2, 0);
            // The icon sits at the bottom of the centred icon-plus-text run. Example: height 100,
            // ih 16, tl 40 gives y = bottom-20-16.
            const int y = tr.bottom - (RectH(tr) - (ih + tl + 4)) / 2 - ih;
            ImageList_Draw(images, item.iImage, dc, tr.left + (RectW(tr) - iw) / 2, y, ILD_TRANSPARENT);
            // The caption starts 4 pixels above the icon and runs upward from there.
            at = POINT{tr.left + (RectW(tr) - th) / 2, y - 4};
        } else {
            at = POINT{tr.left + (RectW(tr) - th) / 2, tr.bottom - (RectH(tr) - tl) / 2};
        }
    } else {
        OffsetRect(&tr, -2, -1);
        if (image) {
            if (State == kTabActive) OffsetRect(&tr, 2, 0);
            const int y = tr.top + (RectH(tr) - (ih + tl + 4)) / 2;
            ImageList_Draw(images, item.iImage, dc, tr.left + (RectW(tr) - iw) / 2, y, ILD_NORMAL);
            // Turned to read downward, the text cell's top faces right, so the origin lies th to
            // the right of the column's left edge.
            at = POINT{tr.left + (RectW(tr) - th) / 2 + th, y + ih + 4};
        } else {
            at = POINT{tr.left + (RectW(tr) - th) / 2 + th, tr.top + (RectH(tr) - tl) / 2};
        }
    }
    TextOutW(dc, at.x, at.y, caption.c_str(), static_cast<int>(caption.size()));
}

// Composes one tab off-screen at its own size, then copies the result to DC at the tab's position.
void TacTabControlWnd::DrawSkinTab(int Index, int State, HDC DC) {
    if (Index < 0) return;
    const RECT r = SkinTabRect(Index, State == kTabActive);
    if (RectW(r) <= 0 || RectH(r) <= 0) return;
    auto bmp = CreateBmp32(RectW(r), RectH(r));
    // The cache under the tab first: without tab sections only the caption
    // is drawn over it.
    if (TBitmap* cache = SkinData->FCacheBmp.get())
        BitBlt(bmp->Canvas()->Handle(), 0, 0, RectW(r), RectH(r), cache->Canvas()->Handle(), r.left, r.top, SRCCOPY);
    // The negated tab origin maps the tab to (0,0) of the temporary bitmap.
    DrawSkinTab(Index, State, bmp.get(), POINT{-r.left, -r.top});
    BitBlt(DC, r.left, r.top, RectW(r), RectH(r), bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Repaints the whole control: tabs and page into the cache, then cache to DC, then the active tab.
void TacTabControlWnd::AC_WMPaint(TMessage& Message) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    SkinData->FUpdating = SkinData->Updating();
    if (SkinData->FUpdating) return;
    TsSkinManager* manager = SkinData->SkinManager();
    if (!manager) return;
    HDC dc = nullptr;
    // WParam is taken as the target DC only when LParam is 1, during animation or while printing.
    // Printing without a DC falls back to PrintDC.
    if (Message.LParam == 1 || AnimationInProgress || (SkinData->CtrlSkinState & kStatePrinting)) {
        dc = reinterpret_cast<HDC>(Message.WParam);
        if (!dc && (SkinData->CtrlSkinState & kStatePrinting)) dc = SkinData->PrintDC;
    }
    // A window DC is opened only when no DC was supplied. Its state is saved and both are released
    // when the method returns.
    std::optional<WindowDc> owned;
    if (!dc) {
        owned.emplace(CtrlHandle);
        dc = owned->get();
    }
    if (!dc) return;
    std::optional<SavedDcState> saved;
    if (owned) saved.emplace(dc);
    SkinData->BGChanged = true;
    const int count = TabCount();
    std::wstring section;
    // With no tabs the "CHECKBOX" section is used, and a custom section is kept as given.
    if (count == 0)
        section = L"CHECKBOX";
    else if (SkinData->SkinSection() != L"PAGECONTROL")
        section = SkinData->SkinSection();
    else {
        // Indexed by the TTabPosition value, so this order must match that enum's order.
        constexpr const wchar_t* kByPosition[] = {L"PAGECONTROL", L"PAGECONTROLBOTTOM", L"PAGECONTROLLEFT",
                                                  L"PAGECONTROLRIGHT"};
        section = kByPosition[TabPosition()];
    }
    SkinData->SkinIndex = manager->GetSkinIndex(section);
    TCacheInfo ci;
    ParentCacheInfoOfWnd(CtrlHandle, ci);
    SkinData->SizeCacheBmp();
    TBitmap* cache = SkinData->FCacheBmp.get();
    // Keeps the cache exactly the window's size, since every rectangle above is in window
    // coordinates.
    if (cache->Width() != WndSize.cx || cache->Height() != WndSize.cy) cache->SetSize(WndSize.cx, WndSize.cy);
    // Tabs go in first and the page item is painted over PageRect afterwards; the two rectangles
    // meet at the shared edge.
    if (count > 0) DrawSkinTabs(ci);
    PaintItemToBitmap(SkinData->SkinIndex, section, ci, 0, PageRect(), WndPos, cache, manager);
    SkinData->BGChanged = false;
    const int active = count > 0 ? ActiveTabIndex() : -1;
    if (active >= 0) {
        // The active tab's area is clipped out of the cache copy, so the screen gets that area
        // only once, from DrawSkinTab.
        const RECT r = SkinTabRect(active, true);
        {
            SavedDcState clip(dc);
            ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
            BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), 0, 0, SRCCOPY);
        }
        DrawSkinTab(active, kTabActive, dc);
    } else {
        BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), 0, 0, SRCCOPY);
    }
    // Toolkit graphic controls have no window, so they are drawn onto the same DC after the skin.
    if (auto* control = dynamic_cast<TWinControl*>(SkinData->FOwnerControl))
        PaintGraphicControls(dc, control, 0, POINT{0, 0});
}

void TacTabControlWnd::acWndProc(TMessage& Message) {
    const bool skinned = IsSkinned(SkinData) && !Destroyed;
    // Skin commands carry their code in the high word of WParam and the sender's manager in
    // LParam.
    if (skinned && Message.Msg == SM_SKINCMD) {
        const bool own = IsOwnManager(SkinData, Message.LParam);
        switch (HIWORD(Message.WParam)) {
            case scmSkinChanged:
                if (own) HandleCommonMessage(Message, SkinData);
                // Forwarded to children whether or not the command came from this hook's own
                // manager.
                BroadcastCommand(SkinData->FOwnerControl, CtrlHandle, Message);
                return;
            case scmRemoveSkin:
                if (own) {
                    HandleCommonMessage(Message, SkinData);
                    // Re-checked after the common handling so the spin hook follows the skin's new
                    // state.
                    CheckUpDown();
                }
                BroadcastCommand(SkinData->FOwnerControl, CtrlHandle, Message);
                if (own) {
                    InvalidateRect(CtrlHandle, nullptr, TRUE);
                    RedrawWindow(CtrlHandle, nullptr, nullptr, 0x787);
                }
                return;
            case scmRefresh:
                if (own) {
                    HandleCommonMessage(Message, SkinData);
                    InvalidateRect(CtrlHandle, nullptr, FALSE);
                    CheckUpDown();
                }
                BroadcastCommand(SkinData->FOwnerControl, CtrlHandle, Message);
                return;
            case scmStopUpdating:
                // Ends the updating state that makes AC_WMPaint return early, then asks for a
                // repaint.
                SkinData->SetUpdating(false);
                InvalidateRect(CtrlHandle, nullptr, FALSE);
                return;
            case scmIsSkinned: Message.Result = 1; return;
            case scmGetUpdating: Message.Result = SkinData->FUpdating ? 1 : 0; return;
            // Answers with this hook's manager pointer; InitPages sends this command to fetch the
            // manager for plain child windows.
            case scmGetCaptionHeight: Message.Result = reinterpret_cast<LRESULT>(SkinManager); return;
            case scmGetBgInfo:
                // LParam must point to a TBackgroundInfo, which is filled in place.
                SkinData->FillBackgroundInfo(*reinterpret_cast<TBackgroundInfo*>(Message.LParam), 0, CtrlHandle);
                return;
            default: break;
        }
    }
    if (skinned) {
        switch (Message.Msg) {
            case WM_PAINT:
                // A DC in WParam is painted at once.
                if (Message.WParam) {
                    AC_WMPaint(Message);
                } else {
                    // The painting happens on erase.
                    InvalidateRect(CtrlHandle, nullptr, TRUE);
                    // The erase triggered by the invalidation does the drawing; the paint scope
                    // only validates the update region.
                    PaintScope paint(CtrlHandle);
                }
                Message.Result = 0;
                return;
            case WM_ERASEBKGND:
                // Painting is skipped while hidden or animating, but the message is still marked
                // handled.
                if (IsWindowVisible(CtrlHandle) && !AnimationInProgress) {
                    TMessage paint{WM_PAINT, 0, 0, 0};
                    AC_WMPaint(paint);
                    CheckUpDown();
                }
                Message.Result = 0;
                return;
            case WM_NCPAINT: Message.Result = 0; return;
            case WM_PRINT: {
                CheckUpDown();
                // Into the DC the print was given.
                TMessage paint{WM_PAINT, Message.WParam, 1, 0};
                AC_WMPaint(paint);
                Message.Result = 0;
                return;
            }
            case TCM_SETCURSEL: {
                // Redraw is off while the default handling switches the tab, then the control and
                // its children are redrawn once.
                SendMessageW(CtrlHandle, WM_SETREDRAW, FALSE, 0);
                TacMainWnd::acWndProc(Message);
                SendMessageW(CtrlHandle, WM_SETREDRAW, TRUE, 0);
                RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_INVALIDATE);
                return;
            }
            default: break;
        }
    }
    // Kept before the default handling because it may destroy the window or the hook.
    const UINT msg = Message.Msg;
    const HWND wnd = CtrlHandle;
    const SIZE before = WndSize;
    TacMainWnd::acWndProc(Message);
    if (!skinned || Destroyed || !IsWindow(wnd)) return;
    switch (msg) {
        case WM_SIZE: {
            CheckUpDown();
            RECT r{};
            GetWindowRect(wnd, &r);
            // The window is redrawn only when it shrank in either dimension compared with the size
            // held before the message.
            if (RectW(r) < before.cx || RectH(r) < before.cy) RedrawWindow(wnd, nullptr, nullptr, 0x471);
            break;
        }
        case kControlListChange: CheckUpDown(); break;
        default: break;
    }
}

// ---- TacPageControlWnd --------------------------------------------------------------

void TacPageControlWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                               const std::wstring& SkinSection, bool Repaint) {
    // The base Create must run first, because InitPages reads SkinData and CtrlHandle.
    TacTabControlWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    InitPages(true);
}

// Frees the page hooks whose windows are live children of this control; hooks of other controls'
// pages stay in the list.
TacPageControlWnd::~TacPageControlWnd() {
    if (!PageWndHooks || !CtrlHandle) return;
    // Taken out of the list first: freeing a hook may send messages that
    // reach the page hooking again.
    std::vector<THookOwner<TacPageWnd>> own;
    auto& hooks = *PageWndHooks;
    for (auto it = hooks.begin(); it != hooks.end();) {
        if (*it && (*it)->CtrlHandle && IsWindow((*it)->CtrlHandle) && GetParent((*it)->CtrlHandle) == CtrlHandle) {
            own.push_back(std::move(*it));
            it = hooks.erase(it);
        } else {
            ++it;
        }
    }
    while (!own.empty()) own.pop_back();
}

RECT TacPageControlWnd::ClientRect() { return TacTabControlWnd::ClientRect(); }

RECT TacPageControlWnd::PageRect() { return TacTabControlWnd::PageRect(); }

// Hooks page windows that do not yet answer scmIsSkinned. It is called again on WM_NCPAINT, child
// creation or destruction, and WM_PRINT.
void TacPageControlWnd::InitPages(bool Skinned) {
    (void)Skinned;  // changes nothing
    // The shared list is created on first use and freed only by FinalizeTabHooks.
    if (!PageWndHooks) PageWndHooks = std::make_unique<std::vector<THookOwner<TacPageWnd>>>();
    auto* control = dynamic_cast<TWinControl*>(SkinData ? SkinData->FOwnerControl : nullptr);
    if (control && control->ClassName() == L"TPageControl") {
        for (int i = 0; i < control->ControlCount(); ++i) {
            auto* page = dynamic_cast<TWinControl*>(control->Controls(i));
            if (!page || page->ClassName() != L"TTabSheet" || !page->HandleAllocated()) continue;
            // Hooked pages answer scmIsSkinned, so repeated calls never hook one page twice.
            if (SkinCommandAnswered(page->Handle(), scmIsSkinned)) continue;
            auto hook = MakeHook<TacPageWnd>(page->Handle(), nullptr, SkinManager, L"CHECKBOX", false);
            // Set after MakeHook, since TacPageWnd::Create clears Page.
            hook->Page = page;
            PageWndHooks->push_back(std::move(hook));
        }
        return;
    }
    // The manager comes from this control's own hook; a zero reply means no hook is answering it,
    // and nothing is hooked.
    auto* manager =
        reinterpret_cast<TsSkinManager*>(SendMessageW(CtrlHandle, SM_SKINCMD, MAKEWPARAM(0, scmGetCaptionHeight), 0));
    if (!manager) return;
    for (HWND child = GetWindow(CtrlHandle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The tabs' scroll arrows are the spin hook's.
        wchar_t cls[32]{};
        GetClassNameW(child, cls, 32);
        if (_wcsicmp(cls, UPDOWN_CLASSW) == 0) continue;
        if (SkinCommandAnswered(child, scmIsSkinned)) continue;
        // Every other child window, not only tab sheets, gets a page hook.
        PageWndHooks->push_back(MakeHook<TacPageWnd>(child, nullptr, manager, L"CHECKBOX", false));
    }
}

void TacPageControlWnd::acWndProc(TMessage& Message) {
    if (IsSkinned(SkinData) && !Destroyed) {
        switch (Message.Msg) {
            case WM_ERASEBKGND:
                // When visible it returns 1 even while animating, without painting; when hidden it
                // falls through to the tab control's handling.
                if (IsWindowVisible(CtrlHandle)) {
                    if (!AnimationInProgress) {
                        TMessage paint{WM_PAINT, 0, 0, 0};
                        AC_WMPaint(paint);
                    }
                    Message.Result = 1;
                    return;
                }
                break;
            case WM_NCPAINT:
                // Non-client painting is swallowed, and the page list is refreshed each time it
                // arrives.
                InitPages(true);
                Message.Result = 0;
                return;
            case WM_PARENTNOTIFY:
                // Page windows are re-scanned when a child is created or destroyed; the message
                // then continues to the base handling.
                if (LOWORD(Message.WParam) == WM_CREATE || LOWORD(Message.WParam) == WM_DESTROY) InitPages(true);
                break;
            case WM_PRINT: {
                CheckUpDown();
                InitPages(true);
                TMessage paint{WM_PAINT, Message.WParam, 1, 0};
                AC_WMPaint(paint);
                Message.Result = 0;
                return;
            }
            case TCM_SETCURSEL:
                // The form is notified before the tab control's handler runs its redraw-suppressed
                // switch.
                if (SkinData->FOwnerControl) NotifyFormOfControl(SkinData->FOwnerControl);
                break;
            default: break;
        }
    }
    // Everything not returned above, including TCM_SETCURSEL, goes on to the tab control's
    // handling.
    TacTabControlWnd::acWndProc(Message);
}

// ---- TacPageWnd ---------------------------------------------------------------------

void TacPageWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                        const std::wstring& SkinSection, bool Repaint) {
    // Page starts null; plain child windows keep it null, which skips the toolkit-only steps in
    // AC_WMEraseBKGnd.
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    Page = nullptr;
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
}

// A page has no tab style of its own, so its position is read from the parent tab control.
TTabPosition TacPageWnd::TabPosition() {
    return TabPositionOfStyle(GetWindowLongPtrW(GetParent(CtrlHandle), GWL_STYLE));
}

// Paints the page background from the parent's background info into WParam's DC, or into a window
// DC if WParam is zero.
void TacPageWnd::AC_WMEraseBKGnd(TMessage& Message) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    std::unique_ptr<WindowDc> own;
    if (!dc) {
        own = std::make_unique<WindowDc>(CtrlHandle);
        dc = own->get();
    }
    // Marked handled even when no DC can be had.
    Message.Result = 1;
    if (!dc) return;
    TBackgroundInfo info;
    GetBgInfoFromWindow(info, ParentWnd, false);
    const int w = WndSize.cx, h = WndSize.cy;
    // Kind 2 with a bitmap copies the parent's picture at the page's position; otherwise the page
    // is filled with the reported colour.
    if (info.Kind == 2 && info.Bitmap) {
        BitBlt(dc, 0, 0, w, h, info.Bitmap->Canvas()->Handle(), WndPos.x + info.OffsetX, WndPos.y + info.OffsetY,
               SRCCOPY);
    } else {
        FillRectWithColor(dc, RECT{0, 0, w, h}, info.FillColor);
        // For a toolkit page in a control with tabs, a 3-pixel strip on the tab side is copied
        // from the parent's bitmap over the fill.
        if (Page && info.Bitmap && SendMessageW(ParentWnd, TCM_GETITEMCOUNT, 0, 0) > 0) {
            HDC src = info.Bitmap->Canvas()->Handle();
            const int x = WndPos.x + info.OffsetX, y = WndPos.y + info.OffsetY;
            switch (TabPosition()) {
                case tpTop: BitBlt(dc, 0, 0, w, 3, src, x, y, SRCCOPY); break;
                case tpBottom: BitBlt(dc, 0, h - 3, w, 3, src, WndPos.x, WndPos.y + h - 3, SRCCOPY); break;
                case tpLeft: BitBlt(dc, 0, 0, 3, h, src, WndPos.x, WndPos.y, SRCCOPY); break;
                case tpRight: BitBlt(dc, w - 3, 0, 3, h, src, WndPos.x + w - 3, WndPos.y, SRCCOPY); break;
            }
        }
    }
    // Windowless controls on the page are drawn on the same DC, then the page's children are told
    // updating has ended.
    if (Page) {
        PaintGraphicControls(dc, Page, 0, POINT{0, 0});
        NotifyChildrenEndUpdate(Page);
    }
}

void TacPageWnd::acWndProc(TMessage& Message) {
    const bool skinned = IsSkinned(SkinData) && !Destroyed;
    if (skinned && Message.Msg == SM_SKINCMD) {
        const bool own = IsOwnManager(SkinData, Message.LParam);
        switch (HIWORD(Message.WParam)) {
            case scmSkinChanged:
                BroadcastCommand(SkinData->FOwnerControl, CtrlHandle, Message);
                if (own) HandleCommonMessage(Message, SkinData);
                return;
            case scmRemoveSkin:
            case scmRefresh: {
                // Refresh returns here; remove-skin also falls through to the default handling.
                const bool refresh = HIWORD(Message.WParam) == scmRefresh;
                if (own) {
                    HandleCommonMessage(Message, SkinData);
                    InvalidateRect(CtrlHandle, nullptr, TRUE);
                }
                BroadcastCommand(SkinData->FOwnerControl, CtrlHandle, Message);
                if (refresh) return;
                break;
            }
            case scmStopUpdating:
                // Handled only while updating; otherwise it goes on to the default handling.
                if (SkinData->FUpdating) {
                    SkinData->SetUpdating(false);
                    InvalidateRect(CtrlHandle, nullptr, FALSE);
                    return;
                }
                break;
            case scmIsSkinned: Message.Result = 1; return;
            case scmGetUpdating: Message.Result = SkinData->FUpdating ? 1 : 0; return;
            case scmGetBgInfo: {
                auto* info = reinterpret_cast<TBackgroundInfo*>(Message.LParam);
                // The parent's info is shifted by the page's position. Example: a page at (2,26)
                // with parent offsets (0,0) reports (2,26), so a child asking the page lands at
                // the right place in the parent's bitmap.
                GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
                GetBgInfoFromWindow(*info, ParentWnd, info->DrawRequested);
                info->OffsetX += WndPos.x;
                info->OffsetY += WndPos.y;
                return;
            }
            default: break;
        }
    }
    if (skinned) {
        switch (Message.Msg) {
            case WM_PAINT:
                if (IsWindowVisible(CtrlHandle)) {
                    PaintScope paint(CtrlHandle);
                    TMessage erase{WM_ERASEBKGND,
                                   Message.WParam ? Message.WParam : reinterpret_cast<WPARAM>(paint.get()), 0, 0};
                    AC_WMEraseBKGnd(erase);
                    Message.Result = 0;
                    return;
                }
                break;
            case WM_ERASEBKGND:
                if (IsWindowVisible(CtrlHandle)) {
                    AC_WMEraseBKGnd(Message);
                    return;
                }
                break;
            case WM_NCPAINT: Message.Result = 0; return;
            case WM_PRINT: {
                TMessage erase{WM_ERASEBKGND, Message.WParam, 0, 0};
                AC_WMEraseBKGnd(erase);
                // The paint then runs with the same WParam, so the WM_PAINT branch erases into the
                // printing DC again.
                Message.Result = SendMessageW(CtrlHandle, WM_PAINT, Message.WParam, Message.LParam);
                return;
            }
            default: break;
        }
    }
    // Kept before the default handling because it may destroy the window or the hook.
    const UINT msg = Message.Msg;
    const WPARAM wParam = Message.WParam;
    const HWND wnd = CtrlHandle;
    TacMainWnd::acWndProc(Message);
    // A child created on a skinned page is attached to the top parent once the default handling is
    // done.
    if (skinned && msg == WM_PARENTNOTIFY && LOWORD(wParam) == WM_CREATE && IsWindow(wnd)) AttachToTopParent(wnd);
}

// ---- The unit's start and end -------------------------------------------------------

void InitializeTabHooks() {}

// Frees the menu hooks, every page hook and the page-hook list, then the dialog providers. Pages
// are freed one at a time from the back of the list.
void FinalizeTabHooks() {
    FreeMenuHooks();
    if (PageWndHooks) {
        while (!PageWndHooks->empty()) PageWndHooks->pop_back();
        // After this reset the next InitPages call creates a new, empty list.
        PageWndHooks.reset();
    }
    // The provider release runs only if a release function has been set.
    if (SkinnedWindows().freeDialogProviders) SkinnedWindows().freeDialogProviders();
    // Gives back the list's spare capacity.
    DialogProviderList.shrink_to_fit();
}
