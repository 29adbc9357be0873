// The GDI+ wrapper classes: each method calls one flat function and keeps
// its failure as the object's status.
#include "controls/menus/StyGDIP.h"

#include <cmath>

#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/GdiPlusStartup.h"

namespace G = Gdiplus::DllExports;
using Gdiplus::Ok;

// Optional replacements for the platform calls used here. Each member left empty falls back to the
// real GDI+ function or to the toolkit's version number.
TGdipPlatform GdipPlatform;

// ---- start and stop -----------------------------------------------------------------

namespace {

// Filled by GdiPlusStartup with the notification hook pair, which is used when GdipPlatform
// supplies no replacement.
Gdiplus::GdiplusStartupOutput startupOutput;
// Token from the notification hook, handed back to the unhook call at shutdown.
ULONG_PTR hookToken = 0;
// Set only after a successful start, so a second StyGDIPStartup returns true without starting GDI+
// again.
bool started = false;
// True only when the hook call returned Ok; shutdown unhooks only then.
bool hooked = false;
// Shared by every TGdiplusBase allocation: it reflects the most recent operator new, not a
// particular object.
Status allocationStatus = Ok;

// This version decides whether the notification hook is installed and removed; a replacement in
// GdipPlatform wins over Win32MajorVersion.
int MajorVersion() { return GdipPlatform.MajorVersion ? GdipPlatform.MajorVersion() : Win32MajorVersion; }

// Whether this code was linked into a DLL rather than into the program.
bool RunsInsideLibrary() {
    // The module that contains MajorVersion's code is compared with the program module. The
    // unchanged-refcount flag means no FreeLibrary is owed, and a failed lookup leaves self null,
    // so the answer is false.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&MajorVersion), &self);
    return self && self != GetModuleHandleW(nullptr);
}

}  // namespace

// Repeated calls do nothing while started. A failed start leaves started false, so a later call
// tries again.
bool StyGDIPStartup() {
    if (started) return true;
    TGdiPlusStartupInput input;
    input.Version = 1;
    input.DebugCallback = nullptr;
    input.SuppressBackgroundThread = TRUE;
    input.SuppressExternalCodecs = FALSE;
    // GDI+ fills in the hook pair only when its background thread is suppressed. Both are
    // therefore cleared first, and a missing hook is skipped rather than called.
    startupOutput.NotificationHook = nullptr;
    startupOutput.NotificationUnhook = nullptr;
    if (!GdiPlusStartup(input, &startupOutput)) return false;
    started = true;
    // Without GDI+'s own thread, systems before Windows 6 need the
    // notification hook to keep GDI+ informed.
    auto hook = GdipPlatform.NotificationHook ? GdipPlatform.NotificationHook : startupOutput.NotificationHook;
    // When the hook fails, hooked stays false and shutdown will not call unhook.
    if (MajorVersion() < 6 && hook) hooked = hook(&hookToken) == Ok;
    return true;
}

void StyGDIPShutdown() {
    // When this code runs inside a DLL, shutdown returns at once and leaves GDI+ started and the
    // hook in place. Otherwise the hook is removed before GdiPlusShutdown.
    if (!started || RunsInsideLibrary()) return;
    auto unhook = GdipPlatform.NotificationUnhook ? GdipPlatform.NotificationUnhook : startupOutput.NotificationUnhook;
    if (MajorVersion() < 6 && hooked && unhook) unhook(hookToken);
    // The flags are cleared before GDI+ stops, so that a following StyGDIPStartup begins from
    // scratch.
    hooked = false;
    started = false;
    GdiPlusShutdown();
}

bool StyGDIPHooked() { return hooked; }

// ---- base ---------------------------------------------------------------------------

void* TGdiplusBase::operator new(std::size_t size) noexcept {
    // Memory comes from GDI+'s own allocator, or its GdipPlatform replacement, matching the
    // GdipFree in operator delete.
    auto alloc = [size] { return GdipPlatform.Alloc ? GdipPlatform.Alloc(size) : G::GdipAlloc(size); };
    void* p = alloc();
    if (!p) {
        // GDI+ is not running: start it once more and try again.
        GdiPlusRestart();
        p = alloc();
    }
    // A null result is reported as GdiplusNotInitialized. Because this operator new is noexcept, a
    // failed new-expression yields null and runs no constructor, so callers must check the
    // pointer.
    allocationStatus = p ? Ok : Gdiplus::GdiplusNotInitialized;
    return p;
}

// GdipFree is skipped for null, which is what a failed operator new returns.
void TGdiplusBase::operator delete(void* p) noexcept {
    if (p) G::GdipFree(p);
}

// Reads the shared status, so it describes only the latest allocation and must be checked right
// after it.
Status TGdiplusBase::AllocationStatus() { return allocationStatus; }

// TColor keeps red in the low byte while ARGB keeps it in the third byte, so red and blue swap and
// alpha is forced to opaque. For example, TColor 0x0000FF becomes 0xFFFF0000 after ColorToRGB.
ARGB ColorToARGB(TColor color) {
    const TColor c = ColorToRGB(color);
    return 0xFF000000u | (static_cast<ARGB>(c & 0xFF) << 16) | (static_cast<ARGB>(c & 0xFF00)) |
           (static_cast<ARGB>(c >> 16) & 0xFF);
}

