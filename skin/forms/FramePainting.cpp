// The skinned form's frame painting: the frame cache (background, border,
// title band, caption icon and text, menu line, MDI area, shadow frame, size
// grip, caption buttons), its copies onto the form's window, and the form
// colour. Coordinates are frame coordinates: the cache's top-left corner is
// the window's, moved by the shadow when a border window is used.
#include "skin/forms/FramePainting.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/ParentBackground.h"
#include "imaging/PixelRows.h"
#include "imaging/SkinCommands.h"
#include "imaging/TextGlow.h"
#include "imaging/TextPainting.h"
#include "imaging/WindowAnimation.h"
#include "imaging/acPNG.h"
#include "imaging/acntUtils.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sConst.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/ClientPainting.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/SkinnedForms.h"
#include "skin/forms/WindowSnapshots.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/painting/ControlPartPainting.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "skin/painting/TexturePainting.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/windows/Menus.h"

namespace {

// Either of these two font colours on the added title means no colour of its own, and
// PaintCaptionText replaces it with the title section's font colour.
constexpr TColor kNoColor = static_cast<TColor>(0x1FFFFFFF);
constexpr TColor kWindowTextColor = static_cast<TColor>(0xFF000008);

TsSkinManager* ManagerOf(TsSkinProvider* provider) {
    return provider && provider->FCommonData ? provider->FCommonData->SkinManager() : nullptr;
}

// A shared default-constructed record stands in when there is no manager or skin data, so callers
// read fields without null checks.
const TsSkinData& SkinValues(TsSkinManager* manager) {
    static const TsSkinData none;
    return manager && manager->SkinData ? *manager->SkinData : none;
}

const TsMaskData* MaskAt(TsSkinManager* manager, int index) {
    // Null both for a missing manager and for an index the manager rejects, so callers need a
    // single test.
    return manager && manager->IsValidImgIndex(index) ? &manager->ma[static_cast<size_t>(index)] : nullptr;
}

// min(FormActive, States - 1) of the form section, never below 0.
int TitleState(TsSkinProvider* provider, TsSkinManager* manager) {
    const int index = provider->FCommonData->SkinIndex;
    if (!manager || !manager->IsValidSkinIndex(index)) return 0;
    const int states = manager->gd[static_cast<size_t>(index)].States;
    // Only states 0 and 1 are used. For a section with States 1, min(1, 0) gives 0, so an active
    // form still paints state 0.
    return std::max(0, std::min(provider->FormActive ? 1 : 0, states - 1));
}

// The cache as the background of what is painted into it: painting at a
// frame point (x, y) reads the cache at (x, y).
TCacheInfo SelfBackground(TsSkinProvider* provider, TBitmap* cache, POINT& offset) {
    const int ox = provider->OffsetX(), oy = provider->OffsetY();
    // The paint origin is the negated offset, so painting into the cache at a frame point lines up
    // with the cache read at that same point.
    offset = POINT{-ox, -oy};
    return MakeCacheInfo(cache, ox, oy);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

bool IsMainForm(TForm* form) { return Application && Application->MainForm() == static_cast<TComponent*>(form); }

int TextWidthIn(HDC dc, const std::wstring& text) {
    SIZE size{};
    // An empty string skips the call and measures 0 wide.
    if (!text.empty()) GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

int TextHeightIn(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

// The maximized active MDI child's icon at the start of the MDI main form's
// menu line, (MenuHeight - 2) pixels square: the child's icon, else the
// program's small icon, else the system's application icon.
void PaintMDIChildIcon(TsSkinProvider* Provider, int CB) {
    TCustomForm* child = Provider->Form ? Provider->Form->ActiveMDIChild() : nullptr;
    TBitmap* cache = Provider->FCommonData->FCacheBmp.get();
    // The icon fills the menu line height less 2, so it needs a menu at least 3 pixels high.
    const int size = Provider->MenuHeight() - 2;
    if (!child || !child->HandleAllocated() || !cache || size < 1) return;
    HWND wnd = child->Handle();
    auto icon = reinterpret_cast<HICON>(SendMessageW(wnd, WM_GETICON, ICON_SMALL, 0));
    if (!icon) icon = reinterpret_cast<HICON>(SendMessageW(wnd, WM_GETICON, ICON_BIG, 0));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(wnd, GCLP_HICONSM));
    if (!icon) icon = reinterpret_cast<HICON>(GetClassLongPtrW(wnd, GCLP_HICON));
    if (!icon && AppIconSmall && AppIconSmall->Handle()) icon = AppIconSmall->Handle();
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    RECT shadow{};
    Provider->ShadowSize(shadow);
    const int bw = SysBorderWidth(Provider->FormWnd(), Provider->BorderForm.get(), true);
    // Placed one pixel inside the frame's left border and shadow, and one pixel below CB, the top
    // of the menu line.
    DrawIconEx(cache->Canvas()->Handle(), bw + shadow.left + 1, CB + 1, icon, size, size, 0, nullptr, DI_NORMAL);
    // Flushes the batched GDI drawing so later direct reads or copies of the cache see the icon.
    GdiFlush();
}

}  // namespace

// ---- Free parts ----

bool GripShown(TsSkinProvider* Provider) {
    // Only the right-bottom grip mode shows a grip, and only on a window that is not maximized and
    // has a sizing frame.
    if (!Provider || !Provider->Form || Provider->GripMode() != gmRightBottom) return false;
    HWND wnd = Provider->FormWnd();
    if (!wnd || IsZoomed(wnd)) return false;
    return (GetWindowLongW(wnd, GWL_STYLE) & WS_THICKFRAME) != 0;
}

void GripPosition(TsSkinProvider* Provider, int MaskIndex, POINT& Point) {
    Point = POINT{};
    TsSkinManager* manager = ManagerOf(Provider);
    const TsMaskData* mask = MaskAt(manager, MaskIndex);
    TBitmap* cache = Provider && Provider->FCommonData ? Provider->FCommonData->FCacheBmp.get() : nullptr;
    if (!mask || !cache) return;
    RECT shadow{};
    Provider->ShadowSize(shadow);
    const int bw = SysBorderWidth(Provider->FormWnd(), Provider->BorderForm.get(), true);
    // Bottom-right inside the border and shadow. Example: cache 500 wide, mask state 16 wide,
    // border 4, right shadow 10 gives x = 500 - 16 - 4 - 10 - 1 = 469.
    Point.x = cache->Width() - MaskStateWidth(*mask) - bw - shadow.right - 1;
    Point.y = cache->Height() - MaskStateHeight(*mask) - bw - shadow.bottom - 1;
}

void PaintGrip(HDC DC, TsSkinProvider* Provider) {
    TsSkinManager* manager = ManagerOf(Provider);
    if (!manager) return;
    // The grip image is the GLOBALINFO section's GRIPIMAGE mask, not a per-form one.
    const int gripIndex = manager->GetMaskIndex(L"GLOBALINFO", L"GRIPIMAGE");
    const TsMaskData* grip = MaskAt(manager, gripIndex);
    TBitmap* cache = Provider->FCommonData->FCacheBmp.get();
    if (!grip || !cache) return;
    const int gw = MaskStateWidth(*grip), gh = MaskStateHeight(*grip);
    if (gw < 1 || gh < 1) return;
    auto bmp = CreateBmp32(gw, gh);
    POINT at{};
    GripPosition(Provider, gripIndex, at);
    TCanvas* canvas = cache->Canvas();
    // The cache canvas stays locked from here until the result is copied back.
    canvas->Lock();
    TBackgroundInfo bg{};
    bg.Rect = RECT{0, 0, gw, gh};
    GetBgInfoFromControl(bg, Provider->Form, false);
    // For background kind 1 the grip's back is filled with bg.FillColor. Otherwise it is copied
    // from the cache under the grip.
    if (bg.Kind == 1) {
        FillRect32(bmp.get(), RECT{0, 0, gw, gh}, bg.FillColor);
        // Parts of the border that reach into the client over the grip.
        const int bw = SysBorderWidth(Provider->FormWnd(), Provider->BorderForm.get(), true);
        const TsMaskData* border = MaskAt(manager, Provider->FCommonData->BorderIndex);
        RECT shadow{};
        Provider->ShadowSize(shadow);
        HDC bdc = bmp->Canvas()->Handle();
        HDC cdc = canvas->Handle();
        // A skin border wider than the system border reaches into the client area. Example: WR 8
        // with bw 4 copies a 4-pixel strip from the cache's right border onto the grip's right
        // edge.
        if (border && border->WR > bw) {
            const int w = std::min(gw, border->WR - bw);
            BitBlt(bdc, gw - w, 0, w, gh, cdc, cache->Width() - shadow.right - border->WR, at.y, SRCCOPY);
        }
        if (border && border->WB > bw) {
            // Same for the bottom border: the part of WB beyond bw is copied onto the grip's
            // bottom rows, at most the grip's height.
            const int h = std::min(gh, border->WB - bw);
            BitBlt(bdc, 0, gh - h, gw, h, cdc, at.x, cache->Height() - shadow.bottom - border->WB, SRCCOPY);
        }
    } else {
        BitBlt(bmp->Canvas()->Handle(), 0, 0, gw, gh, canvas->Handle(), at.x, at.y, SRCCOPY);
    }
    GdiFlush();
    // The glyph is drawn over the prepared back in a separate bitmap, so the cache only receives
    // the finished square.
    PaintMaskGlyph(bmp.get(), POINT{0, 0}, 0, 0, *grip, MakeCacheInfo(bmp.get(), 0, 0));
    BitBlt(DC, at.x, at.y, gw, gh, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
    canvas->Unlock();
}

int TitleBarMaskWidth(TsSkinProvider* Provider, int MaskIndex) {
    const TsMaskData* mask = MaskAt(ManagerOf(Provider), MaskIndex);
    // Two mask states wide plus the caption buttons' area. Without a valid mask only the buttons'
    // area is counted.
    return (mask ? 2 * MaskStateWidth(*mask) : 0) + Provider->ButtonsAreaWidth();
}

bool MaskIsSingleState(int MaskIndex, TsSkinManager* Manager) {
    // A negative index counts as single-state. A non-negative index the manager rejects answers
    // false.
    if (MaskIndex < 0) return true;
    const TsMaskData* mask = MaskAt(Manager, MaskIndex);
    return mask && mask->ImageCount == 1;
}

void PaintFormControls(TBitmap* Bmp, TsSkinProvider* Provider) {
    TBitmap* cache = Provider && Provider->FCommonData ? Provider->FCommonData->FCacheBmp.get() : nullptr;
    if (!Bmp || !cache || !Provider->Form) return;
    auto copy = CreateBmp32(cache->Width(), cache->Height());
    // The cache is copied under its lock, and the controls are painted onto the copy, so the cache
    // itself keeps only the frame.
    cache->Canvas()->Lock();
    BitBlt(copy->Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
    cache->Canvas()->Unlock();
    copy->Canvas()->Lock();
    // The DC state is saved around PaintControlTree so clip or origin changes made while painting
    // the controls do not stay on the copy.
    const int saved = SaveDC(copy->Canvas()->Handle());
    PaintControlTree(copy.get(), Provider->Form, 0, 0, Provider);
    RestoreDC(copy->Canvas()->Handle(), saved);
    copy->Canvas()->Unlock();
    GdiFlush();
    BitBlt(Bmp->Canvas()->Handle(), 0, 0, copy->Width(), copy->Height(), copy->Canvas()->Handle(), 0, 0, SRCCOPY);
    GdiFlush();
    // Without a border window the whole result is given alpha 255.
    if (!Provider->BorderForm) FillAlphaRect(Bmp, RECT{0, 0, Bmp->Width(), Bmp->Height()}, 255);
}

RECT AlignCaptionRect(const RECT& R, TAlignment Alignment, bool RightToLeft, int CaptionWidth, int AddedWidth) {
    RECT r = R;
    // Right-to-left swaps left and right alignment; centre stays centre.
    if (RightToLeft) {
        if (Alignment == taLeftJustify)
            Alignment = taRightJustify;
        else if (Alignment == taRightJustify)
            Alignment = taLeftJustify;
    }
    // The 4 is a gap between caption and added text. Right-justified text moves left only when it
    // fits. Centre example: R 0..200, caption 80, added 20 gives texts 104, left = 48, right =
    // min(128, 200) = 128.
    const int texts = CaptionWidth + AddedWidth + 4;
    if (Alignment == taRightJustify) {
        if (texts < Width(r)) r.left = r.right - texts;
    } else if (Alignment == taCenter) {
        r.left = std::max(r.left, r.left + (Width(r) - texts) / 2);
        r.right = std::min(r.left + CaptionWidth, r.right);
    }
    return r;
}

uint32_t CorrectCaptionPixel(uint32_t Pixel) {
    const int a = static_cast<int>(Pixel >> 24);
    int b = static_cast<int>(Pixel & 0xFF), g = static_cast<int>((Pixel >> 8) & 0xFF),
        r = static_cast<int>((Pixel >> 16) & 0xFF);
    const int spread = std::max({b, g, r}) - std::min({b, g, r});
    // Opaque pixels and grey pixels (equal channels) are returned unchanged.
    if (a >= 255 || spread == 0) return Pixel;
    b -= b / 16;
    g -= g / 16;
    r -= r / 16;
    // Each channel loses a sixteenth, and alpha grows more the more coloured the pixel is.
    // Example: a 200, b 25, g 0, r 0 gives spread 25, 200 + 110 / sqrt(10.2), which rounds to 234;
    // b becomes 24.
    const double grown = a + (510.0 - 2.0 * a) / std::sqrt(255.0 / spread);
    // The result is capped at 255, so a large spread on a low alpha ends fully opaque.
    const int alpha = std::min(255, static_cast<int>(std::nearbyint(grown)));
    return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
           static_cast<uint32_t>(b);
}

UINT CaptionTextFlags(bool RightToLeftReading) {
    UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    if (RightToLeftReading) flags |= DT_RTLREADING;
    return flags;
}

void RepaintFormFrame(TsSkinProvider* Provider) {
    if (!Provider || !Provider->Form || !Provider->FCommonData) return;
    TForm* form = Provider->Form;
    HWND wnd = Provider->FormWnd();
    // Nothing is painted during an animation, for a hidden or destroying window, when non-client
    // drawing is off, or when the form is not skinned.
    if (Provider->FInAnimation || !wnd || !IsWindowVisible(wnd) || !Provider->DrawNonClientArea() ||
        form->HasState(csDestroying) || form->ControlState().Contains(csDestroyingHandle) ||
        !Provider->FCommonData->Skinned())
        return;
    // For a maximized MDI child of another provider, the main MDI form's provider repaints its own
    // frame instead, with BGChanged set so its cache is rebuilt.
    if (form->FormStyle() == fsMDIChild && IsZoomed(wnd) && MDISkinProvider && MDISkinProvider != Provider) {
        HWND main = MDISkinProvider->FormWnd();
        if (!main) return;
        MDISkinProvider->FCommonData->BGChanged = true;
        const WindowFrameDc dc(main);
        MDISkinProvider->PaintFrameToDC(dc.get());
        return;
    }
    if (Provider->BorderForm) {
        // The glow bitmaps are dropped so PaintCaptionText builds them again. The border window
        // then repaints from the marked cache at alpha 255, and the form's own frame DC is not
        // touched.
        Provider->FGlow1.reset();
        Provider->FGlow2.reset();
        Provider->FCommonData->BGChanged = true;
        Provider->BorderForm->UpdateExBordersPos(true, 255);
        return;
    }
    Provider->FCommonData->BGChanged = true;
    TsSkinManager* manager = ManagerOf(Provider);
    // With no cache yet, the border window setup runs first with the manager's extended-border
    // setting before the frame is painted.
    if (!Provider->FCommonData->FCacheBmp && manager) Provider->UpdateBorderForm(manager->ExtendedBorders());
    const WindowFrameDc dc(wnd);
    Provider->PaintFrameToDC(dc.get());
}

// ---- The provider's members ----

TColor TsSkinProvider::FormColor() {
    TsSkinManager* manager = ManagerOf(this);
    if (FCommonData && FCommonData->Skinned() && !FCommonData->CustomColor() && manager &&
        manager->IsValidSkinIndex(FCommonData->SkinIndex)) {
        const TsGeneralData& gd = manager->gd[static_cast<size_t>(FCommonData->SkinIndex)];
        // State 1's colour is used only for an active form whose section has more than one state.
        // A custom colour or an unskinned form falls back to the form's Color, and to clBtnFace
        // without a form.
        return FormActive && gd.States > 1 ? gd.Props[1].Color : gd.Props[0].Color;
    }
    return Form ? ColorToRGB(Form->Color()) : clBtnFace;
}

void TsSkinProvider::PaintFrameCache() {
    if (!Form || !FCommonData) return;
    // The cache is not painted while the form or its window is being created.
    if (Form->ControlState().Contains(csCreating) || Form->FormState().Contains(fsCreating)) return;
    // Blend moving leaves the cache as it is, and so does a form without a skin section.
    if ((FormState & kfsBlendMoving) != 0 || FCommonData->SkinIndex < 0) return;
    TsSkinManager* manager = ManagerOf(this);
    if (!manager) return;
    const TsSkinData& skin = SkinValues(manager);
    HWND wnd = FormWnd();
    TacBorderForm* border = BorderForm.get();

    // Sizes.
    RECT shadow{};
    ShadowSize(shadow);
    // A minimized form other than the main form keeps only its title, so its cache is the border
    // plus caption plus 2 rows high.
    const bool m = FormMinimized() && !IsMainForm(Form);
    const int bh = SysBorderHeight(wnd, border, false);
    const int caption = CaptionHeight(true);
    int H = m ? bh + caption + 2 : Form->Height();
    if (border) {
        // With a border window the cache also holds the extended border and title growth and the
        // shadow on both sides, plus one more row when there is a menu.
        H += ExBorderDelta(border) + ExTitleDelta(border) + shadow.top + shadow.bottom;
        if (MenuHeight() > 0) ++H;
    }
    const int W = CaptionWidth();
    // CB is the caption's bottom in frame coordinates. Example: border height 0, caption 30, top
    // shadow 10 gives 40, where the menu line starts.
    const int CB = bh + caption + shadow.top;
    // In extended draw mode 1 with a border window, the shadow template carries the frame, and the
    // title is painted by PaintShadowFrame.
    const bool x = skin.ExDrawMode == 1 && border;

    if (!FCommonData->FCacheBmp) {
        // The first cache is made at least 1 by 1. The controls' skin state and each control are
        // told so they pick up the new background.
        FCommonData->FCacheBmp = CreateBmp32(std::max(W, 1), std::max(H, 1));
        FCommonData->UpdateCtrlSkinState(false);
        if (!Form->HasState(csLoading))
            for (int i = 0; i < Form->ControlCount(); ++i) PerformSkinCommand(Form->Controls(i), scmCtrlState, 1);
    }

    // While a maximized active MDI child is being shown the menu line is
    // being merged: the frame waits for the menu change to settle.
    if (Form->FormStyle() == fsMDIForm && MDIChildIsMaximized() && MenuChanged) {
        TCustomForm* child = Form->ActiveMDIChild();
        if (child && child->FormState().Contains(fsShowing)) {
            FCommonData->SetUpdating(false);
            return;
        }
    }

    // Only a marked cache is repainted. RgnChanged makes the next non-client paint rebuild the
    // window region.
    if (FCommonData->BGChanged) {
        RgnChanged = true;
        TBitmap* cache = FCommonData->FCacheBmp.get();
        cache->SetSize(std::max(W, 1), std::max(H, 1));
        // F is the form's frame inside the shadow margins.
        const RECT F{shadow.left, shadow.top, W - shadow.right, H - shadow.bottom};
        if (manager->IsValidSkinIndex(FCommonData->SkinIndex)) {
            const int state = TitleState(this, manager);
            TCacheInfo parentCI = EmptyCacheInfo;
            if (Form->Parent()) FCommonData->ParentCacheInfo(parentCI);
            // Background and frame.
            if ((FCommonData->CtrlSkinState & kStatePlainBg) != 0) {
                RECT client{};
                if (border) {
                    FillRect32(cache, F, FormColor());
                    if (!x)
                        PaintControlBorder(cache->Canvas()->Handle(), F, BorderWidth(true), FCommonData, state, client);
                } else {
                    const RECT header{0, 0, W, caption + BorderWidth(true) + LinesCount() * MenuHeight() + 1};
                    FillRect32(cache, header, FormColor());
                    PaintControlBorder(cache->Canvas()->Handle(), F, BorderWidth(true), FCommonData, state, client);
                }
            } else if (FormHasFrame() || (Form->Parent() && !x)) {
                PaintControlItem(FCommonData, parentCI, state, F, POINT{Form->Left(), Form->Top()}, cache,
                                 Form->Parent() != nullptr);
            } else {
                PaintItemBackground(FCommonData->SkinIndex, FCommonData->SkinSection(), parentCI, state, F,
                                    POINT{Form->Left(), Form->Top()}, cache, manager);
            }
            GdiFlush();
            // The grip is painted into the cache only when the form paints over its parent;
            // BGChanged is cleared before that.
            if (GripShown(this) && FCommonData->PaintsOverParent()) {
                FCommonData->BGChanged = false;
                PaintGrip(cache->Canvas()->Handle(), this);
            }
            // A minimized form's title band runs to the frame bottom, since its cache holds only
            // the title.
            if (!x) PaintTitle(W, m ? F.bottom : CB);
            PaintMenuLine(W, CB);
            // With a border window outside draw mode 1, the caption text is painted before the MDI
            // area and shadow frame. In mode 1, PaintShadowFrame paints it over the template.
            // Without a border window it comes after the MDI area.
            if (!x && border) PaintCaptionText(W, CB);
            PaintMDIArea(W, H, CB);
            if (border) PaintShadowFrame(W, H);
            if (!border) PaintCaptionText(W, CB);
            if (caption > 0 && FDrawNonClientArea) {
                // The buttons' background is saved first, so RestoreButtonsBackground can put it
                // back before a button is redrawn in another state.
                SaveButtonsBackground(true);
                PaintCaptionButtons();
            }
        }
        MenuChanged = false;
        FCommonData->BGChanged = false;
        // The form's own painting over the cache, in client coordinates.
        if (Form->OnPaint && FCommonData->PaintsOverParent()) {
            HDC dc = cache->Canvas()->Handle();
            const FormCanvasScope canvas(Form, dc);
            // The viewport origin is moved to the client offset, so the form's OnPaint, drawing in
            // client coordinates, lands in the cache's client area.
            SetViewportOrgEx(dc, OffsetX(), OffsetY(), nullptr);
            Form->OnPaint(Form);
        }
        FirstInitialized = true;
    }
    // This runs whether or not the cache was repainted, including for the MDI early return above.
    FCommonData->SetUpdating(false);
}

void TsSkinProvider::PaintTitle(int W, int Bottom) {
    if (CaptionHeight(true) <= 0 || !FDrawNonClientArea) return;
    TsSkinManager* manager = ManagerOf(this);
    TBitmap* cache = FCommonData->FCacheBmp.get();
    RECT shadow{};
    ShadowSize(shadow);
    const int state = TitleState(this, manager);
    POINT offset{};
    const TCacheInfo ci = SelfBackground(this, cache, offset);
    // Where the extended border draws the frame the title band is its own.
    const bool x = SkinValues(manager).ExDrawMode == 1 && BorderForm;
    const int title = TitleSkinIndex();
    // The title section spans the frame between the shadows, down to Bottom, with the cache itself
    // as background.
    if (!x && manager->IsValidSkinIndex(title))
        PaintItemToBitmap(title, TitleSection(), ci, state, RECT{shadow.left, shadow.top, W - shadow.right, Bottom},
                          offset, cache, manager);
    PaintTitleIcon();
    const int barMask = manager->GetMaskIndex(FCommonData->SkinIndex, FCommonData->SkinSection(), L"TITLEBAR");
    // The TITLEBAR mask is drawn at the right of the title, behind the system buttons, from the
    // top through the caption and border height. It is used only when a system button is visible.
    if (VisibleSysButtonCount() > 0 && manager->IsValidImgIndex(barMask)) {
        const int bh = SysBorderHeight(FormWnd(), BorderForm.get(), false);
        const RECT r{W - TitleBarMaskWidth(this, barMask), 0, W, CaptionHeight(true) + bh};
        DrawMaskRect(cache, r, MakeCacheInfo(cache, 0, 0), manager->ma[static_cast<size_t>(barMask)], state, true);
    }
}

void TsSkinProvider::PaintTitleIcon() {
    if (!IconShown()) return;
    TBitmap* cache = FCommonData->FCacheBmp.get();
    if (!cache) return;
    const RECT r = TitleIconRect();
    // A 32-bit glyph is alpha-blended at its own size. Other glyphs are stretched to FTitleIcon's
    // width and height, or to an icon size derived from the header height less 2 when those are 0.
    if (TBitmap* glyph = FTitleIcon->Glyph(); glyph && !glyph->Empty()) {
        glyph->SetTransparentColor(clFuchsia);
        glyph->SetTransparent(true);
        if (glyph->PixelFormat() == pf32bit) {
            DrawAlphaImage(RECT{r.left, r.top, r.left + glyph->Width(), r.top + glyph->Height()},
                           RECT{0, 0, glyph->Width(), glyph->Height()}, cache, glyph, MakeCacheInfo(cache, 0, 0), true);
        } else {
            const int size = IconSizeFor(HeaderHeight() - 2);
            const int w = FTitleIcon->Width() != 0 ? FTitleIcon->Width() : size;
            const int h = FTitleIcon->Height() != 0 ? FTitleIcon->Height() : size;
            cache->Canvas()->StretchDraw(RECT{r.left, r.top, r.left + w, r.top + h}, glyph);
        }
        return;
    }
    const int w = TitleIconWidth(), h = TitleIconHeight();
    if (w < 1 || h < 1) return;
    GdiFlush();
    // The pixels under the icon are saved first, so the alpha pass below can tell which pixels the
    // icon drew.
    auto before = CreateBmp32(w, h);
    BitBlt(before->Canvas()->Handle(), 0, 0, w, h, cache->Canvas()->Handle(), r.left, r.top, SRCCOPY);
    HICON icon = nullptr;
    HWND app = Application ? Application->Handle() : nullptr;
    // Icon order: the form's icon, then the application window's ICON_SMALL2, then the program's
    // large icon for a height over 16 or its small one, then the system application icon.
    if (Form->Icon() && Form->Icon()->Handle())
        icon = Form->Icon()->Handle();
    else if (app)
        icon = reinterpret_cast<HICON>(SendMessageW(app, WM_GETICON, ICON_SMALL2, 0));
    if (!icon) {
        const int height = FTitleIcon->Height() != 0 ? FTitleIcon->Height() : CaptionHeight(true) - r.top;
        if (height > 16 && AppIconLarge && AppIconLarge->Handle())
            icon = AppIconLarge->Handle();
        else if (AppIconSmall && AppIconSmall->Handle())
            icon = AppIconSmall->Handle();
    }
    if (!icon) icon = LoadIconW(nullptr, IDI_APPLICATION);
    DrawIconEx(cache->Canvas()->Handle(), r.left, r.top, icon, w, h, 0, nullptr, DI_NORMAL);
    GdiFlush();
    // Pixels the icon left unchanged take back their alpha; drawn ones are opaque.
    Rows32 src(before.get()), dst(cache);
    for (int y = 0; y < h; ++y) {
        if (!dst.Inside(r.left, r.top + y)) continue;
        const uint32_t* s = src.Row(y);
        uint32_t* d = dst.Row(r.top + y);
        for (int x = 0; x < w && r.left + x < dst.Width(); ++x) {
            if (r.left + x < 0) continue;
            uint32_t& p = d[r.left + x];
            if ((p & 0xFFFFFF) == (s[x] & 0xFFFFFF))
                p = s[x];
            else
                p |= 0xFF000000u;
        }
    }
}

RECT TsSkinProvider::PaintCaptionText(int W, int CB) {
    if (CaptionHeight(true) <= 0 || !FDrawNonClientArea) return RECT{};
    TsSkinManager* manager = ManagerOf(this);
    const TsSkinData& skin = SkinValues(manager);
    TBitmap* cache = FCommonData->FCacheBmp.get();
    RECT shadow{};
    ShadowSize(shadow);
    const bool hasBorder = BorderForm != nullptr;
    const int bw = SysBorderWidth(FormWnd(), BorderForm.get(), true);
    const int captionIndex = manager->GetSkinIndex(L"CAPTION");
    const bool zoomed = FormWnd() && IsZoomed(FormWnd());
    RECT r{};
    // Left edge after the border, title icon, skin margin and shadow, plus 2 when a CAPTION
    // section exists and 4 more. Example: 4 + 16 + 0 + 10 + 2 + 4 = 36.
    r.left =
        bw + (IconShown() ? TitleIconWidth() : 0) + skin.BILeftMargin + shadow.left + (captionIndex >= 0 ? 2 : 0) + 4;
    // The right edge stops 12 pixels before the caption buttons' area.
    r.right = W - ButtonsAreaWidth() - shadow.right - 12;
    r.bottom = CB;
    r.top = shadow.top + (zoomed ? (hasBorder ? 1 : 3) : 2);
    if (hasBorder) {
        int dy = skin.ExCenterOffs;
        // A maximized form whose extended maximized title height differs moves the text by half
        // the difference. Example: ExTitleHeight 30 and ExMaxHeight 24 add 3.
        if (zoomed && skin.ExMaxHeight != 0 && skin.ExMaxHeight != skin.ExTitleHeight)
            dy += (skin.ExTitleHeight - skin.ExMaxHeight) / 2;
        OffsetRect(&r, 0, dy);
    }
    if (IsRectEmpty(&r)) return RECT{};
    // The room before the text is sized is what is returned; PaintShadowFrame corrects pixels over
    // that whole area.
    const RECT room = r;

    TCanvas* canvas = cache->Canvas();
    HDC dc = canvas->Handle();
    const std::wstring caption = Form->Caption();
    TacAddedTitle* added = FAddedTitle.get();
    int addedWidth = 0;
    // The added text is measured in its own font before the caption font replaces it on the
    // canvas.
    if (!added->Text().empty()) {
        canvas->SetFont(added->Font());
        addedWidth = TextWidthIn(canvas->Handle(), added->Text());
    }
    const bool showMain = added->ShowMainCaption();
    int textHeight = 0, captionWidth = 0;
    if (showMain) {
        // The caption font keeps the form font's charset.
        HFONT font = CreateCaptionFont();
        canvas->Font()->SetHandle(font);
        canvas->Font()->SetCharset(Form->Font()->Charset());
        dc = canvas->Handle();
        captionWidth = TextWidthIn(dc, caption);
        textHeight = TextHeightIn(dc);
    } else {
        textHeight = TextHeightIn(canvas->Handle());
    }
    // The text is centred vertically in the room. Example: room 30 high, text 16 gives top += 7
    // and a 16-row rectangle.
    r.top += (Height(r) - textHeight) / 2;
    r.bottom = r.top + textHeight;
    r = AlignCaptionRect(r, FCaptionAlignment, Form->UseRightToLeftAlignment(), captionWidth, addedWidth);
    const UINT flags = CaptionTextFlags(Form->UseRightToLeftReading());
    const int state = TitleState(this, manager);
    const int title = TitleSkinIndex();

    // An empty caption draws nothing, not even the "CAPTION" section's
    // plate around it.
    if (showMain && !caption.empty()) {
        dc = canvas->Handle();
        RECT measured = r;
        // DT_CALCRECT only measures; the width is then capped at the aligned rectangle, so a long
        // caption is drawn there with an end ellipsis.
        DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, flags | DT_CALCRECT);
        measured.right = std::min(measured.right, r.right);
        int section = title;
        // With a CAPTION section, its plate is painted 4 by 2 pixels around the measured text. A
        // copy of the cache's title area is the background, and that section's glow and font
        // colours are used from then on.
        if (captionIndex >= 0) {
            RECT back = measured;
            InflateRect(&back, 4, 2);
            auto copy = CreateBmp32(std::max(W, 1), std::max(CB, 1));
            GdiFlush();
            BitBlt(copy->Canvas()->Handle(), 0, 0, W, CB, dc, 0, 0, SRCCOPY);
            PaintItemToBitmap(captionIndex, L"CAPTION", MakeCacheInfo(copy.get(), 0, 0), state, back, POINT{0, 0},
                              cache, manager);
            section = captionIndex;
        }
        // No glow is painted when Wow64WithoutComposition is set. Active and inactive glows use
        // separate bitmaps, FGlow1 and FGlow2, which RepaintFormFrame clears.
        if (manager->IsValidSkinIndex(section) && !Wow64WithoutComposition) {
            const TsGeneralData& gd = manager->gd[static_cast<size_t>(section)];
            const int glowSize = FormActive ? gd.HotGlowSize : gd.GlowSize;
            if (glowSize != 0) {
                std::unique_ptr<TBitmap>& glow = FormActive ? FGlow1 : FGlow2;
                PaintTextGlow(cache, caption, measured, flags, kGlowLeft | kGlowUp | kGlowRight | kGlowDown, glowSize,
                              FormActive ? gd.HotGlowColor : gd.GlowColor, glow);
            }
        }
        // With a border window the text is drawn contoured; otherwise as section text with state 1
        // when active, 0 when inactive.
        if (hasBorder)
            DrawContouredText(cache, caption, Form->Enabled(), measured, flags, section, FormActive, manager);
        else
            WriteSectionTextCompat(canvas, caption, Form->Enabled(), measured, flags, section, FormActive ? 1 : 0,
                                   manager);
        // The added text starts where the measured caption ends. Without a main caption it starts
        // at the aligned left edge.
        r.left = measured.right;
    }

    if (!added->Text().empty()) {
        r.left += 4;
        r.right = r.left + addedWidth + 4;
        // A gap of 4 pixels, then the added text's width plus 4. It is drawn only when that leaves
        // more than 4 pixels of width.
        if (Width(r) > 4) {
            canvas->SetFont(added->Font());
            TColor color = added->Font()->Color();
            if (manager->IsValidSkinIndex(title)) {
                const TsGeneralData& gd = manager->gd[static_cast<size_t>(title)];
                const TColor sectionColor = FormActive ? gd.Props[1].FontColor.Color : gd.Props[0].FontColor.Color;
                // An unset colour takes the title section's font colour for the current state. A
                // colour of its own is mixed half and half with the inactive font colour while the
                // form is inactive.
                if (color == kNoColor || color == kWindowTextColor)
                    color = sectionColor;
                else if (!FormActive)
                    color = MixColors(ColorToRGB(color), gd.Props[0].FontColor.Color, 0.5);
            }
            canvas->Font()->SetColor(color);
            if (hasBorder) {
                DrawContouredText(cache, added->Text(), false, r, flags, -1, FormActive, manager);
            } else {
                dc = canvas->Handle();
                SetBkMode(dc, TRANSPARENT);
                DrawTextStr(dc, added->Text(), r, flags);
            }
        }
    }
    GdiFlush();
    // This is the room computed before alignment, not the rectangle the text used.
    return room;
}

void TsSkinProvider::PaintMenuLine(int W, int CB) {
    if (!MainMenuShown() || !MenuPresent() || MenuHeight() <= 0 || !FDrawNonClientArea) return;
    TsSkinManager* manager = ManagerOf(this);
    // The menu line is painted only while the manager skins popups.
    if (!manager->SkinnedPopups()) return;
    TBitmap* cache = FCommonData->FCacheBmp.get();
    RECT shadow{};
    ShadowSize(shadow);
    int index = -1;
    // The provider's own menu line section wins when it exists, else the MENULINE section.
    if (!FMenuLineSkin.empty()) index = manager->GetSkinIndex(FMenuLineSkin);
    if (index < 0) index = manager->GetSkinIndex(L"MENULINE");
    const int rows = std::max(LinesCount(), 1);
    const int menuHeight = MenuHeight();
    const int state = TitleState(this, manager);
    if (manager->IsValidSkinIndex(index)) {
        POINT offset{};
        const TCacheInfo ci = SelfBackground(this, cache, offset);
        // The band runs from CB down through all menu rows plus one separator row; at least one
        // row is painted even when LinesCount is 0.
        PaintItemToBitmap(index, FMenuLineSkin, ci, state,
                          RECT{shadow.left, CB, W - shadow.right, CB + rows * menuHeight + 1}, offset, cache, manager);
        if (!MenuLineBmp) MenuLineBmp = CreateBmp32(1, 1);
        // MenuLineBmp receives a copy of the band before any item is drawn on it. Its size is the
        // band's width between the shadows and its height.
        MenuLineBmp->SetSize(std::max<int>(W - shadow.left - shadow.right, 1), rows * menuHeight + 1);
        GdiFlush();
        const POINT origin = MenuLineOrigin();
        BitBlt(MenuLineBmp->Canvas()->Handle(), 0, 0, MenuLineBmp->Width(), MenuLineBmp->Height(),
               cache->Canvas()->Handle(), origin.x, origin.y, SRCCOPY);
    }
    if (MDISkinProvider == this && MDIChildIconShown()) PaintMDIChildIcon(this, CB);
    HWND wnd = FormWnd();
    TMainMenu* menu = Form->Menu();
    if (!wnd || !menu) return;
    const bool dwm = DwmCompositionQuery();
    // With composition on, the skin's line handlers are set on the menu before drawing.
    if (dwm && manager->SkinableMenus()) manager->SkinableMenus()->InitMenuLine(menu, FDrawNonClientArea);
    RECT window{};
    GetWindowRect(wnd, &window);
    // GetMenuItemRect gives screen coordinates; removing the window's screen origin and adding the
    // extended deltas and shadow maps them into the cache. Example: item left 108, window left
    // 100, delta 2, shadow 10 gives 20.
    const int dx = ExBorderDelta(BorderForm.get()) + shadow.left - window.left;
    const int dy = ExTitleDelta(BorderForm.get()) + shadow.top - window.top + (FSysExHeight ? 4 : 0);
    HMENU hmenu = GetMenu(wnd);
    TOwnerDrawState drawState;
    drawState.Include(odNoAccel);
    drawState.Include(odReserved1);
    // The bar holds the form's visible items with the active MDI child's
    // merged in by group; the positions the system adds for a maximized
    // MDI child (its icon first, its buttons last) carry no item and are
    // passed over.
    const std::vector<TMenuItem*> items = menu->BarItems();
    // The bar's positions are walked in order, and each is matched to a form item by the item
    // pointer stored in its data.
    const int count = hmenu ? GetMenuItemCount(hmenu) : 0;
    for (int position = 0; position < count; ++position) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        if (!GetMenuItemInfoW(hmenu, static_cast<UINT>(position), TRUE, &info)) continue;
        auto found = std::find(items.begin(), items.end(), reinterpret_cast<TMenuItem*>(info.dwItemData));
        if (found == items.end()) continue;
        TMenuItem* item = *found;
        if (!item->OnMeasureItem || !item->OnAdvancedDrawItem) {
            // The line takes the skin's handlers again and is measured anew
            // with them before it is drawn: a change to owner drawing
            // rebuilds it by itself, a line drawn by its owner already is
            // rebuilt here.
            const bool ownerDrawn = menu->OwnerDraw();
            if (manager->SkinableMenus()) manager->SkinableMenus()->InitMenuLine(menu, true);
            // When owner drawing was already on, UpdateMenu rebuilds the line here. Otherwise
            // InitMenuLine turning it on has already done that.
            if (ownerDrawn && item->OnMeasureItem) UpdateMenu();
        }
        RECT r{};
        if (!GetMenuItemRect(wnd, hmenu, static_cast<UINT>(position), &r)) continue;
        OffsetRect(&r, dx, dy);
        // Items are drawn straight into the cache, without accelerator marks.
        item->AdvancedDrawItem(cache->Canvas(), r, drawState, true);
    }
    GdiFlush();
}

void TsSkinProvider::PaintMDIArea(int W, int H, int CB) {
    if (!Form || Form->FormStyle() != fsMDIForm || !MDIForm) return;
    TsSkinManager* manager = ManagerOf(this);
    const int index = manager->GetSkinIndex(L"MDIAREA");
    if (!manager->IsValidSkinIndex(index)) return;
    RECT shadow{};
    ShadowSize(shadow);
    int left = 0, top = 0, right = 0, bottom = 0;
    // Visible controls docked to each side shrink the MDI area by their size; other alignments are
    // ignored.
    for (int i = 0; i < Form->ControlCount(); ++i) {
        TControl* c = Form->Controls(i);
        if (!c->Visible()) continue;
        switch (c->Align()) {
            case alLeft: left += c->Width(); break;
            case alTop: top += c->Height(); break;
            case alRight: right += c->Width(); break;
            case alBottom: bottom += c->Height(); break;
            default: break;
        }
    }
    const int menuHeight = MenuHeight();
    // Inside the border and shadow, below the title, the menu rows, the form's BorderWidth and,
    // when there is a menu, one separator row.
    const RECT r{
        left + BorderWidth(true) + shadow.left,
        top + (MenuPresent() ? LinesCount() * menuHeight : 0) + CB + Form->BorderWidth() + (menuHeight > 0 ? 1 : 0),
        W - BorderWidth(true) - right - shadow.right, H - BorderWidth(true) - bottom - shadow.bottom};
    TBitmap* cache = FCommonData->FCacheBmp.get();
    POINT offset{};
    const TCacheInfo ci = SelfBackground(this, cache, offset);
    // The MDI area always uses state 0, active or not.
    PaintItemToDC(index, L"MDIAREA", ci, 0, r, offset, cache->Canvas()->Handle(), manager);
}

void TsSkinProvider::PaintShadowFrame(int W, int H) {
    TsSkinManager* manager = ManagerOf(this);
    if (!BorderForm || !manager) return;
    // The active or inactive template follows FormActive. An empty one leaves the cache without
    // shadow.
    TBitmap* shadowTemplate = FormActive ? manager->ShdaTemplate.get() : manager->ShdiTemplate.get();
    if (!shadowTemplate || shadowTemplate->Empty()) return;
    const TsSkinData& skin = SkinValues(manager);
    TBitmap* cache = FCommonData->FCacheBmp.get();
    RECT shadow{};
    ShadowSize(shadow);
    const int tw = shadowTemplate->Width(), th = shadowTemplate->Height();
    const int caption = CaptionHeight(true);
    const int CB = SysBorderHeight(FormWnd(), BorderForm.get(), false) + caption + shadow.top;
    const bool x = skin.ExDrawMode == 1;
    if (x) {
        const TsMaskData* ex = MaskAt(manager, manager->ConstData.ExBorder);
        if (!ex) return;
        // The top margin is capped at half the height below the caption plus the caption, and the
        // bottom at that half. Top plus bottom therefore never exceed H. Example: H 200, caption
        // 30, WT 120 gives min(120, 115) = 115.
        const RECT margins{ex->WL, std::min(ex->WT, (H - caption) / 2 + caption), ex->WR,
                           std::min(ex->WB, (H - caption) / 2)};
        const int bw = SysBorderWidth(FormWnd(), BorderForm.get(), true);
        const RECT content{bw + shadow.left, shadow.top + BorderForm->CaptionHeight(true), bw + shadow.right,
                           bw + shadow.bottom};
        // Bit 0x2 of the mask's draw mode selects edge mode 1 for all four edges, else 0.
        const LONG stretch = (ex->DrawMode & 0x2) != 0 ? 1 : 0;
        DrawImageByMargins(cache, shadowTemplate, RECT{0, 0, W, H}, RECT{0, 0, tw, th}, margins, content,
                           RECT{stretch, stretch, stretch, stretch}, 0, false);
        // In this mode the title and caption text go over the template after it is drawn.
        PaintTitle(W, CB);
        const RECT text = PaintCaptionText(W, CB);
        if (Wow64WithoutComposition) {
            // The caption text's half-transparent pixels made readable over
            // a surface without composition.
            Rows32 rows(cache);
            // Rows and columns are clipped to the cache before each pixel is corrected.
            for (int y = std::max(0, static_cast<int>(text.top)); y < std::min<int>(text.bottom, rows.Height()); ++y) {
                uint32_t* row = rows.Row(y);
                for (int px = std::max(0, static_cast<int>(text.left)); px < std::min<int>(text.right, rows.Width());
                     ++px)
                    row[px] = CorrectCaptionPixel(row[px]);
            }
        }
        return;
    }
    const int offs = skin.ExContentOffs;
    // Each margin is the skin's content offset plus that side's shadow.
    const RECT margins{offs + shadow.left, offs + shadow.top, offs + shadow.right, offs + shadow.bottom};
    // The edges as thick as the margins, stretched (edge mode 1); the frame
    // inside is left as it is.
    DrawImageByMargins(cache, shadowTemplate, RECT{0, 0, W, H}, RECT{0, 0, tw, th}, margins, margins, RECT{1, 1, 1, 1},
                       0, false);
    // Where the frame is transparent its corners show the template.
    const int titleMask = manager->IsValidSkinIndex(TitleSkinIndex())
                              ? manager->gd[static_cast<size_t>(TitleSkinIndex())].BorderIndex
                              : -1;
    if (const TsMaskData* tm = MaskAt(manager, titleMask)) {
        CopyTransparentPixels(cache, shadowTemplate,
                              RECT{shadow.left, shadow.top, shadow.left + tm->WL, shadow.top + tm->WT},
                              POINT{shadow.left, shadow.top}, titleMask, manager, 13);
        CopyTransparentPixels(cache, shadowTemplate,
                              RECT{W - shadow.right - tm->WR, shadow.top, W - shadow.right, shadow.top + tm->WT},
                              POINT{tw - shadow.right - tm->WR, shadow.top}, titleMask, manager, 14);
    } else if (const TsMaskData* fm = MaskAt(manager, FCommonData->BorderIndex)) {
        // With only the frame's border mask, the top-left corner is at most 8 by 8 pixels. The
        // top-right corner uses the full WR and WT, with its source x kept at 0 or more.
        const int w = std::min(fm->WL, 8), h = std::min(fm->WT, 8);
        CopyTransparentPixels(cache, shadowTemplate, RECT{shadow.left, shadow.top, shadow.left + w, shadow.top + h},
                              POINT{shadow.left, shadow.top}, FCommonData->BorderIndex, manager, 13);
        CopyTransparentPixels(cache, shadowTemplate,
                              RECT{W - shadow.right - fm->WR, shadow.top, W - shadow.right, shadow.top + fm->WT},
                              POINT{std::max(0, tw - static_cast<int>(shadow.right) - fm->WR), shadow.top},
                              FCommonData->BorderIndex, manager, 14);
    }
    if (const TsMaskData* fm = MaskAt(manager, FCommonData->BorderIndex)) {
        // The bottom corners come from the frame's border mask. Their source rows line up with the
        // template's bottom edge less the shadow, kept at 0 or more.
        const int bottom = H - shadow.bottom - fm->WB;
        const int srcBottom = std::max(0, th - static_cast<int>(shadow.bottom) - fm->WB);
        CopyTransparentPixels(cache, shadowTemplate, RECT{shadow.left, bottom, shadow.left + fm->WL, H - shadow.bottom},
                              POINT{shadow.left, srcBottom}, FCommonData->BorderIndex, manager, 16);
        CopyTransparentPixels(cache, shadowTemplate,
                              RECT{W - shadow.right - fm->WR, bottom, W - shadow.right, H - shadow.bottom},
                              POINT{std::max(0, tw - static_cast<int>(shadow.right) - fm->WR), srcBottom},
                              FCommonData->BorderIndex, manager, 17);
    }
}

void TsSkinProvider::PaintFrameToDC(HDC DC) {
    if (!Form || !FCommonData) return;
    TsSkinManager* manager = ManagerOf(this);
    if (FCommonData->BGChanged || !FCommonData->PaintsOverParent()) {
        // ControlsChanged is set to !FirstInitialized only in these cases, before the cache is
        // repainted.
        if (MenuChanged || !FCommonData->FCacheBmp || MaskIsSingleState(FCommonData->BorderIndex, manager) ||
            CacheSizeChanged() || !FormHasFrame())
            ControlsChanged = !FirstInitialized;
        PaintFrameCache();
        FCommonData->BGChanged = false;
        FCommonData->SetUpdating(false);
    }
    TBitmap* cache = FCommonData->FCacheBmp.get();
    HWND wnd = FormWnd();
    if (!cache || !wnd) return;
    const LONG style = GetWindowLongW(wnd, GWL_STYLE);
    // The top band copied as one block is the full header for a window with WS_CAPTION, else just
    // the border height.
    const int y = (style & WS_CAPTION) == WS_CAPTION ? HeaderHeight() : BorderHeight(true);
    const int w = BorderWidth(true), h = BorderHeight(true);
    // s is the cache row where the side edges start, below the border, caption, menu rows and form
    // border. The copies take the top band, then the left, bottom and right strips, with the side
    // strips placed from row y on the window.
    const int s = (FormMinimized() ? 1 : 0) + SysBorderHeight(wnd, BorderForm.get(), true) + CaptionHeight(true) +
                  (MenuPresent() ? LinesCount() * MenuHeight() + 1 : 0) + Form->BorderWidth();
    const int bw = SysBorderWidth(wnd, BorderForm.get(), true);
    const int formHeight = WndHeight(wnd);
    GdiFlush();
    HDC src = cache->Canvas()->Handle();
    const int cw = CaptionWidth();
    BitBlt(DC, 0, 0, cw, y, src, 0, 0, SRCCOPY);
    BitBlt(DC, 0, y, w, cache->Height() - y, src, 0, s, SRCCOPY);
    BitBlt(DC, w, formHeight - h, cw - w, h, src, bw + Form->BorderWidth(), formHeight - h, SRCCOPY);
    BitBlt(DC, cache->Width() - w, y, h, cache->Height() - h, src, cache->Width() - w, s, SRCCOPY);
}

void TsSkinProvider::PaintNonClient() {
    if (MaxChildCreating || !FDrawNonClientArea || !Form || !FCommonData) return;
    HWND wnd = FormWnd();
    if (!wnd) return;
    // Border-only resizing falls back to standard resizing while composition is on.
    if (FResizeMode == rmBorder && DwmCompositionQuery()) FResizeMode = rmStandard;
    if (Form->FormStyle() == fsMDIChild && MDISkinProvider && MDISkinProvider->Form) {
        TCustomForm* active = MDISkinProvider->Form->ActiveMDIChild();
        // A sibling MDI child is maximized over this one, so its frame is not painted.
        if (active && active != Form && active->HandleAllocated() && IsZoomed(active->Handle())) return;
    }
    // The menu is set up once, on the first non-client paint.
    if (!MenusInitialized) {
        MenusInitialized = true;
        UpdateMenu();
    }
    if (RgnChanged && !RgnChanging) {
        // A region is built only for a framed, sizable or minimized form; otherwise any region is
        // removed.
        if (FormHasFrame() || HasSizingBorder(wnd) || FormMinimized()) {
            CollectRegionCuts();
            RgnChanged = false;
            // A form being shown at a set place and not maximized gets its region with
            // UpdateRegion(false), and painting goes on.
            const bool showingInPlace = Form->FormState().Contains(fsShowing) && Form->Position() != poDefault &&
                                        Form->WindowState() != wsMaximized;
            if (!showingInPlace) {
                // RgnChanging stays set while the region is applied, so a paint it triggers does
                // not start another region update.
                RgnChanging = true;
                const bool set = UpdateRegion(!AnimationInProgress);
                RgnChanging = false;
                // A new region repaints the frame through its own WM_NCPAINT;
                // an unchanged one is painted now.
                if (set && !AnimationInProgress) return;
            } else {
                UpdateRegion(false);
            }
        } else {
            SetWindowRgn(wnd, nullptr, TRUE);
            RgnChanged = false;
        }
    }
    FCommonData->SetUpdating(false);
    // A zero-width cache is marked changed, so a cache of the right size is painted.
    if (FCommonData->FCacheBmp && FCommonData->FCacheBmp->Width() == 0) FCommonData->BGChanged = true;

    const WindowFrameDc frame(wnd);
    const HDC dc = frame.get();
    // The frame DC's state is saved here and restored when the scope ends.
    const SavedDcState state(dc);
    if (BorderForm) {
        // With a border window, the window's own frame shows only the menu band and the form's
        // BorderWidth strips; the border window draws the rest.
        const int b = SysBorderWidth(wnd, BorderForm.get(), false);
        if (FCommonData->BGChanged) PaintFrameCache();
        TBitmap* cache = FCommonData->FCacheBmp.get();
        if (cache) {
            RECT shadow{};
            ShadowSize(shadow);
            const int rows = LinesCount() * MenuHeight();
            const int formBorder = Form->BorderWidth();
            const int bw = SysBorderWidth(wnd, BorderForm.get(), true);
            const int top = b + CaptionHeight(false) - (FSysExHeight ? 4 : 0);
            HDC src = cache->Canvas()->Handle();
            // The menu rows, separator and form border are taken from the cache rows just above
            // the client origin (OffsetY). They are placed after the system border and standard
            // caption.
            BitBlt(dc, b, top, cache->Width() - shadow.left - shadow.right,
                   rows + (MainMenuShown() ? 1 : 0) + formBorder, src, bw + shadow.left,
                   OffsetY() - rows - formBorder - 1, SRCCOPY);
            if (formBorder != 0) {
                const int ox = OffsetX(), oy = OffsetY();
                const int cw = WndClientWidth(wnd), ch = WndClientHeight(wnd);
                const int clientTop = top + rows + (MainMenuShown() ? 1 : 0) + formBorder;
                // Left, bottom and right strips of the form's BorderWidth around the client area;
                // the top strip came with the band above.
                BitBlt(dc, b, clientTop, formBorder, ch + formBorder, src, ox - formBorder, oy, SRCCOPY);
                BitBlt(dc, b + formBorder, clientTop + ch, cw + formBorder, formBorder, src, ox, oy + ch, SRCCOPY);
                BitBlt(dc, b + formBorder + cw, clientTop, formBorder, ch, src, ox + cw, oy, SRCCOPY);
            }
        }
        // A border window that has a window but is hidden is updated so it shows again.
        if (BorderForm->AForm && BorderForm->AForm->HandleAllocated() && !IsWindowVisible(BorderForm->AForm->Handle()))
            BorderForm->UpdateExBordersPos(true, 255);
    } else if (!FormHasFrame() && HasSizingBorder(wnd)) {
        if (FormMinimized()) {
            PaintFrameToDC(dc);
        } else {
            if (FCommonData->BGChanged) PaintFrameCache();
            TBitmap* cache = FCommonData->FCacheBmp.get();
            if (cache) {
                // For a frameless sizable window, edge strips 3 pixels wider than the border are
                // copied from the same place in the cache.
                const int e = BorderWidth(true) + 3;
                const int ww = WndWidth(wnd), wh = WndHeight(wnd);
                HDC src = cache->Canvas()->Handle();
                BitBlt(dc, 0, 0, ww, e, src, 0, 0, SRCCOPY);
                BitBlt(dc, 0, e, e, wh - 2 * e, src, 0, e, SRCCOPY);
                BitBlt(dc, ww - e, e, e, wh - 2 * e, src, ww - e, e, SRCCOPY);
                BitBlt(dc, 0, wh - e, ww, e, src, 0, wh - e, SRCCOPY);
            }
        }
    } else {
        PaintFrameToDC(dc);
    }
    // RgnChanging is cleared on every path that gets this far.
    RgnChanging = false;
}

void TsSkinProvider::SaveButtonsBackground(bool Full) {
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp.get() : nullptr;
    if (!cache) return;
    HWND wnd = FormWnd();
    RECT shadow{};
    ShadowSize(shadow);
    const int bw = SysBorderWidth(wnd, BorderForm.get(), true);
    // Example: border 4, buttons 90, right shadow 10 gives a strip 114 wide, taken from x =
    // CaptionWidth - 115.
    const int width = bw + ButtonsAreaWidth() + shadow.right + 10;
    const int sysCaption = SysBorderHeight(wnd, BorderForm.get(), true) + CaptionHeight(true);
    const int height = sysCaption + SysBorderWidth(wnd, BorderForm.get(), false) + MenuHeight() + shadow.top;
    if (!TempBmp) TempBmp = std::make_unique<TBitmap>();
    TempBmp->SetPixelFormat(cache->PixelFormat());
    TempBmp->SetSize(std::max(width, 1), std::max(height, 1));
    GdiFlush();
    // Full copies down through the menu and shadow rows; otherwise only the border and caption
    // rows.
    BitBlt(TempBmp->Canvas()->Handle(), 0, 0, width, Full ? height : sysCaption, cache->Canvas()->Handle(),
           CaptionWidth() - width - 1, 0, SRCCOPY);
    GdiFlush();
}

void TsSkinProvider::RestoreButtonsBackground() {
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp.get() : nullptr;
    if (!cache || !TempBmp) return;
    GdiFlush();
    // The strip goes back at the same x it came from, so CaptionWidth must not change between save
    // and restore.
    BitBlt(cache->Canvas()->Handle(), CaptionWidth() - TempBmp->Width() - 1, 0, TempBmp->Width(), TempBmp->Height(),
           TempBmp->Canvas()->Handle(), 0, 0, SRCCOPY);
    GdiFlush();
}

void TsSkinProvider::RepaintMenuItem(TMenuItem* Item, const RECT& R, int State) {
    if (!Item || !MenuPresent() || !Form || !Form->Menu()) return;
    TBitmap* cache = FCommonData ? FCommonData->FCacheBmp.get() : nullptr;
    HWND wnd = FormWnd();
    if (!cache || !wnd) return;
    TMenuItem* parent = Item->Parent();
    // Only items directly on the form's menu bar are repainted.
    if (!parent || parent->Handle() != Form->Menu()->Items()->Handle()) return;
    RECT shadow{};
    ShadowSize(shadow);
    RECT inCache = R;
    // R is in window coordinates; the same extended deltas and shadow as in PaintMenuLine move it
    // into the cache. After drawing into the cache, the rectangle is copied back to R on the
    // window.
    OffsetRect(&inCache, ExBorderDelta(BorderForm.get()) + shadow.left,
               ExTitleDelta(BorderForm.get()) + shadow.top + (FSysExHeight ? 4 : 0));
    TOwnerDrawState state;
    state.Bits = static_cast<unsigned>(State);
    Item->AdvancedDrawItem(cache->Canvas(), inCache, state, true);
    GdiFlush();
    const WindowFrameDc dc(wnd);
    BitBlt(dc.get(), R.left, R.top, R.right - R.left, R.bottom - R.top, cache->Canvas()->Handle(), inCache.left,
           inCache.top, SRCCOPY);
}

void TsSkinProvider::MenuLineItemDrawn(TMenuItem* Item, const RECT& R, bool Hot) {
    if (!Item) return;
    // Only the last hot item is remembered. Drawing another item as not hot leaves that record in
    // place.
    if (Hot) {
        hotLineItem_ = Item;
        hotLineRect_ = R;
    } else if (Item == hotLineItem_) {
        hotLineItem_ = nullptr;
    }
}

void TsSkinProvider::RestoreHotLineItem() {
    // The record is cleared before repainting, so the item is restored once. It is restored only
    // while it is still on the menu line, with state 0 at the rectangle it had when hot.
    TMenuItem* item = std::exchange(hotLineItem_, nullptr);
    if (!item || !Form || !Form->Menu()) return;
    TMenuItem* line = Form->Menu()->Items();
    for (int i = 0; i < line->Count(); ++i) {
        if (line->Items(i) == item) {
            RepaintMenuItem(item, hotLineRect_, 0);
            return;
        }
    }
}
