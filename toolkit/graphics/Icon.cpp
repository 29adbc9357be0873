/*
 * Reads .ico data into an HICON and writes it back, keeping the loaded file bytes so that a save
 * returns them unchanged. LoadFromStream checks the directory, reads every entry's image into one
 * buffer laid out as the file, picks one entry by size and depth, and builds the icon from it.
 * SaveToStream writes that buffer when there is one; otherwise it builds a one-image 32-bit file
 * from the handle's bitmaps. width_ and height_ are the requested size before loading and the real
 * size afterwards, so SetWidth and SetHeight only take effect while no handle is held.
 */
#include "toolkit/graphics/Icon.h"

#include <algorithm>
#include <cstring>

#include "toolkit/core/Streams.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/DibPixels.h"
#include "toolkit/graphics/GdiScopes.h"

namespace {

#pragma pack(push, 1)
// Packed to one-byte alignment so the structs match the on-disk layout byte for byte, and sizeof
// gives 6 and 16.
struct IconDir {
    WORD reserved;
    WORD type;  // 1 = icon
    WORD count;
};
// A width or height byte of 0 stands for 256 pixels; both the loader and the saver treat it that
// way.
struct IconDirEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    DWORD imageOffset;
};
#pragma pack(pop)

[[noreturn]] void InvalidIcon() { throw EInvalidGraphic(L"Icon image is not valid"); }

// Returns {0,0} for a null handle or a failed GetIconInfo. Otherwise it returns the colour
// bitmap's size, or for a mask-only icon half the mask height: a 32x64 mask gives 32x32.
SIZE IconSize(HICON icon) {
    SIZE size{0, 0};
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return size;
    const UniqueBitmap color(info.hbmColor), mask(info.hbmMask);  // the copies GetIconInfo made
    BITMAP bm{};
    if (color && GetObjectW(color.get(), sizeof(bm), &bm)) {
        size = {bm.bmWidth, bm.bmHeight};
    } else if (mask && GetObjectW(mask.get(), sizeof(bm), &bm)) {
        size = {bm.bmWidth, bm.bmHeight / 2};  // mask and image stacked
    }
    return size;
}

}  // namespace

// Starts at the system icon size, which LoadFromStream then uses as the requested size.
TIcon::TIcon() : width_(GetSystemMetrics(SM_CXICON)), height_(GetSystemMetrics(SM_CYICON)) {}

TIcon::~TIcon() { FreeIcon(); }

// Drops the kept file bytes along with the handle, so SaveToStream never writes bytes that no
// longer match the handle.
void TIcon::FreeIcon() {
    handle_.reset();
    data_.clear();
}

void TIcon::SetWidth(int width) {
    if (!handle_) width_ = width;
}

void TIcon::SetHeight(int height) {
    if (!handle_) height_ = height;
}

// Takes ownership of icon. Passing the handle already held is a no-op, so it is not freed. The new
// size comes from the icon's bitmaps; a null icon keeps the old size.
void TIcon::SetHandle(HICON icon) {
    if (icon == handle_.get()) return;
    FreeIcon();
    handle_.reset(icon);
    if (icon) {
        const SIZE size = IconSize(icon);
        width_ = size.cx;
        height_ = size.cy;
    }
    Changed();
}

// Clears the file bytes too, so the emptied picture does not save the old file.
HICON TIcon::ReleaseHandle() {
    HICON result = handle_.release();
    data_.clear();
    return result;
}

void TIcon::Draw(TCanvas* canvas, const RECT& r) {
    if (!handle_) return;
    DrawIconEx(canvas->Handle(), r.left, r.top, handle_.get(), r.right - r.left, r.bottom - r.top, 0, nullptr,
               DI_NORMAL);
}

