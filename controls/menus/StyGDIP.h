// A small class tree over the GDI+ flat interface, the text routines that
// measure and draw a toolkit font through it, and GDI+'s start and stop for
// the whole program. Wrappers never raise: a failure is a stored status.
#pragma once

#include <windows.h>

// gdiplus.h needs the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>
#include <propidl.h>

#include <gdiplus.h>

#include <memory>
#include <new>
#include <string>

#include "toolkit/core/StreamAdapter.h"
#include "toolkit/graphics/GraphicsObjects.h"

using Status = Gdiplus::Status;
using TGPPointF = Gdiplus::PointF;
using TGPPoint = Gdiplus::Point;
using TGPRectF = Gdiplus::RectF;
using TGPRect = Gdiplus::Rect;
using FillMode = Gdiplus::FillMode;
using Unit_ = Gdiplus::Unit;
using HatchStyle = Gdiplus::HatchStyle;
using DashStyle = Gdiplus::DashStyle;
using WrapMode = Gdiplus::WrapMode;
using LinearGradientMode = Gdiplus::LinearGradientMode;
using CombineMode = Gdiplus::CombineMode;
using MatrixOrder = Gdiplus::MatrixOrder;
using ColorMatrixFlags = Gdiplus::ColorMatrixFlags;
using ColorChannelFlags = Gdiplus::ColorChannelFlags;
using TextRenderingHint = Gdiplus::TextRenderingHint;
using StringAlignment = Gdiplus::StringAlignment;
using StringTrimming = Gdiplus::StringTrimming;
using HotkeyPrefix = Gdiplus::HotkeyPrefix;
using FlushIntention = Gdiplus::FlushIntention;
using RotateFlipType = Gdiplus::RotateFlipType;
using ColorAdjustType = Gdiplus::ColorAdjustType;
using ARGB = Gdiplus::ARGB;

// Three rendering choices numbered 0, 1 and 2 in the order listed, so code that stores or compares
// them as integers depends on that order.
enum TAntiAlias { aaNone, aaClearType, aaAntiAlias };
// Image formats a wrapper can report, with ifUndefined as 0; TGPImage::GetFormat returns one of
// these.
enum TGPImageFormat { ifUndefined, ifMemoryBMP, ifBMP, ifEMF, ifWMF, ifJPEG, ifPNG, ifGIF, ifTIFF, ifEXIF, ifIcon };

// What the layer asks of the platform besides the flat functions; tests
// replace entries (null: the platform's own).
struct TGdipPlatform {
    // Has the shape of the GDI+ allocator: a byte count goes in, and a block or null comes out.
    void* (*Alloc)(size_t size) = nullptr;  // GdipAlloc
    int (*MajorVersion)() = nullptr;        // Windows major version
    // The notification hook and unhook that GdiplusStartup hands out.
    Gdiplus::Status(WINAPI* NotificationHook)(ULONG_PTR* token) = nullptr;
    // Takes by value the token that the hook wrote through its pointer; the pair has the
    // signatures of the hook and unhook members of GDI+'s startup output.
    void(WINAPI* NotificationUnhook)(ULONG_PTR token) = nullptr;
};
extern TGdipPlatform GdipPlatform;

// Starts GDI+ for the program (once): version 1, no background thread, the
// notification hook below Windows 6. Shares the toolkit's one start.
bool StyGDIPStartup();
// Stops it again at program end (not when running inside a library).
void StyGDIPShutdown();
// Whether the notification hook was called (and the unhook is due).
bool StyGDIPHooked();

