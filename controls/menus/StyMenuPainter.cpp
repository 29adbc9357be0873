// Measuring and painting of styled menu items: popup items, separators and
// the items of a styled main menu's bar.
#include <algorithm>

#include "controls/menus/StyMenuEngine.h"
#include "controls/menus/StyPopupMenu.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/Forms.h"

// Stays null in normal runs, so MenuItemsRect asks the native menu for positions; once set,
// whatever it returns is used as the items' area unchanged.
RECT (*MenuItemsRectHook)(TMenuItem* item, HWND wnd) = nullptr;

namespace {

// What the platform keeps right of the items (the framing cuts it away).
constexpr int kRightCut = 17;

// The empty measurement is made before the raw handle is handed out, so the canvas has set up its
// DC, with the font just assigned, for the plain DrawTextW call in MeasureMenuItem.
HDC TextDc(TCanvas* canvas) {
    canvas->TextExtent(L"");
    return canvas->Handle();
}

// The parent item's SubMenuImages win over the menu's Images; null when neither exists.
TCustomImageList* ImagesOf(TMenuItem* item) {
    if (item->Parent() && item->Parent()->SubMenuImages()) return item->Parent()->SubMenuImages();
    TMenu* menu = item->GetParentMenu();
    return menu ? menu->Images() : nullptr;
}

bool HasBitmap(TMenuItem* item) { return !item->Bitmap()->Empty(); }

// Style, width and colour are set on every call because the pen is shared canvas state that
// earlier drawing may have left changed.
void PenLine(TCanvas* canvas, TColor color, int x1, int y1, int x2, int y2) {
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetColor(color);
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

// Draws a glyph bitmap (monochrome: its black in the canvas font colour)
// with the font colour set for the draw only.
void DrawGlyph(TCanvas* canvas, TBitmap* glyph, int x, int y, TColor colour) {
    // A null or empty glyph draws nothing; the old font colour is put back so text drawn
    // afterwards keeps its colour.
    if (!glyph || glyph->Empty()) return;
    const TColor old = canvas->Font()->Color();
    canvas->Font()->SetColor(colour);
    canvas->Draw(x, y, glyph);
    canvas->Font()->SetColor(old);
}

}  // namespace

// ---- measuring ----------------------------------------------------------------------

void MeasureMenuItem(TMenuItem* item, TCanvas* canvas, int& width, int& height, bool sideBarShown) {
    // Items of a menu without the styled interface leave width and height as the caller passed
    // them. Worked popup width: icon bar 24, text 80 wide, no shortcut or side bar: 24 + 15 + 80 +
    // 7 + 17 = 143.
    IStyledMenu* intf = ItemMenuIntf(item);
    if (!intf) return;
    TCustomStyMenuStyler* styler = intf->GetCurrentMenuStyler();
    const bool topLevel = IsMenuBarItem(item);
    // Hidden items measure 0 x 0 so they take no room.
    if (!item->Visible()) {
        width = 0;
        height = 0;
        return;
    }
    // For a menu-bar item the platform's menu height becomes the minimum height; every branch
    // below replaces the width.
    if (topLevel) {
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof(ncm);
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0)) {
            width = ncm.iMenuWidth;
            height = ncm.iMenuHeight;
        }
    }
    // Returns before the text, side bar and right cut are added, so a separator's size never
    // includes them.
    if (item->IsLine()) {
        height = styler->Separator()->Width() + 2;
        width = -2;
        return;
    }
    const int s = styler->IconBar()->Size();
    if (!topLevel) width = s;
    TCustomImageList* images = ImagesOf(item);
    // A popup item picks up the image list's height even with no image of its own, so every row of
    // a list-backed menu is at least that tall; a bar item only counts an actual image index, and
    // then takes the image's width.
    if (images && (item->ImageIndex() >= 0 || !topLevel)) {
        if (topLevel)
            width = images->Width();
        else
            height = std::max(height, images->Height());
    } else if (HasBitmap(item)) {
        if (topLevel)
            width = item->Bitmap()->Width();
        else
            height = std::max(height, item->Bitmap()->Height());
    } else {
        // With no glyph, the bar width of -7 cancels the +7 added with the text, so the width is
        // just the text's width; popup rows lose 3 pixels of height instead.
        if (topLevel)
            width = -7;
        else
            height -= 3;
    }
    if (!topLevel) {
        width += 15;
        height += 2;
    }
    // The shortcut text is appended straight after the caption and measured with it as a single
    // line.
    std::wstring text = CaptionLine(item);
    if (item->ShortCut() != 0) text += ShortCutText(item->ShortCut(), intf->GetIntlKeybShortCuts());
    // A plain menu's top item uses the root item's font, other items the styler's font, or the
    // selected item's font when the styler keeps the system font; otherwise the canvas font is
    // left as it is.
    if (IsPlainMenuTopItem(item)) {
        if (!styler->RootItem()->UseSystemFont()) canvas->Font()->Assign(styler->RootItem()->Font());
    } else if (!styler->UseSystemFont()) {
        canvas->Font()->Assign(styler->Font());
    } else if (!styler->SelectedItem()->UseSystemFont()) {
        canvas->Font()->Assign(styler->SelectedItem()->Font());
    }
    RECT r{};
    // DT_CALCRECT from an empty rect fills r with the text's extent and draws nothing.
    DrawTextW(TextDc(canvas), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    width += RectWidth(r) + 7;
    int textHeight = RectHeight(r) + 6;
    if (!topLevel) {
        if (item->ShortCut() & scWin) width += canvas->TextWidth(SWinKey);
        // Only items in the first column, with no break before them, get room for the side bar.
        if (sideBarShown && !HasBreakBefore(item))
            width += styler->SideBar()->Size() + styler->SideBar()->SplitterWidth();
        // Rounds the height up to even: 21 becomes 22, while 22 stays 22.
        height = ((height + 1) / 2) * 2;
        width += kRightCut;
        const std::wstring& caption = item->Caption();
        // The notes marker is the two characters backslash and n, not a newline. Each piece after
        // the first adds one notes-font line; e.g. "Open\\nRecent files" has two pieces and adds
        // one line height.
        if (intf->GetShowNotes() && caption.find(L"\\n") != std::wstring::npos) {
            canvas->Font()->Assign(styler->NotesFont());
            const int lineHeight = canvas->TextHeight(L"gh");
            int maxWidth = 0;
            size_t start = 0;
            for (;;) {
                // start skips both characters of the marker; the last piece runs to the caption's
                // end.
                const size_t at = caption.find(L"\\n", start);
                const std::wstring piece =
                    caption.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start);
                maxWidth = std::max(maxWidth, canvas->TextWidth(piece));
                if (at == std::wstring::npos) break;
                textHeight += lineHeight;
                start = at + 2;
            }
            // The widest notes piece sets a minimum width of its width plus the right cut, the
            // icon bar and 8 pixels.
            if (maxWidth > 0 && maxWidth + kRightCut + s + 8 > width) width = maxWidth + kRightCut + s + 8;
        }
    }
    // The final height is the larger of the glyph-based height and the text height plus its 6
    // pixels.
    height = std::max(height, textHeight);
}

