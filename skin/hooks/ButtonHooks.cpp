// The button hooks: push buttons, bit buttons, toolkit buttons with image
// lists, check boxes and radio buttons painted from the skin into the hook's
// cache bitmap, which then goes to the window (or the DC it is printed to).
#include "skin/hooks/ButtonHooks.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/AlphaImageList.h"
#include "imaging/CacheInfo.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/PixelRows.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/acGlow.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/ControlPartPainting.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/DrawHelpers.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/Control.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/WinControl.h"

// The style of the check box painted last: TacCheckBoxWnd::AC_WMPaint writes it before building
// the cache, and GlyphMaskIndex reads it to choose radio or box masks. It is shared by every check
// box hook, so it must be set before each PrepareCache runs.
DWORD CheckBoxStyle = 0;

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

DWORD StyleOf(HWND wnd) { return static_cast<DWORD>(GetWindowLongW(wnd, GWL_STYLE)); }
DWORD ExStyleOf(HWND wnd) { return static_cast<DWORD>(GetWindowLongW(wnd, GWL_EXSTYLE)); }

// True when the cursor's screen position lies inside the window's screen rectangle; PtInRect
// leaves out the right and bottom edges.
bool CursorInside(HWND wnd) {
    POINT p{};
    RECT r{};
    GetCursorPos(&p);
    GetWindowRect(wnd, &r);
    return PtInRect(&r, p) != FALSE;
}

// The cache bitmap of the skin data sized to the window.
TBitmap* SizedCache(TsCommonData* data, SIZE size) {
    // The skin data sizes its cache first, then the exact window size is forced. Negative sizes
    // become 0, so a window of {-3, 20} gets a 0 by 20 bitmap. Null comes back when the skin data
    // holds no cache.
    data->SizeCacheBmp();
    TBitmap* cache = data->FCacheBmp.get();
    if (!cache) return nullptr;
    const int w = std::max<int>(size.cx, 0), h = std::max<int>(size.cy, 0);
    if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
    return cache;
}

// A disabled control's cache moved 40 % of the way from the parent's
// background toward the control's own pixels.
void BlendDisabled(TBitmap* cache, const TCacheInfo& ci, POINT pos) {
    constexpr double kKept = 0.4;
    // With a ready parent cache, the blend source is the part of the parent's bitmap under this
    // control, found by adding the window's position in the parent to the cache offset; otherwise
    // the cache is mixed with the parent's fill colour.
    if (ci.Ready && ci.Bmp) {
        const RECT src{ci.X + pos.x, ci.Y + pos.y, ci.X + pos.x + cache->Width() - 1,
                       ci.Y + pos.y + cache->Height() - 1};
        BlendBitmapKeyed(cache, 0, 0, ci.Bmp, src, kKept, ColorToPixel(clFuchsia));
    } else {
        MixBitmapWithColor(cache, ColorToRGB(ci.FillColor), kKept);
    }
}

// The font the window's caption is written in: the toolkit control's, else
// the one the window answers WM_GETFONT with (the system font without one).
void TakeWindowFont(TCanvas* canvas, TControl* owner, HWND wnd) {
    if (owner) {
        canvas->Font()->Assign(owner->Font());
        return;
    }
    // WM_GETFONT returns null for a window using the system font, hence the stock font fallback;
    // the logical font is copied only when GetObjectW fills the whole LOGFONTW.
    auto font = reinterpret_cast<HFONT>(SendMessageW(wnd, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    LOGFONTW lf{};
    if (GetObjectW(font, sizeof(lf), &lf) == sizeof(lf)) canvas->Font()->SetLogFont(lf);
}

// Keeps a canvas's font and gives it back at the end of the scope.
class FontScope {
public:
    // Copies the font at construction, and the destructor assigns the copy back, so any font set
    // on the cache canvas during PrepareCache is undone when the scope ends.
    explicit FontScope(TCanvas* canvas) : canvas_(canvas) { saved_.Assign(canvas->Font()); }
    ~FontScope() { canvas_->Font()->Assign(&saved_); }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    TCanvas* canvas_;
    TFont saved_;
};

// Pixels (blue, green, red, alpha; top row first) blended over dst at (x, y)
// by their own, not premultiplied, alpha.
void BlendStraightAlpha(TBitmap* dst, int x, int y, const std::vector<uint32_t>& pixels, int w, int h) {
    // Source rows are w pixels wide with no padding. Pixels falling outside the destination are
    // skipped, so a glyph partly off the cache is clipped, not wrapped.
    Rows32 rows(dst);
    if (!rows.Valid()) return;
    for (int j = 0; j < h; ++j) {
        const int dy = y + j;
        if (dy < 0 || dy >= rows.Height()) continue;
        uint32_t* d = rows.Row(dy);
        for (int i = 0; i < w; ++i) {
            const int dx = x + i;
            if (dx < 0 || dx >= rows.Width()) continue;
            const uint32_t s = pixels[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)];
            const uint32_t a = s >> 24;
            // Fully transparent pixels leave the destination untouched.
            if (a == 0) continue;
            // The result is always opaque, and each of the three colour bytes is blended with
            // rounding. Example: alpha 128, source 255 and destination 0 give (0 + 255*128 + 127)
            // / 255 = 128.
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int sc = static_cast<int>((s >> shift) & 0xFF), dc = static_cast<int>((d[dx] >> shift) & 0xFF);
                const int w = static_cast<int>(a);
                out |= static_cast<uint32_t>((dc * (255 - w) + sc * w + 127) / 255) << shift;
            }
            d[dx] = out;
        }
    }
}

// Whether any pixel of a 32-bit bitmap carries alpha: one made from a device
// bitmap or drawn by GDI has alpha 0 everywhere and is opaque.
bool CarriesAlpha(TBitmap* bmp) {
    // Stops at the first pixel whose top byte is non-zero; a view that is not valid counts as no
    // alpha.
    Rows32 rows(bmp);
    if (!rows.Valid()) return false;
    for (int y = 0; y < rows.Height(); ++y)
        for (int x = 0; x < rows.Width(); ++x)
            if (rows.Row(y)[x] >> 24) return true;
    return false;
}

// A 32-bit bitmap's pixels read top row first.
std::vector<uint32_t> PixelsOf(TBitmap* bmp) {
    std::vector<uint32_t> pixels;
    Rows32 rows(bmp);
    if (!rows.Valid()) return pixels;
    // Reserving width times height keeps the row appends from reallocating; the result has the
    // layout BlendStraightAlpha expects.
    pixels.reserve(static_cast<size_t>(rows.Width()) * static_cast<size_t>(rows.Height()));
    for (int y = 0; y < rows.Height(); ++y) pixels.insert(pixels.end(), rows.Row(y), rows.Row(y) + rows.Width());
    return pixels;
}

