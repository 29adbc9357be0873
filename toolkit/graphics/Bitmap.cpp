/*
 * Implements a GDI bitmap graphic that holds either a DIB section, whose pixel memory bits_ points
 * to, or a device bitmap without bits, along with a colour table, a palette, a cached transparency
 * mask and a canvas with its own memory DC. Most conversions go one way: ReadPixels decodes the
 * image into top-down 32-bit pixels, the pixels are adjusted, and RebuildImage builds a new handle
 * of the target kind, which TakeImage adopts after freeing the old one. Changed drops the mask
 * before notifying. The canvas's DC must let go of the bitmap (FreeContext) before the handle is
 * freed or given away.
 */
#include "toolkit/graphics/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "toolkit/graphics/BmpFile.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

// Only these formats carry a colour table and a palette.
bool IsPaletted(TPixelFormat format) { return format == pf1bit || format == pf4bit || format == pf8bit; }

HBITMAP CreateDeviceBitmap(int width, int height) {
    const WindowDc screen;
    // Compatible with the screen DC, so the bitmap has the screen's depth.
    return CreateCompatibleBitmap(screen.get(), width, height);
}

// A monochrome device bitmap: 1 (white) for white pixels, 0 for all others.
HBITMAP CreateMonoDdb(int width, int height, const std::vector<Pixel32>& pixels) {
    // Only the low 24 bits are compared, so the alpha byte does not matter.
    return CreateMonoBitmap(width, height, pixels, [](Pixel32 p) { return (p & 0xFFFFFF) == 0xFFFFFF; });
}

// Table for a paletted target: the current one when it fits, else the default.
std::vector<RGBQUAD> TableFor(TPixelFormat format, const std::vector<RGBQUAD>& current) {
    // A table fits when it has no more entries than the format can index: for pf4bit the limit is
    // 1 << 4 = 16, so a 20-entry or an empty table falls back to the default.
    const size_t limit = size_t{1} << BitsPerPixelOf(format);
    if (!current.empty() && current.size() <= limit) return current;
    return DefaultColorTable(format);
}

}  // namespace

TPixelFormat ScreenPixelFormat() {
    // Computed once per process; a depth not listed maps to pf32bit, as does a screen DC that
    // cannot be had.
    static const TPixelFormat format = [] {
        const WindowDc dc;
        const int bits = dc.get() ? GetDeviceCaps(dc.get(), BITSPIXEL) * GetDeviceCaps(dc.get(), PLANES) : 32;
        switch (bits) {
            case 1: return pf1bit;
            case 4: return pf4bit;
            case 8: return pf8bit;
            case 15: return pf15bit;
            case 16: return pf16bit;
            case 24: return pf24bit;
            default: return pf32bit;
        }
    }();
    return format;
}

// ---- TBitmapCanvas -----------------------------------------------------------------

void TBitmapCanvas::CreateHandle() {
    // A memory DC compatible with the screen.
    UniqueDc dc(CreateCompatibleDC(nullptr));
    if (!dc) throw EOutOfResources(L"Out of system resources");
    // The previous bitmap is recorded only when one is selected, so FreeContext restores only what
    // was replaced.
    if (HBITMAP bmp = bitmap_->Handle()) oldBitmap_ = SelectObject(dc.get(), bmp);
    if (bitmap_->palette_) {
        oldPalette_ = SelectPalette(dc.get(), bitmap_->palette_.get(), TRUE);
        RealizePalette(dc.get());
    }
    // The local UniqueDc still owns the DC while SetHandle runs, so a throw there deletes it; dc_
    // takes ownership only afterwards.
    SetHandle(dc.get());
    dc_ = std::move(dc);
}

void TBitmapCanvas::FreeContext() {
    if (!HandleAllocated()) return;
    HDC dc = Handle();
    SetHandle(nullptr);  // takes font, pen and brush out first
    // Putting the original objects back lets the bitmap and palette be deleted or selected
    // elsewhere.
    if (oldBitmap_) SelectObject(dc, oldBitmap_);
    if (oldPalette_) SelectPalette(dc, oldPalette_, TRUE);
    oldBitmap_ = nullptr;
    oldPalette_ = nullptr;
    dc_.reset();
}