TGPRectF MakeRectF(float x, float y, float width, float height) { return TGPRectF(x, y, width, height); }

// ---- TGPMatrix ----------------------------------------------------------------------

Status TGPMatrix::Keep(Status s) {
    // Only failures are recorded, so a later success does not hide an earlier error; GetLastStatus
    // reads the error and clears it. The other wrapper classes' Keep methods follow the same rule.
    if (s != Ok) lastResult = s;
    return s;
}

// Constructors assign the creation status directly, so even Ok overwrites it, and a failed
// creation is left for GetLastStatus.
TGPMatrix::TGPMatrix() { lastResult = G::GdipCreateMatrix(&nativeMatrix); }
TGPMatrix::TGPMatrix(float m11, float m12, float m21, float m22, float dx, float dy) {
    lastResult = G::GdipCreateMatrix2(m11, m12, m21, m22, dx, dy, &nativeMatrix);
}
TGPMatrix::TGPMatrix(const TGPRectF& rect, const TGPPointF* dstplg) {
    lastResult = G::GdipCreateMatrix3(&rect, dstplg, &nativeMatrix);
}
TGPMatrix::TGPMatrix(const TGPRect& rect, const TGPPoint* dstplg) {
    lastResult = G::GdipCreateMatrix3I(&rect, dstplg, &nativeMatrix);
}
TGPMatrix::~TGPMatrix() { G::GdipDeleteMatrix(nativeMatrix); }

// When the native clone fails, this returns null and keeps the failure in this matrix. Otherwise
// the new wrapper takes the native clone with an Ok status.
std::unique_ptr<TGPMatrix> TGPMatrix::Clone() {
    Gdiplus::GpMatrix* clone = nullptr;
    Keep(G::GdipCloneMatrix(nativeMatrix, &clone));
    if (lastResult != Ok) return nullptr;
    return GdipNew<TGPMatrix>(clone, lastResult);
}

Status TGPMatrix::GetElements(float* m) { return Keep(G::GdipGetMatrixElements(nativeMatrix, m)); }
Status TGPMatrix::SetElements(float m11, float m12, float m21, float m22, float dx, float dy) {
    return Keep(G::GdipSetMatrixElements(nativeMatrix, m11, m12, m21, m22, dx, dy));
}
// Resets the matrix by writing the identity elements 1, 0, 0, 1 with zero offsets.
Status TGPMatrix::Reset() { return Keep(G::GdipSetMatrixElements(nativeMatrix, 1, 0, 0, 1, 0, 0)); }
// Elements come back in the order m11, m12, m21, m22, dx, dy, so index 4 is the x offset and index
// 5 the y offset; a failed read gives 0.
float TGPMatrix::OffsetX() {
    float m[6]{};
    return GetElements(m) == Ok ? m[4] : 0.0f;
}
float TGPMatrix::OffsetY() {
    float m[6]{};
    return GetElements(m) == Ok ? m[5] : 0.0f;
}
Status TGPMatrix::Multiply(TGPMatrix* matrix, MatrixOrder order) {
    // A null matrix is passed on as a null native pointer, and the call's status is kept.
    return Keep(G::GdipMultiplyMatrix(nativeMatrix, matrix ? matrix->nativeMatrix : nullptr, order));
}
Status TGPMatrix::Translate(float offsetX, float offsetY, MatrixOrder order) {
    return Keep(G::GdipTranslateMatrix(nativeMatrix, offsetX, offsetY, order));
}
Status TGPMatrix::Scale(float scaleX, float scaleY, MatrixOrder order) {
    return Keep(G::GdipScaleMatrix(nativeMatrix, scaleX, scaleY, order));
}
Status TGPMatrix::Rotate(float angle, MatrixOrder order) {
    return Keep(G::GdipRotateMatrix(nativeMatrix, angle, order));
}
// With prepend order, each new step applies before the existing ones, so the steps are issued in
// reverse to get move-to-origin, rotate, move-back; append issues them in that order. For centre
// (10,20), the point (10,20) moves to (0,0), stays there under rotation and returns, so the centre
// stays fixed. Only the last step's status is returned, but failures of the first two are still
// kept.
Status TGPMatrix::RotateAt(float angle, const TGPPointF& center, MatrixOrder order) {
    if (order == Gdiplus::MatrixOrderPrepend) {
        Keep(G::GdipTranslateMatrix(nativeMatrix, center.X, center.Y, order));
        Keep(G::GdipRotateMatrix(nativeMatrix, angle, order));
        return Keep(G::GdipTranslateMatrix(nativeMatrix, -center.X, -center.Y, order));
    }
    Keep(G::GdipTranslateMatrix(nativeMatrix, -center.X, -center.Y, order));
    Keep(G::GdipRotateMatrix(nativeMatrix, angle, order));
    return Keep(G::GdipTranslateMatrix(nativeMatrix, center.X, center.Y, order));
}
Status TGPMatrix::Shear(float shearX, float shearY, MatrixOrder order) {
    return Keep(G::GdipShearMatrix(nativeMatrix, shearX, shearY, order));
}
Status TGPMatrix::Invert() { return Keep(G::GdipInvertMatrix(nativeMatrix)); }
Status TGPMatrix::TransformPoints(TGPPointF* pts, int count) {
    return Keep(G::GdipTransformMatrixPoints(nativeMatrix, pts, count));
}
Status TGPMatrix::TransformPoints(TGPPoint* pts, int count) {
    return Keep(G::GdipTransformMatrixPointsI(nativeMatrix, pts, count));
}
Status TGPMatrix::TransformVectors(TGPPointF* pts, int count) {
    return Keep(G::GdipVectorTransformMatrixPoints(nativeMatrix, pts, count));
}
Status TGPMatrix::TransformVectors(TGPPoint* pts, int count) {
    return Keep(G::GdipVectorTransformMatrixPointsI(nativeMatrix, pts, count));
}
// A failed query answers false, the same as a matrix that is not invertible; GetLastStatus tells
// the two apart.
bool TGPMatrix::IsInvertible() {
    BOOL result = FALSE;
    return Keep(G::GdipIsMatrixInvertible(nativeMatrix, &result)) == Ok && result;
}
bool TGPMatrix::IsIdentity() {
    BOOL result = FALSE;
    return Keep(G::GdipIsMatrixIdentity(nativeMatrix, &result)) == Ok && result;
}
// Reading the status clears it, so two calls in a row give the error and then Ok.
Status TGPMatrix::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}