SIZE BitmapSize(HBITMAP bmp) {
    BITMAP bm{};
    // The height is taken as positive because a top-down bitmap reports a negative one; a null or
    // unreadable handle gives 0 by 0.
    if (!bmp || GetObjectW(bmp, sizeof(bm), &bm) != sizeof(bm)) return SIZE{0, 0};
    return SIZE{bm.bmWidth, std::abs(bm.bmHeight)};
}

SIZE IconSize(HICON icon) {
    ICONINFO info{};
    // GetIconInfo hands back new colour and mask bitmaps that the caller owns, so both are held in
    // scope owners. A monochrome icon has no colour bitmap and its mask stacks two halves, so a 32
    // by 64 mask means a 32 by 32 icon.
    if (!icon || !GetIconInfo(icon, &info)) return SIZE{0, 0};
    const UniqueBitmap color(info.hbmColor), mask(info.hbmMask);
    if (color) return BitmapSize(color.get());
    const SIZE m = BitmapSize(mask.get());
    return SIZE{m.cx, m.cy / 2};
}

// A dialog button's bitmap drawn at (x, y) of the cache: a 32-bit bitmap
// with its (premultiplied) alpha as the system draws it, another (or a
// 32-bit one without any alpha) as it is.
void DrawDialogBitmap(TBitmap* cache, int x, int y, HBITMAP bmp) {
    BITMAP bm{};
    // Nothing is drawn if the handle does not describe a bitmap.
    if (GetObjectW(bmp, sizeof(bm), &bm) != sizeof(bm)) return;
    const int w = bm.bmWidth, h = std::abs(bm.bmHeight);
    // The memory DC is built from the cache's DC, and the dialog bitmap is selected into it as the
    // copy source.
    const MemoryDc src(cache->Canvas()->Handle());
    const SelectionScope selected(src.get(), bmp);
    HDC dst = cache->Canvas()->Handle();
    bool alpha = false;
    // Only a 32-bit bitmap is read back, top-down (negative height), to see whether any pixel has
    // a non-zero alpha byte; a failed read counts as no alpha.
    if (bm.bmBitsPixel == 32) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        if (GetDIBits(src.get(), bmp, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS) == h)
            alpha = std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return (p >> 24) != 0; });
    }
    if (alpha) {
        // AC_SRC_ALPHA makes the blend use each source pixel's alpha as premultiplied; constant
        // alpha 255 adds no extra fading.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dst, x, y, w, h, src.get(), 0, 0, w, h, blend);
    } else {
        BitBlt(dst, x, y, w, h, src.get(), 0, 0, SRCCOPY);
    }
}

// The window's rectangle (screen) checked against the cursor after a mouse
// move: the hovered hook becomes the manager's active control.
void TrackActiveControl(HWND wnd) {
    // Does nothing at design time, without a skin manager, or for a disabled window. The active
    // control is cleared only when it is this window, so leaving one button does not clear another
    // that has since become active.
    if (!DefaultSkinManager || DefaultSkinManager->HasState(csDesigning) || !IsWindowEnabled(wnd)) return;
    if (CursorInside(wnd))
        DefaultSkinManager->SetActiveControl(wnd);
    else if (DefaultSkinManager->ActiveControl() == wnd)
        DefaultSkinManager->SetActiveControl(nullptr);
}

// The state change a control paints itself, done with redrawing off.
template <class F>
void WithoutRedraw(HWND wnd, F&& change) {
    // Redrawing is switched back on after the change, but nothing is invalidated here. Each caller
    // repaints the skinned face itself afterwards, so the standard button never paints over it in
    // between.
    SendMessageW(wnd, WM_SETREDRAW, FALSE, 0);
    change();
    SendMessageW(wnd, WM_SETREDRAW, TRUE, 0);
}

}  // namespace

// ---- TacBtnWnd ----------------------------------------------------------------------

void TacBtnWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                       const std::wstring& SkinSection, bool Repaint) {
    // An empty section name makes the hook use the BUTTON section; a given one stays as the base
    // Create set it.
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    if (SkinSection.empty() && SkinData) SkinData->SetSkinSection(L"BUTTON");
}

void TacBtnWnd::RestoreStdParams() { TacMainWnd::RestoreStdParams(); }

void TacBtnWnd::SetSkinParams() { TacMainWnd::SetSkinParams(); }

TControl* TacBtnWnd::OwnerControl() const { return SkinData ? SkinData->FOwnerControl : nullptr; }

DWORD TacBtnWnd::CtrlStyle() const { return StyleOf(CtrlHandle); }

