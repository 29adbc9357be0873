/*
 * Paints parts that skinned controls share. PaintControlBorder draws a control's border mask into
 * its cache bitmap over the parent's background, which ParentBackgroundOf takes from the parent
 * and shifts into the control's coordinates. It then copies the border band to the target context.
 * DrawToolButtonImage reads a tool bar's and a button's published properties to place and draw the
 * button's image. The rest are plain GDI and layout helpers, and the skip list of window classes
 * exists between InitializeControlPartPainting and FinalizeControlPartPainting.
 */
#include "skin/painting/ControlPartPainting.h"

#include <algorithm>

#include "imaging/AlphaComposition.h"
#include "imaging/AlphaImageList.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/ParentBackground.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/WinControl.h"

std::unique_ptr<TStringList> SkipWindowClasses;

void InitializeControlPartPainting() {
    SkipWindowClasses = std::make_unique<TStringList>();
    // Sorting is switched on before the names are added, so the list holds them in order from the
    // start.
    SkipWindowClasses->SetSorted(true);
    SkipWindowClasses->Add(L"TApplication");
    SkipWindowClasses->Add(L"TfcPopup");
}

void FinalizeControlPartPainting() { SkipWindowClasses.reset(); }

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The parent's background as a painter of the control's cache takes it:
// a bitmap's offset counts from the control's own origin.
TCacheInfo ParentBackgroundOf(TControl* control) {
    TCacheInfo ci;
    TWinControl* parent = control ? control->Parent() : nullptr;
    // Without a parent the fill colour is clFuchsia, the marker the item painters read as no known
    // background.
    if (!parent) {
        ci.FillColor = clFuchsia;
        return ci;
    }
    TBackgroundInfo info;
    GetBgInfoFromControl(info, parent, false);
    BgInfoToCacheInfo(info, ci);
    // Shifting by the control's place in its parent makes cache pixel (x, y) read parent pixel (x
    // + Left, y + Top) plus the parent's own offset; a control at Left 10 reads its column 0 from
    // parent column 10.
    ci.X += control->Left();
    ci.Y += control->Top();
    return ci;
}

// tbsDropDown of the tool button's Style.
constexpr int64_t kDropDownStyle = 2;
// The left edge of a list-style bar's image.
constexpr int kListImageLeft = 5;
// How far a drop-down button's image moves left, for the arrow.
constexpr int kDropDownShift = 8;

}  // namespace