// ---- painting -----------------------------------------------------------------------

RECT MenuItemsRect(TMenuItem* item, HWND wnd) {
    if (MenuItemsRectHook) return MenuItemsRectHook(item, wnd);
    RECT all{};
    TMenuItem* parent = item->Parent();
    // An item with no parent yields an empty rect.
    if (!parent) return all;
    // Hidden items are not in the native menu: only its own positions count,
    // and a position the platform cannot place adds nothing.
    HMENU menu = parent->Handle();
    // The result is in screen coordinates; UnionRect skips the empty starting rect, so the first
    // placed item sets the origin, and no placed item leaves the rect empty.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        RECT r{};
        if (GetMenuItemRect(wnd, menu, static_cast<UINT>(i), &r)) UnionRect(&all, &all, &r);
    }
    return all;
}

// Steps run in order: make room for the side bar, paint the side bar once per menu, paint the icon
// column and background behind the item, draw the item itself, then frame the menu window, so the
// frame is redrawn after every item.
void PaintMenuItem(TMenuItem* item, TCanvas* canvas, RECT r, bool sideBarShown, TOwnerDrawState state) {
    IStyledMenu* intf = ItemMenuIntf(item);
    if (!intf) return;
    TCustomStyMenuStyler* styler = intf->GetCurrentMenuStyler();
    TSideBar* bar = styler->SideBar();
    const bool side = sideBarShown && !HasBreakBefore(item);
    const int barWidth = bar->Size() + bar->SplitterWidth();
    // For a left bar the item starts after it; for a right bar the offset moves the left edge
    // back, so in effect only the right edge shrinks by the bar's width.
    if (side) {
        r.left += barWidth;
        if (bar->Position() == spRight) OffsetRect(&r, -barWidth, 0);
    }
    if (!IsMenuBarItem(item)) {
        // The items' area is moved to the origin and made relative to the menu window, so it
        // matches the item rects the DC is painted with.
        RECT menuRect = MenuItemsRect(item, WindowFromDC(canvas->Handle()));
        OffsetRect(&menuRect, -menuRect.left, -menuRect.top);
        menuRect.right -= kRightCut;
        // The strip covers the whole items' height, so painting it with the first visible item
        // alone is enough.
        if (side && IsFirstVisibleItem(item)) {
            RECT strip = menuRect;
            if (bar->Position() == spLeft)
                strip.right = strip.left + barWidth;
            else
                strip.left = strip.right - barWidth;
            PaintSideBar(intf, canvas, strip);
        }
        TIconBar* icon = styler->IconBar();
        // The icon column spans the whole menu height; the item's rect is passed with it, so each
        // item paints only its own part.
        const RECT iconRect{r.left, menuRect.top, r.left + icon->Size(), menuRect.bottom};
        DrawGradientSlice(nullptr, canvas, iconRect, r, icon->Color(), icon->ColorTo(), icon->GradientDirection());
        if (icon->SeparatorColor() != clNone)
            PenLine(canvas, icon->SeparatorColor(), iconRect.right - 1, iconRect.top, iconRect.right - 1,
                    iconRect.bottom);
        TBackground* back = styler->Background();
        RECT backRect = r;
        backRect.left = iconRect.right;
        const RECT fullRect{iconRect.right, menuRect.top, r.right, menuRect.bottom};
        // With margins the item's area is first filled in the plain colour, then the gradient goes
        // into the rect inset by the margins; e.g. MarginX 2 narrows it by 2 on each side.
        if (back->MarginX() > 0 || back->MarginY() > 0) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(back->Color());
            canvas->FillRect(backRect);
            InflateRect(&backRect, -back->MarginX(), -back->MarginY());
        }
        DrawGradientSlice(nullptr, canvas, fullRect, backRect, back->Color(), back->ColorTo(),
                          back->GradientDirection());
        // The styler's picture cache is repainted only when its size differs from the items' area;
        // each item then copies its own rect from it at the same coordinates.
        if (back->HasPicture()) {
            TBitmap* cache = styler->BackgroundBitmap();
            if (cache->Width() != RectWidth(menuRect) || cache->Height() != RectHeight(menuRect)) {
                cache->SetSize(RectWidth(menuRect), RectHeight(menuRect));
                PaintBackground(cache->Canvas(), menuRect, back, false);
            }
            canvas->SetCopyMode(cmSrcCopy);
            canvas->CopyRect(backRect, cache->Canvas(), backRect);
        }
    }
    DrawMenuItem(intf, item, canvas, state, r);
    FramePopupMenuWindow(item, canvas);
}