// BST_PUSHED is set while the button is held down by mouse or keyboard.
bool TacBtnWnd::Down() const { return (SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

UINT TacBtnWnd::CaptionFlags() const {
    return (CtrlStyle() & BS_MULTILINE) ? DT_CENTER | DT_EXPANDTABS : DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK;
}

// Maps the button to a skin state: 2 pushed, 0 disabled, 1 focused or the manager's active
// (hovered) control; otherwise the style decides between 1 and 0. The push test comes first, so a
// pushed button is 2 even when the focus test would give 1. Pushing also calls ClearGlowEffects
// before returning.
int TacBtnWnd::CurrentState() {
    if (Down()) {
        ClearGlowEffects(false);
        return 2;
    }
    if (!IsWindowEnabled(CtrlHandle)) return 0;
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (GetFocus() == CtrlHandle || (manager && manager->ActiveControl() == CtrlHandle)) return 1;
    const DWORD style = CtrlStyle();
    if (OwnerControl()) return (style & 0xF) == BS_DEFPUSHBUTTON ? 1 : 0;
    return (style & 1) != 0 ? 1 : 0;
}

void TacBtnWnd::Repaint() { RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }

// Measures the caption by drawing it with DrawTextW into a rectangle MaxCaptionWidth wide. It
// returns 0 by 0 without a cache or caption, and never a negative size.
SIZE TacBtnWnd::TextRectSize() {
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    const int maxWidth = MaxCaptionWidth();
    if (!cache || Caption.empty()) return SIZE{0, 0};
    // Measured in the font the caption is written in, also when asked
    // outside painting.
    TakeWindowFont(cache->Canvas(), OwnerControl(), CtrlHandle);
    RECT r{0, 0, maxWidth, 0};
    const UINT flags = (CtrlStyle() & BS_MULTILINE) ? 0xC41u : 0xC51u;
    DrawTextW(cache->Canvas()->Handle(), Caption.c_str(), static_cast<int>(Caption.size()), &r, flags);
    return SIZE{std::max<LONG>(Width(r), 0), std::max<LONG>(Height(r), 0)};
}

// The room left for the caption is the window width less the glyph's width, clamped at 0, or the
// width less 2 when there is no glyph. Example: a 100 pixel button with a 16 pixel glyph gives 84.
int TacBtnWnd::MaxCaptionWidth() {
    if (Caption.empty()) return 0;
    const SIZE glyph = GlyphSize();
    if (glyph.cx == 0) return WndSize.cx - 2;
    return std::max<int>(0, WndSize.cx - glyph.cx);
}

// Centres the measured text and widens the rectangle one pixel left and two right. Example: a 100
// by 30 window with 40 by 14 text gives dx 30, dy 8 and {29, 8, 72, 22}; while pushed it moves to
// {30, 9, 73, 23}.
RECT TacBtnWnd::CaptionRect() {
    const SIZE s = TextRectSize();
    const int dx = (WndSize.cx - s.cx) / 2, dy = (WndSize.cy - s.cy) / 2;
    RECT r{dx - 1, dy, WndSize.cx - dx + 2, WndSize.cy - dy};
    if (Down()) OffsetRect(&r, 1, 1);
    return r;
}

void TacBtnWnd::DoDrawText(RECT& Rect, int Flags) {
    TBitmap* cache = SkinData->FCacheBmp.get();
    // A clear brush makes the text drawing leave the painted skin behind it; the last argument
    // tells WriteControlText whether the button is in a state other than 0.
    cache->Canvas()->Brush()->SetStyle(bsClear);
    WriteControlText(cache->Canvas(), Caption, true, Rect, static_cast<UINT>(Flags), SkinData, CurrentState() != 0);
}

void TacBtnWnd::DrawCaption() {
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    // The font is set before CaptionRect, since the rectangle comes from measuring the caption in
    // that font.
    TakeWindowFont(cache->Canvas(), OwnerControl(), CtrlHandle);
    RECT r = CaptionRect();
    UINT flags = CaptionFlags();
    if (ExStyleOf(CtrlHandle) & WS_EX_RTLREADING) flags |= DT_RTLREADING;
    DoDrawText(r, static_cast<int>(flags));
    TsSkinManager* manager = SkinData->SkinManager();
    // The focus frame needs all four of these: an enabled window, BST_FOCUS from the button, a
    // caption to frame, and a skin section whose ShowFocus is set.
    const bool showFocus = manager && manager->IsValidSkinIndex(SkinData->SkinIndex) &&
                           manager->gd[static_cast<size_t>(SkinData->SkinIndex)].ShowFocus;
    if (IsWindowEnabled(CtrlHandle) && (SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0) & BST_FOCUS) != 0 &&
        !Caption.empty() && showFocus) {
        // The frame sits one pixel outside the caption rectangle.
        InflateRect(&r, 1, 1);
        DrawDottedFrame(cache->Canvas(), r, clBtnFace, clBlack);
    }
}

// Builds the whole face in the cache. Window geometry and the parent's background info come first,
// then the skin background, caption, glyph and, for a disabled window, the blend toward the
// parent. The blend runs last so that it fades the caption and glyph too. A zero-sized window
// returns after sizing. Clearing BGChanged at the end marks the cache current.
void TacBtnWnd::PrepareCache() {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    TCacheInfo ci;
    ParentCacheInfoOfWnd(CtrlHandle, ci);
    TBitmap* cache = SizedCache(SkinData, WndSize);
    if (!cache || WndSize.cx <= 0 || WndSize.cy <= 0) return;
    const FontScope font(cache->Canvas());
    const int state = CurrentState();
    TsSkinManager* manager = SkinData->SkinManager();
    const RECT all{0, 0, WndSize.cx, WndSize.cy};
    // Without a valid skin section, the face is only the parent's fill colour.
    if (manager && manager->IsValidSkinIndex(SkinData->SkinIndex))
        PaintControlItem(SkinData, ci, state, all, WndPos, cache, true);
    else
        FillRect32(cache, all, ci.FillColor);
    // The caption is drawn before the glyph, so a glyph overlapping the caption rectangle lands on
    // top.
    DrawCaption();
    DrawGlyph();
    if (!IsWindowEnabled(CtrlHandle)) BlendDisabled(cache, ci, WndPos);
    SkinData->BGChanged = false;
}

// Serves WM_PAINT and WM_PRINT: WParam carries the DC to print into, or 0 for a normal paint in a
// window DC.
void TacBtnWnd::AC_WMPaint(TMessage& Message) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    const auto given = reinterpret_cast<HDC>(Message.WParam);
    // A DC to print into leaves the window's update region alone.
    std::optional<PaintScope> paint;
    // The paint scope is opened before the early returns below, so those returns still end it.
    if (!given) paint.emplace(CtrlHandle);
    Message.Result = 0;
    // While a window animation runs, the normal paint is dropped, but printing still goes ahead.
    if (AnimationInProgress && !given) return;
    // The updating state is read fresh on each paint; while updating, nothing is drawn.
    SkinData->FUpdating = SkinData->Updating();
    if (SkinData->FUpdating) return;
    std::optional<WindowDc> own;
    HDC dc = given;
    if (!dc) {
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    // BGChanged is set so the cache is rebuilt in full; PrepareCache clears it again.
    SkinData->BGChanged = true;
    PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp.get();
    // The whole cache is copied to 0,0 of the DC.
    if (dc && cache) BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Only a living hook with an active skin manager and skinned data is handled here; every other
// case goes straight to the base window procedure. Branches that repaint mostly return without the
// base procedure, and the rest fall through to it at the end.
void TacBtnWnd::acWndProc(TMessage& Message) {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (Destroyed || !manager || !manager->Active() || !SkinData->Skinned()) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    const UINT msg = Message.Msg;
    const bool visible = IsWindowVisible(CtrlHandle) != FALSE;
    // Skin commands carry their code in the high word of WParam. Every command except a consumed
    // stop-updating or a dropped mouse-enter goes on to the base procedure after its own handling.
    if (msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            case scmStopUpdating:
                // FUpdating is cleared and read again from Updating(), so the button redraws only
                // when nothing else still holds it in updating; the command is then consumed.
                if (SkinData->FUpdating) {
                    SkinData->FUpdating = false;
                    SkinData->FUpdating = SkinData->Updating();
                    if (!SkinData->FUpdating)
                        RedrawWindow(CtrlHandle, nullptr, nullptr,
                                     RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
                    return;
                }
                break;
            case scmMouseEnter:
                // Only the manager's active control reacts, and only while the cursor is really
                // inside; otherwise the command is dropped without reaching the base procedure. A
                // second enter while FMouseAbove is set does nothing.
                if (!SkinData->FMouseAbove && manager->ActiveControl() == CtrlHandle) {
                    if (!CursorInside(CtrlHandle)) return;
                    SkinData->FMouseAbove = true;
                    SkinData->BGChanged = true;
                    SkinData->SetUpdating(false);
                    Repaint();
                    SkinData->RefreshGlow(false, CtrlHandle);
                }
                break;
            case scmMouseLeave:
                // GlowID is reset to -1 after the glow is cleared, and the face is rebuilt in its
                // normal state.
                if (SkinData->FMouseAbove) {
                    ClearGlowEffects(false);
                    SkinData->GlowID = -1;
                    SkinData->FMouseAbove = false;
                    SkinData->SetUpdating(false);
                    SkinData->BGChanged = true;
                    Repaint();
                }
                break;
            default: break;
        }
        TacMainWnd::acWndProc(Message);
        return;
    }
    switch (msg) {
        case WM_MOVE:
            // A move changes what shows through a transparent section, or through a
            // hot-transparent one in its active state, so the face is rebuilt; an opaque section
            // keeps its cache.
            if (manager->IsValidSkinIndex(SkinData->SkinIndex)) {
                const TsGeneralData& section = manager->gd[static_cast<size_t>(SkinData->SkinIndex)];
                if (section.Transparency > 0 || (section.HotTransparency > 0 && SkinData->IsActiveState())) {
                    SkinData->BGChanged = true;
                    Repaint();
                }
            }
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (IsWindowEnabled(CtrlHandle)) {
                // The base procedure handles focus with redrawing off, so the standard button
                // paints nothing. FFocused then follows the message, and an invalidate asks for a
                // skinned paint later. A disabled window takes the normal path.
                WithoutRedraw(CtrlHandle, [&] { TacMainWnd::acWndProc(Message); });
                SkinData->FFocused = msg == WM_SETFOCUS;
                SkinData->BGChanged = true;
                RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
                return;
            }
            break;
        case WM_ENABLE:
        case WM_SETTEXT:
            // Enabling and text changes are skinned only for a visible window; a hidden one takes
            // the normal path.
            if (visible) {
                WithoutRedraw(CtrlHandle, [&] { TacMainWnd::acWndProc(Message); });
                SkinData->BGChanged = true;
                Repaint();
                return;
            }
            break;
        case BM_SETSTATE:
            if (visible) {
                // BM_SETSTATE goes straight to the previous window procedure with redrawing off,
                // and then the face is repainted for the new pushed state.
                WithoutRedraw(CtrlHandle, [&] { CallPrevWndProc(Message); });
                SkinData->BGChanged = true;
                Repaint();
                return;
            }
            break;
        case WM_PAINT:
            // A hidden window paints only when its skin state has the printing flag; skin
            // parameters are set before the paint if they have not been.
            if (!visible && (SkinData->CtrlSkinState & kStatePrinting) == 0) break;
            if (!ParamsChanged) SetSkinParams();
            AC_WMPaint(Message);
            return;
        case WM_PRINT: AC_WMPaint(Message); return;
        case WM_ERASEBKGND:
        case WM_NCPAINT:
        // Returning 1 marks these messages as handled, so the standard background, frame and
        // focus-cue drawing never covers the cache.
        case WM_UPDATEUISTATE: Message.Result = 1; return;
        // A hover is turned into the skin's mouse-enter command and still reaches the base
        // procedure.
        case WM_MOUSEHOVER: SendMessageW(CtrlHandle, SM_SKINCMD, SkinCommand(scmMouseEnter), 0); break;
        case WM_MOUSELEAVE:
            // Leaving clears the manager's active control only if it is this button.
            if (manager->ActiveControl() == CtrlHandle) manager->SetActiveControl(nullptr);
            break;
        default: break;
    }
    TacMainWnd::acWndProc(Message);
    // The base procedure may destroy the window, so tracking runs only while the hook still lives.
    if (msg == WM_MOUSEMOVE && !Destroyed) TrackActiveControl(CtrlHandle);
}

// ---- TacBitBtnWnd -------------------------------------------------------------------

namespace {

// These read through the toolkit's published properties, and a missing or non-bitmap Glyph gives
// null. NumGlyphsOf never returns less than 1, so dividing the glyph width by it is defined.
TBitmap* GlyphOf(TControl* owner) { return owner ? dynamic_cast<TBitmap*>(ReadObjectProp(owner, L"Glyph")) : nullptr; }
int NumGlyphsOf(TControl* owner) { return std::max<int>(1, static_cast<int>(ReadOrdProp(owner, L"NumGlyphs", 1))); }
int LayoutOf(TControl* owner) { return static_cast<int>(ReadOrdProp(owner, L"Layout", blGlyphLeft)); }

}  // namespace

// Icon is set from BS_ICON even when null is returned. A button with neither BS_ICON nor BS_BITMAP
// has no image; otherwise BM_GETIMAGE is asked for the matching type.
HANDLE TacBitBtnWnd::DialogImage(bool& Icon) const {
    const DWORD style = CtrlStyle();
    Icon = (style & BS_ICON) != 0;
    if (!Icon && (style & BS_BITMAP) == 0) return nullptr;
    return reinterpret_cast<HANDLE>(SendMessageW(CtrlHandle, BM_GETIMAGE, Icon ? IMAGE_ICON : IMAGE_BITMAP, 0));
}

// A toolkit glyph is a strip of NumGlyphs images side by side, so a 64 by 16 glyph holding 4
// images gives 16 by 16. A dialog button's size comes from its icon or bitmap handle.
SIZE TacBitBtnWnd::GlyphSize() {
    if (TControl* owner = OwnerControl()) {
        TBitmap* glyph = GlyphOf(owner);
        if (!glyph || glyph->Empty()) return SIZE{0, 0};
        return SIZE{glyph->Width() / NumGlyphsOf(owner), glyph->Height()};
    }
    bool icon = false;
    HANDLE image = DialogImage(icon);
    if (!image) return SIZE{0, 0};
    return icon ? IconSize(static_cast<HICON>(image)) : BitmapSize(static_cast<HBITMAP>(image));
}

// Without a toolkit owner the base rule applies. Otherwise it takes the owner's width less both
// margins, and for a left or right glyph also less the glyph width and spacing. Example: width
// 120, margin 4, a 16 pixel glyph and spacing 4 give 120 - 8 - 20 = 92.
int TacBitBtnWnd::MaxCaptionWidth() {
    TControl* owner = OwnerControl();
    if (!owner) return TacBtnWnd::MaxCaptionWidth();
    if (Caption.empty()) return 0;
    int width = owner->Width() - 2 * static_cast<int>(ReadOrdProp(owner, L"Margin", 0));
    const int layout = LayoutOf(owner);
    const SIZE glyph = GlyphSize();
    if ((layout == blGlyphLeft || layout == blGlyphRight) && glyph.cy != 0)
        width -= glyph.cx + static_cast<int>(ReadOrdProp(owner, L"Spacing", 0));
    return width;
}

RECT TacBitBtnWnd::CaptionRect() {
    TControl* owner = OwnerControl();
    // For a dialog button, the centred caption moves right by half the glyph plus one, making room
    // for the glyph that GlyphRect places to its left.
    if (!owner) {
        RECT r = TacBtnWnd::CaptionRect();
        const SIZE glyph = GlyphSize();
        if (glyph.cx > 0 && glyph.cy > 0) OffsetRect(&r, glyph.cx / 2 + 1, 0);
        return r;
    }
    RECT client{};
    GetClientRect(CtrlHandle, &client);
    const SIZE glyph = GlyphSize(), text = TextRectSize();
    POINT glyphPos{};
    RECT bounds{};
    // The layout helper places glyph and text together in the client area by the owner's Layout.
    // Only the text bounds are used here, and they shift by one pixel while pushed.
    CalcGlyphAndTextLayout(client, POINT{glyph.cx, glyph.cy}, POINT{text.cx, text.cy}, LayoutOf(owner), kAlignCenter, 0,
                           0, glyphPos, bounds, 0);
    if (CurrentState() == 2) OffsetRect(&bounds, 1, 1);
    return bounds;
}

RECT TacBitBtnWnd::GlyphRect() {
    const SIZE g = GlyphSize();
    TControl* owner = OwnerControl();
    if (!owner) {
        // The glyph sits 2 pixels left of the caption and is centred vertically. The caption's
        // pushed offset already moves it right, so only a one pixel downward shift is added.
        if (g.cx <= 0 || g.cy <= 0) return RECT{};
        const RECT caption = CaptionRect();
        RECT r{caption.left - 2 - g.cx, (WndSize.cy - g.cy) / 2, caption.left - 2, 0};
        r.bottom = r.top + g.cy;
        if (Down()) OffsetRect(&r, 0, 1);
        return r;
    }
    const SIZE t = TextRectSize();
    const int w = WndSize.cx, h = WndSize.cy;
    // Spacing counts only when there is both a glyph and a caption.
    const int sp = g.cx > 0 && !Caption.empty() ? static_cast<int>(ReadOrdProp(owner, L"Spacing", 0)) : 0;
    int x = 0, y = 0;
    // Each layout centres glyph, spacing and text along one axis. For the default left layout, a
    // 100 by 30 window, a 16 by 16 glyph, 40 pixel text and spacing 4 give x = (100 - 16 - 40 - 4)
    // / 2 = 20 and y = 7, so {20, 7, 36, 23}, and {21, 8, 37, 24} while pushed.
    switch (LayoutOf(owner)) {
        case blGlyphRight:
            x = (w + sp + t.cx - g.cx) / 2;
            y = (h - g.cy) / 2;
            break;
        case blGlyphTop:
            x = (w - g.cx) / 2 + 1;
            y = (h - g.cy - t.cy - sp) / 2;
            break;
        case blGlyphBottom:
            x = (w - g.cx) / 2 + 1;
            // For a bottom glyph, y counts back from the bottom edge by the same margin the top
            // layout leaves above.
            y = h - (h - g.cy - t.cy - sp) / 2 - g.cy;
            break;
        default:
            x = (w - g.cx - t.cx - sp) / 2;
            y = (h - g.cy) / 2;
            break;
    }
    if (CurrentState() == 2) {
        ++x;
        ++y;
    }
    return RECT{x, y, x + g.cx, y + g.cy};
}

void TacBitBtnWnd::DrawGlyph() {
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    TControl* owner = OwnerControl();
    // A dialog button draws its icon at the glyph rectangle's size, or its bitmap through
    // DrawDialogBitmap; an empty rectangle draws nothing.
    if (!owner) {
        bool icon = false;
        HANDLE image = DialogImage(icon);
        if (!image) return;
        const RECT r = GlyphRect();
        if (IsRectEmpty(&r)) return;
        if (icon)
            DrawIconEx(cache->Canvas()->Handle(), r.left, r.top, static_cast<HICON>(image), Width(r), Height(r), 0,
                       nullptr, DI_NORMAL);
        else
            DrawDialogBitmap(cache, r.left, r.top, static_cast<HBITMAP>(image));
        return;
    }
    TBitmap* glyph = GlyphOf(owner);
    if (!glyph || glyph->Empty()) return;
    const RECT r = GlyphRect();
    const int numGlyphs = NumGlyphsOf(owner);
    // A device-dependent glyph is read through a DIB copy; the control's
    // own bitmap stays as it is.
    std::unique_ptr<TBitmap> dib;
    if (glyph->HandleType() == bmDDB) {
        dib = CopyBmp32(glyph);
        glyph = dib.get();
    }
    // Without alpha a 32-bit glyph is drawn as a glyph of any other format.
    if (numGlyphs == 1 && glyph->PixelFormat() == pf32bit && CarriesAlpha(glyph)) {
        // Only a single-image glyph passes this test, and it is blended by straight alpha at the
        // glyph rectangle's corner.
        BlendStraightAlpha(cache, r.left, r.top, PixelsOf(glyph), glyph->Width(), glyph->Height());
        return;
    }
    // Otherwise the strip image is chosen by the pushed state and the glyph count, and drawn with
    // the owner's enabled flag.
    const TGlyphStripImage image = GlyphStripImage(CurrentState() == 2, numGlyphs);
    DrawGlyphImage(glyph, cache, r, numGlyphs, owner->Enabled(), 0, image.kind, 0, image.state);
}

// ---- TacButtonWnd -------------------------------------------------------------------

void TacButtonWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                          const std::wstring& SkinSection, bool Repaint) {
    // Btn is set first. It is null without skin data or when the owner is not a windowed toolkit
    // control, and Images then gives null, so no image is reported.
    Btn = ASkinData ? dynamic_cast<TWinControl*>(ASkinData->FOwnerControl) : nullptr;
    TacBtnWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
}

TCustomImageList* TacButtonWnd::Images() const {
    return Btn ? dynamic_cast<TCustomImageList*>(ReadObjectProp(Btn, L"Images")) : nullptr;
}

TImageAlignment TacButtonWnd::Alignment() const {
    return static_cast<TImageAlignment>(ReadOrdProp(Btn, L"ImageAlignment", iaLeft));
}

// Missing margins read as all zero.
RECT TacButtonWnd::ImageMargins() const {
    TPersistent* margins = Btn ? ReadPersistentProp(Btn, L"ImageMargins") : nullptr;
    if (!margins) return RECT{};
    return RECT{static_cast<LONG>(ReadOrdProp(margins, L"Left", 0)), static_cast<LONG>(ReadOrdProp(margins, L"Top", 0)),
                static_cast<LONG>(ReadOrdProp(margins, L"Right", 0)),
                static_cast<LONG>(ReadOrdProp(margins, L"Bottom", 0))};
}

// An image exists only when an image list is set and ImageIndex falls within its count; a list of
// 5 images accepts 0 to 4.
bool TacButtonWnd::HaveImage() {
    TCustomImageList* images = Images();
    if (!images) return false;
    const auto index = ReadOrdProp(Btn, L"ImageIndex", -1);
    return index >= 0 && index < images->Count();
}

SIZE TacButtonWnd::GlyphSize() {
    if (!HaveImage()) return SIZE{0, 0};
    TCustomImageList* images = Images();
    return SIZE{images->Width(), images->Height()};
}

// Picks the image index for the state. Disabled becomes 4, and a focused button that is not pushed
// becomes 3, so states 0 to 4 map to the five names below. An index of -1 or one beyond the list
// falls back to ImageIndex; for example, a hot button with HotImageIndex -1 shows ImageIndex.
int TacButtonWnd::GlyphIndex() {
    int state = CurrentState();
    if (!IsWindowEnabled(CtrlHandle))
        state = 4;
    else if (state != 2 && GetFocus() == CtrlHandle)
        state = 3;
    static const wchar_t* const kIndexNames[] = {L"ImageIndex", L"HotImageIndex", L"PressedImageIndex",
                                                 L"SelectedImageIndex", L"DisabledImageIndex"};
    const int imageIndex = static_cast<int>(ReadOrdProp(Btn, L"ImageIndex", -1));
    const int index = static_cast<int>(ReadOrdProp(Btn, kIndexNames[state], -1));
    TCustomImageList* images = Images();
    const int count = images ? images->Count() : 0;
    return index >= 0 && index < count ? index : imageIndex;
}

// The image is centred, then pulled 3 pixels inside the margin on the aligned side; centre
// alignment keeps both axes centred. Example: width 100, 16 pixel images, no margins and right
// alignment give x = 100 - 0 - 3 - 16 = 81.
RECT TacButtonWnd::GlyphRect() {
    if (!HaveImage()) return RECT{};
    TCustomImageList* images = Images();
    const RECT m = ImageMargins();
    const int iw = images->Width(), ih = images->Height(), w = WndSize.cx, h = WndSize.cy;
    int x = (w - iw) / 2, y = (h - ih) / 2;
    switch (Alignment()) {
        case iaLeft: x = m.left + 3; break;
        case iaRight: x = w - m.right - 3 - iw; break;
        case iaTop: y = m.top + 3; break;
        case iaBottom: y = h - m.bottom - 3 - ih; break;
        default: break;
    }
    if (CurrentState() == 2) {
        ++x;
        ++y;
    }
    return RECT{x, y, x + iw, y + ih};
}

RECT TacButtonWnd::CaptionRect() {
    TBitmap* cache = SkinData->FCacheBmp.get();
    // The cache canvas takes the button's font before the caption is measured.
    if (cache && Btn) cache->Canvas()->Font()->Assign(Btn->Font());
    const SIZE s = TextRectSize();
    const int w = WndSize.cx, h = WndSize.cy;
    int left = (w - s.cx) / 2, top = (h - s.cy) / 2;
    int right = w - left, bottom = h - top;
    const TImageAlignment alignment = Alignment();
    // The text is centred in the space the image does not take. For left alignment, the image, its
    // margin and a 3 pixel gap are cut from the left. Example: width 100, a 16 pixel image, margin
    // 0 and 40 pixel text give l = 19 and left = 19 + (100 - 19 - 40) / 2 = 39, right 79, so {38,
    // top, 81, bottom}.
    if (HaveImage() && alignment != iaCenter) {
        TCustomImageList* images = Images();
        const RECT m = ImageMargins();
        const int iw = images->Width(), ih = images->Height();
        switch (alignment) {
            case iaLeft: {
                const int l = m.left + iw + 3;
                left = l + (w - l - s.cx) / 2;
                right = left + s.cx;
                break;
            }
            case iaRight: {
                // Right and bottom alignments centre the text in the space before the image.
                const int r0 = m.right + iw + 3;
                left = (w - r0 - s.cx) / 2;
                right = left + s.cx;
                break;
            }
            case iaTop: {
                const int t0 = m.top + ih + 3;
                top = t0 + (h - t0 - s.cy) / 2;
                bottom = top + s.cy;
                break;
            }
            case iaBottom: {
                const int b0 = m.bottom + ih + 3;
                top = (h - b0 - s.cy) / 2;
                bottom = top + s.cy;
                break;
            }
            default: break;
        }
    }
    RECT r{left - 1, top, right + 2, bottom};
    if (CurrentState() == 2) OffsetRect(&r, 1, 1);
    return r;
}

void TacButtonWnd::DrawGlyph() {
    TBitmap* cache = SkinData->FCacheBmp.get();
    // Nothing is drawn without a cache or a valid image.
    if (!cache || !HaveImage()) return;
    TCustomImageList* images = Images();
    const RECT r = GlyphRect();
    const int index = GlyphIndex();
    // An alpha image list is drawn through the skin's image-list painter; any other list draws
    // itself on the cache canvas.
    if (auto* alpha = dynamic_cast<TsAlphaImageList*>(images)) {
        SIZE size{};
        DrawImageListGlyph(alpha, cache, r.left, r.top, index, 0, clNone, 0, 1, false, size);
    } else {
        images->Draw(cache->Canvas(), r.left, r.top, index, true);
    }
}

// ---- TacCheckBoxWnd -----------------------------------------------------------------

void TacCheckBoxWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                            const std::wstring& SkinSection, bool Repaint) {
    // A button whose masked style equals BS_OWNERDRAW keeps its own drawing, and the hook then
    // only lays the parent's background under it.
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    OwnerDraw = (StyleOf(AHandle) & 0xB) == BS_OWNERDRAW;
    if (SkinSection.empty() && SkinData) SkinData->SetSkinSection(L"CHECKBOX");
}

