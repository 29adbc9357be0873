// The frame of a hooked dialog: its cache bitmap (border, title band, small
// icon, caption text, caption buttons and, with a border window, the shadow
// around them), the copies of the cache onto the dialog's window, and the
// buttons' images, sizes and places. Coordinates are frame coordinates: the
// cache's top-left pixel is the window's, moved right and down by the
// shadow when a border window surrounds the dialog. The hit test and the
// buttons' states are in DialogCaptionButtons.cpp.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/PixelRows.h"
#include "imaging/SkinCommands.h"
#include "imaging/TextGlow.h"
#include "imaging/TextPainting.h"
#include "imaging/acPNG.h"
#include "imaging/acntUtils.h"
#include "imaging/sConst.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/dialogs/DialogWindowHook.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "skin/painting/TexturePainting.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"

namespace {

// Width and height that SysButtonWidth and ButtonHeight give a button whose image index names no
// mask, so it still takes room in the button row and in TitleBtnsWidth.
constexpr int kNoImageSize = 21;  // a caption button without image

// Callers read skin fields without testing for a manager: with no manager or no skin data they get
// a shared, default-made record that lives for the whole run.
const TsSkinData& SkinValues(TsSkinManager* manager) {
    static const TsSkinData none;
    return manager && manager->SkinData ? *manager->SkinData : none;
}

// Null stands for "no image": no manager, or an index the manager does not accept; otherwise the
// entry of the manager's mask array at that index.
const TsMaskData* MaskAt(TsSkinManager* manager, int index) {
    return manager && manager->IsValidImgIndex(index) ? &manager->ma[static_cast<size_t>(index)] : nullptr;
}

int Width(const RECT& r) { return r.right - r.left; }

// Everything PaintAll measured once, shared by its steps.
struct FrameSizes {
    RECT S{};          // the shadow on each side
    int W = 0, H = 0;  // the cache
    int caption = 0;   // CaptionHeight(True)
    // In cache coordinates: system border height plus caption height plus the top shadow, e.g. 4 +
    // 20 + 10 = 34.
    int CB = 0;        // the caption's bottom
    RECT F{};          // the frame inside the shadow
    bool x = false;    // the border window draws the frame
    int state = 0;     // 1 active, 0 inactive
};

}  // namespace

// ---- The hook's manager and the frame's values ----

TsSkinManager* DialogManagerOf(TacDialogWnd* hook) {
    // The hook's own manager wins; else the one its skin data names; null when it has neither, and
    // every caller in this file then does nothing.
    if (hook->SkinManager) return hook->SkinManager;
    return hook->SkinData ? hook->SkinData->SkinManager() : nullptr;
}

// A mask of "GLOBALINFO", else of the dialog's own section.
int DialogGlobalOrOwnMask(TacDialogWnd* hook, const wchar_t* name) {
    TsSkinManager* manager = DialogManagerOf(hook);
    if (!manager) return -1;
    const int global = manager->GetMaskIndex(L"GLOBALINFO", name);
    // The global index is returned as is, even when invalid, if the hook has no skin data to look
    // in; -1 comes only from a missing manager, so callers check the result themselves.
    if (manager->IsValidImgIndex(global) || !hook->SkinData) return global;
    return manager->GetMaskIndex(hook->SkinData->SkinIndex, hook->SkinData->SkinSection(), name);
}