// ---- TGPStringFormat ----------------------------------------------------------------

Status TGPStringFormat::Keep(Status s) {
    if (s != Ok) lastError = s;
    return s;
}

TGPStringFormat::TGPStringFormat(int formatFlags, LANGID language) {
    lastError = G::GdipCreateStringFormat(formatFlags, language, &nativeFormat);
}
// Cloning a null format passes null to GDI+, whose status is stored.
TGPStringFormat::TGPStringFormat(const TGPStringFormat* format) {
    lastError = G::GdipCloneStringFormat(format ? format->nativeFormat : nullptr, &nativeFormat);
}
TGPStringFormat::~TGPStringFormat() { G::GdipDeleteStringFormat(nativeFormat); }
Status TGPStringFormat::SetAlignment(StringAlignment align) {
    return Keep(G::GdipSetStringFormatAlign(nativeFormat, align));
}
// The getters return their local value, initialised to a default, whatever the call's status; only
// the kept status tells whether the read worked.
StringAlignment TGPStringFormat::GetAlignment() {
    StringAlignment a = Gdiplus::StringAlignmentNear;
    Keep(G::GdipGetStringFormatAlign(nativeFormat, &a));
    return a;
}
Status TGPStringFormat::SetLineAlignment(StringAlignment align) {
    return Keep(G::GdipSetStringFormatLineAlign(nativeFormat, align));
}
StringAlignment TGPStringFormat::GetLineAlignment() {
    StringAlignment a = Gdiplus::StringAlignmentNear;
    Keep(G::GdipGetStringFormatLineAlign(nativeFormat, &a));
    return a;
}
Status TGPStringFormat::SetFormatFlags(int flags) { return Keep(G::GdipSetStringFormatFlags(nativeFormat, flags)); }
int TGPStringFormat::GetFormatFlags() {
    INT flags = 0;
    Keep(G::GdipGetStringFormatFlags(nativeFormat, &flags));
    return flags;
}
Status TGPStringFormat::SetTrimming(StringTrimming trimming) {
    return Keep(G::GdipSetStringFormatTrimming(nativeFormat, trimming));
}
StringTrimming TGPStringFormat::GetTrimming() {
    StringTrimming t = Gdiplus::StringTrimmingNone;
    Keep(G::GdipGetStringFormatTrimming(nativeFormat, &t));
    return t;
}
Status TGPStringFormat::SetHotkeyPrefix(HotkeyPrefix prefix) {
    return Keep(G::GdipSetStringFormatHotkeyPrefix(nativeFormat, prefix));
}
// GDI+ reports the prefix as an INT, which is cast to HotkeyPrefix.
HotkeyPrefix TGPStringFormat::GetHotkeyPrefix() {
    INT p = 0;
    Keep(G::GdipGetStringFormatHotkeyPrefix(nativeFormat, &p));
    return static_cast<HotkeyPrefix>(p);
}

// ---- brushes ------------------------------------------------------------------------

Status TGPBrush::Keep(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}

// The brush constructors store their native brush in the base nativeBrush, and this one destructor
// deletes it for every kind.
TGPBrush::~TGPBrush() { G::GdipDeleteBrush(nativeBrush); }

// Each brush constructor creates into a local of the exact GDI+ type that the flat function
// expects, then stores it in nativeBrush.
TGPSolidBrush::TGPSolidBrush(ARGB color) {
    Gdiplus::GpSolidFill* b = nullptr;
    lastResult = G::GdipCreateSolidFill(color, &b);
    nativeBrush = b;
}