void TBitmapCanvas::Changed() {
    TCanvas::Changed();
    // Drawing on the canvas also reaches TBitmap::Changed, which drops the cached mask.
    bitmap_->Changed();
}

// ---- TBitmap: image storage ----------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format) {
    format_ = format;
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    // The canvas goes before the image, so no DC of it is holding the handle when FreeImage
    // deletes it.
    canvas_.reset();
    FreeImage();
}

void TBitmap::FreeMask() { mask_.reset(); }

void TBitmap::FreeImage() {
    // The DC lets go of the bitmap before handle_.reset deletes it.
    if (canvas_) canvas_->FreeContext();
    FreeMask();
    handle_.reset();
    bits_ = nullptr;
    width_ = height_ = stride_ = 0;
    // ddb_, format_, table_ and palette_ stay, so an emptied bitmap keeps its format.
    topDown_ = false;
}

void TBitmap::TakeImage(HBITMAP handle, void* bits, int width, int height, TPixelFormat format,
                        std::vector<RGBQUAD> table, bool topDown) {
    FreeImage();
    handle_.reset(handle);
    bits_ = bits;
    // A handle without bits is a device bitmap.
    ddb_ = bits == nullptr;
    width_ = width;
    height_ = height;
    format_ = format;
    topDown_ = topDown;
    // Negative for a top-down DIB and zero for a device bitmap.
    stride_ = bits ? DibStride(width, BitsPerPixelOf(format)) * (topDown ? -1 : 1) : 0;
    if (IsPaletted(format)) {
        // The palette of a paletted format follows its colour table.
        if (table != table_) palette_.reset();
        table_ = std::move(table);
    } else {
        table_.clear();
    }
}

uint8_t* TBitmap::RowAddress(int y) const {
    auto* base = static_cast<uint8_t*>(bits_);
    // A bottom-up DIB stores the last row first: with height 4, row 0 is memory row 3.
    const int memoryRow = topDown_ ? y : height_ - 1 - y;
    return base + static_cast<ptrdiff_t>(memoryRow) * DibStride(width_, BitsPerPixelOf(format_));
}

std::vector<Pixel32> TBitmap::ReadPixels() const {
    std::vector<Pixel32> pixels(static_cast<size_t>(width_) * height_);
    // An empty or handleless image gives zero pixels of the full width times height.
    if (Empty() || !handle_) return pixels;
    // Pending GDI drawing must reach the bits before they are read.
    GdiFlush();
    if (bits_) {
        for (int y = 0; y < height_; ++y)
            DecodeRow(RowAddress(y), width_, format_, table_, pixels.data() + static_cast<size_t>(y) * width_);
        return pixels;
    }
    const WindowDc screen;
    if (format_ == pf1bit) {
        // Monochrome device bitmap: its bits, read as black and white.
        DibInfo info = MakeDibInfo(width_, -height_, pf1bit, DefaultColorTable(pf1bit));
        std::vector<uint8_t> bits(static_cast<size_t>(DibStride(width_, 1)) * height_);
        GetDIBits(screen.get(), handle_.get(), 0, height_, bits.data(), info.get(), DIB_RGB_COLORS);
        // The two colours GDI filled into the header decode the bits.
        const std::vector<RGBQUAD> table(info.colors, info.colors + 2);
        for (int y = 0; y < height_; ++y)
            DecodeRow(bits.data() + static_cast<size_t>(y) * DibStride(width_, 1), width_, pf1bit, table,
                      pixels.data() + static_cast<size_t>(y) * width_);
    } else {
        // Colour device bitmap: ask GDI for 32-bit rows, top row first (a
        // 32-bit device bitmap, such as an icon's colour bitmap, keeps its alpha).
        DibInfo info = MakeDibInfo(width_, -height_, pf32bit, {});
        GetDIBits(screen.get(), handle_.get(), 0, height_, pixels.data(), info.get(), DIB_RGB_COLORS);
    }
    return pixels;
}