// An indeterminate state wins over checked.
TCheckBoxState TacCheckBoxWnd::State() const {
    const LRESULT state = SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0);
    if (state & BST_INDETERMINATE) return cbGrayed;
    return (state & BST_CHECKED) ? cbChecked : cbUnchecked;
}

// Like CurrentState but without an enabled test: 2 when pushed, 1 when focused or the manager's
// active control, else 0.
int TacCheckBoxWnd::CtlState() const {
    const LRESULT state = SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0);
    if (state & BST_PUSHED) return 2;
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if ((state & BST_FOCUS) || (manager && manager->ActiveControl() == CtrlHandle)) return 1;
    return 0;
}

// Finds the skin mask for the state in the GLOBALINFO section, using radio names when
// CheckBoxStyle holds a radio button kind. A grayed state uses the box mask for both kinds.
// Returns -1 without a manager.
int16_t TacCheckBoxWnd::GlyphMaskIndex(TCheckBoxState State) const {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (!manager) return -1;
    const DWORD kind = CheckBoxStyle & 0xF;
    const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
    const wchar_t* name = nullptr;
    switch (State) {
        case cbChecked: name = radio ? L"RADIOCHECKED" : L"BOXCHECKED"; break;
        case cbGrayed: name = L"BOXGRAYED"; break;
        default: name = radio ? L"RADIOUNCHECKED" : L"BOXUNCHECKED"; break;
    }
    return static_cast<int16_t>(manager->GetMaskIndex(manager->ConstData.IndexGLobalInfo, L"GLOBALINFO", name));
}