void DrawMenuItem(IStyledMenu* menu, TMenuItem* item, TCanvas* canvas, TOwnerDrawState state, RECT r) {
    if (item->IsLine())
        DrawSeparatorItem(menu, item, canvas, state, r);
    else
        DrawNormalItem(menu, item, canvas, state, r);
}

void DrawSeparatorItem(IStyledMenu* menu, TMenuItem*, TCanvas* canvas, TOwnerDrawState, RECT r) {
    TCustomStyMenuStyler* styler = menu->GetCurrentMenuStyler();
    TSeparator* sep = styler->Separator();
    r.left += styler->IconBar()->Size();
    // Centres a line w pixels thick: for top 0, height 5 and w 3, mid is 2 and the line covers
    // rows 1 to 3; for w 2, rows 1 and 2.
    const int mid = r.top + RectHeight(r) / 2;
    const int w = sep->Width();
    const RECT line{r.left, mid - w / 2, r.right, mid + (w + 1) / 2};
    DrawGradientLine(nullptr, canvas, line, sep->Color(), sep->ColorTo(), sep->GradientDirection(), sep->GradientType(),
                     sep->GradientWidth(), sep->Margin());
}

namespace {

// At most one of hasImage, hasBitmap and checkGlyph is true: an in-range image wins over the
// bitmap, and the check glyph is used only when the item has neither.
struct GlyphFacts {
    TCustomImageList* images = nullptr;
    bool hasImage = false;
    bool hasBitmap = false;
    bool checkGlyph = false;
};

GlyphFacts FactsOf(TMenuItem* item) {
    GlyphFacts f;
    f.images = ImagesOf(item);
    // An image index outside the list counts as no image, so a bitmap or check glyph can take its
    // place.
    f.hasImage = f.images && item->ImageIndex() >= 0 && item->ImageIndex() < f.images->Count();
    f.hasBitmap = HasBitmap(item) && !f.hasImage;
    f.checkGlyph = item->Checked() && !f.hasImage && !f.hasBitmap;
    return f;
}

// The check box behind a glyph, image or bitmap.
void DrawCheckBox(TCustomStyMenuStyler* styler, TCanvas* canvas, const RECT& box, TOwnerDrawState state, bool radio) {
    const bool selected = state.Contains(odSelected);
    const bool fill = !state.Contains(odDisabled);
    if (selected) {
        TSelectedItem* s = styler->SelectedItem();
        if (radio)
            DrawGradientRect(nullptr, canvas, box, s->RadioColor(), s->RadioColorTo(), s->RadioGradientDirection(),
                             s->RadioBorder(), fill);
        else
            DrawGradientRect(nullptr, canvas, box, s->CheckColor(), s->CheckColorTo(), s->CheckGradientDirection(),
                             s->CheckBorder(), fill);
    } else {
        TIconBar* s = styler->IconBar();
        if (radio)
            DrawGradientRect(nullptr, canvas, box, s->RadioColor(), s->RadioColorTo(), s->RadioGradientDirection(),
                             s->RadioBorder(), fill);
        else
            DrawGradientRect(nullptr, canvas, box, s->CheckColor(), s->CheckColorTo(), s->CheckGradientDirection(),
                             s->CheckBorder(), fill);
    }
}

// The menu's image, or for a disabled item of a menu with disabled images
// the image from those, drawn as enabled.
void DrawImageOf(TMenuItem* item, TCustomImageList* images, TCanvas* canvas, int x, int y) {
    TCustomImageList* source = images;
    bool enabled = item->Enabled();
    auto* popup = dynamic_cast<TStyPopupMenu*>(item->GetParentMenu());
    // The index is checked against the list actually drawn from, which may be the disabled list,
    // so an index outside it draws nothing.
    if (!enabled && popup && popup->DisabledImages()) {
        source = popup->DisabledImages();
        enabled = true;
    }
    if (item->ImageIndex() >= 0 && item->ImageIndex() < source->Count())
        source->Draw(canvas, x, y, item->ImageIndex(), enabled);
}

// Steps run in order: selection background, glyph square, submenu arrow, caption centred
// vertically, shortcut aligned right.
void DrawPopupItem(IStyledMenu* menu, TMenuItem* item, TCanvas* canvas, TOwnerDrawState state, RECT r) {
    TCustomStyMenuStyler* styler = menu->GetCurrentMenuStyler();
    TSelectedItem* sel = styler->SelectedItem();
    const int s = styler->IconBar()->Size();
    if (state.Contains(odSelected))
        DrawMirrorRect(nullptr, canvas, r, sel->Color(), sel->ColorTo(), sel->ColorMirror(), sel->ColorMirrorTo(),
                       sel->GradientDirection(), sel->BorderColor(), true);
    const UINT flags = DT_LEFT | DT_EXPANDTABS | DT_SINGLELINE;
    // The glyph box is the icon column less 1 pixel top and bottom, cut to a centred square of the
    // shorter side: a 24 wide, 22 high item gives 20 x 20.
    RECT glyphRect{r.left, r.top + 1, r.left + s, r.bottom - 1};
    const int size = std::min(RectWidth(glyphRect), RectHeight(glyphRect));
    CenterRect(glyphRect, size, size);
    const GlyphFacts f = FactsOf(item);
    if (f.hasImage || f.hasBitmap || f.checkGlyph) {
        RECT imageRect = glyphRect;
        if (item->Checked()) DrawCheckBox(styler, canvas, glyphRect, state, false);
        if (f.hasImage) {
            CenterRect(imageRect, f.images->Width(), f.images->Height());
            DrawImageOf(item, f.images, canvas, imageRect.left, imageRect.top);
        } else if (f.checkGlyph) {
            // The glyph is copied so transparency is set on the copy, not on the styler's shared
            // bitmap; when selected, the selection border is drawn again over the box.
            TBitmap* glyph = item->RadioItem() ? styler->Glyphs()->Radio() : styler->Glyphs()->Check();
            CenterRect(imageRect, glyph->Width(), glyph->Height());
            TBitmap copy;
            copy.Assign(glyph);
            copy.SetTransparent(true);
            DrawCheckBox(styler, canvas, glyphRect, state, item->RadioItem());
            if (state.Contains(odSelected))
                DrawGradientRect(nullptr, canvas, r, clNone, clNone, StyMenuUtil::gdVertical, sel->BorderColor(), false);
            DrawGlyph(canvas, &copy, imageRect.left, imageRect.top, clBtnText);
        } else {
            TBitmap* bmp = item->Bitmap();
            CenterRect(imageRect, bmp->Width(), bmp->Height());
            // Transparency is set on the item's own bitmap, and the setting stays on it after
            // drawing.
            bmp->SetTransparentMode(tmAuto);
            bmp->SetTransparent(true);
            canvas->Draw(imageRect.left, imageRect.top, bmp);
        }
    }
    if (item->Count() > 0) {
        // No arrow is drawn for right-to-left menus on systems with Middle East support enabled.
        const bool mirrored = StyMenuSystemMetric(SM_MIDEASTENABLED) != 0 && item->GetParentMenu() &&
                              item->GetParentMenu()->BiDiMode() == bdRightToLeft;
        if (!mirrored) {
            // For top 0 and bottom 22, y is 8; the 3 x 6 box 8 pixels in from the right is then
            // centred on the arrow glyph's size.
            const int y = (r.top + r.bottom - 5) / 2;
            RECT arrow{r.right - 8, y, r.right - 5, y + 6};
            TBitmap* glyph = styler->Glyphs()->SubMenu();
            CenterRect(arrow, glyph->Width(), glyph->Height());
            DrawGlyph(canvas, glyph, arrow.left, arrow.top, clBlack);
        }
    }
    r.left += s + 8;
    if (state.Contains(odDefault)) canvas->Font()->SetStyle(canvas->Font()->Style() | fsBold);
    const RECT itemRect = r;
    // The first pass only measures; the offset centres the caption vertically: a 22 high row and
    // 16 high text move it down 3.
    DrawItemText(item, canvas, item->Caption(), flags | DT_CALCRECT | DT_NOCLIP, state, r);
    OffsetRect(&r, 0, (RectHeight(itemRect) - RectHeight(r)) / 2);
    DrawItemText(item, canvas, item->Caption(), flags, state, r);
    if (item->ShortCut() != 0) {
        // The shortcut keeps the caption's centred top and sits 10 pixels in from the item's right
        // edge.
        r.right = itemRect.right - 10;
        DrawItemText(item, canvas, ShortCutText(item->ShortCut(), menu->GetIntlKeybShortCuts()), DT_RIGHT, state, r);
    }
}

// The active MDI child of a form, when it is maximised in its client.
bool MaximisedMDIChild(TCustomForm* form, TCustomForm*& child) {
    // child is set even when false is returned: to the form itself, or to an MDI form's active
    // child (possibly null).
    child = form;
    if (form->FormStyle() == fsMDIForm) child = form->ActiveMDIChild();
    if (!child || child->FormStyle() != fsMDIChild) return false;
    BOOL maximised = FALSE;
    // WM_MDIGETACTIVE goes to the MDI client, the child's parent, which writes the maximised flag
    // through lParam.
    SendMessageW(GetParent(child->Handle()), WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
    return maximised != FALSE;
}

// False when the bar's background could not be painted (no owner window).
bool DrawBarBackground(TCustomStyMenuStyler* styler, TMenuItem* item, TCanvas* canvas, TOwnerDrawState state,
                       const RECT& r) {
    TRootItem* root = styler->RootItem();
    // Uses a mirror fill only when the mirror colour is set, otherwise a plain gradient; the whole
    // item is filled with a border.
    if (state.Contains(odSelected) || state.Contains(odHotLight)) {
        const bool selected = state.Contains(odSelected);
        const TColor c = selected ? root->SelectedColor() : root->HoverColor();
        const TColor cTo = selected ? root->SelectedColorTo() : root->HoverColorTo();
        const TColor m = selected ? root->SelectedColorMirror() : root->HoverColorMirror();
        const TColor mTo = selected ? root->SelectedColorMirrorTo() : root->HoverColorMirrorTo();
        const StyMenuUtil::TGradientDirection d = selected ? root->SelectedGradientDirection() : root->HoverGradientDirection();
        const TColor border = selected ? root->SelectedBorderColor() : root->HoverBorderColor();
        if (m == clNone)
            DrawGradientRect(nullptr, canvas, r, c, cTo, d, border, true);
        else
            DrawMirrorRect(nullptr, canvas, r, c, cTo, m, mTo, d, border, true);
        // A selected item with an open, non-empty submenu gets its bottom row in the background
        // colour, joining the gap FramePopupMenuWindow leaves in the drop-down's frame.
        if (selected && item->Count() > 0 && GetMenuItemCount(item->Handle()) > 0)
            PenLine(canvas, styler->Background()->Color(), r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
        return true;
    }
    // A root colour of clNone paints nothing and still counts as success.
    if (root->Color() == clNone) return true;
    TMenu* menu = item->GetParentMenu();
    HWND wnd = MenuOwnerWindow(menu);
    if (!wnd || !IsWindow(wnd)) return false;
    RECT client{}, window{};
    GetClientRect(wnd, &client);
    GetWindowRect(wnd, &window);
    // band spans the owner's client area in window coordinates horizontally, and the item's rows
    // vertically.
    POINT tl{client.left, client.top}, br{client.right, client.bottom};
    ClientToScreen(wnd, &tl);
    ClientToScreen(wnd, &br);
    RECT band{tl.x - window.left, r.top, br.x - window.left, r.bottom};
    RECT slice = r;
    // The last item's slice runs to the client's right edge, so the bar's gradient fills past it,
    // less the caption buttons of a maximised MDI child: e.g. three icons at 18 pixels each take
    // 54.
    if (IsLastBarItem(item)) {
        slice.right = band.right;
        auto* form = dynamic_cast<TCustomForm*>(menu->Owner());
        TCustomForm* child = nullptr;
        if (form && MaximisedMDIChild(form, child)) {
            int icons = 0;
            for (TBorderIcon b : {biMinimize, biMaximize, biSystemMenu})
                if (child->BorderIcons().Contains(b)) ++icons;
            slice.right -= StyMenuSystemMetric(SM_CXMENUSIZE) * icons;
        }
        HWND w = WindowFromDC(canvas->Handle());
        // Otherwise the slice grows by the DC window's client width minus the band's width, and
        // the band by that plus 50 unless that would shrink it: client 500 and band 480 grow the
        // slice by 20 and the band by 70.
        if (!w || !IsWindow(w) || (form && form->HandleAllocated() && w == form->Handle())) {
            band.right += 100;
        } else {
            RECT wc{};
            GetClientRect(w, &wc);
            const int cw = RectWidth(wc), bw = RectWidth(band);
            slice.right += cw - bw;
            band.right = std::max(band.right, band.right + cw - bw + 50);
        }
    } else {
        // Items before the last paint only their own rect, against a band 100 pixels wider than
        // the client.
        band.right += 100;
    }
    DrawGradientSlice(nullptr, canvas, band, slice, root->Color(), root->ColorTo(), root->GradientDirection());
    return true;
}

// Nothing is drawn when the background failed. Unlike popup items, bar items get no check glyph,
// only a check box behind an image or bitmap.
void DrawBarItem(IStyledMenu* menu, TMenuItem* item, TCanvas* canvas, TOwnerDrawState state, RECT r) {
    TCustomStyMenuStyler* styler = menu->GetCurrentMenuStyler();
    if (!DrawBarBackground(styler, item, canvas, state, r)) return;
    const int s = styler->IconBar()->Size();
    RECT glyphRect{r.left, r.top + 1, r.left + s, r.bottom - 1};
    const int size = std::min(RectWidth(glyphRect), RectHeight(glyphRect));
    CenterRect(glyphRect, size, size);
    const GlyphFacts f = FactsOf(item);
    int textLeft = r.left;
    if (f.hasImage || f.hasBitmap) {
        if (item->Checked()) DrawCheckBox(styler, canvas, glyphRect, state, false);
        RECT imageRect = glyphRect;
        if (f.hasImage) {
            CenterRect(imageRect, f.images->Width(), f.images->Height());
            // The image is centred in the glyph square and then moved so its left edge sits 6
            // pixels into the item.
            OffsetRect(&imageRect, r.left + 6 - imageRect.left, 0);
            DrawImageOf(item, f.images, canvas, imageRect.left, imageRect.top);
            textLeft += f.images->Width();
        } else {
            TBitmap* bmp = item->Bitmap();
            // The square is moved first, so the bitmap ends up centred in a square that starts 6
            // pixels into the item.
            OffsetRect(&imageRect, r.left + 6 - imageRect.left, 0);
            CenterRect(imageRect, bmp->Width(), bmp->Height());
            bmp->SetTransparentMode(tmAuto);
            bmp->SetTransparent(true);
            canvas->Draw(imageRect.left, imageRect.top, bmp);
            textLeft += bmp->Width();
        }
    }
    const UINT flags = DT_CENTER | DT_EXPANDTABS | DT_SINGLELINE;
    if (state.Contains(odDefault)) canvas->Font()->SetStyle(canvas->Font()->Style() | fsBold);
    RECT text{textLeft, r.top, r.right, r.bottom};
    const RECT itemRect = text;
    DrawItemText(item, canvas, item->Caption(), flags | DT_CALCRECT | DT_NOCLIP, state, text);
    OffsetRect(&text, 0, (RectHeight(itemRect) - RectHeight(text)) / 2);
    // Measuring shrank text to the caption's width; the right edge is restored so DT_CENTER
    // centres across the rest of the item.
    text.right = r.right;
    DrawItemText(item, canvas, item->Caption(), flags, state, text);
}

}  // namespace

void DrawNormalItem(IStyledMenu* menu, TMenuItem* item, TCanvas* canvas, TOwnerDrawState state, RECT r) {
    if (IsMenuBarItem(item))
        DrawBarItem(menu, item, canvas, state, r);
    else
        DrawPopupItem(menu, item, canvas, state, r);
}

bool IsLastBarItem(TMenuItem* item) {
    if (!IsMenuBarItem(item)) return false;
    TMenu* menu = item->GetParentMenu();
    TMenuItem* bar = item->Parent();
    HWND owner = MenuOwnerWindow(menu);
    const int index = item->MenuIndex();
    // A next item on another row with a non-zero width means this item ends a wrapped row of the
    // bar, and so counts as last.
    if (index < bar->Count() - 1 && dynamic_cast<TWinControl*>(menu->Owner()) && owner) {
        TMenuItem* next = bar->Items(index + 1);
        RECT mine{}, theirs{};
        GetMenuItemRect(owner, menu->Handle(), static_cast<UINT>(VisibleIndexOf(item)), &mine);
        GetMenuItemRect(owner, menu->Handle(), static_cast<UINT>(VisibleIndexOf(next)), &theirs);
        if (mine.top != theirs.top && RectWidth(theirs) != 0) return true;
    }
    HMENU native = owner ? GetMenu(owner) : nullptr;
    if (!native) return false;
    bool last = false;
    // Scans the native bar from the end for the last owner-drawn entry, skipping any other
    // entries, and matches it by command ID or by submenu handle.
    for (int i = GetMenuItemCount(native) - 1; i >= 0; --i) {
        MENUITEMINFOW mii{};
        mii.cbSize = sizeof(mii);
        mii.fMask = MIIM_TYPE | MIIM_ID | MIIM_SUBMENU;
        if (!GetMenuItemInfoW(native, static_cast<UINT>(i), TRUE, &mii) || !(mii.fType & MFT_OWNERDRAW)) continue;
        last = mii.wID == item->Command() || (item->Count() > 0 && mii.hSubMenu == item->Handle());
        break;
    }
    if (Win32Platform == VER_PLATFORM_WIN32_WINDOWS) UpdateWindow(owner);
    return last;
}

HWND MenuOwnerWindow(TMenu* menu) {
    if (!menu) return nullptr;
    auto* form = dynamic_cast<TCustomForm*>(menu->Owner());
    // An MDI child's menu is shown in the MDI frame: the child's parent is the MDI client, whose
    // parent is the frame.
    if (form && form->FormStyle() == fsMDIChild && form->HandleAllocated()) return GetParent(GetParent(form->Handle()));
    return menu->WindowHandle();
}