// Instances live in GDI+'s own memory. When it cannot be had even after
// starting GDI+ again, new gives null and no constructor runs.
class TGdiplusBase {
public:
    // Virtual, so deleting any wrapper through a TGdiplusBase or TGPBrush pointer, as with the
    // unique_ptr from TGPPen::GetBrush, runs the derived destructor and then this class's operator
    // delete.
    virtual ~TGdiplusBase() = default;
    // No class below declares its own, so every wrapper's new-expression uses this one. Because it
    // is noexcept, a null return makes the new-expression itself yield null and skip the
    // constructor; GdipNew and the note above rely on that language rule.
    static void* operator new(std::size_t size) noexcept;
    // The delete of every wrapper finds this function by lookup, so blocks from the class's
    // operator new come back through it rather than through the global operator delete.
    static void operator delete(void* p) noexcept;
    // GdiplusNotInitialized after an allocation that gave null, else Ok.
    static Status AllocationStatus();
};

// Makes a wrapper; null when GDI+ had no memory for it.
template <class T, class... A>
std::unique_ptr<T> GdipNew(A&&... args) {
    // A null from new becomes an empty unique_ptr, so callers test the result before use. The
    // arguments reach T's constructor unchanged; for example, GdipNew<TGPSolidBrush>(0xFF0000FF)
    // yields either an opaque blue brush or null.
    return std::unique_ptr<T>(new T(std::forward<A>(args)...));
}

// An affine transform of six elements m11, m12, m21, m22, dx, dy. A point (x, y) maps to (x*m11 +
// y*m21 + dx, x*m12 + y*m22 + dy).
class TGPMatrix : public TGdiplusBase {
public:
    TGPMatrix();
    TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy);
    // dstplg is read as three points: the places that rect's upper-left, upper-right and
    // lower-left corners map to, as in GDI+'s matrix-from-parallelogram form.
    TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg);
    TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg);
    // Wraps a native matrix made elsewhere, together with the status of making it, without any
    // call into GDI+.
    TGPMatrix(Gdiplus::GpMatrix* native, Status status) : nativeMatrix(native), lastResult(status) {}
    ~TGPMatrix() override;
    // Any new of this class can yield null, so the caller-owned copy must be tested before use.
    std::unique_ptr<TGPMatrix> Clone();
    // m must have room for six floats, filled in SetElements order; after SetElements(1, 0, 0, 1,
    // 10, 20), m[4] is 10 and m[5] is 20.
    Status GetElements(float* m);
    Status SetElements(float m11, float m12, float m21, float m22, float dx, float dy);
    Status Reset();
    // Returns the dx element directly, as a float with no status, so a failed query cannot be told
    // apart from a real value.
    float OffsetX();
    float OffsetY();
    // Prepend, the default, applies the given transform before this one, and Append applies it
    // after. Example: Translate(10, 0) then Scale(2, 1), both prepended, maps x = 1 to 12 because
    // scaling runs first; appended, the result would be 22.
    Status Multiply(TGPMatrix* matrix, MatrixOrder order = Gdiplus::MatrixOrderPrepend);
    Status Translate(float offsetX, float offsetY, MatrixOrder order = Gdiplus::MatrixOrderPrepend);
    Status Scale(float scaleX, float scaleY, MatrixOrder order = Gdiplus::MatrixOrderPrepend);
    // Angles are in degrees, as GDI+ takes them.
    Status Rotate(float angle, MatrixOrder order = Gdiplus::MatrixOrderPrepend);
    Status RotateAt(float angle, const TGPPointF& center, MatrixOrder order = Gdiplus::MatrixOrderPrepend);
    Status Shear(float shearX, float shearY, MatrixOrder order = Gdiplus::MatrixOrderPrepend);
    // Fails for a singular matrix, one whose m11*m22 - m12*m21 is zero, for example after Scale(0,
    // 1); IsInvertible tells this beforehand.
    Status Invert();
    // count defaults to 1 so a single point can be passed by address; pts is rewritten in place.
    Status TransformPoints(TGPPointF* pts, int count = 1);
    Status TransformPoints(TGPPoint* pts, int count = 1);
    // Unlike TransformPoints, these ignore dx and dy: after Translate(10, 20) alone, the point (1,
    // 1) becomes (11, 21), but the vector (1, 1) stays (1, 1).
    Status TransformVectors(TGPPointF* pts, int count = 1);
    Status TransformVectors(TGPPoint* pts, int count = 1);
    bool IsInvertible();
    bool IsIdentity();
    Status GetLastStatus();
    Gdiplus::GpMatrix* Native() const { return nativeMatrix; }

