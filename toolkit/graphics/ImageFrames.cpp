/*
 * Decodes a picture held in memory into 32-bit premultiplied DIB sections, one per frame, with
 * their delays, through GDI+ flat functions looked up at run time. Decode starts a GDI+ session,
 * resolves the functions and wraps the bytes in a memory IStream. It then creates a GDI+ bitmap,
 * checks its size against the caller's limits, and selects each frame in turn to copy its pixels
 * out with LockBits. The two public entry points differ only in their frame-count and side limits.
 * A failure gives an empty or shorter result, never an error.
 */
#include "toolkit/graphics/ImageFrames.h"

#include <objidl.h>
#include <shlwapi.h>

#include <climits>
#include <cstring>
#include <memory>

#include "toolkit/graphics/GdiPlusStartup.h"

namespace {

// The few flat GDI+ entry points used here, resolved by name as the
// start-up code does, so the program does not need gdiplus.dll to start.
using GpImage = void;
struct GpRect {
    INT X, Y, Width, Height;
};
// Filled by LockBits: Scan0 is the first row and Stride the byte step between rows.
struct GpBitmapData {
    UINT Width;
    UINT Height;
    INT Stride;
    INT PixelFormat;
    void* Scan0;
    UINT_PTR Reserved;
};
struct GpPropertyItem {
    ULONG Id;
    ULONG Length;
    WORD Type;
    void* Value;
};
constexpr ULONG kPropertyTagFrameDelay = 0x5100;  // hundredths of a second, one LONG per frame
constexpr INT kPixelFormat32bppPARGB = 0xE200B;
constexpr UINT kImageLockModeRead = 1;

struct GdiPlusCalls {
    int(WINAPI* CreateBitmapFromStream)(IStream*, GpImage**);
    int(WINAPI* DisposeImage)(GpImage*);
    int(WINAPI* GetImageWidth)(GpImage*, UINT*);
    int(WINAPI* GetImageHeight)(GpImage*, UINT*);
    int(WINAPI* FrameDimensionsCount)(GpImage*, UINT*);
    int(WINAPI* FrameDimensionsList)(GpImage*, GUID*, UINT);
    int(WINAPI* FrameCount)(GpImage*, const GUID*, UINT*);
    int(WINAPI* SelectActiveFrame)(GpImage*, const GUID*, UINT);
    int(WINAPI* PropertyItemSize)(GpImage*, ULONG, UINT*);
    int(WINAPI* PropertyItem)(GpImage*, ULONG, UINT, GpPropertyItem*);
    int(WINAPI* LockBits)(GpImage*, const GpRect*, UINT, INT, GpBitmapData*);
    int(WINAPI* UnlockBits)(GpImage*, GpBitmapData*);
};

// Casts through void* so the FARPROC converts to each typed function pointer; returns false when
// the export is absent.
template <class F>
bool Resolve(HMODULE module, const char* name, F& target) {
    target = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return target != nullptr;
}

// GetModuleHandleW only finds gdiplus.dll once it is loaded, so this must run after GDI+ has
// started. Resolution stops at the first missing export, and the whole set then counts as
// unavailable.
bool LoadCalls(GdiPlusCalls& c) {
    HMODULE m = GetModuleHandleW(L"gdiplus.dll");
    return m && Resolve(m, "GdipCreateBitmapFromStream", c.CreateBitmapFromStream) &&
           Resolve(m, "GdipDisposeImage", c.DisposeImage) && Resolve(m, "GdipGetImageWidth", c.GetImageWidth) &&
           Resolve(m, "GdipGetImageHeight", c.GetImageHeight) &&
           Resolve(m, "GdipImageGetFrameDimensionsCount", c.FrameDimensionsCount) &&
           Resolve(m, "GdipImageGetFrameDimensionsList", c.FrameDimensionsList) &&
           Resolve(m, "GdipImageGetFrameCount", c.FrameCount) &&
           Resolve(m, "GdipImageSelectActiveFrame", c.SelectActiveFrame) &&
           Resolve(m, "GdipGetPropertyItemSize", c.PropertyItemSize) &&
           Resolve(m, "GdipGetPropertyItem", c.PropertyItem) && Resolve(m, "GdipBitmapLockBits", c.LockBits) &&
           Resolve(m, "GdipBitmapUnlockBits", c.UnlockBits);
}

// GDI+ running for the length of a decode.
class GdiPlusSession {
public:
    // The session shuts GDI+ down only if its own start-up succeeded.
    GdiPlusSession() : started_(GdiPlusStartup()) {}
    ~GdiPlusSession() {
        if (started_) GdiPlusShutdown();
    }
    GdiPlusSession(const GdiPlusSession&) = delete;
    GdiPlusSession& operator=(const GdiPlusSession&) = delete;
    bool Started() const { return started_; }

private:
    bool started_;
};

// GdipDisposeImage at scope exit.
class ImageScope {
public:
    // Keeps a reference to calls, which must outlive the scope.
    ImageScope(const GdiPlusCalls& calls, GpImage* image) : calls_(calls), image_(image) {}
    ~ImageScope() { calls_.DisposeImage(image_); }
    ImageScope(const ImageScope&) = delete;
    ImageScope& operator=(const ImageScope&) = delete;

private:
    const GdiPlusCalls& calls_;
    GpImage* image_;
};

// Deleter that releases the reference the unique_ptr holds on the memory stream.
struct ReleaseStream {
    void operator()(IStream* s) const { s->Release(); }
};

// The delays of all frames, in milliseconds; empty when the picture has none.
std::vector<int> FrameDelays(const GdiPlusCalls& c, GpImage* image) {
    UINT size = 0;
    // A missing property, or a size too small to hold the item header, gives no delays.
    if (c.PropertyItemSize(image, kPropertyTagFrameDelay, &size) != 0 || size < sizeof(GpPropertyItem)) return {};
    std::vector<uint8_t> buffer(size);
    auto* item = reinterpret_cast<GpPropertyItem*>(buffer.data());
    if (c.PropertyItem(image, kPropertyTagFrameDelay, size, item) != 0 || !item->Value) return {};
    // The value may lie past the item in the buffer: check it stays inside.
    const auto* first = static_cast<const uint8_t*>(item->Value);
    if (first < buffer.data() || first + item->Length > buffer.data() + buffer.size()) return {};
    // Takes one delay per whole LONG in the value. Stored hundredths become milliseconds, so 5
    // gives 50; zero or negative gives 0.
    std::vector<int> delays(item->Length / sizeof(LONG));
    for (size_t i = 0; i < delays.size(); ++i) {
        LONG hundredths = 0;
        std::memcpy(&hundredths, first + i * sizeof(LONG), sizeof(LONG));
        delays[i] = hundredths > 0 ? static_cast<int>(hundredths) * 10 : 0;
    }
    return delays;
}

// The active frame as a premultiplied 32-bit DIB section.
UniqueBitmap CopyActiveFrame(const GdiPlusCalls& c, GpImage* image, int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so its row y matches row y read from Scan0.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap dib(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return {};
    GpRect rect{0, 0, width, height};
    GpBitmapData data = {};
    // Asks for the rows as 32bpp premultiplied ARGB, whatever the source format; if that fails the
    // DIB is dropped.
    if (c.LockBits(image, &rect, kImageLockModeRead, kPixelFormat32bppPARGB, &data) != 0) return {};
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Copies row by row because data.Stride need not equal width*4, while the 32-bit DIB's rows
    // are exactly width*4 bytes.
    for (int y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(bits) + rowBytes * static_cast<size_t>(y),
                    static_cast<const uint8_t*>(data.Scan0) + static_cast<ptrdiff_t>(data.Stride) * y, rowBytes);
    c.UnlockBits(image, &data);
    // Flushes GDI's batched work on this thread before the bitmap is handed on.
    GdiFlush();
    return dib;
}

// Decodes up to maxFrames frames of at most maxSide pixels a side and
// maxPixels in all.
TImageFrames Decode(const uint8_t* data, size_t size, UINT maxFrames, UINT maxSide, uint64_t maxPixels) {
    TImageFrames result;
    // Null or empty input and sizes above 0x7FFFFFFF give an empty result, so the UINT cast passed
    // to SHCreateMemStream keeps the whole length.
    if (!data || size == 0 || size > 0x7FFFFFFF) return result;
    GdiPlusSession session;
    GdiPlusCalls c{};
    // The session starts before LoadCalls, which needs the DLL already loaded.
    if (!session.Started() || !LoadCalls(c)) return result;
    std::unique_ptr<IStream, ReleaseStream> stream(SHCreateMemStream(data, static_cast<UINT>(size)));
    if (!stream) return result;
    GpImage* image = nullptr;
    if (c.CreateBitmapFromStream(stream.get(), &image) != 0 || !image) return result;
    // Declared after session and stream, so at scope exit the image is disposed first, then the
    // stream is released, then GDI+ is shut down.
    const ImageScope disposer(c, image);

    UINT width = 0, height = 0;
    c.GetImageWidth(image, &width);
    c.GetImageHeight(image, &height);
    // Limits are checked before any frame is decoded. The product is taken in 64 bits, so an area
    // such as 65535x65535 cannot wrap.
    if (width == 0 || height == 0 || width > maxSide || height > maxSide || uint64_t{width} * height > maxPixels)
        return result;
    GUID dimension = {};
    UINT dimensions = 0;
    UINT count = 1;
    const bool hasDimension = c.FrameDimensionsCount(image, &dimensions) == 0 && dimensions > 0 &&
                              c.FrameDimensionsList(image, &dimension, 1) == 0;
    // A picture with no frame dimension, or whose count cannot be read, is decoded as one frame;
    // only the first dimension is used.
    if (hasDimension && (c.FrameCount(image, &dimension, &count) != 0 || count == 0)) count = 1;
    if (count > maxFrames) count = maxFrames;
    const std::vector<int> delays = FrameDelays(c, image);
    for (UINT i = 0; i < count; ++i) {
        // A failed frame selection or copy ends the loop and keeps the frames already decoded.
        if (hasDimension && c.SelectActiveFrame(image, &dimension, i) != 0) break;
        UniqueBitmap frame = CopyActiveFrame(c, image, static_cast<int>(width), static_cast<int>(height));
        if (!frame) break;
        // Frames beyond the end of the delay list get 0.
        result.Frames.push_back({std::move(frame), i < delays.size() ? delays[i] : 0});
    }
    // Width and Height stay 0 unless at least one frame was decoded.
    if (!result.Frames.empty()) {
        result.Width = static_cast<int>(width);
        result.Height = static_cast<int>(height);
    }
    return result;
}

}  // namespace

TImageFrames DecodeImageFrames(const uint8_t* data, size_t size) {
    // Every frame is held decoded: the side limit keeps an animation's memory bounded.
    return Decode(data, size, UINT_MAX, 4096, kMaxFramePixels);
}

// For example 8000x2000 (16,000,000 pixels) passes, while 65535x300 (19,660,500 pixels) exceeds
// kMaxFramePixels and gives an empty result.
TImageFrames DecodeFirstImageFrame(const uint8_t* data, size_t size) {
    // The largest side a JPEG or PNG header can give, within the area limit.
    return Decode(data, size, 1, 65535, kMaxFramePixels);
}
