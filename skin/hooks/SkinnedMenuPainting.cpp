// The skinned menus' painting: measuring and drawing popup items and the
// items of a form's menu line, and the popup menu's cached background with
// its glyph column, border and extra line.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
// After <windows.h>, which it needs.
#include <versionhelpers.h>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/SkinCommands.h"
#include "imaging/acntUtils.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

// A rectangle's width and height. They are negative when the edges are swapped, which CopyRect
// below treats as nothing to copy.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Rounds to the nearest integer, halves to even.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The form that owns the item's menu, or null when there is no item, no parent menu, or an owner
// that is not a form. The font charset, right-to-left reading and the menu line provider all
// depend on it.
TCustomForm* OwnerForm(TMenuItem* item) {
    TMenu* menu = item ? item->GetParentMenu() : nullptr;
    return menu ? dynamic_cast<TCustomForm*>(menu->Owner()) : nullptr;
}

// The glyph size of an item: its bitmap, else the parent's sub-menu image
// list, else the menu's image list, else 16 x 16.
SIZE GlyphSize(TMenuItem* item) {
    // An empty bitmap counts as none, so an item with a cleared Bitmap falls through to the image
    // lists.
    if (TBitmap* bmp = item->Bitmap(); bmp && !bmp->Empty()) return SIZE{bmp->Width(), bmp->Height()};
    // The parent's sub-menu images take precedence over the menu's own list, in the same order
    // GlyphImages uses.
    if (item->Parent() && item->Parent()->SubMenuImages())
        return SIZE{item->Parent()->SubMenuImages()->Width(), item->Parent()->SubMenuImages()->Height()};
    if (TMenu* menu = item->GetParentMenu(); menu && menu->Images())
        return SIZE{menu->Images()->Width(), menu->Images()->Height()};
    return SIZE{16, 16};
}

// The image list that holds the item's glyph, or null.
TCustomImageList* GlyphImages(TMenuItem* item) {
    // Without an image index there is no list glyph even when a list exists. GlyphSize still
    // reports the list's size for such an item, so its text lines up with items that have glyphs.
    if (item->ImageIndex() < 0) return nullptr;
    if (item->Parent() && item->Parent()->SubMenuImages()) return item->Parent()->SubMenuImages();
    TMenu* menu = item->GetParentMenu();
    return menu ? menu->Images() : nullptr;
}

// The screen's menu font with the charset of the owner form's font, bold
// for the menu's default item.
void SetItemFont(TCanvas* canvas, TMenuItem* item) {
    // Assign replaces the whole font first, so a bold style or charset set for the previous item
    // never carries over.
    canvas->Font()->Assign(Screen->MenuFont());
    if (TCustomForm* form = OwnerForm(item)) canvas->Font()->SetCharset(form->Font()->Charset());
    if (item->Default()) canvas->Font()->SetStyle(canvas->Font()->Style() | fsBold);
}

// A lone "-" is a divider, and text framed by dashes such as "-Files-" is a caption. "-x" is
// normal, and "--" is a caption whose word is empty.
TsMenuItemType ItemType(const std::wstring& caption) {
    if (caption == L"-") return smDivider;
    if (caption.size() >= 2 && caption.front() == L'-' && caption.back() == L'-') return smCaption;
    return smNormal;
}

// No item of the item's menu up to this one starts a new column.
bool InFirstColumn(TMenuItem* item) {
    // The item's own Break is tested before the equality check, so an item that starts the second
    // column is already outside the first.
    TMenuItem* parent = item->Parent();
    if (!parent) return true;
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* it = parent->Items(i);
        if (it->Break()) return false;
        if (it == item) break;
    }
    return true;
}