// The width of one check image is a third of a mask bitmap's width, or else the mask rectangle's
// width over its image count.
int TacCheckBoxWnd::SkinGlyphWidth(int i) const {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (!manager || !manager->IsValidImgIndex(i)) return 0;
    const TsMaskData& mask = manager->ma[static_cast<size_t>(i)];
    // A mask read without an image count holds one image.
    if (mask.Bmp) return mask.Bmp->Width() / 3;
    return Width(mask.R) / std::max(mask.ImageCount, 1);
}

// The height of one check image is half a mask bitmap's height, or else the per-state height of
// the mask rectangle.
int TacCheckBoxWnd::SkinGlyphHeight(int i) const {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (!manager || !manager->IsValidImgIndex(i)) return 0;
    const TsMaskData& mask = manager->ma[static_cast<size_t>(i)];
    if (mask.Bmp) return mask.Bmp->Height() / 2;
    return MaskStateHeight(mask);
}

// Centres the check vertically, and BS_LEFTTEXT puts it against the right edge. Example: a 120 by
// 24 window with a 16 by 16 image gives {0, 4, 16, 20}, or {104, 4, 120, 20} with the text on the
// left. A negative index gives an empty rectangle.
RECT TacCheckBoxWnd::SkinCheckRect(int i) {
    if (i < 0) return RECT{};
    const int w = SkinGlyphWidth(i), h = SkinGlyphHeight(i);
    const int top = (WndSize.cy - h) / 2;
    const int left = (StyleOf(CtrlHandle) & BS_LEFTTEXT) ? WndSize.cx - w : 0;
    return RECT{left, top, left + w, top + h};
}