TGPHatchBrush::TGPHatchBrush(HatchStyle hatchStyle, ARGB foreColor, ARGB backColor) {
    Gdiplus::GpHatch* b = nullptr;
    lastResult = G::GdipCreateHatchBrush(hatchStyle, foreColor, backColor, &b);
    nativeBrush = b;
}
HatchStyle TGPHatchBrush::GetHatchStyle() {
    HatchStyle s = Gdiplus::HatchStyleHorizontal;
    Keep(G::GdipGetHatchStyle(static_cast<Gdiplus::GpHatch*>(nativeBrush), &s));
    return s;
}
ARGB TGPHatchBrush::GetForegroundColor() {
    ARGB c = 0;
    Keep(G::GdipGetHatchForegroundColor(static_cast<Gdiplus::GpHatch*>(nativeBrush), &c));
    return c;
}
ARGB TGPHatchBrush::GetBackgroundColor() {
    ARGB c = 0;
    Keep(G::GdipGetHatchBackgroundColor(static_cast<Gdiplus::GpHatch*>(nativeBrush), &c));
    return c;
}

namespace {
// Casts the base native brush back to a texture for the texture calls, relying on the texture
// brush constructors having stored a GpTexture.
Gdiplus::GpTexture* AsTexture(Gdiplus::GpBrush* b) { return static_cast<Gdiplus::GpTexture*>(b); }
// A null image becomes a null native pointer, leaving GDI+ to report the status.
Gdiplus::GpImage* ImageOf(TGPImage* image) { return image ? image->Native() : nullptr; }
}  // namespace

TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode) {
    Gdiplus::GpTexture* t = nullptr;
    lastResult = G::GdipCreateTexture(ImageOf(image), wrapMode, &t);
    nativeBrush = t;
}
// The rectangle forms delegate to the float or integer coordinate constructors below.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRectF& r)
    : TGPTextureBrush(image, wrapMode, r.X, r.Y, r.Width, r.Height) {}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, const TGPRect& r)
    : TGPTextureBrush(image, wrapMode, r.X, r.Y, r.Width, r.Height) {}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, float x, float y, float w, float h) {
    Gdiplus::GpTexture* t = nullptr;
    lastResult = G::GdipCreateTexture2(ImageOf(image), wrapMode, x, y, w, h, &t);
    nativeBrush = t;
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, WrapMode wrapMode, int x, int y, int w, int h) {
    Gdiplus::GpTexture* t = nullptr;
    lastResult = G::GdipCreateTexture2I(ImageOf(image), wrapMode, x, y, w, h, &t);
    nativeBrush = t;
}
// These two forms also take image attributes; null attributes are passed as null.
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRectF& r, TGPImageAttributes* attributes) {
    Gdiplus::GpTexture* t = nullptr;
    lastResult = G::GdipCreateTextureIA(ImageOf(image), attributes ? attributes->Native() : nullptr, r.X, r.Y, r.Width,
                                        r.Height, &t);
    nativeBrush = t;
}
TGPTextureBrush::TGPTextureBrush(TGPImage* image, const TGPRect& r, TGPImageAttributes* attributes) {
    Gdiplus::GpTexture* t = nullptr;
    lastResult = G::GdipCreateTextureIAI(ImageOf(image), attributes ? attributes->Native() : nullptr, r.X, r.Y, r.Width,
                                         r.Height, &t);
    nativeBrush = t;
}
Status TGPTextureBrush::ResetTransform() { return Keep(G::GdipResetTextureTransform(AsTexture(nativeBrush))); }
Status TGPTextureBrush::TranslateTransform(float dx, float dy, MatrixOrder order) {
    return Keep(G::GdipTranslateTextureTransform(AsTexture(nativeBrush), dx, dy, order));
}
Status TGPTextureBrush::ScaleTransform(float sx, float sy, MatrixOrder order) {
    return Keep(G::GdipScaleTextureTransform(AsTexture(nativeBrush), sx, sy, order));
}
Status TGPTextureBrush::RotateTransform(float angle, MatrixOrder order) {
    return Keep(G::GdipRotateTextureTransform(AsTexture(nativeBrush), angle, order));
}
Status TGPTextureBrush::SetWrapMode(WrapMode wrapMode) {
    return Keep(G::GdipSetTextureWrapMode(AsTexture(nativeBrush), wrapMode));
}
WrapMode TGPTextureBrush::GetWrapMode() {
    WrapMode w = Gdiplus::WrapModeTile;
    Keep(G::GdipGetTextureWrapMode(AsTexture(nativeBrush), &w));
    return w;
}

namespace {
// A native image returned by a call, in a wrapper carrying the call's
// status; without a wrapper the image is given back to GDI+.
std::unique_ptr<TGPImage> WrapImage(Gdiplus::GpImage* image, Status status) {
    auto wrapper = GdipNew<TGPImage>(image, status);
    if (!wrapper && image) G::GdipDisposeImage(image);
    return wrapper;
}
}  // namespace

// The status is kept in the brush and is also passed to the returned image wrapper.
std::unique_ptr<TGPImage> TGPTextureBrush::GetImage() {
    Gdiplus::GpImage* image = nullptr;
    const Status s = G::GdipGetTextureImage(AsTexture(nativeBrush), &image);
    Keep(s);
    return WrapImage(image, s);
}

namespace {
Gdiplus::GpLineGradient* AsLine(Gdiplus::GpBrush* b) { return static_cast<Gdiplus::GpLineGradient*>(b); }
}  // namespace

TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPointF& p1, const TGPPointF& p2, ARGB c1, ARGB c2) {
    Gdiplus::GpLineGradient* b = nullptr;
    // Each linear gradient constructor fixes the wrap mode to tile.
    lastResult = G::GdipCreateLineBrush(&p1, &p2, c1, c2, Gdiplus::WrapModeTile, &b);
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPPoint& p1, const TGPPoint& p2, ARGB c1, ARGB c2) {
    Gdiplus::GpLineGradient* b = nullptr;
    lastResult = G::GdipCreateLineBrushI(&p1, &p2, c1, c2, Gdiplus::WrapModeTile, &b);
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, LinearGradientMode mode) {
    Gdiplus::GpLineGradient* b = nullptr;
    lastResult = G::GdipCreateLineBrushFromRect(&r, c1, c2, mode, Gdiplus::WrapModeTile, &b);
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, LinearGradientMode mode) {
    Gdiplus::GpLineGradient* b = nullptr;
    lastResult = G::GdipCreateLineBrushFromRectI(&r, c1, c2, mode, Gdiplus::WrapModeTile, &b);
    nativeBrush = b;
}
// angle sets the gradient direction in degrees, and scalable is passed as GDI+'s angle-scaling
// flag.
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRectF& r, ARGB c1, ARGB c2, float angle, bool scalable) {
    Gdiplus::GpLineGradient* b = nullptr;
    lastResult = G::GdipCreateLineBrushFromRectWithAngle(&r, c1, c2, angle, scalable, Gdiplus::WrapModeTile, &b);
    nativeBrush = b;
}
TGPLinearGradientBrush::TGPLinearGradientBrush(const TGPRect& r, ARGB c1, ARGB c2, float angle, bool scalable) {
    Gdiplus::GpLineGradient* b = nullptr;
    lastResult = G::GdipCreateLineBrushFromRectWithAngleI(&r, c1, c2, angle, scalable, Gdiplus::WrapModeTile, &b);
    nativeBrush = b;
}
Status TGPLinearGradientBrush::SetGammaCorrection(bool useGammaCorrection) {
    return Keep(G::GdipSetLineGammaCorrection(AsLine(nativeBrush), useGammaCorrection));
}
// count colours and count positions are read from the two arrays.
Status TGPLinearGradientBrush::SetInterpolationColors(const ARGB* presetColors, const float* blendPositions,
                                                      int count) {
    return Keep(G::GdipSetLinePresetBlend(AsLine(nativeBrush), presetColors, blendPositions, count));
}

// ---- TGPPen -------------------------------------------------------------------------

Status TGPPen::Keep(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}

TGPPen::TGPPen(ARGB color, float width) {
    // In both pen constructors, the width is in world units.
    lastResult = G::GdipCreatePen1(color, width, Gdiplus::UnitWorld, &nativePen);
}
TGPPen::TGPPen(TGPBrush* brush, float width) {
    lastResult = G::GdipCreatePen2(brush ? brush->Native() : nullptr, width, Gdiplus::UnitWorld, &nativePen);
}
TGPPen::~TGPPen() { G::GdipDeletePen(nativePen); }
Gdiplus::PenType TGPPen::GetPenType() {
    Gdiplus::PenType t = Gdiplus::PenTypeUnknown;
    Keep(G::GdipGetPenFillType(nativePen, &t));
    return t;
}
// The pen's fill type picks the wrapper class, and type 3 gets a plain TGPBrush. Any other value,
// or a failed allocation, returns null.
std::unique_ptr<TGPBrush> TGPPen::GetBrush() {
    std::unique_ptr<TGPBrush> brush;
    switch (static_cast<int>(GetPenType())) {
        case 0: brush = GdipNew<TGPSolidBrush>(); break;
        case 1: brush = GdipNew<TGPHatchBrush>(); break;
        case 2: brush = GdipNew<TGPTextureBrush>(); break;
        case 3: brush = GdipNew<TGPBrush>(); break;
        case 4: brush = GdipNew<TGPLinearGradientBrush>(); break;
        default: return nullptr;
    }
    if (!brush) return nullptr;
    Gdiplus::GpBrush* native = nullptr;
    // The native brush that the pen reports is handed to the wrapper, whose destructor deletes it
    // with GdipDeleteBrush. A failed read is kept in the pen, not in the brush.
    Keep(G::GdipGetPenBrushFill(nativePen, &native));
    brush->SetNative(native);
    return brush;
}
Status TGPPen::SetBrush(TGPBrush* brush) {
    return Keep(G::GdipSetPenBrushFill(nativePen, brush ? brush->Native() : nullptr));
}
DashStyle TGPPen::GetDashStyle() {
    DashStyle d = Gdiplus::DashStyleSolid;
    Keep(G::GdipGetPenDashStyle(nativePen, &d));
    return d;
}
Status TGPPen::SetDashStyle(DashStyle dashStyle) { return Keep(G::GdipSetPenDashStyle(nativePen, dashStyle)); }
Status TGPPen::SetEndCap(Gdiplus::LineCap endCap) { return Keep(G::GdipSetPenEndCap(nativePen, endCap)); }

// ---- fonts --------------------------------------------------------------------------