void TBitmap::RebuildImage(int width, int height, TPixelFormat format, std::vector<RGBQUAD> table,
                           const std::vector<Pixel32>& pixels, bool monoDdb) {
    // Without a size there is no handle, but the format, the device flag and a paletted table are
    // kept for a later SetSize.
    if (width <= 0 || height <= 0) {
        FreeImage();
        format_ = format;
        ddb_ = format == pfDevice || monoDdb;
        if (IsPaletted(format)) table_ = std::move(table);
        return;
    }
    // monoDdb wins over format: the result is always a 1-bit device bitmap.
    if (monoDdb) {
        HBITMAP mono = CreateMonoDdb(width, height, pixels);
        if (!mono) throw EOutOfResources(L"Out of system resources");
        TakeImage(mono, nullptr, width, height, pf1bit, DefaultColorTable(pf1bit), false);
        return;
    }
    if (format == pfDevice) {
        HBITMAP ddb = CreateDeviceBitmap(width, height);
        if (!ddb) throw EOutOfResources(L"Out of system resources");
        // The pixels are handed over as top-down 32-bit rows; GDI converts them to the device's
        // depth.
        DibInfo info = MakeDibInfo(width, -height, pf32bit, {});
        SetDIBits(WindowDc().get(), ddb, 0, height, pixels.data(), info.get(), DIB_RGB_COLORS);
        TakeImage(ddb, nullptr, width, height, pfDevice, {}, false);
        return;
    }
    void* bits = nullptr;
    UniqueBitmap dib(CreateDibSection(width, height, format, table, &bits));
    if (!dib || !bits) throw EOutOfResources(L"Out of system resources");
    const int stride = DibStride(width, BitsPerPixelOf(format));
    // One matcher over the target table serves every row.
    PaletteMatcher matcher(table);
    // The pixels are top-down and the new DIB is bottom-up, so pixel row y goes to memory row
    // height - 1 - y.
    for (int y = 0; y < height; ++y)
        EncodeRow(pixels.data() + static_cast<size_t>(y) * width, width, format, &matcher,
                  static_cast<uint8_t*>(bits) + static_cast<ptrdiff_t>(height - 1 - y) * stride);
    // The DIB leaves the guard only once every row is encoded, so a throw before that deletes it.
    TakeImage(dib.release(), bits, width, height, format, std::move(table), false);
}

// Masked to plain RGB so it compares with decoded pixels.
TColor TBitmap::CanvasFontRGB() { return ColorToRGB(Canvas()->Font()->Color()) & 0xFFFFFF; }
TColor TBitmap::CanvasBrushRGB() { return ColorToRGB(Canvas()->Brush()->Color()) & 0xFFFFFF; }

void TBitmap::SetSize(int width, int height) {
    // Negative sizes become 0.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == width_ && height == height_) return;
    // Checked at 32 bits whatever the format, since the pixel path holds 32-bit pixels of the new
    // size.
    if (DibSizeTooLarge(width, height, 32)) throw EInvalidGraphic(L"Bitmap image is not valid");
    // New area takes the canvas brush colour when a canvas exists, white otherwise.
    const TColor fill = canvas_ ? CanvasBrushRGB() : clWhite;
    if (format_ == pf32bit && !ddb_ && width > 0 && height > 0) {
        // A 32-bit DIB: the kept rows copied straight from the old bits.
        const Pixel32 pixel = PixelFromColor(fill);
        void* bits = nullptr;
        UniqueBitmap dib(CreateDibSection(width, height, pf32bit, {}, &bits));
        if (!dib || !bits) throw EOutOfResources(L"Out of system resources");
        if (bits_) GdiFlush();
        // Nothing is kept when the old image had no bits.
        const int keepW = bits_ ? std::min(width, width_) : 0, keepH = bits_ ? std::min(height, height_) : 0;
        const int stride = DibStride(width, 32);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<Pixel32*>(static_cast<uint8_t*>(bits) +
                                                   static_cast<ptrdiff_t>(height - 1 - y) * stride);
            const int kept = y < keepH ? keepW : 0;
            // RowAddress still reads the old image here, because TakeImage replaces bits_ only
            // after the loop.
            if (kept > 0) std::memcpy(row, RowAddress(y), static_cast<size_t>(kept) * 4);
            std::fill(row + kept, row + width, pixel);
        }
        TakeImage(dib.release(), bits, width, height, pf32bit, {}, false);
        Changed();
        return;
    }
    // Other formats go through pixels: 4 by 3 resized to 6 by 2 keeps a 4 by 2 corner and fills
    // the rest.
    std::vector<Pixel32> old = ReadPixels();
    std::vector<Pixel32> pixels(static_cast<size_t>(width) * height, PixelFromColor(fill));
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    for (int y = 0; y < keepH; ++y)
        std::copy_n(old.data() + static_cast<size_t>(y) * width_, keepW,
                    pixels.data() + static_cast<size_t>(y) * width);
    // A paletted format keeps its table when it still fits, otherwise it gets the default one.
    std::vector<RGBQUAD> table = IsPaletted(format_) ? TableFor(format_, table_) : std::vector<RGBQUAD>{};
    // A monochrome device bitmap stays one.
    RebuildImage(width, height, format_, std::move(table), pixels, format_ == pf1bit && ddb_);
    Changed();
}