// The checked mask's size stands for the check in every state; without that mask, a 16 by 16 box
// at the corner is assumed.
RECT TacCheckBoxWnd::CheckRect() {
    const int index = GlyphMaskIndex(cbChecked);
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (index >= 0 && manager && manager->IsValidImgIndex(index)) return SkinCheckRect(index);
    return RECT{0, 0, 16, 16};
}

void TacCheckBoxWnd::DrawCheckText() {
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache || Caption.empty()) return;
    const DWORD style = StyleOf(CtrlHandle);
    const bool multiLine = (style & BS_MULTILINE) != 0, leftText = (style & BS_LEFTTEXT) != 0;
    const bool rtl = (ExStyleOf(CtrlHandle) & WS_EX_RTLREADING) != 0;
    const int checkWidth = Width(CheckRect());
    // The text may use the width left beside the check, less 2.
    const int mw = WndSize.cx - checkWidth - 2;
    HDC dc = cache->Canvas()->Handle();
    RECT measured{0, 0, mw, 0};
    // DT_CALCRECT only measures here; WriteControlText writes the text later.
    DrawTextW(dc, Caption.c_str(), static_cast<int>(Caption.size()), &measured,
              multiLine ? DT_CALCRECT | DT_WORDBREAK : DT_CALCRECT | DT_SINGLELINE);
    const int tw = Width(measured), th = Height(measured);
    const int top = std::max<int>(0, (WndSize.cy - th) / 2);
    RECT r{0, top, 0, WndSize.cy - top};
    UINT flags = multiLine ? DT_WORDBREAK : DT_SINGLELINE;
    // Text right of the check starts 2 pixels past it: in a 120 pixel window with a 16 pixel
    // check, mw is 102 and the text starts at 120 - 102 + 2 = 20, then moves up a pixel (and left
    // one when multi-line). Text on the left starts 2 pixels from the edge; in right-to-left
    // reading it ends 6 pixels before the check instead.
    if (!leftText) {
        r.left = WndSize.cx - mw + 2;
        r.right = r.left + tw;
        OffsetRect(&r, multiLine ? -1 : 0, -1);
    } else if (rtl) {
        r.right = WndSize.cx - checkWidth - 6;
        r.left = r.right - tw;
        flags |= DT_RTLREADING;
        if (!multiLine) flags |= DT_RIGHT;
    } else {
        r.left = 2;
        r.right = r.left + tw;
    }
    WriteControlText(cache->Canvas(), Caption, true, r, flags, SkinData, SkinData->IsActiveState());
    // A focused check box gets a dotted frame one pixel wider on each side than the text
    // rectangle.
    if (SendMessageW(CtrlHandle, BM_GETSTATE, 0, 0) & BST_FOCUS) {
        InflateRect(&r, 1, 0);
        DrawDottedFrame(cache->Canvas(), r, clBtnFace, clBlack);
    }
}