namespace {

// The shadow frame around the dialog: the manager's template for the
// dialog's activity drawn over the whole cache by margins; the frame's
// transparent corners show the template. In x mode the title goes over it.
void PaintDialogShadow(TacDialogWnd* hook, const FrameSizes& z) {
    TsSkinManager* manager = DialogManagerOf(hook);
    TBitmap* cache = hook->SkinData->FCacheBmp.get();
    // Active and inactive dialogs take different templates; a missing or empty one leaves the
    // cache without shadow, and in x mode also without title, since PaintAll paints the title only
    // outside x mode.
    TBitmap* shadow = hook->FormActive() ? manager->ShdaTemplate.get() : manager->ShdiTemplate.get();
    if (!shadow || shadow->Empty()) return;
    const TsSkinData& skin = SkinValues(manager);
    const int tw = shadow->Width(), th = shadow->Height();
    const RECT& S = z.S;
    if (z.x) {
        // Without a valid ExBorder mask the template is not drawn in x mode, but the title still
        // is.
        if (const TsMaskData* ex = MaskAt(manager, manager->ConstData.ExBorder)) {
            // Bit 0 of the mask's draw mode picks the same mode for all four sides.
            const LONG mode = ex->DrawMode & 1;
            DrawImageByMargins(cache, shadow, RECT{0, 0, z.W, z.H}, RECT{0, 0, tw, th},
                               RECT{ex->WL, ex->WT, ex->WR, ex->WB}, RECT{255, 255, 255, 255},
                               RECT{mode, mode, mode, mode}, 0, false);
        }
        hook->PaintTitle();
        return;
    }
    // The margins are the shadow on that side plus the skin's content offset: with offset 2 and a
    // left shadow of 10 the left margin is 12.
    const int offs = skin.ExContentOffs;
    DrawImageByMargins(cache, shadow, RECT{0, 0, z.W, z.H}, RECT{0, 0, tw, th},
                       RECT{offs + S.left, offs + S.top, offs + S.right, offs + S.bottom}, S, RECT{1, 1, 1, 1}, 0,
                       false);
    // Without a border mask only the template drawn by margins stays; no corner of the frame shows
    // it through.
    const int B = hook->SkinData->BorderIndex;
    if (B < 0) return;
    const int W = z.W, H = z.H;
    // The FORMTITLE section's own border mask shapes the top corners, as the title band covers
    // them; the dialog's border mask is the fallback.
    int T = manager->GetSkinIndex(L"FORMTITLE");
    if (manager->IsValidImgIndex(T)) T = manager->gd[static_cast<size_t>(T)].BorderIndex;
    if (manager->IsValidImgIndex(T)) {
        const int r = manager->MaskWidthRight(T);
        CopyTransparentPixels(cache, shadow,
                              RECT{S.left, S.top, S.left + manager->MaskWidthLeft(T), S.top + manager->MaskWidthTop(T)},
                              POINT{S.left, S.top}, T, manager, 13);
        // The template's right corner is read at its own right edge: with a 40-pixel template, a
        // right shadow of 10 and a corner 6 wide the source column is 24, clamped at 0 for small
        // templates.
        CopyTransparentPixels(cache, shadow,
                              RECT{W - S.right - r, S.top, W - S.right, S.top + manager->MaskWidthTop(T)},
                              POINT{std::max<LONG>(0, tw - S.right - r), S.top}, T, manager, 14);
    } else {
        const int r = manager->MaskWidthRight(B);
        // The fallback's top-left copy is at most 8 by 8 pixels, while the top-right takes the
        // border mask's full widths.
        CopyTransparentPixels(cache, shadow,
                              RECT{S.left, S.top, S.left + std::min(manager->MaskWidthLeft(B), 8),
                                   S.top + std::min(manager->MaskWidthTop(B), 8)},
                              POINT{S.left, S.top}, B, manager, 13);
        CopyTransparentPixels(cache, shadow,
                              RECT{W - S.right - r, S.top, W - S.right, S.top + manager->MaskWidthTop(B)},
                              POINT{std::max<LONG>(0, tw - S.right - r), S.top}, B, manager, 14);
    }
    // The bottom corners always come from the dialog's border mask, read from the template's
    // bottom rows in the same way as the right corners from its right columns.
    const int b = manager->MaskWidthBottom(B), r = manager->MaskWidthRight(B);
    const LONG srcBottom = std::max<LONG>(0, th - S.bottom - b);
    CopyTransparentPixels(cache, shadow,
                          RECT{S.left, H - S.bottom - b, S.left + manager->MaskWidthLeft(B), H - S.bottom},
                          POINT{S.left, srcBottom}, B, manager, 16);
    CopyTransparentPixels(cache, shadow, RECT{W - S.right - r, H - S.bottom - b, W - S.right, H - S.bottom},
                          POINT{std::max<LONG>(0, tw - S.right - r), srcBottom}, B, manager, 17);
}

// The measures of the frame for the dialog as it is now.
FrameSizes MeasureFrame(TacDialogWnd* hook) {
    FrameSizes z;
    // ShadowSize fills the per-side shadow that every later measure is moved by.
    hook->ShadowSize(z.S);
    HWND wnd = hook->CtrlHandle;
    TacBorderForm* border = hook->BorderForm.get();
    const bool minimized = IsIconic(wnd) != 0;
    z.H = hook->WndSize.cy;
    z.W = hook->WndSize.cx;
    // With a border window the cache also holds its title and border growth and the shadow: a
    // 200-high window with deltas 4 and 3 and shadows 10 and 12 gives a 229-high cache; a
    // minimized dialog keeps its window width.
    if (border) {
        z.H += ExTitleDelta(border) + ExBorderDelta(border) + z.S.top + z.S.bottom;
        if (!minimized) z.W += 2 * ExBorderDelta(border) + z.S.left + z.S.right;
    }
    z.caption = hook->CaptionHeight(true);
    z.CB = SysBorderHeight(wnd, border, false) + z.caption + z.S.top;
    z.F = RECT{z.S.left, z.S.top, z.W - z.S.right, z.H - z.S.bottom};
    // A minimized dialog shows only its caption, so the frame is cut short near the caption's
    // bottom.
    if (minimized) z.F.bottom = z.CB + 1 - z.S.bottom;
    // x mode needs both a border window and ExDrawMode 1; it changes which background, title and
    // shadow steps PaintAll takes.
    z.x = border && SkinValues(DialogManagerOf(hook)).ExDrawMode == 1;
    z.state = hook->FormActive() ? 1 : 0;
    return z;
}

}  // namespace