// A 1-bit DIB counts as monochrome only with a black-and-white table.
bool TBitmap::Monochrome() const { return format_ == pf1bit && (ddb_ || IsBlackWhiteTable(table_)); }

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    // pfCustom only describes unusual DIBs taken in through SetHandle; it cannot be asked for.
    if (format == pfCustom) throw EInvalidGraphic(L"Invalid pixel format");
    std::vector<Pixel32> pixels = ReadPixels();
    if (!Empty()) {
        if (Monochrome()) {
            // Black and white become the canvas font and brush colours.
            const Pixel32 zero = PixelFromColor(CanvasFontRGB()), one = PixelFromColor(CanvasBrushRGB());
            // Any set RGB bit counts as a one: 0x000001 becomes the brush colour.
            for (Pixel32& p : pixels) p = (p & 0xFFFFFF) ? one : zero;
        } else if (format == pf1bit) {
            // Pixels of the brush colour become white, all others black.
            const Pixel32 background = PixelFromColor(CanvasBrushRGB());
            // Only an exact match with the brush colour turns white.
            for (Pixel32& p : pixels) p = (p & 0xFFFFFF) == background ? 0xFFFFFF : 0;
        }
    }
    // A paletted target keeps a fitting table from a paletted, non-monochrome source; otherwise it
    // gets the default table.
    std::vector<RGBQUAD> table;
    if (format == pf1bit)
        table = DefaultColorTable(pf1bit);
    else if (IsPaletted(format))
        table = IsPaletted(format_) && !Monochrome() ? TableFor(format, table_) : DefaultColorTable(format);
    // For an empty bitmap this only records the new format.
    RebuildImage(width_, height_, format, std::move(table), pixels);
    Changed();
}

void TBitmap::SetHandleType(TBitmapHandleType type) {
    if (type == HandleType()) return;
    if (format_ == pf1bit) {
        // Monochrome device bitmap <-> black-and-white DIB, same bits.
        const bool toDevice = type == bmDDB;
        // A 1-bit DIB with other colours than black and white becomes a device bitmap of the
        // screen's depth instead.
        if (toDevice && !Monochrome()) {
            SetPixelFormat(pfDevice);
            return;
        }
        // The same pixels, rebuilt as the other kind of handle.
        RebuildImage(width_, height_, pf1bit, DefaultColorTable(pf1bit), ReadPixels(), toDevice);
        Changed();
        return;
    }
    // Other formats: a device bitmap becomes pfDevice, a DIB takes the screen's depth.
    SetPixelFormat(type == bmDDB ? pfDevice : ScreenPixelFormat());
}

void TBitmap::SetMonochrome(bool value) {
    // Returns when the bitmap already is what was asked for: a monochrome device bitmap for true,
    // anything else for false. A black-and-white 1-bit DIB with true is rebuilt as a device
    // bitmap.
    if (value == (Monochrome() && ddb_)) return;
    if (!value) {
        // The two colours become the canvas font and brush colours in SetPixelFormat.
        SetPixelFormat(pfDevice);
        return;
    }
    std::vector<Pixel32> pixels = ReadPixels();
    if (!Monochrome()) {
        // Pixels of the brush colour become white, all others black.
        const Pixel32 background = PixelFromColor(CanvasBrushRGB());
        for (Pixel32& p : pixels) p = (p & 0xFFFFFF) == background ? 0xFFFFFF : 0;
    }
    RebuildImage(width_, height_, pf1bit, DefaultColorTable(pf1bit), pixels, true);
    Changed();
}