void TacCheckBoxWnd::DrawSkinGlyph(int i) {
    TBitmap* cache = SkinData->FCacheBmp.get();
    TsSkinManager* manager = SkinData->SkinManager();
    // Nothing is drawn for a negative or unknown mask index or an empty cache. The mask is painted
    // at the check rectangle's corner for the current control state, over the parent's background
    // info.
    if (!cache || cache->Empty() || i < 0 || !manager || !manager->IsValidImgIndex(i)) return;
    const RECT r = SkinCheckRect(i);
    TCacheInfo ci;
    ParentCacheInfoOfWnd(CtrlHandle, ci);
    PaintMaskGlyph(cache, POINT{r.left, r.top}, CtlState(), 1, manager->ma[static_cast<size_t>(i)], ci);
}

// Relies on AC_WMPaint having read the window geometry first, since WndSize is not refreshed here.
// The cache is sized even for an owner-drawn button, which then paints itself. The order is
// background by active state, text, check image, and then the disabled blend over all of them.
void TacCheckBoxWnd::PrepareCache() {
    SkinData->SizeCacheBmp();
    if (OwnerDraw) return;
    TBitmap* cache = SizedCache(SkinData, WndSize);
    if (!cache || WndSize.cx <= 0 || WndSize.cy <= 0) return;
    const FontScope font(cache->Canvas());
    TakeWindowFont(cache->Canvas(), SkinData->FOwnerControl, CtrlHandle);
    TCacheInfo ci;
    ParentCacheInfoOfWnd(CtrlHandle, ci);
    const RECT all{0, 0, WndSize.cx, WndSize.cy};
    TsSkinManager* manager = SkinData->SkinManager();
    if (manager && manager->IsValidSkinIndex(SkinData->SkinIndex))
        PaintControlItem(SkinData, ci, SkinData->IsActiveState() ? 1 : 0, all, WndPos, cache, true);
    else
        FillRect32(cache, all, ci.FillColor);
    DrawCheckText();
    // State() picks the mask; CheckBoxStyle, stored in AC_WMPaint, picks box or radio.
    DrawSkinGlyph(GlyphMaskIndex(State()));
    if (!IsWindowEnabled(CtrlHandle)) BlendDisabled(cache, ci, WndPos);
    SkinData->BGChanged = false;
}