// ---- The cache ----

void TacDialogWnd::PaintAll() {
    // While the blend-moving flag is set nothing is painted and BGChanged keeps its value, so the
    // next call after the move does the full repaint.
    if ((FormState & kdsBlendMoving) != 0 || !SkinData) return;
    TsSkinManager* manager = DialogManagerOf(this);
    if (!manager) return;
    // Geometry is read again first, since MeasureFrame sizes the cache from WndSize.
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    const FrameSizes z = MeasureFrame(this);
    // Clamped at 1 so the bitmap never gets a zero side, e.g. for a window not yet sized.
    const int W = std::max(z.W, 1), H = std::max(z.H, 1);
    if (!SkinData->FCacheBmp)
        SkinData->FCacheBmp = CreateBmp32(W, H);
    else
        SkinData->FCacheBmp->SetSize(W, H);
    // Only a changed background is repainted, and RgnChanged is raised with it; otherwise the
    // resized cache is not painted again.
    if (SkinData->BGChanged) {
        RgnChanged = true;
        // With an invalid skin section the cache is only resized, and BGChanged is still cleared
        // below.
        if (manager->IsValidSkinIndex(SkinData->SkinIndex)) {
            TBitmap* cache = SkinData->FCacheBmp.get();
            // In x mode only the section's background fills the frame, the template supplying the
            // border; otherwise the full item with its border is painted.
            if (z.x)
                PaintItemBackground(SkinData->SkinIndex, SkinData->SkinSection(), EmptyCacheInfo, z.state, z.F,
                                    POINT{0, 0}, cache, manager);
            else
                PaintControlItem(SkinData, EmptyCacheInfo, z.state, z.F, POINT{0, 0}, cache, false);
            // Order matters: the title goes before the shadow, whose corner copies then show
            // template pixels through the frame's transparent corners; in x mode PaintDialogShadow
            // paints the title itself, over the template.
            if (!z.x) PaintTitle();
            if (BorderForm) PaintDialogShadow(this, z);
            // The band as it is before the buttons: what a single button's
            // repaint puts back under it. Kept for every border mask, so a
            // hot or pressed button never lands on a stale strip.
            MakeTitleBG();
            if (z.caption > 0) PaintBorderIcons();
            // Flushes batched GDI drawing before the cache is read by pixel or copied elsewhere.
            GdiFlush();
        }
    }
    SkinData->BGChanged = false;
}

