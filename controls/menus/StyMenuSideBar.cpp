// The side bar: which menu windows show it and how it is painted.
#include <cmath>

#include "controls/menus/StyMenuEngine.h"
#include "toolkit/graphics/GdiScopes.h"

// Decides whether the menu window holding item gets a side bar strip. It is false when the item's
// menu has no styled interface or styler, or when the bar is hidden. Otherwise the bar's VisibleIn
// setting picks the rule, and a value matching no case also gives false.
bool SideBarShownFor(TMenuItem* item) {
    IStyledMenu* intf = ItemMenuIntf(item);
    if (!intf || !intf->GetCurrentMenuStyler()) return false;
    TSideBar* bar = intf->GetCurrentMenuStyler()->SideBar();
    if (!bar->Visible()) return false;
    TMenuItem* parent = item->Parent();
    switch (bar->VisibleIn()) {
        // On a main menu, only the drop-down of the first visible bar item qualifies. On any other
        // menu, only items sitting directly under a menu that is not the styled popup qualify.
        case viFirstVisible:
            if (dynamic_cast<TMainMenu*>(item->GetParentMenu()))
                return parent && IsMenuBarItem(parent) && IsFirstVisibleItem(parent);
            return IsPlainMenuTopItem(item);
        // Items directly under a popup menu, or items whose parent is a main-menu bar item: the
        // first drop-down level only.
        case viFirstLevel:
            return dynamic_cast<TPopupMenu*>(item->GetParentComponent()) != nullptr ||
                   (parent && dynamic_cast<TMainMenu*>(parent->GetParentComponent()) != nullptr);
        // Every window except the menu bar itself.
        case viAnyLevel: return !IsMenuBarItem(item);
    }
    return false;
}

// Centres text of thickness textHeight across a bar barSize wide, rounding (x - 0.5) to nearest.
// For example, 30 and 14 give 7.5, which lrint rounds to 8 since ties go to even under the default
// rounding mode; 31 and 14 give 8.0, which stays 8.
int SideBarCaptionX(int barSize, int textHeight) {
    return static_cast<int>(std::lrint((barSize - textHeight) / 2.0 - 0.5));
}

namespace {

// Draws the caption with a font turned a quarter turn. Highlight and shadow copies are drawn
// first, offset by Depth, so the main text lands on top of them.
void PaintCaption(TSideBar* bar, TCanvas* canvas, const RECT& strip) {
    canvas->Font()->Assign(bar->Font());
    const int angle = bar->Direction() == dUpToDown ? -90 : 90;
    UniqueGdiObject<HFONT> rotated(CreateRotatedFont(bar->Font(), angle));
    HDC dc = canvas->Handle();
    // rotated is declared before selected, so the scope ends and deselects the font before the
    // font object is destroyed.
    const SelectionScope selected(dc, rotated.get());
    SetBkMode(dc, TRANSPARENT);
    const std::wstring& caption = bar->Caption();
    SIZE extent{};
    // Measured with the rotated font selected. cx is then used as the caption's run along the
    // strip, and cy as its thickness across it.
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    const int cx = extent.cx, cy = extent.cy;
    const int height = RectHeight(strip);
    int x = SideBarCaptionX(bar->Size(), cy);
    int y = 0;
    const bool downToUp = bar->Direction() == dDownToUp;
    // Centred: (height + cx) / 2 - 0.5, rounded. For example, height 200 and cx 80 give 139.5,
    // which rounds to 140.
    if (bar->Alignment() == taCenter) {
        y = static_cast<int>(std::lrint((height + cx) / 2.0 - 0.5));
    } else if ((bar->Alignment() == taRightJustify) == downToUp) {
        y = bar->OffsetY() + cx;
    } else {
        // The remaining cases sit OffsetY above the bottom, and move further up by the picture's
        // height when the bar image is anchored at the bottom.
        y = height - bar->OffsetY();
        TBackground* image = bar->Image();
        if (image->HasPicture() && (image->Position() == bpBottomLeft || image->Position() == bpBottomRight))
            y -= image->ImageIfAny()->Graphic()->Height();
    }
    // For up-to-down text the reference point moves back by the caption length and across by its
    // thickness plus one, so both directions fill the same band of the strip.
    if (!downToUp) {
        y -= cx;
        x += cy + 1;
    }
    x += strip.left;
    y += strip.top;
    RECT clip = strip;
    // The clip is one pixel taller than the strip. ETO_CLIPPED keeps every copy, including the
    // offset ones, inside it.
    clip.bottom += 1;
    auto out = [&](int px, int py, TColor color) {
        // ColorToRGB resolves system colours; the mask keeps only the three colour bytes.
        SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFF);
        ExtTextOutW(dc, px, py, ETO_CLIPPED, &clip, caption.c_str(), static_cast<UINT>(caption.size()), nullptr);
    };
    // The highlight copy goes Depth left and down; the shadow copy goes Depth right and up.
    if (bar->HighlightColor() != clNone) out(x - bar->Depth(), y + bar->Depth(), bar->HighlightColor());
    if (bar->ShadowColor() != clNone) out(x + bar->Depth(), y - bar->Depth(), bar->ShadowColor());
    out(x, y, bar->Font()->Color());
    // Leaves the DC in opaque mode afterwards.
    SetBkMode(dc, OPAQUE);
}

}  // namespace

// Paints the strip in a fixed layer order: background, then image, caption, border and splitter
// band. Each later layer draws over the earlier ones.
void PaintSideBar(IStyledMenu* menu, TCanvas* canvas, const RECT& stripRect) {
    TSideBar* bar = menu->GetCurrentMenuStyler()->SideBar();
    // The bar is told the strip height before anything is drawn.
    bar->SetPopupHeight(RectHeight(stripRect));
    PaintBackground(canvas, stripRect, bar->Background(), true);
    // The image layer needs both a colour other than clNone and a picture.
    if (bar->Image()->Color() != clNone && bar->Image()->HasPicture())
        PaintBackground(canvas, stripRect, bar->Image(), true);
    PaintCaption(bar, canvas, stripRect);
    const bool left = bar->Position() == spLeft;
    if (bar->BorderColor() != clNone) {
        RECT border = stripRect;
        // The border leaves out the splitter band, which sits on the inner edge: the right edge
        // for a left bar, the left edge otherwise.
        if (left)
            border.right -= bar->SplitterWidth();
        else
            border.left += bar->SplitterWidth();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(bar->BorderColor());
        canvas->FrameRect(border);
    }
    if (bar->SplitterColor() != clNone) {
        RECT band = stripRect;
        if (left)
            band.left = band.right - bar->SplitterWidth();
        else
            band.right = band.left + bar->SplitterWidth();
        // A null bitmap makes the gradient line draw straight onto the canvas.
        DrawGradientLine(nullptr, canvas, band, bar->SplitterColor(), bar->SplitterColorTo(), StyMenuUtil::gdVertical,
                         bar->SplitterGradientType(), bar->SplitterGradientWidth(), bar->SplitterMargin());
    }
}