// Fills the DC with what lies under the window: the matching part of the parent's cache when it is
// ready, else the parent's fill colour.
void TacCheckBoxWnd::CopyParentBackground(HDC DC) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    TCacheInfo ci;
    ParentCacheInfoOfWnd(CtrlHandle, ci);
    if (ci.Ready && ci.Bmp) {
        BitBlt(DC, 0, 0, WndSize.cx, WndSize.cy, ci.Bmp->Canvas()->Handle(), ci.X + WndPos.x, ci.Y + WndPos.y, SRCCOPY);
        return;
    }
    const RECT all{0, 0, WndSize.cx, WndSize.cy};
    const UniqueBrush brush(CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(ci.FillColor))));
    FillRect(DC, &all, brush.get());
}

void TacCheckBoxWnd::PaintOwnerDrawn(TMessage& Message) {
    // A print DC gets the whole background.
    if (const auto given = reinterpret_cast<HDC>(Message.WParam)) {
        CopyParentBackground(given);
    } else {
        // The part that is to be painted gets the parent's background first;
        // the button's own painting (its BeginPaint and WM_DRAWITEM) follows.
        RECT update{};
        // Nothing is laid down when no part is waiting to be painted, and the clip keeps the copy
        // inside the update rectangle.
        if (GetUpdateRect(CtrlHandle, &update, FALSE)) {
            const WindowDc dc(CtrlHandle);
            IntersectClipRect(dc.get(), update.left, update.top, update.right, update.bottom);
            CopyParentBackground(dc.get());
        }
    }
    // The button's own procedure then paints over that background.
    CallPrevWndProc(Message);
}

void TacCheckBoxWnd::AC_WMPaint(TMessage& Message) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    Message.Result = 0;
    // Owner-drawn buttons skip the cache and go through PaintOwnerDrawn.
    if (OwnerDraw) {
        PaintOwnerDrawn(Message);
        return;
    }
    const auto given = reinterpret_cast<HDC>(Message.WParam);
    std::optional<PaintScope> paint;
    // Opening the paint scope ahead of the early returns means they still end it.
    if (!given) paint.emplace(CtrlHandle);
    SkinData->FUpdating = SkinData->Updating();
    if (SkinData->FUpdating) return;
    // The style is stored before PrepareCache so GlyphMaskIndex reads this button's kind; it is
    // written even when the window is hidden.
    CheckBoxStyle = StyleOf(CtrlHandle);
    // A hidden window paints only into a given DC.
    if (!IsWindowVisible(CtrlHandle) && !given) return;
    std::optional<WindowDc> own;
    HDC dc = given;
    if (!dc) {
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (dc && cache) BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Same gate as the button hook: a destroyed hook, a missing or inactive manager or unskinned data
// go straight to the base procedure.
void TacCheckBoxWnd::acWndProc(TMessage& Message) {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (Destroyed || !manager || !manager->Active() || !SkinData->Skinned()) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    const UINT msg = Message.Msg;
    // Mouse enter and leave rebuild the face by sending WM_PAINT with no DC, which paints through
    // a window DC. The command then carries on through the switch to the base procedure.
    if (msg == SM_SKINCMD && (HIWORD(Message.WParam) == scmMouseEnter || HIWORD(Message.WParam) == scmMouseLeave)) {
        SkinData->SetUpdating(false);
        SendMessageW(CtrlHandle, WM_PAINT, 0, 0);
    }
    switch (msg) {
        case WM_ENABLE:
        case BM_SETCHECK:
        case BM_SETSTATE:
        case CM_TEXTCHANGED:
            // State changes run the base procedure with redrawing off and then paint the skinned
            // face at once through a sent WM_PAINT; for a hidden window they take the normal path.
            if (IsWindowVisible(CtrlHandle)) {
                WithoutRedraw(CtrlHandle, [&] { TacMainWnd::acWndProc(Message); });
                SendMessageW(CtrlHandle, WM_PAINT, 0, 0);
                return;
            }
            break;
        case WM_PAINT: AC_WMPaint(Message); return;
        case WM_ERASEBKGND:
            // An owner-drawn button gets the parent's background on erase, and every check box
            // reports the erase as done.
            if (OwnerDraw && Message.WParam) CopyParentBackground(reinterpret_cast<HDC>(Message.WParam));
            Message.Result = 1;
            return;
        // Non-client painting is swallowed with no result set.
        case WM_NCPAINT: return;
        default: break;
    }
    TacMainWnd::acWndProc(Message);
    // The base procedure may destroy the window, and then nothing more runs.
    if (Destroyed) return;
    switch (msg) {
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        // Focus changes, a mouse release and a space key press or release change the drawn state,
        // so each repaints after the base procedure has acted.
        case WM_LBUTTONUP: SendMessageW(CtrlHandle, WM_PAINT, 0, 0); break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (Message.WParam == VK_SPACE) SendMessageW(CtrlHandle, WM_PAINT, 0, 0);
            break;
        case WM_NCHITTEST:
            // Hit testing makes an enabled check box the manager's active control, which CtlState
            // then reads as state 1.
            if (IsWindowEnabled(CtrlHandle)) manager->SetActiveControl(CtrlHandle);
            break;
        default: break;
    }
}