TGPFontFamily::TGPFontFamily(const std::wstring& name, TGPFontCollection* fontCollection) {
    // A null collection is passed to GDI+ as null.
    lastResult = G::GdipCreateFontFamilyFromName(name.c_str(), fontCollection ? fontCollection->Native() : nullptr,
                                                 &nativeFamily);
}
TGPFontFamily::~TGPFontFamily() { G::GdipDeleteFontFamily(nativeFamily); }

TGPFont::TGPFont(TGPFontFamily* family, float emSize, int style, Unit_ unit) {
    // style is a set of GDI+ font style bits; unit sets how emSize is measured.
    lastResult = G::GdipCreateFont(family ? family->Native() : nullptr, emSize, style, unit, &nativeFont);
}
TGPFont::~TGPFont() { G::GdipDeleteFont(nativeFont); }

// ---- TGPGraphicsPath ----------------------------------------------------------------

Status TGPGraphicsPath::Keep(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}

TGPGraphicsPath::TGPGraphicsPath(FillMode fillMode) { lastResult = G::GdipCreatePath(fillMode, &nativePath); }
TGPGraphicsPath::~TGPGraphicsPath() { G::GdipDeletePath(nativePath); }
Status TGPGraphicsPath::Reset() { return Keep(G::GdipResetPath(nativePath)); }
Status TGPGraphicsPath::CloseFigure() { return Keep(G::GdipClosePathFigure(nativePath)); }
Status TGPGraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
    return Keep(G::GdipAddPathLine(nativePath, x1, y1, x2, y2));
}
// The integer points form consecutive joined lines.
Status TGPGraphicsPath::AddLines(const TGPPoint* points, int count) {
    return Keep(G::GdipAddPathLine2I(nativePath, points, count));
}
Status TGPGraphicsPath::AddRectangle(const TGPRectF& r) {
    return Keep(G::GdipAddPathRectangle(nativePath, r.X, r.Y, r.Width, r.Height));
}
Status TGPGraphicsPath::AddRectangle(const TGPRect& r) {
    return Keep(G::GdipAddPathRectangleI(nativePath, r.X, r.Y, r.Width, r.Height));
}
Status TGPGraphicsPath::AddArc(float x, float y, float w, float h, float start, float sweep) {
    return Keep(G::GdipAddPathArc(nativePath, x, y, w, h, start, sweep));
}
Status TGPGraphicsPath::AddEllipse(float x, float y, float w, float h) {
    return Keep(G::GdipAddPathEllipse(nativePath, x, y, w, h));
}
Status TGPGraphicsPath::AddPie(float x, float y, float w, float h, float start, float sweep) {
    return Keep(G::GdipAddPathPie(nativePath, x, y, w, h, start, sweep));
}
Status TGPGraphicsPath::AddPolygon(const TGPPointF* points, int count) {
    return Keep(G::GdipAddPathPolygon(nativePath, points, count));
}
Status TGPGraphicsPath::AddPolygon(const TGPPoint* points, int count) {
    return Keep(G::GdipAddPathPolygonI(nativePath, points, count));
}
Status TGPGraphicsPath::AddCurve(const TGPPointF* points, int count) {
    return Keep(G::GdipAddPathCurve(nativePath, points, count));
}
Status TGPGraphicsPath::AddCurve(const TGPPoint* points, int count) {
    return Keep(G::GdipAddPathCurveI(nativePath, points, count));
}
// Only this overload passes a tension; the other two curve overloads call GDI+ without one.
Status TGPGraphicsPath::AddCurve(const TGPPoint* points, int count, float tension) {
    return Keep(G::GdipAddPathCurve2I(nativePath, points, count, tension));
}
// Unpacks the four points into the float overload, so the status is recorded there.
Status TGPGraphicsPath::AddBezier(const TGPPointF& p1, const TGPPointF& p2, const TGPPointF& p3, const TGPPointF& p4) {
    return AddBezier(p1.X, p1.Y, p2.X, p2.Y, p3.X, p3.Y, p4.X, p4.Y);
}
Status TGPGraphicsPath::AddBezier(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    return Keep(G::GdipAddPathBezier(nativePath, x1, y1, x2, y2, x3, y3, x4, y4));
}
Status TGPGraphicsPath::AddString(const std::wstring& text, const TGPFontFamily* family, int style, float emSize,
                                  const TGPRectF& layoutRect, const TGPStringFormat* format) {
    // The length is passed as the string's size, so GDI+ does not rely on a terminating null.
    return Keep(G::GdipAddPathString(nativePath, text.c_str(), static_cast<INT>(text.size()),
                                     family ? family->Native() : nullptr, style, emSize, &layoutRect,
                                     format ? format->Native() : nullptr));
}

// ---- TGPRegion ----------------------------------------------------------------------

Status TGPRegion::Keep(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}

