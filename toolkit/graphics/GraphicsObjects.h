// Fonts, pens and brushes: property holders that create their GDI handle
// when first asked for it and drop it again when a property changes.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/core/Events.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TCanvas;
class TBitmap;

class TGraphicsObject : public TPersistent {
public:
    TGraphicsObject() = default;
    ~TGraphicsObject() override;
    TGraphicsObject(const TGraphicsObject&) = delete;
    TGraphicsObject& operator=(const TGraphicsObject&) = delete;

    bool HandleAllocated() const { return handle_ != nullptr; }

    TNotifyEvent OnChange;

protected:
    // Drops the handle (after every canvas that holds it has let it go) and
    // fires OnChange.
    virtual void Changed();
    // The handle, created on first use.
    HGDIOBJ GetHandleObject();
    // Adopts a handle made elsewhere (owned unless it is a stock object).
    void AdoptHandle(HGDIOBJ handle, bool owned);
    virtual HGDIOBJ CreateHandleObject() = 0;

private:
    friend class TCanvas;
    void DestroyHandle();

    HGDIOBJ handle_ = nullptr;
    bool ownsHandle_ = true;
    std::vector<TCanvas*> selectedIn_;  // canvases whose DC holds handle_
};

class TFont : public TGraphicsObject {
public:
    TFont();
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    const std::wstring& Name() const { return name_; }
    void SetName(const std::wstring& name);
    int Height() const { return height_; }
    void SetHeight(int height);
    // Points: Size = -Height * 72 / PixelsPerInch.
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    TFontQuality Quality() const { return quality_; }
    void SetQuality(TFontQuality quality);
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int ppi) { pixelsPerInch_ = ppi; }

    HFONT Handle() { return static_cast<HFONT>(GetHandleObject()); }
    // Takes the font over and reads its properties from it.
    void SetHandle(HFONT font);
    // The font described as a LOGFONT.
    LOGFONTW LogFont() const;
    // Sets every property from a LOGFONT (name, height, style, charset, pitch, quality).
    void SetLogFont(const LOGFONTW& lf);

    void Assign(const TPersistent* source) override;

protected:
    HGDIOBJ CreateHandleObject() override;

private:
    std::wstring name_ = L"Tahoma";
    int height_ = -11;
    int pixelsPerInch_;
    TFontStyles style_ = 0;
    TColor color_ = clWindowText;
    TFontCharset charset_ = DEFAULT_CHARSET;
    TFontPitch pitch_ = fpDefault;
    TFontQuality quality_ = fqDefault;
};

class TPen : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    int Width() const { return width_; }
    void SetWidth(int width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode mode);

    HPEN Handle() { return static_cast<HPEN>(GetHandleObject()); }
    void Assign(const TPersistent* source) override;

protected:
    HGDIOBJ CreateHandleObject() override;

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

// The raster operation SetROP2 takes for a pen mode.
int PenModeToRop2(TPenMode mode);

class TBrush : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    // A pattern; the brush does not own it, and the bitmap must outlive the
    // brush's use of it.
    TBitmap* Bitmap() const { return bitmap_; }
    void SetBitmap(TBitmap* bitmap);

    HBRUSH Handle() { return static_cast<HBRUSH>(GetHandleObject()); }
    void Assign(const TPersistent* source) override;

protected:
    HGDIOBJ CreateHandleObject() override;

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
    TBitmap* bitmap_ = nullptr;
};

// Logical pixels per inch of the screen, read once.
int ScreenLogPixels();