// The first caption word of a caption item ("-Files-" gives "Files").
std::wstring CaptionWord(const std::wstring& caption) {
    // Everything up to the first dash after the word is cut: "-Files-More-" gives "Files", and a
    // caption of only dashes gives an empty word.
    size_t start = caption.find_first_not_of(L'-');
    if (start == std::wstring::npos) return L"";
    size_t end = caption.find(L'-', start);
    return caption.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

// Copies at the same size with SRCCOPY, and does nothing for an empty area or a missing source
// bitmap.
void CopyRect(HDC dst, int x, int y, int w, int h, TBitmap* src, int sx, int sy) {
    if (w <= 0 || h <= 0 || !src) return;
    BitBlt(dst, x, y, w, h, src->Canvas()->Handle(), sx, sy, SRCCOPY);
}

// Every '&' is removed, so a doubled "&&" loses both characters.
std::wstring WithoutAmpersands(std::wstring s) {
    s.erase(std::remove(s.begin(), s.end(), L'&'), s.end());
    return s;
}

// Asks the manager for the extra line of the menu whose first item is given.
void AskExtraLine(TsSkinManager* manager, TMenuItem* first) {
    // The defaults are set again on each call, so the section, caption, glyph and visibility
    // chosen for one menu never leak into the next.
    ExtraLineSection = L"EXTRALINE";
    ExtraLineCaption = L"Use OnGetExtraLineData event";
    ExtraLineGlyph.reset();
    ExtraLineVisible = true;
    // The skin selection menu never shows the extra line, and the manager's handler is not asked
    // about it.
    if (first && first->Name() == L"SkinSelectItem") {
        ExtraLineVisible = false;
        return;
    }
    // The handler may hand back a bitmap through this reference. ExtraLineGlyph takes ownership of
    // it below.
    TBitmap* glyph = nullptr;
    if (manager && manager->OnGetMenuExtraLineData) {
        // This guard keeps ExtraLineEventRunning set for as long as the handler runs, even when it
        // throws. If the handler measures or opens a menu, sMeasureItem and PrepareMenuBG see the
        // flag and do not ask again.
        struct Running {
            Running() { ExtraLineEventRunning = true; }
            ~Running() { ExtraLineEventRunning = false; }
        } running;
        manager->OnGetMenuExtraLineData(first, ExtraLineSection, ExtraLineCaption, glyph, ExtraLineVisible);
    }
    ExtraLineGlyph.reset(glyph);
    // The caption is later drawn with TextOutW, which shows '&' literally, so prefixes are removed
    // here.
    ExtraLineCaption = WithoutAmpersands(ExtraLineCaption);
    // A line the handler hides keeps no glyph, even if the handler returned one.
    if (!ExtraLineVisible) ExtraLineGlyph.reset();
}

// The line takes width only when there is a manager, its menu support enables extra lines, and the
// last request left the line visible.
bool ExtraLineShown(const TsSkinManager* manager) {
    return manager && manager->MenuSupport()->UseExtraLine() && ExtraLineVisible;
}

// DT_CALCRECT with a zero rectangle measures one line with tabs expanded, without drawing. An
// empty text returns 0 without calling DrawTextW.
int TextWidthOf(TCanvas* canvas, const std::wstring& text) {
    RECT r{0, 0, 0, 0};
    if (text.empty()) return 0;
    DrawTextW(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_EXPANDTABS | DT_SINGLELINE | DT_NOCLIP);
    return Width(r);
}

// Returns -1 without a manager, otherwise the skin's index for the section; callers treat any
// negative value as missing.
int ValidSection(const TsSkinManager* manager, const std::wstring& name) {
    return manager ? manager->GetSkinIndex(name) : -1;
}

}  // namespace

// ---- Popup items -------------------------------------------------------------------

void TsSkinableMenus::sMeasureItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
    // Leaving early keeps Width and Height at the values passed in, so the system's own
    // measurement stands.
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || item->HasState(csDestroying) || !ACanvas) return;
    TsSkinManager* manager = Manager();
    // Set on every measurement, before any early return further down.
    SkinnedMenuShowing = true;
    // With no cached info for this item's menu yet, the extra line is requested here from the
    // menu's first item. PrepareMenuBG makes the same request with the item it caches as the first
    // one.
    const TacMenuInfo* mi = GetMenuInfo(item, 0, 0);
    const TsMenuItemType type = ItemType(item->Caption());
    if (!mi && !Designing() && !ExtraLineEventRunning) {
        TMenuItem* parent = item->Parent();
        AskExtraLine(manager, parent && parent->Count() > 0 ? parent->Items(0) : item);
    }
    SetItemFont(ACanvas, item);
    std::wstring text;
    // A caption is measured with one more dash on each side than it has, so "-Files-" is measured
    // as "--Files--". A divider measures empty text.
    if (type == smCaption)
        text = L"-" + item->Caption() + L"-";
    else if (type == smNormal)
        text = item->Caption() + (item->ShortCut() ? ShortCutToText(item->ShortCut()) : L"");
    const SIZE glyph = GlyphSize(item);
    // Room for two glyph widths, the text, three margins and one spacing. For example, a glyph
    // width of 16, text width of 60, FMargin of 3 and FSpacing of 2 give 32 + 60 + 9 + 2 = 103.
    Width = 2 * glyph.cx + TextWidthOf(ACanvas, text) + 3 * FMargin + FSpacing;
    // Only first-column items get the extra line's width, so later columns are not widened by it.
    if (ExtraLineShown(manager) && InFirstColumn(item)) Width += manager->MenuSupport()->ExtraLineWidth();
    // The line height is 1.25 times the height of "W", rounded half to even. A height of 13 gives
    // 16.25, which rounds to 16; a height of 14 gives 17.5, which rounds to 18.
    const int lineHeight = RoundEven(1.25 * ACanvas->TextHeight(L"W"));
    switch (type) {
        case smDivider: Height = 2; break;
        case smCaption: Height = lineHeight + 2 * FMargin; break;
        // A normal item is as tall as its text line or glyph, whichever is taller, plus a margin
        // above and below. With a line of 16, a glyph of 20 and FMargin of 3, the item is 26 high.
        default: Height = std::max(lineHeight, static_cast<int>(glyph.cy)) + 2 * FMargin; break;
    }
}

// True only with an owner that is in design mode.
bool TsSkinableMenus::Designing() const { return FOwner && FOwner->HasState(csDesigning); }