void TacDialogWnd::PaintTitle() {
    TsSkinManager* manager = DialogManagerOf(this);
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!manager || !cache) return;
    // Measured here again because PaintDialogShadow calls this method too, without the sizes.
    const FrameSizes z = MeasureFrame(this);
    // No caption means no band, icon or text.
    if (z.caption <= 0) return;
    const TsSkinData& skin = SkinValues(manager);
    const int ox = OffsetX(), oy = OffsetY();
    const TCacheInfo self = MakeCacheInfo(cache, ox, oy);
    const int title = manager->GetSkinIndex(L"FORMTITLE");
    // In x mode the shadow template already carries the band; a minimized dialog's band reaches
    // the frame's bottom instead of the caption's.
    if (!z.x && manager->IsValidSkinIndex(title)) {
        const RECT band{z.F.left, z.F.top, z.F.right, IsIconic(CtrlHandle) ? z.F.bottom : z.CB};
        PaintItemToBitmap(title, L"FORMTITLE", self, z.state, band, POINT{-ox, -oy}, cache, manager);
    }
    DrawTitleIcon();

    TCanvas* canvas = cache->Canvas();
    // The caption font and its height are set on the cache's canvas each time, the charset
    // following the application's main form when it is a toolkit form.
    canvas->Font()->SetHandle(CreateCaptionFont());
    canvas->Font()->SetHeight(GetCaptionFontHeight());
    if (Application && Application->MainForm())
        if (auto* main = dynamic_cast<TCustomForm*>(Application->MainForm()))
            canvas->Font()->SetCharset(main->Font()->Charset());

    const int bw = SysBorderWidth(CtrlHandle, BorderForm.get(), true);
    RECT R{};
    // The text starts after the border, the icon, the skin's left margin, the shadow and 4 pixels,
    // e.g. 4 + 16 + 2 + 0 + 4 = 26; it ends 6 pixels and a shadow before the button row.
    R.left = bw + (TitleIcon ? Width(IconRect()) : 0) + skin.BILeftMargin + z.S.left + 4;
    R.top = z.S.top + 2;
    R.right = z.F.right - TitleBtnsWidth() - z.S.right - 6;
    R.bottom = z.CB;
    if (z.x) OffsetRect(&R, 0, skin.ExCenterOffs);
    // A window too narrow for any text leaves the caption blank.
    if (IsRectEmpty(&R)) return;

    const std::wstring& text = Caption;
    HDC dc = canvas->Handle();
    SIZE extent{};
    TextExtentOnDC(dc, text, extent);
    // Centred in the band: with top 2, bottom 30 and a text 16 high, the rectangle becomes 8 to
    // 24.
    R.top += (R.bottom - R.top - extent.cy) / 2;
    R.bottom = R.top + extent.cy;

    const bool rtl = (dwExStyle & (WS_EX_RTLREADING | WS_EX_LAYOUTRTL)) != 0;
    const UINT flags = CaptionTextFlags(rtl) | (rtl ? DT_RIGHT : 0u);

    int section = title;
    // With a caption section the text gets its own backdrop: its measured rectangle, moved right
    // for right-to-left text and grown by 4 and 2 pixels, is painted with that section over a copy
    // of the cache's top rows, and that section then gives the glow and text colours.
    if (FCaptionSkinIndex >= 0) {
        RECT C = R;
        DrawTextStr(dc, text, C, flags | DT_CALCRECT);
        if (rtl) OffsetRect(&C, R.right - C.right, 0);  // the text's own place: at the right
        InflateRect(&C, 4, 2);
        auto under = CreateBmp32(std::max(z.W, 1), std::max(z.CB, 1));
        GdiFlush();
        BitBlt(under->Canvas()->Handle(), 0, 0, z.W, z.CB, canvas->Handle(), 0, 0, SRCCOPY);
        PaintItemToBitmap(FCaptionSkinIndex, L"CAPTION", MakeCacheInfo(under.get(), 0, 0), z.state, C, POINT{0, 0},
                          cache, manager);
        section = FCaptionSkinIndex;
    }
    // An invalid section leaves the band without text.
    if (!manager->IsValidSkinIndex(section)) return;

    // Under WOW64 without composition no glow is drawn; otherwise size and colour follow the
    // activity, size 0 meaning none, and the glow bitmap is dropped at once.
    if (!Wow64WithoutComposition) {
        const TsGeneralData& gd = manager->gd[static_cast<size_t>(section)];
        const int glowSize = FormActive() ? gd.HotGlowSize : gd.GlowSize;
        if (glowSize != 0) {
            std::unique_ptr<TBitmap> glow;
            PaintTextGlow(cache, text, R, flags, kGlowLeft | kGlowUp | kGlowRight | kGlowDown, glowSize,
                          FormActive() ? gd.HotGlowColor : gd.GlowColor, glow);
        }
    }
    // With a border window the cache is shown with its alpha, so the text is drawn by the routine
    // that writes onto the bitmap; without one it goes through the canvas.
    if (BorderForm)
        DrawContouredText(cache, text, true, R, flags, section, FormActive(), manager);
    else
        WriteSectionTextCompat(canvas, text, true, R, flags, section, FormActive() ? 1 : 0, manager);
    GdiFlush();
}