void PaintControlBorder(HDC DC, const RECT& R, int BorderWidth, TsCommonData* CommonData, int State, RECT& ClientRect) {
    if (!CommonData) return;
    TsSkinManager* manager = CommonData->SkinManager();
    TControl* control = CommonData->FOwnerControl;
    auto* winControl = dynamic_cast<TWinControl*>(control);
    HWND wnd = winControl && winControl->HandleAllocated() ? winControl->Handle() : nullptr;
    const TColor c = CommonData->StateBgColor(State, wnd);
    const TCacheInfo ci = ParentBackgroundOf(control);
    const int w = Width(R), h = Height(R);

    // Only a border index inside the manager's mask list counts as a mask; without one the
    // BorderWidth strips go straight onto DC and ClientRect is left as passed.
    const bool hasMask =
        manager && CommonData->BorderIndex >= 0 && CommonData->BorderIndex < static_cast<int>(manager->ma.size());
    if (!hasMask) {
        if (BorderWidth > 0) FillBorderStrips(DC, R, BorderWidth, BorderWidth, BorderWidth, BorderWidth, c);
        return;
    }
    CommonData->SizeCacheBmp();
    TBitmap* cache = CommonData->FCacheBmp.get();
    const TsMaskData& md = manager->ma[static_cast<size_t>(CommonData->BorderIndex)];
    // A type-1 mask blends with what lies under it, so its four bands get the background first:
    // the parent's pixels when its bitmap is ready, else the state colour.
    if (md.MaskType == 1) {
        if (ci.Ready && ci.Bmp) {
            // The four bands from the parent's bitmap behind them.
            HDC dst = cache->Canvas()->Handle();
            HDC src = ci.Bmp->Canvas()->Handle();
            const RECT bands[] = {{R.left, R.top, R.right, R.top + md.WT},
                                  {R.left, R.top + md.WT, R.left + md.WL, R.bottom},
                                  {R.left + md.WL, R.bottom - md.WB, R.right, R.bottom},
                                  {R.right - md.WR, R.top + md.WT, R.right, R.bottom - md.WB}};
            for (const RECT& b : bands)
                if (Width(b) > 0 && Height(b) > 0)
                    BitBlt(dst, b.left, b.top, Width(b), Height(b), src, b.left + ci.X, b.top + ci.Y, SRCCOPY);
            GdiFlush();
        } else {
            FillFrame32(cache, R, md.WL, md.WT, md.WR, md.WB, ColorToRGB(c));
        }
    }
    int state = State;
    // The state is capped at the section's last state and at 0, so a state past what the skin
    // defines paints the last one.
    if (manager->IsValidSkinIndex(CommonData->SkinIndex))
        state = std::min(state, manager->gd[static_cast<size_t>(CommonData->SkinIndex)].States - 1);
    DrawMaskRect(cache, R, ci, md, std::max(state, 0), true);
    ClientRect = {R.left + md.WL, R.top + md.WT, R.right - md.WR, R.bottom - md.WB};
    if (BorderWidth <= 0) return;

    // The colour bands reach from the mask's inner edge out to BorderWidth and vanish where the
    // mask is wider: BorderWidth 3, WL 1, w 20, WR 1 gives min(3, 19) - 1 = 2 columns.
    const int left = std::max(0, std::min(BorderWidth, w - md.WR) - md.WL);
    const int top = std::max(0, std::min(BorderWidth, h - md.WB) - md.WT);
    const int right = std::max(0, std::min(BorderWidth, w - md.WL) - md.WR);
    const int bottom = std::max(0, std::min(BorderWidth, h - md.WT) - md.WB);
    FillFrame32(cache, ClientRect, left, top, right, bottom, ColorToRGB(c));
    // ClientRect then follows BorderWidth, capped at half the size so it cannot invert: w 4 with
    // BorderWidth 3 gives bx 2 and zero width.
    const int bx = std::min(BorderWidth, w / 2), by = std::min(BorderWidth, h / 2);
    ClientRect = {R.left + bx, R.top + by, R.right - bx, R.bottom - by};
    HDC cacheDc = cache->Canvas()->Handle();
    if (DC != cacheDc) BitBltBorder(DC, R.left, R.top, w, h, cacheDc, R.left, R.top, BorderWidth);
}

int ToolButtonState(TCustomDrawState State) {
    if ((State & ~static_cast<TCustomDrawState>(cdsDisabled)) == 0) return 0;
    if (State & (cdsSelected | cdsChecked)) return 2;
    return 1;
}