void TsSkinableMenus::sAdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, RECT ARect, TOwnerDrawState State) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    TsSkinManager* manager = Manager();
    // Nothing is drawn unless a manager with active skin data exists. The system's own drawing is
    // then left in place.
    if (!item || !ACanvas || !manager || !manager->SkinData || !manager->SkinData->Active) return;
    TMenuItem* parent = item->Parent();
    // Only items inside a sub-menu are drawn here. Menu line items go through
    // sAdvancedDrawLineItem.
    if (!parent) return;

    // 1. The menu window and its direction.
    HWND wnd = IsNTPlatform ? WindowFromDC(ACanvas->Handle()) : nullptr;
    // Without a window the style reads as 0: left-to-right and not right-aligned.
    const LONG_PTR exStyle = wnd ? GetWindowLongPtrW(wnd, GWL_EXSTYLE) : 0;
    const bool rtlReading = (exStyle & WS_EX_RTLREADING) != 0;
    const bool rightAligned = (exStyle & WS_EX_RIGHT) != 0;

    // 2. The window's size and the background.
    int w = 0, h = 0;
    // Without a window, the client area is assumed to sit one border width in from each edge.
    POINT client{FBorderWidth, FBorderWidth};
    // With a window, the background takes the window's full size. The client offset is the client
    // origin in screen coordinates minus the window's top-left corner.
    if (wnd) {
        RECT wr{};
        GetWindowRect(wnd, &wr);
        w = Width(wr);
        h = Height(wr);
        POINT origin{0, 0};
        ClientToScreen(wnd, &origin);
        client = POINT{origin.x - wr.left, origin.y - wr.top};
    } else {
        MemoryDc dc;
        TCanvas measure;
        measure.SetHandle(dc.get());
        int columns = 0, columnWidth = 0, columnHeight = 0, tallest = 0;
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* it = parent->Items(i);
            if (!it->Visible()) continue;
            // A break closes the current column and adds its width plus a 16-pixel gap. The
            // columns flag keeps a Break on the first visible item from adding an empty column.
            if (it->Break() && columns > 0) {
                w += columnWidth + 12 + 4;
                tallest = std::max(tallest, columnHeight);
                columnWidth = columnHeight = 0;
            }
            if (columns == 0) columns = 1;
            int iw = 0, ih = 0;
            it->MeasureItem(&measure, iw, ih);
            columnWidth = std::max(columnWidth, iw);
            columnHeight += ih;
        }
        // The canvas is detached before the memory DC is released at the end of the block.
        measure.SetHandle(nullptr);
        // The last column adds 12 pixels plus both borders. Columns of 100 and 80 with a border of
        // 3 give 100 + 16 + 80 + 12 + 6 = 214. The height is the tallest column plus both borders.
        w += columnWidth + 12 + 2 * FBorderWidth;
        h = std::max(tallest, columnHeight) + 2 * FBorderWidth;
    }
    // The menu's cached background. Without one, nothing is drawn after the border step.
    TacMenuInfo* mi = GetMenuInfo(item, w, h, wnd);
    TBitmap* bg = mi ? mi->Bmp.get() : nullptr;
    // Only first-column items are shifted right past the extra line's strip.
    const int extra = ExtraWidth(mi);
    const int x0 = InFirstColumn(item) ? extra : 0;
    const int itemW = Width(ARect), itemH = Height(ARect);
    // The item's place in the background.
    const int bx = ARect.left + client.x, by = ARect.top + client.y;

    // 3. The border strips beside the item, or a request for the region.
    int firstVisible = -1, lastVisible = -1;
    // Hidden items are skipped, so the top strip belongs to the first shown item and the bottom
    // strip to the last. The indices still count hidden items, like IndexOf below.
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Items(i)->Visible()) {
            if (firstVisible < 0) firstVisible = i;
            lastVisible = i;
        }
    const int index = parent->IndexOf(item);
    // The strips lie outside the item's rectangle. They are copied into a DC for the whole window
    // at the same coordinates they have in the background.
    if (wnd && bg) {
        WindowFrameDc frame(wnd);
        HDC dc = frame.get();
        if (index == firstVisible) CopyRect(dc, 0, 0, bg->Width(), FBorderWidth, bg, 0, 0);
        if (index == lastVisible)
            CopyRect(dc, 0, bg->Height() - FBorderWidth, bg->Width(), FBorderWidth, bg, 0, bg->Height() - FBorderWidth);
        // The left strip covers the wider of the two border widths and, in the first column, the
        // extra line's strip as well.
        const int left = std::max(FBorderWidth, SkinBorderWidth()) + x0;
        CopyRect(dc, 0, by, left, itemH, bg, 0, by);
        CopyRect(dc, bg->Width() - FBorderWidth, by, FBorderWidth, itemH, bg, bg->Width() - FBorderWidth, by);
    } else if (!wnd && Application) {
        MSG queued;
        HWND app = Application->Handle();
        if (!PeekMessageW(&queued, app, kMenuBorderByItem, kMenuBorderByWindow, PM_NOREMOVE))
            PostMessageW(app, kMenuBorderByItem, item->Command(), reinterpret_cast<LPARAM>(item));
    }
    // Without a cached background, the border request is all that happens.
    if (!bg) return;

    CurrentMenuItemType = ItemType(item->Caption());
    const bool enabled = item->Enabled();
    const bool selected = State.Contains(odSelected);
    // The glyph column's width: a margin, the glyph and one spacing.
    const int iconLine = FMargin + GlyphSize(item).cx + FSpacing;
    // The item is composed off screen, so the menu's DC receives the finished item in one copy.
    auto itemBitmap = CreateBmp32(itemW, itemH);
    TCanvas* ic = itemBitmap->Canvas();

    // 4. A divider.
    if (CurrentMenuItemType == smDivider) {
        // A divider starts from the background beneath it.
        CopyRect(ic->Handle(), 0, 0, itemW, itemH, bg, bx, by);
        // The line starts two pixels past the glyph column, unless margin plus spacing reaches
        // further. With no extra line, FMargin 3, glyph 16 and FSpacing 2: iconLine is 21, x1 =
        // max(5, 23) = 23, and x2 = itemW - 8.
        const int x1 = std::max(extra + FMargin + FSpacing, extra + iconLine + 2);
        const int x2 = itemW - (extra + 2 * FMargin + FSpacing);
        const int section = ValidSection(manager, L"DIVIDERV");
        // The mask is looked up only when the skin has the DIVIDERV section.
        const int mask = section >= 0 ? manager->GetMaskIndex(L"DIVIDERV", L"BORDERSMASK") : -1;
        if (mask >= 0) {
            DrawMaskRect(itemBitmap.get(), RECT{x1, 0, x2, itemH}, MakeCacheInfo(bg, bx, by),
                         manager->ma[static_cast<size_t>(mask)], 0, true);
        } else {
            // clFuchsia is the key colour this code blends around, so a border colour of fuchsia
            // falls back to the button shadow colour.
            TColor color = manager->SkinData->BorderColor;
            if (color == clFuchsia) color = ColorToRGB(clBtnShadow);
            // Only the top row of the two-pixel divider gets the line.
            FillRect32(itemBitmap.get(), RECT{x1, 0, x2, 1}, color);
        }
        // The user's handler paints on the finished bitmap before it reaches the menu.
        FOnDrawItem(item, ic, RECT{0, 0, itemW, itemH}, State, CurrentMenuItemType);
        BitBlt(ACanvas->Handle(), ARect.left, ARect.top, itemW, itemH, ic->Handle(), 0, 0, SRCCOPY);
        return;
    }

    // 5. A caption item.
    if (CurrentMenuItemType == smCaption) {
        CopyRect(ic->Handle(), 0, 0, itemW, itemH, bg, bx, by);
        const int section = ValidSection(manager, L"TOOLBAR");
        // Inset one pixel on every side and kept clear of the extra line's strip.
        const RECT inside{extra + 1, 1, itemW - 1, itemH - 1};
        // The toolbar look is painted only when the section exists and the inset area is not
        // empty.
        if (section >= 0 && Width(inside) > 0 && Height(inside) > 0)
            PaintItemToBitmap(section, L"TOOLBAR", MakeCacheInfo(bg, bx, by), 0, inside, POINT{0, 0}, itemBitmap.get(),
                              manager, -1, -1);
        // Caption items use their own font instead of the menu font.
        ic->Font()->Assign(FCaptionFont.get());
        const std::wstring word = CaptionWord(item->Caption());
        RECT tr = inside;
        // DT_HIDEPREFIX keeps '&' out of sight, since caption words are not meant to show
        // mnemonics.
        const UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_HIDEPREFIX;
        if (section >= 0) {
            WriteSectionTextCompat(ic, word, true, tr, flags, section, 0, manager);
        } else if (Width(inside) > 0 && Height(inside) > 0) {
            // Without the section the word goes in the caption font's own colour.
            ic->Brush()->SetStyle(bsClear);
            const HDC dc = ic->Handle();
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, ColorToRGB(FCaptionFont->Color()));
            DrawTextW(dc, word.c_str(), static_cast<int>(word.size()), &tr, flags);
        }
        FOnDrawItem(item, ic, RECT{0, 0, itemW, itemH}, State, CurrentMenuItemType);
        BitBlt(ACanvas->Handle(), ARect.left, ARect.top, itemW, itemH, ic->Handle(), 0, 0, SRCCOPY);
        return;
    }

    // 6. A normal item.
    // 6.1 Below the column's end, and the gap left of a new column.
    const bool nextBreaks = index + 1 < parent->Count() && parent->Items(index + 1)->Break();
    // The client height assumes equal frames at the top and bottom.
    const int clientH = bg->Height() - 2 * client.y;
    // When the next item starts a new column, or the last shown item ends more than 6 pixels above
    // the client bottom, the space below the item down to the client bottom is filled from the
    // background. This way a shorter column shows the skin below its end.
    if (nextBreaks || (index == lastVisible && ARect.bottom < clientH - 6))
        CopyRect(ACanvas->Handle(), ARect.left, ARect.bottom, itemW, clientH - ARect.bottom, bg, bx,
                 ARect.bottom + client.y);
    // An item that starts a column also fills the 4-pixel gap to its left, the gap the size
    // estimate reserves.
    if (item->Break()) CopyRect(ACanvas->Handle(), ARect.left - 4, ARect.top, 4, itemH, bg, bx - 4, by);

    // 6.2 The item's own bitmap with the "MENUITEM" look.
    const int bw = std::max(itemW - x0, 0);
    itemBitmap->SetSize(bw, itemH);
    // The canvas is fetched again after the resize instead of reusing the one from before.
    ic = itemBitmap->Canvas();
    CopyRect(ic->Handle(), 0, 0, bw, itemH, bg, bx + x0, by);
    // A selected item looks hot only when it is enabled. A disabled item keeps the normal look.
    const int itemState = enabled && selected ? 1 : 0;
    const int menuItem = ValidSection(manager, L"MENUITEM");
    if (menuItem >= 0 && bw > 0)
        PaintItemToBitmap(menuItem, L"MENUITEM", MakeCacheInfo(bg, bx + x0, by), itemState, RECT{0, 0, bw, itemH},
                          POINT{0, 0}, itemBitmap.get(), manager, -1, -1);

    // 6.3 A check mark for a checked item without a glyph of its own.
    TBitmap* ownBitmap = item->Bitmap();
    // images is non-null only for an item with an image index, so hasGlyph means the item has
    // something of its own to draw.
    const bool hasBitmap = ownBitmap && !ownBitmap->Empty();
    TCustomImageList* images = GlyphImages(item);
    const bool hasGlyph = hasBitmap || images;
    const int global = manager->ConstData.IndexGLobalInfo;
    // A check mark is drawn only for a checked item without a glyph, and only when the skin has
    // global info.
    if (item->Checked() && !hasGlyph && global >= 0) {
        // A radio item's own image, else a plain item's; either falls back
        // to the check box's.
        int check = manager->GetMaskIndex(global, L"GLOBALINFO", item->RadioItem() ? L"RADIOCHECKED" : L"CHECK");
        // If neither the radio image nor the plain check image exists, the check box image is
        // used.
        if (check < 0) check = manager->GetMaskIndex(global, L"GLOBALINFO", L"BOXCHECKED");
        if (check >= 0) {
            const TsMaskData& md = manager->ma[static_cast<size_t>(check)];
            const int sw = MaskStateWidth(md), sh = MaskStateHeight(md);
            // In a right-aligned window, the mark sits at the far end, FMargin + bw - 2 - sw from
            // the left. Otherwise it sits at FMargin.
            const int x = rightAligned ? FMargin + bw - 2 - sw : FMargin;
            // The mark is centred vertically in the item.
            PaintMaskGlyph(itemBitmap.get(), POINT{x, (itemH - sh) / 2}, itemState, 0, md,
                           MakeCacheInfo(itemBitmap.get()));
        }
    }

    // 6.4 The glyph.
    const SIZE gs = GlyphSize(item);
    if (hasGlyph) {
        // The glyph is inset from the side by its vertical inset. With itemH 22 and a 16-pixel
        // glyph, gy is 3 and gx is 3, or bw - 19 when right-aligned.
        const int gy = (itemH - gs.cy) / 2;
        const int gx = rightAligned ? bw - gy - gs.cx : gy;
        // A checked glyph sits on a pressed small speed button, one pixel larger than the glyph
        // and clipped to the item.
        if (item->Checked()) {
            const int speed = ValidSection(manager, L"SPEEDBUTTON_SMALL");
            RECT under{gx - 1, gy - 1, gx + gs.cx + 1, gy + gs.cy + 1};
            const RECT whole{0, 0, bw, itemH};
            IntersectRect(&under, &under, &whole);
            if (speed >= 0 && Width(under) > 0 && Height(under) > 0)
                PaintItemToBitmap(speed, L"SPEEDBUTTON_SMALL", MakeCacheInfo(itemBitmap.get()), 2, under, POINT{0, 0},
                                  itemBitmap.get(), manager, -1, -1);
        }
        // The image list draws the glyph greyed when the item is disabled.
        if (images)
            images->Draw(ic, gx, gy, item->ImageIndex(), enabled);
        else if (ownBitmap->PixelFormat() == pf32bit) {
            BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
            AlphaBlend(ic->Handle(), gx, gy, gs.cx, gs.cy, ownBitmap->Canvas()->Handle(), 0, 0, gs.cx, gs.cy, bf);
        } else {
            // Bitmaps in other formats are copied opaque.
            BitBlt(ic->Handle(), gx, gy, gs.cx, gs.cy, ownBitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
        }
    } else if (TMenu* menu = item->GetParentMenu(); menu && menu->Name() == L"SysMenu") {
        // A system menu item without a glyph gets one symbol font character, chosen by the system
        // command in its Tag. Any other Tag gets none.
        const wchar_t* ch = nullptr;
        switch (item->Tag()) {
            case SC_MINIMIZE: ch = L"0"; break;
            case SC_MAXIMIZE: ch = L"1"; break;
            case SC_CLOSE: ch = L"r"; break;
            case SC_RESTORE: ch = L"2"; break;
            default: break;
        }
        // The character is drawn only with the MENUITEM section, so it takes that section's
        // colours and hot state.
        if (ch && menuItem >= 0) {
            ic->Font()->SetName(L"Webdings");
            ic->Font()->SetSize(10);
            ic->Font()->SetStyle(0);
            // Kept 4 pixels from either side.
            RECT gr{4, 0, bw - 4, itemH};
            WriteSectionTextCompat(ic, ch, enabled, gr,
                                   DT_SINGLELINE | DT_VCENTER | DT_NOCLIP | (rightAligned ? DT_RIGHT : DT_LEFT),
                                   menuItem, itemState, manager);
        }
    }

    // 6.5-6.7 The caption and the shortcut.
    SetItemFont(ic, item);
    // The text looks hot when the item is enabled and either selected or hot-lit. The MENUITEM
    // background above looks hot only when selected.
    const int textState = enabled && (selected || State.Contains(odHotLight)) ? 1 : 0;
    RECT tr{0, 0, bw, itemH};
    // The text starts past the glyph and two margins plus one spacing. With a glyph of 16, FMargin
    // 3 and FSpacing 2, that is 24 pixels.
    const int indent = gs.cx + 2 * FMargin + FSpacing;
    if (rightAligned)
        tr.right -= indent;
    else
        tr.left += indent;
    std::wstring caption = item->Caption();
    UINT flags = DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | DT_NOCLIP;
    // FAlignment picks left, right or centre. Any value outside the table falls back to left.
    static const UINT alignment[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    const auto alignmentIndex = static_cast<unsigned>(FAlignment);
    flags |= alignmentIndex < std::size(alignment) ? alignment[alignmentIndex] : DT_LEFT;
    // A right-aligned window forces DT_RIGHT and keeps the extra line's width clear at the right
    // end as well.
    if (rightAligned) {
        flags |= DT_RIGHT;
        tr.right -= x0;
    }
    if (State.Contains(odNoAccel)) flags |= DT_HIDEPREFIX;
    if (rtlReading) flags |= DT_RTLREADING;
    // A caption that starts with a backspace is drawn right-aligned without that character, padded
    // with six spaces. "\bHelp" becomes "Help      ".
    if (!caption.empty() && caption[0] == L'\b') {
        caption = caption.substr(1) + L"      ";
        flags = (flags & ~(DT_LEFT | DT_CENTER)) | DT_RIGHT;
    }
    if (menuItem >= 0) WriteSectionTextCompat(ic, caption, enabled, tr, flags, menuItem, textState, manager);
    // The shortcut is drawn on its own, 8 pixels plus the extra width from the right end. With bw
    // 150, no extra line and a 40-pixel shortcut, it spans 102 to 142. In a right-aligned window
    // it starts at 6 - extra instead.
    if (item->ShortCut() && menuItem >= 0) {
        const std::wstring sc = ShortCutToText(item->ShortCut());
        const int sw = TextWidthOf(ic, sc);
        RECT sr{0, 0, bw, itemH};
        if (rightAligned) {
            sr.left = 6 - extra;
            sr.right = sr.left + sw;
        } else {
            sr.right = bw - 8 - extra;
            sr.left = sr.right - sw;
        }
        WriteSectionTextCompat(ic, sc, enabled, sr, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP, menuItem, textState,
                               manager);
    }

    // 6.8-6.9 The user's painting, and a disabled item faded into the background.
    FOnDrawItem(item, ic, RECT{0, 0, bw, itemH}, State, CurrentMenuItemType);
    // A disabled item is mixed at 0.4 with a fresh copy of the background beneath it, with
    // clFuchsia as the key colour.
    if (!enabled) {
        auto under = CreateBmp32(bw, itemH);
        CopyRect(under->Canvas()->Handle(), 0, 0, bw, itemH, bg, bx + x0, by);
        BlendBitmapKeyed(itemBitmap.get(), 0, 0, under.get(), RECT{0, 0, bw, itemH}, 0.4, clFuchsia);
    }

    // 6.10 Onto the menu; the first item brings the extra line's strip.
    BitBlt(ACanvas->Handle(), ARect.left + x0, ARect.top, bw, itemH, ic->Handle(), 0, 0, SRCCOPY);
    // The first item of a menu with an extra line also copies the whole strip down the client
    // height from the background. This copy is skipped on NT systems older than Vista.
    if (index == 0 && x0 > 0) {
        if (!(IsNTPlatform && !IsWindowsVistaOrGreater()))
            CopyRect(ACanvas->Handle(), ARect.left, 0, x0, clientH, bg, ARect.left + client.x, client.y);
    }
    // The item's own OnDrawItem runs last, on the menu's canvas, with the full item rectangle.
    item->OnDrawItem(item, ACanvas, ARect, selected);
}

// ---- The menu line -----------------------------------------------------------------

void TsSkinableMenus::sMeasureLineItem(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (!item || !ACanvas) return;
    // One pixel less than the system's menu bar height.
    Height = GetSystemMetrics(SM_CYMENU) - 1;
    SetItemFont(ACanvas, item);
    int imageWidth = 0;
    if (TCustomImageList* images = GlyphImages(item))
        imageWidth = images->Width();
    else if (TBitmap* bmp = item->Bitmap(); bmp && !bmp->Empty())
        imageWidth = bmp->Width();
    // Text without ampersands, plus the glyph, plus 6 pixels. Text of 40 pixels and a 16-pixel
    // glyph give 62.
    Width = ACanvas->TextWidth(WithoutAmpersands(item->Caption())) + imageWidth + 6;
}

void TsSkinableMenus::sAdvancedDrawLineItem(TObject* Sender, TCanvas* ACanvas, RECT ARect, TOwnerDrawState State) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    TsSkinManager* manager = Manager();
    if (!item || !ACanvas || !manager) return;
    POINT origin{};
    std::wstring menuLineSkin;
    // The provider supplies the menu line's painted bitmap, the line's origin in the item's
    // coordinates and an optional section name. Without a bitmap, the system's drawing stays.
    TBitmap* line =
        SkinnedWindows().menuLine ? SkinnedWindows().menuLine(OwnerForm(item), origin, menuLineSkin) : nullptr;
    if (!line) return;
    const int w = Width(ARect), h = Height(ARect);
    if (w <= 0 || h <= 0) return;
    // The item's place in the line bitmap is its rectangle minus the line's origin.
    const int lx = ARect.left - origin.x, ly = ARect.top - origin.y;
    auto itemBitmap = CreateBmp32(w, h);
    TCanvas* ic = itemBitmap->Canvas();
    CopyRect(ic->Handle(), 0, 0, w, h, line, lx, ly);
    const bool enabled = item->Enabled();
    // The item looks highlighted when it is enabled and either selected or hot-lit.
    const bool highlighted = enabled && (State.Contains(odSelected) || State.Contains(odHotLight));
    const int menuItem = ValidSection(manager, L"MENUITEM");
    if (highlighted && menuItem >= 0)
        PaintItemToBitmap(menuItem, L"MENUITEM", MakeCacheInfo(line, lx, ly), 1, RECT{0, 0, w, h}, POINT{0, 0},
                          itemBitmap.get(), manager, -1, -1);
    const bool rtl = item->GetParentMenu() && item->GetParentMenu()->IsRightToLeft();
    int glyphWidth = 0;
    if (TCustomImageList* images = GlyphImages(item)) {
        glyphWidth = images->Width();
        // The glyph sits 3 pixels in from the reading side, left or right as the menu's direction
        // gives.
        const int gx = rtl ? w - 3 - glyphWidth : 3;
        images->Draw(ic, gx, (h - images->Height()) / 2, item->ImageIndex(), enabled);
    } else if (TBitmap* bmp = item->Bitmap(); bmp && !bmp->Empty()) {
        glyphWidth = bmp->Width();
        const int gx = rtl ? w - 3 - glyphWidth : 3;
        BitBlt(ic->Handle(), gx, (h - bmp->Height()) / 2, bmp->Width(), bmp->Height(), bmp->Canvas()->Handle(), 0, 0,
               SRCCOPY);
    }
    RECT tr{0, 0, w, h};
    // The text area starts past the glyph and its 3-pixel inset. Without a glyph, the caption is
    // centred across the whole item.
    if (glyphWidth > 0) {
        if (rtl)
            tr.right -= glyphWidth + 3;
        else
            tr.left += glyphWidth + 3;
    }
    SetItemFont(ic, item);
    UINT flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    if (State.Contains(odNoAccel)) flags |= DT_HIDEPREFIX;
    if (TCustomForm* form = OwnerForm(item); form && form->UseRightToLeftReading()) flags |= DT_RTLREADING;
    // The provider's section name wins. If the skin lacks that section, MENULINE is tried before
    // the caption is left undrawn.
    const std::wstring lineSection = menuLineSkin.empty() ? L"MENULINE" : menuLineSkin;
    int lineIndex = ValidSection(manager, lineSection);
    if (lineIndex < 0) lineIndex = ValidSection(manager, L"MENULINE");
    if (lineIndex >= 0)
        WriteSectionTextCompat(ic, item->Caption(), enabled, tr, flags, lineIndex, highlighted ? 1 : 0, manager);
    // smTopLine tells the user's handler that this is a menu line item.
    FOnDrawItem(item, ic, RECT{0, 0, w, h}, State, smTopLine);
    if (!enabled) {
        auto under = CreateBmp32(w, h);
        CopyRect(under->Canvas()->Handle(), 0, 0, w, h, line, lx, ly);
        // 102/255 is about 0.4, the same fade that disabled popup items get.
        BlendBitmapKeyed(itemBitmap.get(), 0, 0, under.get(), RECT{0, 0, w, h}, 102.0 / 255.0, clFuchsia);
    }
    BitBlt(ACanvas->Handle(), ARect.left, ARect.top, w, h, ic->Handle(), 0, 0, SRCCOPY);
    // The provider keeps the item drawn hot: nothing else draws it normal
    // when the mouse leaves the line for a caption button.
    if (SkinnedWindows().menuLineItemDrawn)
        SkinnedWindows().menuLineItemDrawn(OwnerForm(item), item, ARect, enabled && State.Contains(odHotLight));
}