private:
    Status Keep(Status s);
    Gdiplus::GpMatrix* nativeMatrix = nullptr;
    Status lastResult = Gdiplus::Ok;
};

// Layout rules that the string measuring and drawing calls of TGPGraphics and
// TGPGraphicsPath::AddString take by pointer.
class TGPStringFormat : public TGdiplusBase {
public:
    // explicit keeps a bare int from turning into a format where a TGPStringFormat is expected.
    // formatFlags is a bitwise OR of GDI+ string format flags, with 0 for none.
    explicit TGPStringFormat(int formatFlags = 0, LANGID language = LANG_NEUTRAL);
    // Makes a new format from the settings of the one pointed to; explicit, so a pointer never
    // converts silently.
    explicit TGPStringFormat(const TGPStringFormat* format);
    ~TGPStringFormat() override;
    Status SetAlignment(StringAlignment align);
    // The getters return the setting itself rather than a Status.
    StringAlignment GetAlignment();
    Status SetLineAlignment(StringAlignment align);
    StringAlignment GetLineAlignment();
    Status SetFormatFlags(int flags);
    int GetFormatFlags();
    Status SetTrimming(StringTrimming trimming);
    StringTrimming GetTrimming();
    Status SetHotkeyPrefix(HotkeyPrefix prefix);
    HotkeyPrefix GetHotkeyPrefix();
    // Inline and const, so reading the stored status makes no call into GDI+.
    Status LastError() const { return lastError; }
    Gdiplus::GpStringFormat* Native() const { return nativeFormat; }

private:
    Status Keep(Status s);
    Gdiplus::GpStringFormat* nativeFormat = nullptr;
    Status lastError = Gdiplus::Ok;
};

// Common base of the four brush classes here. It holds the native brush and a status, and the
// derived classes add only constructors and queries of their own.
class TGPBrush : public TGdiplusBase {
public:
    // A brush made this way has no native brush and reports NotImplemented, overriding the
    // in-class Ok. Every derived default constructor reaches here too, so a default TGPSolidBrush
    // also reports NotImplemented.
    TGPBrush() : lastResult(Gdiplus::NotImplemented) {}
    TGPBrush(Gdiplus::GpBrush* native, Status status) : nativeBrush(native), lastResult(status) {}
    ~TGPBrush() override;
    Status LastResult() const { return lastResult; }
    Gdiplus::GpBrush* Native() const { return nativeBrush; }
    // Sets only the pointer; lastResult stays as it was, so a default-made brush still reports
    // NotImplemented after SetNative.
    void SetNative(Gdiplus::GpBrush* native) { nativeBrush = native; }

protected:
    Status Keep(Status s);
    Gdiplus::GpBrush* nativeBrush = nullptr;
    Status lastResult = Gdiplus::Ok;
};

class TGPSolidBrush : public TGPBrush {
public:
    TGPSolidBrush() = default;
    explicit TGPSolidBrush(ARGB color);
};

class TGPHatchBrush : public TGPBrush {
public:
    TGPHatchBrush() = default;
    // backColor defaults to 0xFF000000, opaque black: alpha sits in the top byte, then red, green
    // and blue.
    TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor = 0xFF000000);
    HatchStyle GetHatchStyle();
    ARGB GetForegroundColor();
    ARGB GetBackgroundColor();
};

class TGPImage;
class TGPImageAttributes;

