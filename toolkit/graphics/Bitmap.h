// A bitmap picture over a DIB section (or a device bitmap for pfDevice),
// with a canvas on a memory DC.
//
// Rules the painting code relies on:
// - a pixel-format change converts the pixels (24 -> 32 gives alpha 0);
// - converting to monochrome (or pf1bit) turns pixels of the canvas brush
//   colour into 1 (white) and every other pixel into 0; a monochrome bitmap
//   turned to colour takes the canvas font colour for 0 and the brush colour
//   for 1;
// - a monochrome bitmap is drawn with its 0-bits in the target canvas's font
//   colour and its 1-bits in its brush colour; when transparent the 1-bits
//   are left out;
// - other bitmaps draw opaque with the target canvas's CopyMode, or, when
//   transparent, without the pixels of TransparentColor (automatic: the
//   bottom-left pixel);
// - ScanLine(0) is the top row.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/DibPixels.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Graphic.h"

class TBitmap;

// The canvas of a bitmap: a memory DC, created when first used, that holds
// the bitmap; drawing on it changes the bitmap.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : bitmap_(bitmap) {}
    ~TBitmapCanvas() override { FreeContext(); }

    // Takes the bitmap out of the DC and deletes the DC.
    void FreeContext();

protected:
    void CreateHandle() override;
    void Changed() override;

private:
    TBitmap* bitmap_;
    UniqueDc dc_;
    HGDIOBJ oldBitmap_ = nullptr;
    HPALETTE oldPalette_ = nullptr;
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = pfDevice);
    ~TBitmap() override;

    bool Empty() const override { return width_ == 0 || height_ == 0; }
    int Width() const override { return width_; }
    void SetWidth(int width) override { SetSize(width, height_); }
    int Height() const override { return height_; }
    void SetHeight(int height) override { SetSize(width_, height); }
    // Keeps the overlapping top-left part; new pixels take the canvas brush
    // colour (white without a canvas).
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return format_; }
    void SetPixelFormat(TPixelFormat format);
    TBitmapHandleType HandleType() const { return format_ == pfDevice || ddb_ ? bmDDB : bmDIB; }
    void SetHandleType(TBitmapHandleType type);
    // A monochrome device bitmap (what SetMonochrome(true) makes: blits from
    // colour turn the source's background colour into 1, blits to colour
    // take the target's text colour for 0 and background colour for 1), or a
    // pf1bit DIB with a black-and-white colour table.
    bool Monochrome() const;
    void SetMonochrome(bool value);

    // The bitmap handle (null while empty); the bitmap keeps owning it.
    HBITMAP Handle();
    // Takes the handle over (DIB sections and device bitmaps).
    void SetHandle(HBITMAP bitmap);
    // Gives the handle to the caller; the bitmap is empty afterwards.
    HBITMAP ReleaseHandle();
    // A monochrome mask: 1 (white) where the pixel has TransparentColor.
    HBITMAP MaskHandle();
    HBITMAP ReleaseMaskHandle();

    TCanvas* Canvas();
    // Takes the bitmap out of its canvas's DC, so that other code can select
    // the handle (a bitmap can be selected into one DC only); the canvas
    // selects it again when next used.
    void FreeContext();

    // Row y (0 = top) of the pixel memory; a device bitmap is turned into a
    // DIB first. GDI is flushed before the pointer is handed out.
    void* ScanLine(int y);
    // Bytes from one row to the next lower one in memory (positive for the
    // usual bottom-up layout: ScanLine(y + 1) = ScanLine(y) - Stride()).
    int Stride() const { return stride_; }

    // The colour table of pf1bit/pf4bit/pf8bit as a palette (owned by the
    // bitmap); null for other formats unless one was set.
    HPALETTE Palette() override;
    // Takes the palette over; for paletted formats it becomes the colour table.
    void SetPalette(HPALETTE palette) override;
    HPALETTE ReleasePalette();
    const std::vector<RGBQUAD>& ColorTable() const { return table_; }

    TColor TransparentColor();
    void SetTransparentColor(TColor color);
    TTransparentMode TransparentMode() const { return transparentMode_; }
    void SetTransparentMode(TTransparentMode mode);

    void Draw(TCanvas* canvas, const RECT& r) override;

    // BMP file format.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    // An RT_BITMAP resource; EResNotFound when it is missing.
    void LoadFromResourceName(HINSTANCE instance, const std::wstring& name);
    void LoadFromResourceID(HINSTANCE instance, int id);

    // Deep copy of a TBitmap (or a class derived from it); null empties.
    void Assign(const TPersistent* source) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TBitmap>(); }

    // Every pixel, top row first, as 32-bit values (alpha as stored for
    // pf32bit and 32-bit device bitmaps, 0 for every other format).
    std::vector<Pixel32> ReadPixels() const;

protected:
    void Changed() override;

private:
    friend class TBitmapCanvas;

    // Replaces the image with pixels (top row first) in the given format.
    void RebuildImage(int width, int height, TPixelFormat format, std::vector<RGBQUAD> table,
                      const std::vector<Pixel32>& pixels, bool monoDdb = false);
    void TakeImage(HBITMAP handle, void* bits, int width, int height, TPixelFormat format, std::vector<RGBQUAD> table,
                   bool topDown);
    void FreeImage();
    void FreeMask();
    uint8_t* RowAddress(int y) const;
    TColor CanvasFontRGB();
    TColor CanvasBrushRGB();
    void DrawMonochrome(HDC dst, const RECT& r, TColor zeroColor, TColor oneColor, bool transparent, DWORD rop);
    void DrawTransparent(HDC dst, const RECT& r);

    UniqueBitmap handle_;
    void* bits_ = nullptr;  // DIB memory, null for a device bitmap
    bool ddb_ = true;       // a device bitmap (pfDevice, or a monochrome one)
    int width_ = 0;
    int height_ = 0;
    int stride_ = 0;
    bool topDown_ = false;
    TPixelFormat format_ = pfDevice;
    std::vector<RGBQUAD> table_;
    UniquePalette palette_;
    UniqueBitmap mask_;
    TColor transparentColor_ = clDefault;
    TTransparentMode transparentMode_ = tmAuto;
    std::unique_ptr<TBitmapCanvas> canvas_;
};

// Pixel format of the screen for device-dependent bitmaps.
TPixelFormat ScreenPixelFormat();