void TacDialogWnd::DrawTitleIcon() {
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!TitleIcon || !cache) return;
    const TsSkinData& skin = SkinValues(DialogManagerOf(this));
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    // The icon sits after the border and the left margin, centred in the border-plus-caption
    // height, e.g. (4 + 20 - 16) / 2 = 4; a border window moves it by the shadow.
    int x = SysBorderWidth(CtrlHandle, BorderForm.get(), true) + skin.BILeftMargin;
    int y = (SysBorderHeight(CtrlHandle, BorderForm.get(), true) + CaptionHeight(true) - cy) / 2;
    if (BorderForm) {
        RECT S{};
        ShadowSize(S);
        x += S.left;
        y += S.top;
    }
    GdiFlush();
    // The pixels under the icon are saved before drawing; the loop below compares with them to
    // know which ones the icon changed.
    auto before = CreateBmp32(cx, cy);
    HDC dc = cache->Canvas()->Handle();
    BitBlt(before->Canvas()->Handle(), 0, 0, cx, cy, dc, x, y, SRCCOPY);
    // A copy at small-icon size is drawn and destroyed; if the copy fails the system's application
    // icon stands in.
    if (HICON copy = static_cast<HICON>(CopyImage(TitleIcon, IMAGE_ICON, cx, cy, LR_COPYFROMRESOURCE))) {
        DrawIconEx(dc, x, y, copy, cx, cy, 0, nullptr, DI_NORMAL);
        DestroyIcon(copy);
    } else {
        DrawIconEx(dc, x, y, LoadIconW(nullptr, IDI_APPLICATION), cx, cy, 0, nullptr, DI_NORMAL);
    }
    GdiFlush();
    // Pixels the icon left unchanged keep their alpha; drawn ones are opaque
    // (the border window shows the cache with its alpha).
    Rows32 src(before.get()), dst(cache);
    for (int row = 0; row < cy; ++row) {
        // Rows and columns outside the cache are skipped, so an icon partly off the cache is
        // clipped.
        if (y + row < 0 || y + row >= dst.Height()) continue;
        const uint32_t* s = src.Row(row);
        uint32_t* d = dst.Row(y + row);
        for (int col = 0; col < cx; ++col) {
            if (x + col < 0 || x + col >= dst.Width()) continue;
            uint32_t& p = d[x + col];
            // E.g. a pixel 0x80102030 the icon left alone keeps that value, while one turned to
            // 0x00FF0000 becomes 0xFFFF0000.
            p = (p & 0xFFFFFF) == (s[col] & 0xFFFFFF) ? s[col] : (p | 0xFF000000u);
        }
    }
}

void TacDialogWnd::MakeTitleBG() {
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    // Dropped first, so with no cache no stale copy is left behind.
    TitleBG.reset();
    if (!cache) return;
    RECT S{};
    ShadowSize(S);
    // The band from the cache's top, the shadow above the title included.
    const int h = S.top + SysBorderHeight(CtrlHandle, BorderForm.get(), true) + CaptionHeight(true);
    if (cache->Width() < 1 || h < 1) return;
    TitleBG = CreateBmp32(cache->Width(), std::min(h, cache->Height()));
    GdiFlush();
    BitBlt(TitleBG->Canvas()->Handle(), 0, 0, TitleBG->Width(), TitleBG->Height(), cache->Canvas()->Handle(), 0, 0,
           SRCCOPY);
    GdiFlush();
}

// ---- Copies onto the window ----

void TacDialogWnd::PaintCaption(HDC DC) {
    // A border window shows the cache itself, so nothing is copied onto the dialog's DC then.
    if (BorderForm || !SkinData) return;
    // A stale or missing cache is repainted first, and the updating flag is cleared with it.
    if (SkinData->BGChanged || !SkinData->FCacheBmp) {
        PaintAll();
        SkinData->BGChanged = false;
        SkinData->SetUpdating(false);
    }
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    RECT S{};
    ShadowSize(S);
    const int bw = SysBorderWidth(CtrlHandle, BorderForm.get(), true);
    const int bh = SysBorderHeight(CtrlHandle, BorderForm.get(), true);
    // The side borders start under the caption, one row lower for a minimized dialog: border 4
    // plus caption 20 gives row 24.
    const int y = bh + CaptionHeight(true) + (IsIconic(CtrlHandle) ? 1 : 0);
    const int cx = WndSize.cx, cy = WndSize.cy;
    GdiFlush();
    HDC src = cache->Canvas()->Handle();
    // The caption strip, the left border, the bottom border and the right border are copied in
    // that order, the client area left out; source points are moved by the shadow.
    BitBlt(DC, 0, 0, cx, HeaderHeight(), src, S.left, S.top, SRCCOPY);
    BitBlt(DC, 0, y, bw, cy, src, S.left, y + S.top, SRCCOPY);
    BitBlt(DC, bw, cy - bh, cx - bw, bh, src, bw + S.left, cy - bh + S.top, SRCCOPY);
    BitBlt(DC, cx - bw, y, bw, cy, src, cache->Width() - bw, y, SRCCOPY);
}