class TGPTextureBrush : public TGPBrush {
public:
    TGPTextureBrush() = default;
    // wrapMode defaults to tiling the image across the painted area.
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode = Gdiplus::WrapModeTile);
    // dstRect picks the part of the image that becomes the texture.
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& dstRect);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& dstRect);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, float dstX, float dstY, float dstWidth, float dstHeight);
    TGPTextureBrush(TGPImage* image, WrapMode wrapMode, int dstX, int dstY, int dstWidth, int dstHeight);
    // These two take no wrap mode; imageAttributes adjusts the image's colours for the texture.
    TGPTextureBrush(TGPImage* image, const TGPRectF& dstRect, TGPImageAttributes* imageAttributes);
    TGPTextureBrush(TGPImage* image, const TGPRect& dstRect, TGPImageAttributes* imageAttributes);
    Status ResetTransform();
    Status TranslateTransform(float dx, float dy, MatrixOrder order = Gdiplus::MatrixOrderPrepend);
    Status ScaleTransform(float sx, float sy, MatrixOrder order = Gdiplus::MatrixOrderPrepend);
    Status RotateTransform(float angle, MatrixOrder order = Gdiplus::MatrixOrderPrepend);
    Status SetWrapMode(WrapMode wrapMode);
    WrapMode GetWrapMode();
    // The new wrapper belongs to the caller and may be null.
    std::unique_ptr<TGPImage> GetImage();
};

class TGPLinearGradientBrush : public TGPBrush {
public:
    TGPLinearGradientBrush() = default;
    // color1 lies at point1 and color2 at point2, and the colour blends between them along the
    // line.
    TGPLinearGradientBrush(const TGPPointF& point1, const TGPPointF& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPPoint& point1, const TGPPoint& point2, ARGB color1, ARGB color2);
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, LinearGradientMode mode);
    // angle is in degrees; isAngleScalable lets the angle follow the brush's transform.
    TGPLinearGradientBrush(const TGPRectF& rect, ARGB color1, ARGB color2, float angle, bool isAngleScalable);
    TGPLinearGradientBrush(const TGPRect& rect, ARGB color1, ARGB color2, float angle, bool isAngleScalable);
    Status SetGammaCorrection(bool useGammaCorrection);
    // presetColors and blendPositions each hold count entries. GDI+ wants the positions to rise
    // from 0.0 to 1.0, for example red, white and blue at 0, 0.5 and 1.
    Status SetInterpolationColors(const ARGB* presetColors, const float* blendPositions, int count);
};

// An outline pen made from a colour or a brush; its width, dash style and end cap shape the lines
// that DrawPath, DrawLine and the other Draw calls produce.
class TGPPen : public TGdiplusBase {
public:
    TGPPen(ARGB color, float width = 1.0f);
    // The pen takes its fill from brush; the width defaults to 1.0.
    TGPPen(TGPBrush* brush, float width = 1.0f);
    ~TGPPen() override;
    // Its answer decides which brush class GetBrush builds.
    Gdiplus::PenType GetPenType();
    // A new brush of the pen's fill type; null for an unknown type.
    std::unique_ptr<TGPBrush> GetBrush();
    Status SetBrush(TGPBrush* brush);
    DashStyle GetDashStyle();
    Status SetDashStyle(DashStyle dashStyle);
    Status SetEndCap(Gdiplus::LineCap endCap);
    Status LastResult() const { return lastResult; }
    Gdiplus::GpPen* Native() const { return nativePen; }

private:
    Status Keep(Status s);
    Gdiplus::GpPen* nativePen = nullptr;
    Status lastResult = Gdiplus::Ok;
};

// No constructor is declared, so every instance holds a null native collection.
class TGPFontCollection : public TGdiplusBase {
public:
    Gdiplus::GpFontCollection* Native() const { return nativeFontCollection; }

private:
    Gdiplus::GpFontCollection* nativeFontCollection = nullptr;
    Status lastResult = Gdiplus::Ok;
};

class TGPFontFamily : public TGdiplusBase {
public:
    // name is looked up in fontCollection, which is null by default.
    TGPFontFamily(const std::wstring& name, TGPFontCollection* fontCollection = nullptr);
    ~TGPFontFamily() override;
    Status GetStatus() const { return lastResult; }
    Gdiplus::GpFontFamily* Native() const { return nativeFamily; }

private:
    Gdiplus::GpFontFamily* nativeFamily = nullptr;
    Status lastResult = Gdiplus::Ok;
};