// ---- The popup menu's background ---------------------------------------------------

void TsSkinableMenus::PrepareMenuBG(TMenuItem* Item, int Width, int Height, HWND Wnd) {
    TsSkinManager* manager = Manager();
    // Nothing is cached for a missing item or an empty size.
    if (!Item || Width <= 0 || Height <= 0) return;
    // 1. The extra line.
    if (!Designing() && !ExtraLineEventRunning) AskExtraLine(manager, Item);
    // 2. The bitmap and the glyph column's geometry.
    auto bmp = CreateBmp32(Width, Height);
    // The canvas stays locked through all the painting, until the Unlock just before the result is
    // cached.
    TCanvas* canvas = bmp->Canvas();
    canvas->Lock();
    // The glyph column is sized from the given item alone. MenuGlyphWidth and IconLineWidth keep
    // that size for the rest of the menu.
    const SIZE glyph = GlyphSize(Item);
    MenuGlyphWidth = glyph.cx;
    IconLineWidth = FMargin + glyph.cx + FSpacing;
    const int sbw = SkinBorderWidth();
    const bool extraShown = ExtraLineShown(manager);
    const int extra = extraShown ? manager->MenuSupport()->ExtraLineWidth() : 0;
    const int columnHeight = Height - 2 * sbw;
    // 3. Background, glyph column, border.
    const int mainMenu = ValidSection(manager, L"MAINMENU");
    // The background, glyph column and border are painted only when the skin has a MAINMENU
    // section. Otherwise the bitmap keeps only what step 4 adds.
    if (mainMenu >= 0) {
        const RECT all{0, 0, Width, Height};
        PaintItemBackground(mainMenu, L"MAINMENU", TCacheInfo{}, 0, all, POINT{0, 0}, bmp.get(), manager, -1, -1,
                            clFuchsia);
        // Right-aligned windows get no glyph column.
        const LONG_PTR exStyle = Wnd ? GetWindowLongPtrW(Wnd, GWL_EXSTYLE) : 0;
        if (!(exStyle & WS_EX_RIGHT)) {
            const std::wstring& icoLine = manager->MenuSupport()->IcoLineSkin();
            // An empty IcoLineSkin name means no column, without a lookup.
            const int column = icoLine.empty() ? -1 : ValidSection(manager, icoLine);
            // The column starts past the border and the extra line. With extra 20, sbw 2 and
            // IconLineWidth 21, it spans x 22 to 43 and y 2 to Height - 2.
            const RECT r{extra + sbw, sbw, extra + sbw + IconLineWidth, sbw + columnHeight};
            // The column is painted only when it is non-empty and fits inside the bitmap's width.
            if (column >= 0 && r.right > r.left && r.bottom > r.top && r.right <= Width)
                PaintItemToBitmap(column, icoLine, MakeCacheInfo(bmp.get()), 0, r, POINT{0, 0}, bmp.get(), manager, -1,
                                  -1);
        }
        // The border mask is drawn over both the background and the column.
        const int border = manager->GetMaskIndex(L"MAINMENU", L"BORDERSMASK");
        if (border >= 0)
            DrawMaskRect(bmp.get(), all, MakeCacheInfo(bmp.get()), manager->ma[static_cast<size_t>(border)], 0, false);
    }
    // 4. The extra line's strip.
    const int extraSection = extraShown ? ValidSection(manager, ExtraLineSection) : -1;
    // The strip is painted on its own bitmap and then copied in past the border.
    if (extraSection >= 0 && extra > 0 && columnHeight > 0) {
        auto strip = CreateBmp32(extra, columnHeight);
        PaintItemToBitmap(extraSection, ExtraLineSection, TCacheInfo{}, 0, RECT{0, 0, extra, columnHeight}, POINT{0, 0},
                          strip.get(), manager, -1, -1);
        TCanvas* sc = strip->Canvas();
        // Without a glyph, the text starts 12 pixels above the column's bottom. With a glyph, the
        // glyph takes that place and the text starts 8 pixels above the glyph. With a column
        // height of 300 and a 32-pixel glyph, the glyph is at y 256 and the text starts at 248.
        int textBottom = columnHeight - 12;
        if (ExtraLineGlyph && !ExtraLineGlyph->Empty()) {
            const int gx = (extra - ExtraLineGlyph->Width()) / 2;
            const int gy = columnHeight - 12 - ExtraLineGlyph->Height();
            sc->Draw(gx, gy, ExtraLineGlyph.get());
            textBottom = columnHeight - (ExtraLineGlyph->Height() + 20);
        }
        const TFont* ef = manager->MenuSupport()->ExtraLineFont();
        LOGFONTW lf{};
        // Copying at most LF_FACESIZE - 1 characters into the zeroed structure always leaves the
        // name terminated.
        wcsncpy(lf.lfFaceName, ef->Name().c_str(), LF_FACESIZE - 1);
        // A positive lfHeight takes the font's Size as a cell height.
        lf.lfHeight = ef->Size();
        lf.lfItalic = (ef->Style() & fsItalic) != 0;
        lf.lfUnderline = (ef->Style() & fsUnderline) != 0;
        lf.lfStrikeOut = (ef->Style() & fsStrikeOut) != 0;
        lf.lfCharSet = static_cast<BYTE>(ef->Charset());
        lf.lfWeight = FW_NORMAL;
        lf.lfEscapement = lf.lfOrientation = -2700;
        // The font is owned here and deleted at the end of the block.
        UniqueGdiObject<HFONT> font(CreateFontIndirectW(&lf));
        HDC sdc = sc->Handle();
        // The previous font is selected back before the owned font is deleted.
        const HGDIOBJ oldFont = SelectObject(sdc, font.get());
        SIZE ts{};
        // Because the text is turned a quarter, its cell height ts.cy is what spans the strip's
        // width. That is why the start x centres ts.cy.
        GetTextExtentPoint32W(sdc, ExtraLineCaption.c_str(), static_cast<int>(ExtraLineCaption.size()), &ts);
        SetBkMode(sdc, TRANSPARENT);
        // The text takes the font colour of the extra line's section.
        SetTextColor(sdc, ColorToRGB(manager->gd[static_cast<size_t>(extraSection)].FontColor.Color));
        SetTextAlign(sdc, TA_LEFT | TA_TOP);
        // Turned a quarter, the text runs upwards and its cell lies to the
        // right of the starting point.
        TextOutW(sdc, (extra - ts.cy) / 2, textBottom, ExtraLineCaption.c_str(),
                 static_cast<int>(ExtraLineCaption.size()));
        SelectObject(sdc, oldFont);
        // The strip is copied past the border at both edges.
        BitBlt(canvas->Handle(), sbw, sbw, extra, columnHeight, sdc, 0, 0, SRCCOPY);
    }
    // The glyph lives only from the request to this painting, and every call releases it.
    ExtraLineGlyph.reset();
    // 5. The region's cuts.
    ArOR.clear();
    // The region's corner cuts come from the border mask. The top corners start at row 0; the
    // bottom corners start at Height minus the mask's WB.
    const int border = manager ? manager->GetMaskIndex(L"MAINMENU", L"BORDERSMASK") : -1;
    if (border >= 0) {
        const TsMaskData& md = manager->ma[static_cast<size_t>(border)];
        AddCornerRgnRects(ArOR, Width, md, 0, false);
        AddCornerRgnRects(ArOR, Width, md, Height - md.WB, true);
    }
    // When the window is known, its border is drawn from the finished bitmap as well.
    if (Wnd) DrawWndBorder(Wnd, bmp.get());
    // 6. Into the cache.
    canvas->Unlock();
    // The entry records the first item, the window, and whether the extra line was shown. The
    // bitmap is moved into it, leaving the local empty.
    TacMenuInfo info;
    info.FirstItem = Item;
    info.Bmp = std::move(bmp);
    info.Wnd = Wnd;
    info.HaveExtraLine = extraShown;
    MenuInfoCache.push_back(std::move(info));
}