void DrawToolButtonImage(TWinControl* Bar, TControl* Button, TCustomDrawState State, int, int, TBitmap* Bmp) {
    if (!Bar || !Button || !Bmp) return;
    // The properties are read by name; ImageIndex defaults to -1, so a button without one, like a
    // bar without Images, draws nothing.
    auto* images = dynamic_cast<TCustomImageList*>(ReadObjectProp(Bar, L"Images"));
    if (!images) return;
    const int index = static_cast<int>(ReadOrdProp(Button, L"ImageIndex", -1));
    if (index < 0) return;
    const int state = ToolButtonState(State);

    int x = 0, y = 0;
    // List bars put the image at column 5, centred vertically; other bars centre it, move a
    // drop-down button's image 8 left for its arrow and leave room below for a caption of
    // TextHeight("A") + 3. A drop-down button 39 wide with 16-pixel images gives (39 - 16) / 2 - 8
    // + 1 = 4.
    if (ReadOrdProp(Bar, L"List", 0) != 0) {
        x = kListImageLeft;
        y = (Button->Height() - images->Height()) / 2;
    } else {
        const int shift = ReadOrdProp(Button, L"Style", 0) == kDropDownStyle ? kDropDownShift : 0;
        const int captions = ReadOrdProp(Bar, L"ShowCaptions", 0) != 0 ? Bmp->Canvas()->TextHeight(L"A") + 3 : 0;
        x = (Button->Width() - images->Width()) / 2 - shift + 1;
        y = (Button->Height() - images->Height() - captions) / 2;
    }
    if (state == 2) ++x, ++y;

    TCustomImageList* list = images;
    // Hot and pressed states take HotImages only when it holds the index; the count is then
    // checked on whichever list was chosen.
    if (state != 0)
        if (auto* hot = dynamic_cast<TCustomImageList*>(ReadObjectProp(Bar, L"HotImages")); hot && index < hot->Count())
            list = hot;
    if (index >= list->Count()) return;

    if (dynamic_cast<TsAlphaImageList*>(list)) {
        const int listState = (State & cdsHot) ? 1 : (State & cdsChecked) ? 2 : 0;
        SIZE size{};
        DrawImageListGlyph(list, Bmp, x, y, index, 0, clNone, listState, 1, false, size);
        return;
    }
    TColor key = list->BkColor();
    // The key is the list's background colour, or clFuchsia when it has none; the brush carries it
    // and CopyOpaquePixels copies only the other pixels.
    if (key == clNone) key = clFuchsia;
    auto image = CreateBmp32(list->Width(), list->Height());
    image->Canvas()->Brush()->SetColor(key);
    list->GetBitmap(index, image.get());
    CopyOpaquePixels(Bmp, image.get(), x, y, key);
}

void DrawTickFrames(HDC DC, RECT& R, TColor TopLeftColor, TColor BottomRightColor, int& Count) {
    // A zero or negative count draws nothing and is set to 0, as after a full run.
    if (Count <= 0) {
        Count = 0;
        return;
    }
    const UniquePen topLeft(CreatePen(PS_SOLID, 1, static_cast<COLORREF>(ColorToRGB(TopLeftColor))));
    // The right and bottom colour goes to the pen as it is.
    const UniquePen bottomRight(CreatePen(PS_SOLID, 1, static_cast<COLORREF>(BottomRightColor)));
    const SelectionScope brush(DC, GetStockObject(NULL_BRUSH));
    const SelectionScope pen(DC, topLeft.get());
    // The pens are reselected on each pass because the colours alternate; LineTo leaves out its
    // end pixel, so the top-right corner takes the bottom-right colour. R {0,0,10,10} with Count 2
    // ends as {2,2,8,8}.
    for (; Count > 0; --Count) {
        SelectObject(DC, topLeft.get());
        MoveToEx(DC, R.left, R.bottom - 1, nullptr);
        LineTo(DC, R.left, R.top);
        LineTo(DC, R.right - 1, R.top);
        SelectObject(DC, bottomRight.get());
        MoveToEx(DC, R.right - 1, R.top, nullptr);
        LineTo(DC, R.right - 1, R.bottom - 1);
        LineTo(DC, R.left, R.bottom - 1);
        InflateRect(&R, -1, -1);
    }
    // The pen is restored by its scope before the pens are deleted.
}

void DrawDottedFrame(TCanvas* Canvas, const RECT& R, TColor Color1, TColor Color2) {
    if (!Canvas || R.right <= R.left || R.bottom <= R.top) return;
    HDC dc = Canvas->Handle();
    const COLORREF c1 = static_cast<COLORREF>(ColorToRGB(Color1)), c2 = static_cast<COLORREF>(ColorToRGB(Color2));
    // Every third column from R.left gets Color2 and the one before it Color1: with left 0 and
    // right 7, Color2 lands at 0, 3 and 6, Color1 at 2 and 5, and 1 and 4 stay untouched.
    for (int x = R.left; x < R.right; x += 3)
        for (int y : {R.top, R.bottom - 1}) {
            SetPixelV(dc, x, y, c2);
            if (x > R.left) SetPixelV(dc, x - 1, y, c1);
        }
    for (int y = R.top; y < R.bottom; y += 3)
        for (int x : {R.left, R.right - 1}) {
            SetPixelV(dc, x, y, c2);
            if (y > R.top) SetPixelV(dc, x, y - 1, c1);
        }
}