HBITMAP TBitmap::Handle() { return handle_.get(); }

void TBitmap::SetHandle(HBITMAP bitmap) {
    if (bitmap == handle_.get()) return;
    if (!bitmap) {
        FreeImage();
        Changed();
        return;
    }
    DIBSECTION ds{};
    const int got = GetObjectW(bitmap, sizeof(ds), &ds);
    // A full DIBSECTION answer with non-null bits marks a DIB section; anything else is treated as
    // a device bitmap.
    if (got == sizeof(DIBSECTION) && ds.dsBm.bmBits) {
        const int bpp = ds.dsBmih.biBitCount;
        TPixelFormat format = pfCustom;
        switch (bpp) {
            case 1: format = pf1bit; break;
            case 4: format = pf4bit; break;
            case 8: format = pf8bit; break;
            case 16:
                // For 16 bits, a green mask of 0x07E0 means 5-6-5 and 0x03E0 means 5-5-5; BI_RGB
                // is 5-5-5, and any other mask becomes pfCustom.
                format = (ds.dsBmih.biCompression == BI_BITFIELDS && ds.dsBitfields[1] == 0x07E0) ? pf16bit : pf15bit;
                if (ds.dsBmih.biCompression == BI_BITFIELDS && ds.dsBitfields[1] != 0x07E0 &&
                    ds.dsBitfields[1] != 0x03E0)
                    format = pfCustom;
                break;
            case 24: format = pf24bit; break;
            case 32: format = pf32bit; break;
        }
        std::vector<RGBQUAD> table;
        if (bpp <= 8) {
            RGBQUAD colors[256];
            const MemoryDc dc;
            const SelectionScope selected(dc.get(), bitmap);
            // GDI may return fewer entries than 1 << bpp; the table keeps just the n it gave.
            const UINT n = GetDIBColorTable(dc.get(), 0, 1u << bpp, colors);
            table.assign(colors, colors + n);
        }
        if (format == pfCustom) {
            // Unusual bit masks: keep the picture as 32-bit pixels.
            TakeImage(bitmap, ds.dsBm.bmBits, ds.dsBm.bmWidth, std::abs(ds.dsBmih.biHeight), pf32bit, {}, false);
            std::vector<Pixel32> pixels(static_cast<size_t>(width_) * height_);
            DibInfo info = MakeDibInfo(width_, -height_, pf32bit, {});
            GetDIBits(WindowDc().get(), bitmap, 0, height_, pixels.data(), info.get(), DIB_RGB_COLORS);
            RebuildImage(width_, height_, pf32bit, {}, pixels);
        } else {
            // A negative biHeight marks a top-down DIB.
            TakeImage(bitmap, ds.dsBm.bmBits, ds.dsBm.bmWidth, std::abs(ds.dsBmih.biHeight), format, std::move(table),
                      ds.dsBmih.biHeight < 0);
        }
    } else {
        BITMAP bm{};
        if (!GetObjectW(bitmap, sizeof(bm), &bm)) throw EInvalidGraphic(L"Invalid bitmap handle");
        // A device bitmap of 1 bit per pixel is taken as monochrome.
        TakeImage(bitmap, nullptr, bm.bmWidth, bm.bmHeight, bm.bmBitsPixel == 1 ? pf1bit : pfDevice,
                  bm.bmBitsPixel == 1 ? DefaultColorTable(pf1bit) : std::vector<RGBQUAD>{}, false);
    }
    Changed();
}

HBITMAP TBitmap::ReleaseHandle() {
    if (canvas_) canvas_->FreeContext();
    // Released before FreeImage, so the handle escapes deletion; the caller owns it afterwards.
    HBITMAP result = handle_.release();
    FreeImage();
    return result;
}

HBITMAP TBitmap::MaskHandle() {
    // The cached mask is returned as it is; an empty bitmap gives null.
    if (mask_ || Empty()) return mask_.get();
    const TColor key = TransparentColor() & 0xFFFFFF;
    std::vector<Pixel32> pixels = ReadPixels();
    // White where a pixel matches the transparent colour, black elsewhere.
    for (Pixel32& p : pixels) p = ColorFromPixel(p) == key ? 0xFFFFFF : 0;
    mask_.reset(CreateMonoDdb(width_, height_, pixels));
    return mask_.get();
}