void TacDialogWnd::PaintForm(HDC& DC, bool) {
    if (!SkinData) return;
    // Repaints a stale or missing cache but, unlike PaintCaption, leaves the updating flag as it
    // is.
    if (SkinData->BGChanged || !SkinData->FCacheBmp) PaintAll();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    RECT S{};
    ShadowSize(S);
    GdiFlush();
    // The client part of the cache: its source starts past the left border and shadow and under
    // the shadow and header.
    BitBlt(DC, 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(),
           SysBorderWidth(CtrlHandle, BorderForm.get(), true) + S.left, S.top + HeaderHeight(), SRCCOPY);
    // Child windows are told their update ended once the background is on the DC.
    NotifyChildWindowsEndUpdate(CtrlHandle);
}

// ---- The icon and the buttons' images ----

void TacDialogWnd::PrepareTitleGlyph() {
    const int cx = GetSystemMetrics(SM_CXSMICON), cy = GetSystemMetrics(SM_CYSMICON);
    auto bmp = std::make_unique<TBitmap>(cx, cy, pf32bit);
    // The glyph starts filled with fuchsia; pixels the icon does not cover keep that colour, as
    // does the whole glyph when the icon copy fails.
    bmp->Canvas()->Brush()->SetColor(clFuchsia);
    bmp->Canvas()->FillRect(RECT{0, 0, cx, cy});
    // The window's small icon is asked for first, its large one second.
    TitleIcon = reinterpret_cast<HICON>(SendMessageW(CtrlHandle, WM_GETICON, ICON_SMALL, 0));
    if (!TitleIcon) TitleIcon = reinterpret_cast<HICON>(SendMessageW(CtrlHandle, WM_GETICON, ICON_BIG, 0));
    // With no icon TitleIcon becomes null and TitleGlyph keeps whatever it held before.
    if (!TitleIcon) return;
    if (HICON copy = static_cast<HICON>(CopyImage(TitleIcon, IMAGE_ICON, cx, cy, LR_COPYFROMRESOURCE))) {
        DrawIconEx(bmp->Canvas()->Handle(), 0, 0, copy, cx, cy, 0, nullptr, DI_NORMAL);
        DestroyIcon(copy);
    }
    TitleGlyph = std::move(bmp);
}

void TacDialogWnd::UpdateIconsIndexes() {
    TsSkinManager* manager = DialogManagerOf(this);
    if (!manager) return;
    // The image indexes are all looked up in the GLOBALINFO section; an invalid section leaves the
    // buttons' indexes and hit codes as they were.
    const int global = manager->ConstData.IndexGLobalInfo;
    if (!manager->IsValidSkinIndex(global)) return;
    auto mask = [&](const wchar_t* name) { return manager->GetMaskIndex(global, L"GLOBALINFO", name); };
    ButtonMin.HitCode = HTMINBUTTON;
    ButtonMax.HitCode = HTMAXBUTTON;
    ButtonClose.HitCode = HTCLOSE;
    ButtonHelp.HitCode = HTHELP;
    auto setAlignment = [&](bool on) {
        ButtonMin.HaveAlignment = ButtonMax.HaveAlignment = ButtonClose.HaveAlignment = ButtonHelp.HaveAlignment = on;
    };
    // Border styles other than single and sizeable try the small images first, with no alignment,
    // the help button falling back to the large help image; if the small close image is valid the
    // large set is not used.
    if (BorderStyle != acbsSingle && BorderStyle != acbsSizeable) {
        ButtonClose.ImageIndex = mask(L"SICONCLOSE");
        ButtonMin.ImageIndex = mask(L"SICONMIN");
        ButtonMax.ImageIndex = mask(L"SICONMAX");
        ButtonHelp.ImageIndex = mask(L"SICONHELP");
        if (!manager->IsValidImgIndex(ButtonHelp.ImageIndex)) ButtonHelp.ImageIndex = mask(L"BICONHELP");
        setAlignment(false);
        if (manager->IsValidImgIndex(ButtonClose.ImageIndex)) return;
    }
    const int alone = mask(L"BICLOSEALONE");
    // The lone close image is used only when neither minimize nor maximize shows and the skin has
    // it.
    ButtonClose.ImageIndex =
        !VisibleMin() && !VisibleMax() && manager->IsValidImgIndex(alone) ? alone : mask(L"BICONCLOSE");
    ButtonMin.ImageIndex = mask(L"BICONMIN");
    ButtonMax.ImageIndex = mask(L"BICONMAX");
    ButtonHelp.ImageIndex = mask(L"BICONHELP");
    // Alignment lets PlaceCaptionButton put the buttons at the top when the skin asks for it.
    setAlignment(true);
}