TGPRegion::TGPRegion(const TGPRectF& rect) { lastResult = G::GdipCreateRegionRect(&rect, &nativeRegion); }
TGPRegion::TGPRegion(const TGPGraphicsPath* path) {
    lastResult = G::GdipCreateRegionPath(path ? path->Native() : nullptr, &nativeRegion);
}
TGPRegion::~TGPRegion() { G::GdipDeleteRegion(nativeRegion); }
// Removes the path's area from this region.
Status TGPRegion::Exclude(const TGPGraphicsPath* path) {
    return Keep(G::GdipCombineRegionPath(nativeRegion, path ? path->Native() : nullptr, Gdiplus::CombineModeExclude));
}
// A null region is passed to GDI+ as null.
Status TGPRegion::Union(const TGPRegion* region) {
    return Keep(
        G::GdipCombineRegionRegion(nativeRegion, region ? region->nativeRegion : nullptr, Gdiplus::CombineModeUnion));
}

// ---- TGPImage -----------------------------------------------------------------------

Status TGPImage::Keep(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}

TGPImage::TGPImage(const std::wstring& filename, bool icm) {
    // icm selects the ICM loader variants, which apply colour management to the loaded image.
    lastResult = icm ? G::GdipLoadImageFromFileICM(filename.c_str(), &nativeImage)
                     : G::GdipLoadImageFromFile(filename.c_str(), &nativeImage);
}
TGPImage::TGPImage(IStream* stream, bool icm) {
    lastResult =
        icm ? G::GdipLoadImageFromStreamICM(stream, &nativeImage) : G::GdipLoadImageFromStream(stream, &nativeImage);
}
TGPImage::~TGPImage() { G::GdipDisposeImage(nativeImage); }
UINT TGPImage::GetWidth() {
    UINT w = 0;
    Keep(G::GdipGetImageWidth(nativeImage, &w));
    return w;
}
UINT TGPImage::GetHeight() {
    UINT h = 0;
    Keep(G::GdipGetImageHeight(nativeImage, &h));
    return h;
}
Gdiplus::PixelFormat TGPImage::GetPixelFormat() {
    Gdiplus::PixelFormat f = 0;
    Keep(G::GdipGetImagePixelFormat(nativeImage, &f));
    return f;
}