HBITMAP TBitmap::ReleaseMaskHandle() {
    MaskHandle();
    // The caller owns the mask now; the next MaskHandle builds a new one.
    HBITMAP result = mask_.release();
    return result;
}

void TBitmap::FreeContext() {
    if (canvas_) canvas_->FreeContext();
}

TCanvas* TBitmap::Canvas() {
    if (!canvas_) canvas_ = std::make_unique<TBitmapCanvas>(this);
    return canvas_.get();
}

void* TBitmap::ScanLine(int y) {
    if (y < 0 || y >= height_) throw EInvalidGraphic(L"Scan line index out of range");
    // A device bitmap is turned into a DIB first so there is memory to point into.
    if (!bits_) SetHandleType(bmDIB);
    GdiFlush();
    FreeMask();  // the caller may change pixels behind our back
    return RowAddress(y);
}

HPALETTE TBitmap::Palette() {
    // Built lazily from the colour table, and only for paletted formats.
    if (!palette_ && IsPaletted(format_) && !table_.empty()) palette_.reset(PaletteFromTable(table_));
    return palette_.get();
}

void TBitmap::SetPalette(HPALETTE palette) {
    if (palette == palette_.get()) return;
    // The canvas DC may still have the old palette selected.
    if (canvas_) canvas_->FreeContext();
    // The bitmap takes ownership of the palette.
    palette_.reset(palette);
    if (palette) {
        std::vector<RGBQUAD> table = TableFromPalette(palette);
        // A non-paletted, non-empty bitmap keeps the palette but leaves its table alone.
        if (IsPaletted(format_) || Empty()) {
            if (bits_ && IsPaletted(format_)) {
                // Cut to what the format can index: 256 palette entries give 16 for pf4bit.
                const size_t n = std::min(table.size(), size_t{1} << BitsPerPixelOf(format_));
                table.resize(n);
                const MemoryDc dc;
                const SelectionScope selected(dc.get(), handle_.get());
                SetDIBColorTable(dc.get(), 0, static_cast<UINT>(n), table.data());
            }
            // Since the table now matches, a later TakeImage with this table keeps the palette.
            table_ = std::move(table);
        }
    }
    Changed();
}

HPALETTE TBitmap::ReleasePalette() {
    // Builds the palette first if there is none, so one is handed out whenever the table allows.
    Palette();
    if (canvas_) canvas_->FreeContext();
    HPALETTE result = palette_.release();
    return result;
}