// ---- Sizes and places ----

int TacDialogWnd::SysButtonWidth(const TsCaptionButton& Btn) {
    const TsMaskData* mask = MaskAt(DialogManagerOf(this), Btn.ImageIndex);
    if (!mask) return kNoImageSize;
    // One state's width: a 90-pixel strip with 3 images gives 30; a mask without its own bitmap is
    // measured by MaskStateWidth.
    if (mask->Bmp) return mask->ImageCount > 0 ? mask->Bmp->Width() / mask->ImageCount : mask->Bmp->Width();
    return MaskStateWidth(*mask);
}

int TacDialogWnd::ButtonHeight(int Index) {
    const TsMaskData* mask = MaskAt(DialogManagerOf(this), Index);
    if (!mask) return kNoImageSize;
    // The bitmap is split into two rows, so its height is halved: 44 gives 22.
    if (mask->Bmp) return mask->Bmp->Height() / 2;
    return MaskStateHeight(*mask);
}

int TacDialogWnd::TitleBtnsWidth() {
    // Zero whenever the close button is hidden, whatever else shows; the sum has no spacing
    // between buttons.
    if (!VisibleClose()) return 0;
    int w = SysButtonWidth(ButtonClose);
    if (VisibleMax()) w += SysButtonWidth(ButtonMax);
    if (VisibleMin()) w += SysButtonWidth(ButtonMin);
    if (VisibleHelp()) w += SysButtonWidth(ButtonHelp);
    return w;
}

int TacDialogWnd::BarWidth(int i) {
    const TsMaskData* mask = MaskAt(DialogManagerOf(this), i);
    // A bitmap's width is split into 9 states here and two of them are added to the buttons'
    // width: a 90-wide bitmap and buttons 70 wide give 90.
    const int state = !mask ? 0 : mask->Bmp ? mask->Bmp->Width() / 9 : MaskStateWidth(*mask);
    return 2 * state + TitleBtnsWidth();
}

RECT TacDialogWnd::IconRect() {
    const TsSkinData& skin = SkinValues(DialogManagerOf(this));
    RECT S{};
    ShadowSize(S);
    RECT r{};
    // The same place DrawTitleIcon draws at, the shadow counted only with a border window.
    r.left = SysBorderWidth(CtrlHandle, BorderForm.get(), true) + skin.BILeftMargin + (BorderForm ? S.left : 0);
    r.right = r.left + GetSystemMetrics(SM_CXSMICON);
    r.top =
        (SysBorderHeight(CtrlHandle, BorderForm.get(), true) + CaptionHeight(true) - GetSystemMetrics(SM_CYSMICON)) /
            2 +
        (BorderForm ? S.top : 0);
    r.bottom = r.top + GetSystemMetrics(SM_CYSMICON);
    // In x mode the rectangle is also moved down by the skin's centring offset.
    if (BorderForm && skin.ExDrawMode == 1) OffsetRect(&r, 0, skin.ExCenterOffs);
    return r;
}