namespace {
// The GDI+ image-format identifiers: b96b3cXX-0728-11d3-9d7b-0000f81ef32e.
constexpr GUID ImageFormatGuid(unsigned long first) {
    // Every format identifier shares the last three fields and differs only in the first, which is
    // passed in.
    return GUID{first, 0x0728, 0x11d3, {0x9d, 0x7b, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
}
}  // namespace

// Each candidate identifier is rebuilt from its first field and compared with the image's raw
// format. A failed query or no match gives ifUndefined.
TGPImageFormat TGPImage::GetFormat() {
    GUID raw{};
    if (Keep(G::GdipGetImageRawFormat(nativeImage, &raw)) != Ok) return ifUndefined;
    static const struct {
        unsigned long id;
        TGPImageFormat format;
    } order[] = {{0xb96b3cb5, ifIcon}, {0xb96b3cb2, ifEXIF},     {0xb96b3cb1, ifTIFF}, {0xb96b3caf, ifPNG},
                 {0xb96b3cb0, ifGIF},  {0xb96b3cae, ifJPEG},     {0xb96b3cad, ifWMF},  {0xb96b3cac, ifEMF},
                 {0xb96b3cab, ifBMP},  {0xb96b3caa, ifMemoryBMP}};
    for (const auto& entry : order)
        if (IsEqualGUID(raw, ImageFormatGuid(entry.id))) return entry.format;
    return ifUndefined;
}
// The two trailing nulls pass no abort callback and no callback data.
std::unique_ptr<TGPImage> TGPImage::GetThumbnailImage(UINT thumbWidth, UINT thumbHeight) {
    Gdiplus::GpImage* thumb = nullptr;
    const Status s = G::GdipGetImageThumbnail(nativeImage, thumbWidth, thumbHeight, &thumb, nullptr, nullptr);
    Keep(s);
    return WrapImage(thumb, s);
}
// encoder is the CLSID of the image encoder, and params may be null.
Status TGPImage::Save(const std::wstring& filename, const CLSID& encoder, const Gdiplus::EncoderParameters* params) {
    return Keep(G::GdipSaveImageToFile(nativeImage, filename.c_str(), &encoder, params));
}
Status TGPImage::Save(IStream* stream, const CLSID& encoder, const Gdiplus::EncoderParameters* params) {
    return Keep(G::GdipSaveImageToStream(nativeImage, stream, &encoder, params));
}
// Adds another frame to a multi-frame file begun by Save.
Status TGPImage::SaveAdd(TGPImage* newImage, const Gdiplus::EncoderParameters* params) {
    return Keep(G::GdipSaveAddImage(nativeImage, newImage ? newImage->nativeImage : nullptr, params));
}
Status TGPImage::RotateFlip(RotateFlipType type) { return Keep(G::GdipImageRotateFlip(nativeImage, type)); }

// ---- TGPImageAttributes -------------------------------------------------------------

Status TGPImageAttributes::Keep(Status s) {
    if (s != Ok) lastResult = s;
    return s;
}

TGPImageAttributes::TGPImageAttributes() { lastResult = G::GdipCreateImageAttributes(&nativeImageAttr); }
TGPImageAttributes::~TGPImageAttributes() { G::GdipDisposeImageAttributes(nativeImageAttr); }
std::unique_ptr<TGPImageAttributes> TGPImageAttributes::Clone() {
    Gdiplus::GpImageAttributes* clone = nullptr;
    const Status s = Keep(G::GdipCloneImageAttributes(nativeImageAttr, &clone));
    if (s != Ok) return nullptr;
    auto wrapper = GdipNew<TGPImageAttributes>(clone, s);
    // If no wrapper can be allocated, the native clone is disposed here.
    if (!wrapper) G::GdipDisposeImageAttributes(clone);
    return wrapper;
}
Status TGPImageAttributes::SetToIdentity(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesToIdentity(nativeImageAttr, type));
}
Status TGPImageAttributes::Reset(ColorAdjustType type) {
    return Keep(G::GdipResetImageAttributes(nativeImageAttr, type));
}
Status TGPImageAttributes::SetColorMatrix(const Gdiplus::ColorMatrix* m, ColorMatrixFlags mode, ColorAdjustType type) {
    // The flag argument TRUE turns the adjustment on for the given type. The Clear methods pass
    // FALSE with empty values to turn it off again.
    return Keep(G::GdipSetImageAttributesColorMatrix(nativeImageAttr, type, TRUE, m, nullptr, mode));
}
Status TGPImageAttributes::ClearColorMatrix(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesColorMatrix(nativeImageAttr, type, FALSE, nullptr, nullptr,
                                                     Gdiplus::ColorMatrixFlagsDefault));
}
Status TGPImageAttributes::SetColorMatrices(const Gdiplus::ColorMatrix* m, const Gdiplus::ColorMatrix* gray,
                                            ColorMatrixFlags mode, ColorAdjustType type) {
    // gray is a second matrix that mode can direct at gray pixels.
    return Keep(G::GdipSetImageAttributesColorMatrix(nativeImageAttr, type, TRUE, m, gray, mode));
}
// Clearing the matrices is the same call as clearing the single matrix.
Status TGPImageAttributes::ClearColorMatrices(ColorAdjustType type) { return ClearColorMatrix(type); }
Status TGPImageAttributes::SetThreshold(float threshold, ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesThreshold(nativeImageAttr, type, TRUE, threshold));
}
Status TGPImageAttributes::ClearThreshold(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesThreshold(nativeImageAttr, type, FALSE, 0.0f));
}
Status TGPImageAttributes::SetGamma(float gamma, ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesGamma(nativeImageAttr, type, TRUE, gamma));
}
Status TGPImageAttributes::ClearGamma(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesGamma(nativeImageAttr, type, FALSE, 0.0f));
}
Status TGPImageAttributes::SetNoOp(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesNoOp(nativeImageAttr, type, TRUE));
}
Status TGPImageAttributes::ClearNoOp(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesNoOp(nativeImageAttr, type, FALSE));
}
Status TGPImageAttributes::SetColorKey(ARGB low, ARGB high, ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesColorKeys(nativeImageAttr, type, TRUE, low, high));
}
Status TGPImageAttributes::ClearColorKey(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesColorKeys(nativeImageAttr, type, FALSE, 0, 0));
}
Status TGPImageAttributes::SetOutputChannel(ColorChannelFlags flags, ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesOutputChannel(nativeImageAttr, type, TRUE, flags));
}
Status TGPImageAttributes::ClearOutputChannel(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesOutputChannel(nativeImageAttr, type, FALSE, Gdiplus::ColorChannelFlagsLast));
}
Status TGPImageAttributes::SetOutputChannelColorProfile(const std::wstring& file, ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, type, TRUE, file.c_str()));
}
Status TGPImageAttributes::ClearOutputChannelColorProfile(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesOutputChannelColorProfile(nativeImageAttr, type, FALSE, nullptr));
}
Status TGPImageAttributes::SetRemapTable(UINT mapSize, const Gdiplus::ColorMap* map, ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesRemapTable(nativeImageAttr, type, TRUE, mapSize, map));
}
Status TGPImageAttributes::ClearRemapTable(ColorAdjustType type) {
    return Keep(G::GdipSetImageAttributesRemapTable(nativeImageAttr, type, FALSE, 0, nullptr));
}
// Shorthand for the remap table of the brush colour-adjustment type.
Status TGPImageAttributes::SetBrushRemapTable(UINT mapSize, const Gdiplus::ColorMap* map) {
    return SetRemapTable(mapSize, map, Gdiplus::ColorAdjustTypeBrush);
}
Status TGPImageAttributes::ClearBrushRemapTable() { return ClearRemapTable(Gdiplus::ColorAdjustTypeBrush); }
// Sets how the image is continued past its edge when drawn; color and clamp are passed through to
// GDI+.
Status TGPImageAttributes::SetWrapMode(WrapMode wrap, ARGB color, bool clamp) {
    return Keep(G::GdipSetImageAttributesWrapMode(nativeImageAttr, wrap, color, clamp));
}
Status TGPImageAttributes::GetAdjustedPalette(Gdiplus::ColorPalette* palette, ColorAdjustType type) {
    return Keep(G::GdipGetImageAttributesAdjustedPalette(nativeImageAttr, palette, type));
}
// Reads and clears the kept failure, like TGPMatrix::GetLastStatus.
Status TGPImageAttributes::GetLastStatus() {
    const Status s = lastResult;
    lastResult = Ok;
    return s;
}