void CalcGlyphAndTextLayout(const RECT& Client, POINT GlyphSize, POINT TextSize, int Layout, BYTE Alignment, int Margin,
                            int Spacing, POINT& GlyphPos, RECT& TextBounds, BYTE BiDiFlags) {
    const int gw = GlyphSize.x, gh = GlyphSize.y, tw = TextSize.x, th = TextSize.y;
    const int right = Client.right;
    const int w = Width(Client), h = Height(Client);
    const int f = w - tw;
    // Bit value 2 mirrors only the left and right layouts; top and bottom stay as given.
    if (BiDiFlags & 2) {
        if (Layout == kGlyphLeft)
            Layout = kGlyphRight;
        else if (Layout == kGlyphRight)
            Layout = kGlyphLeft;
    }
    const bool vertical = Layout == kGlyphTop || Layout == kGlyphBottom;
    int gx = 0, gy = 0;
    int tx = 0, ty = 0;
    int textWidth = tw;
    if (vertical) {
        gx = (w - gw + 1) / 2;
        tx = (f + 1) / 2;
    } else {
        gy = (h - gh + 1) / 2;
        ty = (h - th + 1) / 2;
    }
    if (tw == 0 || gw == 0) Spacing = 0;
    // The free space along the layout axis: 100 wide, glyph 16 and text 40 leave 44.
    const int space = vertical ? h - th - gh : f - gw;
    // Margin -1 with Spacing -1 splits the space in three (44 gives 14 each). With a given
    // Spacing, centring takes half the rest as margin (Spacing 4 gives (44 - 4 + 1) / 2 = 20), and
    // other alignments take 2. A given Margin with Spacing -1 takes half of what the margin
    // leaves.
    if (Margin == -1) {
        if (Spacing < 0)
            Margin = Spacing = space / 3;
        else
            Margin = Alignment == kAlignCenter ? (space - Spacing + 1) / 2 : 2;
    } else if (Spacing < 0) {
        Spacing = (space - Margin) / 2;
    }
    switch (Layout) {
        case kGlyphLeft:
            // Right alignment ends the text Margin before f, with the glyph before it: f 60,
            // Margin 2 and Spacing 4 put the text at 58 and the glyph at 38.
            if (Alignment == kAlignRight) {
                tx = f - Margin;
                gx = tx - Spacing - gw;
                break;
            }
            // Centred, the margin grows to centre the glyph, spacing and text block: f 60, Spacing
            // 4 and glyph 16 give 20, with the text from 40 to 80.
            if (Alignment == kAlignCenter) Margin = std::max(Margin, (f - Spacing - gw) / 2);
            gx = Margin;
            tx = Margin + gw + Spacing;
            textWidth = std::max(0, std::min(textWidth, right - Margin - tx));
            break;
        case kGlyphRight:
            // Right alignment sets the glyph Margin from the right edge with the text before it;
            // centred and left put the text first and the glyph Spacing after it.
            if (Alignment == kAlignRight) {
                gx = w - Margin - gw;
                tx = gx - Spacing - tw;
            } else if (Alignment == kAlignCenter) {
                tx = (f - Spacing - gw) / 2;
                gx = tx + tw + Spacing;
            } else {
                tx = Margin;
                gx = tw + Margin + Spacing;
            }
            break;
        case kGlyphTop:
            // Top and bottom layouts centre the glyph, spacing and text as one block on the height
            // and ignore Margin and Alignment.
            gy = (h - gh - Spacing - th) / 2;
            ty = gy + gh + Spacing;
            break;
        case kGlyphBottom:
            gy = h - gh - (h - gh - Spacing - th) / 2;
            ty = gy - Spacing - th;
            break;
        // Any other layout keeps the centred height and puts both at Client's left edge.
        default: break;
    }
    GlyphPos = {Client.left + gx, Client.top + gy};
    TextBounds = {Client.left + tx, Client.top + ty, Client.left + tx + textWidth, Client.top + ty + th};
}