void TacDialogWnd::PaintBorderIcons() {
    TsSkinManager* manager = DialogManagerOf(this);
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!manager || !cache) return;
    const TsSkinData& skin = SkinValues(manager);
    RECT S{};
    ShadowSize(S);
    const bool large = BorderStyle == acbsSingle || BorderStyle == acbsSizeable;
    // Spacing between buttons applies for large border styles or when the close button uses the
    // global large close image; otherwise the buttons touch.
    const int k = large || ButtonClose.ImageIndex == manager->GetMaskIndex(L"GLOBALINFO", L"BICONCLOSE") ? 1 : 0;
    // Buttons are laid from right to left from this edge: cache 300, right margin 4, shadow 10 and
    // border 4 give 282; a 30-wide close button then spans 252 to 282 and, with spacing 2, the
    // next ends at 250.
    int e = cache->Width() - skin.BIRightMargin - S.right - SysBorderWidth(CtrlHandle, BorderForm.get(), true);
    // Without a system menu no button is placed or drawn, and the buttons' rectangles keep their
    // old values.
    if ((dwStyle & WS_SYSMENU) == 0) return;
    auto place = [&](TsCaptionButton& button, int image, bool enabled) {
        button.Rect.right = e;
        PlaceCaptionButton(button, image, enabled);
        e = button.Rect.left - k * skin.BISpacing;
    };
    const bool zoomed = IsZoomed(CtrlHandle) != 0, minimized = IsIconic(CtrlHandle) != 0;
    if (manager->IsValidImgIndex(ButtonClose.ImageIndex)) place(ButtonClose, ButtonClose.ImageIndex, EnabledClose());
    if (VisibleMax()) {
        // A zoomed dialog shows the restore image in the maximize slot, a minimized one in the
        // minimize slot, each with the restore's enabled state.
        if (zoomed) {
            const int restore = DialogGlobalOrOwnMask(this, L"BICONNORM");
            if (restore >= 0) place(ButtonMax, restore, EnabledRestore());
        } else if (manager->IsValidImgIndex(ButtonMax.ImageIndex)) {
            place(ButtonMax, ButtonMax.ImageIndex, EnabledMax());
        }
    }
    if (VisibleMin()) {
        if (minimized) {
            const int restore = DialogGlobalOrOwnMask(this, L"BICONNORM");
            if (manager->IsValidImgIndex(restore)) place(ButtonMin, restore, EnabledRestore());
        } else if (manager->IsValidImgIndex(ButtonMin.ImageIndex)) {
            place(ButtonMin, ButtonMin.ImageIndex, EnabledMin());
        }
    }
    // The help button is always drawn enabled.
    if (VisibleHelp() && manager->IsValidImgIndex(ButtonHelp.ImageIndex))
        place(ButtonHelp, ButtonHelp.ImageIndex, true);
}

void TacDialogWnd::PlaceCaptionButton(TsCaptionButton& Button, int Image, bool Enabled) {
    TsSkinManager* manager = DialogManagerOf(this);
    const TsSkinData& skin = SkinValues(manager);
    RECT S{};
    ShadowSize(S);
    const bool zoomed = IsZoomed(CtrlHandle) != 0;
    // Width and height come from the button's own image index, not from Image, so a restore image
    // takes the size of the image it stands for.
    Button.Rect.left = Button.Rect.right - SysButtonWidth(Button);
    const int height = ButtonHeight(Button.ImageIndex);
    int top = 0;
    // Top-aligned buttons (never the help one) sit at the shadow's top, lower by the skin's top
    // margin with a border window and by 3 more pixels when zoomed.
    if (Button.HaveAlignment && skin.BIVAlign == 1 && &Button != &ButtonHelp) {
        top = S.top;
        if (BorderForm) top += skin.BITopMargin + (zoomed ? 3 : 0);
    } else {
        // Otherwise centred in border plus caption, e.g. (4 + 20 - 18) / 2 = 3, then moved by the
        // shadow.
        top = (SysBorderHeight(CtrlHandle, BorderForm.get(), true) + CaptionHeight(true) - height) / 2 + S.top;
        if (BorderForm && zoomed) top += SysBorderWidth(CtrlHandle, BorderForm.get(), false) / 2;
        if (BorderForm && skin.ExDrawMode == 1) top += skin.ExCenterOffs;
    }
    Button.Rect.top = top;
    Button.Rect.bottom = top + height;
    const TsMaskData* mask = MaskAt(manager, Image);
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    // The rectangle is set even when there is no image or cache to draw with.
    if (!mask || !cache) return;
    // Negative states are drawn as state 0; the glyph's next argument is 1 for an active dialog
    // with the button enabled, else 2.
    PaintMaskGlyph(cache, POINT{Button.Rect.left, Button.Rect.top}, std::max(Button.State, 0),
                   FormActive() && Enabled ? 1 : 2, *mask, MakeCacheInfo(cache, 0, 0));
}