TColor TBitmap::TransparentColor() {
    // A fixed colour wins unless it is clDefault; otherwise the bottom-left pixel is used.
    if (transparentMode_ == tmFixed && transparentColor_ != clDefault) return transparentColor_;
    if (Empty()) return clDefault;
    std::vector<Pixel32> row(static_cast<size_t>(width_));
    if (bits_) {
        GdiFlush();
        // Row height_ - 1 is the bottom row; its first pixel is the colour.
        DecodeRow(RowAddress(height_ - 1), width_, format_, table_, row.data());
        return ColorFromPixel(row[0]);
    }
    // A device bitmap is read through the canvas.
    return Canvas()->Pixel(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
    // clDefault stands for automatic mode, any other colour for fixed mode.
    if (color == transparentColor_ && transparentMode_ == (color == clDefault ? tmAuto : tmFixed)) return;
    transparentColor_ = color;
    transparentMode_ = color == clDefault ? tmAuto : tmFixed;
    Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode mode) {
    if (mode == transparentMode_) return;
    transparentMode_ = mode;
    // Switching to fixed without a colour freezes the current automatic one.
    if (mode == tmAuto)
        transparentColor_ = clDefault;
    else if (transparentColor_ == clDefault)
        transparentColor_ = TransparentColor();
    Changed();
}

void TBitmap::Changed() {
    // The mask depends on the pixels and the transparent colour.
    FreeMask();
    TGraphic::Changed();
}

// ---- TBitmap: drawing ---------------------------------------------------------------

void TBitmap::Draw(TCanvas* canvas, const RECT& r) {
    if (Empty() || !handle_) return;
    HDC dst = canvas->Handle();
    // The target canvas's font and brush colours stand for the zero and one bits of a monochrome
    // image.
    const TColor zero = ColorToRGB(canvas->Font()->Color()) & 0xFFFFFF;
    const TColor one = ColorToRGB(canvas->Brush()->Color()) & 0xFFFFFF;
    // The old stretch mode goes back at the end.
    const int oldMode = SetStretchBltMode(dst, COLORONCOLOR);
    if (Monochrome()) {
        DrawMonochrome(dst, r, zero, one, Transparent(), canvas->CopyMode());
    } else if (format_ == pf1bit && table_.size() == 2 && !Transparent()) {
        // GDI draws a 1-bit source in the target's text and background
        // colours: give it the bitmap's own two colours.
        DrawMonochrome(dst, r, ColorOfQuad(table_[0]), ColorOfQuad(table_[1]), false, canvas->CopyMode());
    } else if (Transparent()) {
        DrawTransparent(dst, r);
    } else {
        // The bitmap's own canvas DC is the source; asking for it creates it if needed.
        HDC src = Canvas()->Handle();
        StretchBlt(dst, r.left, r.top, r.right - r.left, r.bottom - r.top, src, 0, 0, width_, height_,
                   canvas->CopyMode());
    }
    SetStretchBltMode(dst, oldMode);
}

void TBitmap::DrawMonochrome(HDC dst, const RECT& r, TColor zeroColor, TColor oneColor, bool transparent, DWORD rop) {
    HDC src = Canvas()->Handle();
    auto quad = [](TColor c) { return RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0}; };
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The colour table is set for each blit (a DIB is drawn through its table,
    // whatever the DC colours), and restored to black and white afterwards.
    auto blit = [&](TColor c0, TColor c1, DWORD code) {
        RGBQUAD colors[2] = {quad(c0), quad(c1)};
        SetDIBColorTable(src, 0, 2, colors);
        const COLORREF oldText = SetTextColor(dst, static_cast<COLORREF>(c0));
        const COLORREF oldBack = SetBkColor(dst, static_cast<COLORREF>(c1));
        StretchBlt(dst, r.left, r.top, w, h, src, 0, 0, width_, height_, code);
        SetTextColor(dst, oldText);
        SetBkColor(dst, oldBack);
    };
    // Transparent: the AND pass keeps the target under one-bits and blackens it under zero-bits,
    // and the OR pass paints the zero-bits, so one-bits stay see-through.
    if (transparent) {
        blit(clBlack, clWhite, SRCAND);      // clear the 0-bit pixels
        blit(zeroColor, clBlack, SRCPAINT);  // and paint them in the font colour
    } else {
        blit(zeroColor, oneColor, rop);
    }
    SetDIBColorTable(src, 0, static_cast<UINT>(table_.size()), table_.data());
}

void TBitmap::DrawTransparent(HDC dst, const RECT& r) {
    // Image with the transparent pixels black, and a mask that is white there:
    // dest AND mask, then OR image.
    const TColor key = TransparentColor() & 0xFFFFFF;
    std::vector<Pixel32> pixels = ReadPixels();
    // Transparent pixels go black, so the OR pass leaves the target there.
    for (Pixel32& p : pixels)
        if (ColorFromPixel(p) == key) p = 0;
    void* imageBits = nullptr;
    const UniqueBitmap image(CreateDibSection(width_, height_, pf32bit, {}, &imageBits));
    // Drawing is skipped silently when the copy or the mask cannot be made.
    if (!image) return;
    const int stride = DibStride(width_, 32);
    for (int y = 0; y < height_; ++y)
        std::memcpy(static_cast<uint8_t*>(imageBits) + static_cast<ptrdiff_t>(height_ - 1 - y) * stride,
                    pixels.data() + static_cast<size_t>(y) * width_, static_cast<size_t>(width_) * 4);
    HBITMAP mask = MaskHandle();
    if (!mask) return;
    const MemoryDc imageDc, maskDc;
    const SelectionScope imageSelected(imageDc.get(), image.get());
    const SelectionScope maskSelected(maskDc.get(), mask);
    const int w = r.right - r.left, h = r.bottom - r.top;
    // In this blit GDI maps a monochrome source's 0 bits to the text colour and 1 bits to the
    // background colour, so black and white keep the mask as it is.
    const COLORREF oldText = SetTextColor(dst, RGB(0, 0, 0));
    const COLORREF oldBack = SetBkColor(dst, RGB(255, 255, 255));
    StretchBlt(dst, r.left, r.top, w, h, maskDc.get(), 0, 0, width_, height_, SRCAND);
    StretchBlt(dst, r.left, r.top, w, h, imageDc.get(), 0, 0, width_, height_, SRCPAINT);
    SetTextColor(dst, oldText);
    SetBkColor(dst, oldBack);
}

// ---- TBitmap: copying and files ------------------------------------------------------

void TBitmap::Assign(const TPersistent* source) {
    if (!source) {
        FreeImage();
        Changed();
        return;
    }
    auto* other = dynamic_cast<const TBitmap*>(source);
    if (!other) {
        TGraphic::Assign(source);
        return;
    }
    if (other == this) return;
    // Copied through pixels, so no handle, canvas or mask is shared; a monochrome device bitmap
    // stays one.
    const std::vector<Pixel32> pixels = other->ReadPixels();
    RebuildImage(other->width_, other->height_, other->format_, other->table_, pixels,
                 other->format_ == pf1bit && other->ddb_);
    transparentColor_ = other->transparentColor_;
    transparentMode_ = other->transparentMode_;
    // A paletted source's colours travel in its table; only a non-paletted source's palette is
    // copied separately.
    if (other->palette_ && !IsPaletted(other->format_)) {
        palette_.reset(PaletteFromTable(TableFromPalette(other->palette_.get())));
    }
    // The transparent flag of the base graphic follows the source.
    if (Transparent() != other->Transparent()) TGraphic::SetTransparent(other->Transparent());
    Changed();
}

void TBitmap::LoadFromStream(TStream& stream) {
    BmpImage image = ReadBmp(stream);
    // A loaded image is adopted as a bottom-up DIB; without one, its format and table are kept
    // with no image.
    if (image.handle)
        TakeImage(image.handle.release(), image.bits, image.width, image.height, image.format, std::move(image.table),
                  false);
    else
        RebuildImage(0, 0, image.format, std::move(image.table), {});
    Changed();
}

void TBitmap::SaveToStream(TStream& stream) {
    if (Empty()) {
        // An empty bitmap is written as a 0 by 0, 24-bit file.
        WriteBmp(stream, 0, 0, pf24bit, {}, {});
        return;
    }
    if (!bits_) {
        // Device bitmaps are written as DIBs of the screen's depth (black
        // and white for monochrome ones).
        TBitmap copy;
        // The copy becomes a DIB of the screen's depth; a monochrome device bitmap becomes a
        // black-and-white DIB.
        copy.Assign(this);
        copy.SetHandleType(bmDIB);
        // A paletted screen depth is raised to 24 bits for the file.
        if (IsPaletted(copy.PixelFormat()) && !copy.Monochrome()) copy.SetPixelFormat(pf24bit);
        copy.SaveToStream(stream);
        return;
    }
    std::vector<const uint8_t*> rows(static_cast<size_t>(height_));
    GdiFlush();
    // Rows are gathered top to bottom through RowAddress, whatever the memory layout.
    for (int y = 0; y < height_; ++y) rows[static_cast<size_t>(y)] = RowAddress(y);
    WriteBmp(stream, width_, height_, format_, table_, rows);
}

void TBitmap::LoadFromResourceName(HINSTANCE instance, const std::wstring& name) {
    // LR_CREATEDIBSECTION gives a DIB section, which SetHandle takes ownership of.
    auto handle = static_cast<HBITMAP>(LoadImageW(instance, name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!handle) throw EResNotFound(L"Resource " + name + L" not found");
    SetHandle(handle);
}

void TBitmap::LoadFromResourceID(HINSTANCE instance, int id) {
    auto handle =
        static_cast<HBITMAP>(LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!handle) throw EResNotFound(L"Resource " + std::to_wstring(id) + L" not found");
    SetHandle(handle);
}