class TGPFont : public TGdiplusBase {
public:
    // style is a bitwise OR of GDI+ font style bits, with 0 for regular. emSize is measured in
    // unit, which is points unless given.
    TGPFont(TGPFontFamily* family, float emSize, int style = 0, Unit_ unit = Gdiplus::UnitPoint);
    ~TGPFont() override;
    Status GetStatus() const { return lastResult; }
    Gdiplus::GpFont* Native() const { return nativeFont; }

private:
    Gdiplus::GpFont* nativeFont = nullptr;
    Status lastResult = Gdiplus::Ok;
};

// A set of figures built by the Add methods and then drawn, filled, or used for a region or clip.
class TGPGraphicsPath : public TGdiplusBase {
public:
    // Alternate, the default, fills by the even-odd rule; Winding fills every point the outline
    // winds around.
    explicit TGPGraphicsPath(FillMode fillMode = Gdiplus::FillModeAlternate);
    ~TGPGraphicsPath() override;
    Status Reset();
    // Closes the current figure so that the next Add starts a new one.
    Status CloseFigure();
    Status AddLine(float x1, float y1, float x2, float y2);
    // count is the number of points in the array; a line needs at least two.
    Status AddLines(const TGPPoint* points, int count);
    Status AddRectangle(const TGPRectF& rect);
    Status AddRectangle(const TGPRect& rect);
    Status AddArc(float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status AddEllipse(float x, float y, float width, float height);
    Status AddPie(float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status AddPolygon(const TGPPointF* points, int count);
    Status AddPolygon(const TGPPoint* points, int count);
    Status AddCurve(const TGPPointF* points, int count);
    Status AddCurve(const TGPPoint* points, int count);
    // tension sets how far the curve bends between points; the other two overloads take none.
    Status AddCurve(const TGPPoint* points, int count, float tension);
    Status AddBezier(const TGPPointF& pt1, const TGPPointF& pt2, const TGPPointF& pt3, const TGPPointF& pt4);
    Status AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    // style and emSize have the same meaning as in the TGPFont constructor; family and format are
    // only read, through const pointers.
    Status AddString(const std::wstring& text, const TGPFontFamily* family, int style, float emSize,
                     const TGPRectF& layoutRect, const TGPStringFormat* format);
    Status LastResult() const { return lastResult; }
    Gdiplus::GpPath* Native() const { return nativePath; }

private:
    Status Keep(Status s);
    Gdiplus::GpPath* nativePath = nullptr;
    Status lastResult = Gdiplus::Ok;
};

// An area made from a rectangle or a path, reshaped by Exclude and Union, and passed to
// TGPGraphics::SetClip or ExcludeClip.
class TGPRegion : public TGdiplusBase {
public:
    explicit TGPRegion(const TGPRectF& rect);
    explicit TGPRegion(const TGPGraphicsPath* path);
    ~TGPRegion() override;
    // Removes the path's interior from this region.
    Status Exclude(const TGPGraphicsPath* path);
    // Adds the other region's area to this one.
    Status Union(const TGPRegion* region);
    Status LastResult() const { return lastResult; }
    Gdiplus::GpRegion* Native() const { return nativeRegion; }

private:
    Status Keep(Status s);
    Gdiplus::GpRegion* nativeRegion = nullptr;
    Status lastResult = Gdiplus::Ok;
};

// A bitmap or metafile read from a file, from a COM stream, or taken over from an existing native
// image.
class TGPImage : public TGdiplusBase {
public:
    TGPImage(const std::wstring& filename, bool useEmbeddedColorManagement = false);
    // From a COM stream (the toolkit's TStreamAdapter gives one).
    TGPImage(IStream* stream, bool useEmbeddedColorManagement = false);
    // Delegates to the IStream constructor with the adapter's COM stream.
    TGPImage(TStreamAdapter& stream, bool useEmbeddedColorManagement = false)
        : TGPImage(stream.Stream(), useEmbeddedColorManagement) {}
    // Wraps a native image made elsewhere, such as one produced by GetThumbnailImage, along with
    // its status.
    TGPImage(Gdiplus::GpImage* native, Status status) : nativeImage(native), lastResult(status) {}
    ~TGPImage() override;
    UINT GetWidth();
    UINT GetHeight();
    Gdiplus::PixelFormat GetPixelFormat();
    // Bits 8 to 15 of the pixel format hold the depth: for PixelFormat32bppARGB, 0x0026200A,
    // (value >> 8) & 0xFF gives 0x20, which is 32 bits. Each of these three helpers queries
    // GetPixelFormat again.
    int GetPixelDepth() { return (GetPixelFormat() >> 8) & 0xFF; }
    // 0x10000 is GDI+'s indexed flag, so true means the pixels index a palette; for 0x0026200A the
    // test gives false.
    bool HasPalette() { return (GetPixelFormat() & 0x10000) != 0; }
    // 0x40000 is GDI+'s alpha flag; for 0x0026200A the masked value is nonzero, so the result is
    // true.
    bool HasAlphaChannel() { return (GetPixelFormat() & 0x40000) != 0; }
    TGPImageFormat GetFormat();
    // The thumbnail belongs to the caller and may be null.
    std::unique_ptr<TGPImage> GetThumbnailImage(UINT thumbWidth, UINT thumbHeight);
    // clsidEncoder names the encoder to use; a null encoderParams leaves the encoder at its own
    // settings.
    Status Save(const std::wstring& filename, const CLSID& clsidEncoder,
                const Gdiplus::EncoderParameters* encoderParams = nullptr);
    Status Save(IStream* stream, const CLSID& clsidEncoder, const Gdiplus::EncoderParameters* encoderParams = nullptr);
    // Adds newImage as a further frame to a multi-frame save that Save began.
    Status SaveAdd(TGPImage* newImage, const Gdiplus::EncoderParameters* encoderParams);
    Status RotateFlip(RotateFlipType rotateFlipType);
    Status LastResult() const { return lastResult; }
    Gdiplus::GpImage* Native() const { return nativeImage; }

private:
    Status Keep(Status s);
    Gdiplus::GpImage* nativeImage = nullptr;
    Status lastResult = Gdiplus::Ok;
    Status loadStatus = Gdiplus::Ok;
};

// Colour adjustments used when an image is drawn or made into a texture brush. Each Set has a
// matching Clear, and most take the kind of object they apply to.
class TGPImageAttributes : public TGdiplusBase {
public:
    TGPImageAttributes();
    TGPImageAttributes(Gdiplus::GpImageAttributes* native, Status status)
        : nativeImageAttr(native), lastResult(status) {}
    ~TGPImageAttributes() override;
    std::unique_ptr<TGPImageAttributes> Clone();
    Status SetToIdentity(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status Reset(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status SetColorMatrix(const Gdiplus::ColorMatrix* colorMatrix,
                          ColorMatrixFlags mode = Gdiplus::ColorMatrixFlagsDefault,
                          ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status ClearColorMatrix(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    // grayMatrix applies to gray pixels when mode asks for a separate gray matrix.
    Status SetColorMatrices(const Gdiplus::ColorMatrix* colorMatrix, const Gdiplus::ColorMatrix* grayMatrix,
                            ColorMatrixFlags mode = Gdiplus::ColorMatrixFlagsDefault,
                            ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status ClearColorMatrices(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    // threshold runs from 0 to 1; each colour channel above it becomes full, and each one below it
    // becomes zero.
    Status SetThreshold(float threshold, ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status ClearThreshold(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status SetGamma(float gamma, ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status ClearGamma(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status SetNoOp(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status ClearNoOp(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    // Pixels whose channels all lie between colorLow and colorHigh become transparent.
    Status SetColorKey(ARGB colorLow, ARGB colorHigh, ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status ClearColorKey(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status SetOutputChannel(ColorChannelFlags channelFlags, ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status ClearOutputChannel(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status SetOutputChannelColorProfile(const std::wstring& colorProfileFilename,
                                        ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status ClearOutputChannelColorProfile(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    // map holds mapSize pairs, each an old colour and the colour that replaces it.
    Status SetRemapTable(UINT mapSize, const Gdiplus::ColorMap* map,
                         ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status ClearRemapTable(ColorAdjustType type = Gdiplus::ColorAdjustTypeDefault);
    Status SetBrushRemapTable(UINT mapSize, const Gdiplus::ColorMap* map);
    Status ClearBrushRemapTable();
    // Sets how drawing behaves past the image's edge; color, opaque black by default, fills the
    // outside when the wrap mode clamps.
    Status SetWrapMode(WrapMode wrap, ARGB color = 0xFF000000, bool clamp = false);
    Status GetAdjustedPalette(Gdiplus::ColorPalette* colorPalette, ColorAdjustType colorAdjustType);
    Status GetLastStatus();
    Gdiplus::GpImageAttributes* Native() const { return nativeImageAttr; }

private:
    Status Keep(Status s);
    Gdiplus::GpImageAttributes* nativeImageAttr = nullptr;
    Status lastResult = Gdiplus::Ok;
};

// A drawing surface over a device context or an image. It holds the transform, clip and quality
// modes, and its draw, fill and measure calls take the wrapper objects above.
class TGPGraphics : public TGdiplusBase {
public:
    explicit TGPGraphics(HDC hdc);
    explicit TGPGraphics(TGPImage* image);
    ~TGPGraphics() override;
    // Works like the image constructor, but the result belongs to the caller and is null when no
    // memory could be had.
    static std::unique_ptr<TGPGraphics> FromImage(TGPImage* image);
    Status Flush(FlushIntention intention = Gdiplus::FlushIntentionFlush);
    Status Clear(ARGB color);
    // Each GetHDC needs a matching ReleaseHDC; in between, GDI+ refuses other calls on this
    // graphics.
    HDC GetHDC();
    Status ReleaseHDC(HDC hdc);
    Status SetTransform(const TGPMatrix* matrix);
    Status ResetTransform();
    Status SetTextRenderingHint(TextRenderingHint mode);
    TextRenderingHint GetTextRenderingHint();
    Status SetSmoothingMode(Gdiplus::SmoothingMode mode);
    // -1 when the query fails.
    int GetSmoothingMode();
    Status SetCompositingQuality(Gdiplus::CompositingQuality quality);
    Gdiplus::CompositingQuality GetCompositingQuality();
    Status DrawPath(const TGPPen* pen, const TGPGraphicsPath* path);
    Status FillPath(const TGPBrush* brush, const TGPGraphicsPath* path);
    Status FillRectangle(const TGPBrush* brush, float x, float y, float width, float height);
    Status FillRectangle(const TGPBrush* brush, const TGPRectF& rect);
    Status DrawRectangle(const TGPPen* pen, float x, float y, float width, float height);
    Status DrawLine(const TGPPen* pen, float x1, float y1, float x2, float y2);
    Status DrawArc(const TGPPen* pen, float x, float y, float width, float height, float startAngle, float sweepAngle);
    Status DrawEllipse(const TGPPen* pen, float x, float y, float width, float height);
    Status DrawEllipse(const TGPPen* pen, int x, int y, int width, int height);
    Status FillEllipse(const TGPBrush* brush, float x, float y, float width, float height);
    Status FillEllipse(const TGPBrush* brush, int x, int y, int width, int height);
    Status FillPolygon(const TGPBrush* brush, const TGPPointF* points, int count,
                       FillMode fillMode = Gdiplus::FillModeAlternate);
    Status FillPolygon(const TGPBrush* brush, const TGPPoint* points, int count,
                       FillMode fillMode = Gdiplus::FillModeAlternate);
    Status DrawImage(TGPImage* image, int x, int y);
    Status DrawImage(TGPImage* image, int x, int y, int width, int height);
    Status DrawImageRect(TGPImage* image, int x, int y, int width, int height);
    // srcx through srcheight choose the part of the image, in srcUnit, that is drawn into
    // destRect. When a callback is given, GDI+ polls it during the draw and it can stop the draw.
    Status DrawImage(TGPImage* image, const TGPRectF& destRect, float srcx, float srcy, float srcwidth, float srcheight,
                     Unit_ srcUnit, const TGPImageAttributes* imageAttributes = nullptr,
                     Gdiplus::DrawImageAbort callback = nullptr, void* callbackData = nullptr);
    // A length of -1 measures up to the first null, as in GDI+. codepointsFitted and linesFilled
    // may be left null when they are not wanted.
    Status MeasureString(const std::wstring& text, int length, const TGPFont* font, const TGPRectF& layoutRect,
                         const TGPStringFormat* format, TGPRectF* boundingBox, int* codepointsFitted = nullptr,
                         int* linesFilled = nullptr);
    Status MeasureString(const std::wstring& text, int length, const TGPFont* font, const TGPPointF& origin,
                         const TGPStringFormat* format, TGPRectF* boundingBox);
    Status MeasureString(const std::wstring& text, int length, const TGPFont* font, const TGPRectF& layoutRect,
                         TGPRectF* boundingBox);
    Status DrawString(const std::wstring& text, int length, const TGPFont* font, const TGPPointF& origin,
                      const TGPBrush* brush);
    Status DrawString(const std::wstring& text, int length, const TGPFont* font, const TGPPointF& origin,
                      const TGPStringFormat* format, const TGPBrush* brush);
    Status DrawString(const std::wstring& text, int length, const TGPFont* font, const TGPRectF& layoutRect,
                      const TGPStringFormat* format, const TGPBrush* brush);
    // Replace, the default, makes the region the whole clip; the other modes combine it with the
    // current clip.
    Status SetClip(const TGPRegion* region, CombineMode combineMode = Gdiplus::CombineModeReplace);
    Status SetClip(const TGPGraphicsPath* path, CombineMode combineMode = Gdiplus::CombineModeReplace);
    Status ExcludeClip(const TGPRectF& rect);
    Status ExcludeClip(const TGPRegion* region);
    Status ResetClip();
    Status GetLastStatus();
    Gdiplus::GpGraphics* Native() const { return nativeGraphics; }

    // A GDI+ font for a toolkit font: its family (or "Arial" when GDI+ does
    // not know it), size in points, bold, italic and underline. Null when
    // no font object could be made.
    static std::unique_ptr<TGPFont> MakeFont(TFont* font);
    // Gives whole pixels for a toolkit font, for layout in the toolkit's integer coordinates.
    int TextWidth(const std::wstring& text, TFont* font);
    int TextHeight(const std::wstring& text, TFont* font);
    // Measures (DT_CALCRECT, or a background colour given) and draws the
    // text at rect's top-left; returns the text height.
    int DrawText(const std::wstring& text, int len, RECT& rect, TFont* font, UINT style, TColor bkColor = clNone);

private:
    Status Keep(Status s);
    // Takes the whole string, with no length argument, and gives a float rectangle.
    TGPRectF MeasureWhole(const std::wstring& text, TFont* font);
    Gdiplus::GpGraphics* nativeGraphics = nullptr;
    Status lastResult = Gdiplus::Ok;
};

// A toolkit colour as an opaque GDI+ colour.
ARGB ColorToARGB(TColor color);
// Builds a float rectangle from its left, top, width and height, in that order.
TGPRectF MakeRectF(float x, float y, float width, float height);