void TIcon::LoadFromStream(TStream& stream) {
    IconDir dir{};
    stream.ReadBuffer(&dir, sizeof(dir));
    // Rejects a nonzero reserved field, a type other than 1, and a directory with no entries.
    if (dir.reserved != 0 || dir.type != 1 || dir.count == 0) InvalidIcon();
    std::vector<IconDirEntry> entries(dir.count);
    stream.ReadBuffer(entries.data(), static_cast<int32_t>(entries.size() * sizeof(IconDirEntry)));
    // headerSize is where image data may start: 6 bytes plus 16 per entry, so 22 for one entry.
    const DWORD headerSize = static_cast<DWORD>(sizeof(IconDir) + entries.size() * sizeof(IconDirEntry));
    DWORD end = headerSize;
    for (const IconDirEntry& e : entries) {
        // Each image must start after the directory, be nonempty, hold under 16 MB and start below
        // 64 MB. This keeps end under 80 MB, so the sum cannot overflow a DWORD.
        if (e.imageOffset < headerSize || e.bytesInRes == 0 || e.bytesInRes > (16u << 20) ||
            e.imageOffset > (64u << 20))
            InvalidIcon();
        end = std::max(end, e.imageOffset + e.bytesInRes);
    }
    // The directory is copied back in front so image offsets index file directly. The buffer is
    // the .ico file up to the last image byte, gaps between images included.
    std::vector<uint8_t> file(end);
    std::memcpy(file.data(), &dir, sizeof(dir));
    std::memcpy(file.data() + sizeof(dir), entries.data(), entries.size() * sizeof(IconDirEntry));
    stream.ReadBuffer(file.data() + headerSize, static_cast<int32_t>(end - headerSize));

    // Closest size first, then the most bits per pixel.
    const int wantW = width_ > 0 ? width_ : GetSystemMetrics(SM_CXICON);
    const int wantH = height_ > 0 ? height_ : GetSystemMetrics(SM_CYICON);
    size_t best = 0;
    long bestScore = LONG_MAX;
    for (size_t i = 0; i < entries.size(); ++i) {
        const int w = entries[i].width ? entries[i].width : 256, h = entries[i].height ? entries[i].height : 256;
        // One pixel of size distance outweighs 64 bits of depth. Wanting 32x32: a 32x32 32-bit
        // entry scores -32, a 32x32 8-bit entry scores -8, and a 48x48 32-bit entry scores
        // (16+16)*64-32 = 2016, so the first wins. On a tie the earlier entry is kept.
        const long score = (std::labs(w - wantW) + std::labs(h - wantH)) * 64 - entries[i].bitCount;
        if (score < bestScore) {
            bestScore = score;
            best = i;
        }
    }
    const IconDirEntry& e = entries[best];
    const int w = e.width ? e.width : 256, h = e.height ? e.height : 256;
    HICON icon =
        CreateIconFromResourceEx(file.data() + e.imageOffset, e.bytesInRes, TRUE, 0x00030000, w, h, LR_DEFAULTCOLOR);
    // Every throw comes before FreeIcon, so a failed load leaves the previous icon and its bytes
    // in place.
    if (!icon) InvalidIcon();
    FreeIcon();
    handle_.reset(icon);
    data_ = std::move(file);
    const SIZE size = IconSize(icon);
    // Falls back to the chosen entry's size when IconSize cannot read the bitmaps.
    width_ = size.cx ? size.cx : w;
    height_ = size.cy ? size.cy : h;
    Changed();
}

void TIcon::SaveToStream(TStream& stream) {
    if (!data_.empty()) {
        stream.WriteBuffer(data_.data(), static_cast<int32_t>(data_.size()));
        return;
    }
    if (!handle_) return;
    // One 32-bit image with its AND mask, as the icon resource format wants:
    // a BITMAPINFOHEADER of double height, the colour rows, the mask rows.
    ICONINFO info{};
    if (!GetIconInfo(handle_.get(), &info)) InvalidIcon();
    const UniqueBitmap colorBitmap(info.hbmColor), maskBitmap(info.hbmMask);
    const int w = width_, h = height_;
    std::vector<uint8_t> color(static_cast<size_t>(w) * h * 4);
    std::vector<uint8_t> mask(static_cast<size_t>(DibStride(w, 1)) * h);
    {
        const WindowDc screen;
        DibInfo ci = MakeDibInfo(w, h, pf32bit, {});
        // Without a colour bitmap the colour rows stay zero; the mask is always read as one bit
        // per pixel, with rows padded as DibStride gives.
        if (info.hbmColor) GetDIBits(screen.get(), info.hbmColor, 0, h, color.data(), ci.get(), DIB_RGB_COLORS);
        DibInfo mi = MakeDibInfo(w, h, pf1bit, DefaultColorTable(pf1bit));
        GetDIBits(screen.get(), info.hbmMask, 0, h, mask.data(), mi.get(), DIB_RGB_COLORS);
    }

    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof(bih);
    bih.biWidth = w;
    // The height is doubled because the icon image format stacks the colour and mask rows under
    // one header.
    bih.biHeight = h * 2;
    bih.biPlanes = 1;
    bih.biBitCount = 32;
    bih.biSizeImage = static_cast<DWORD>(color.size() + mask.size());
    IconDir dir{0, 1, 1};
    IconDirEntry entry{};
    // Sides of 256 and over are stored as 0.
    entry.width = static_cast<BYTE>(w >= 256 ? 0 : w);
    entry.height = static_cast<BYTE>(h >= 256 ? 0 : h);
    entry.planes = 1;
    entry.bitCount = 32;
    entry.bytesInRes = static_cast<DWORD>(sizeof(bih) + color.size() + mask.size());
    // The single image follows directly after the 6-byte directory and the 16-byte entry, at
    // offset 22.
    entry.imageOffset = sizeof(dir) + sizeof(entry);
    stream.WriteBuffer(&dir, sizeof(dir));
    stream.WriteBuffer(&entry, sizeof(entry));
    stream.WriteBuffer(&bih, sizeof(bih));
    stream.WriteBuffer(color.data(), static_cast<int32_t>(color.size()));
    stream.WriteBuffer(mask.data(), static_cast<int32_t>(mask.size()));
}

void TIcon::Assign(const TPersistent* source) {
    if (!source) {
        FreeIcon();
        Changed();
        return;
    }
    // Copies the other icon's handle with CopyIcon so each picture owns its own, along with its
    // file bytes and size. Assigning a picture to itself does nothing.
    if (auto* icon = dynamic_cast<const TIcon*>(source)) {
        if (icon == this) return;
        FreeIcon();
        handle_.reset(icon->handle_ ? CopyIcon(icon->handle_.get()) : nullptr);
        data_ = icon->data_;
        width_ = icon->width_;
        height_ = icon->height_;
        Changed();
        return;
    }
    TGraphic::Assign(source);
}
