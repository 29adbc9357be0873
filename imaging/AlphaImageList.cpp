/*
 * Implements an image list that keeps each image's encoded bytes in an item collection and builds
 * the system image list's icons from them. Items hold ifPNG or ifICO streams. GenerateStdList
 * decodes all of them into icons, marks the list generated and, when KeepData is off, drops the
 * items. GetBitmap32 and DoDraw decode a kept ifPNG item when there is one, and otherwise read
 * icons back from the system list. AcChanging, set through ChangingScope, makes Change return
 * early while the list is being rebuilt; a file-level list of standard glyphs is built from
 * resources and later freed.
 */
#include "imaging/AlphaImageList.h"

#include <cstring>

#include "imaging/AlphaComposition.h"
#include "imaging/LibMessageBox.h"
#include "imaging/Resample.h"
#include "imaging/acPNG.h"
#include "imaging/acntUtils.h"
#include "imaging/sConst.h"
#include "toolkit/core/UpdateScope.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Icon.h"

namespace {

// A file must begin with these eight bytes to load as ifPNG.
constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// AcChanging for the length of a scope.
class ChangingScope {
public:
    // Saves the earlier flag, so a nested scope restores it rather than clearing it.
    explicit ChangingScope(TsAlphaImageList& list) : list_(list), old_(list.AcChanging) { list.AcChanging = true; }
    ~ChangingScope() { list_.AcChanging = old_; }
    ChangingScope(const ChangingScope&) = delete;
    ChangingScope& operator=(const ChangingScope&) = delete;

private:
    TsAlphaImageList& list_;
    bool old_;
};

// True when any pixel has a nonzero top byte; the rows are read as four-byte pixels.
bool HasAnyAlpha(TBitmap* bmp) {
    for (int y = 0; y < bmp->Height(); ++y) {
        const auto* row = static_cast<const uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x)
            if (row[x] >> 24) return true;
    }
    return false;
}

// The colour bitmap of an icon as a 32-bit DIB, its alpha as stored.
std::unique_ptr<TBitmap> IconColourBitmap(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return nullptr;
    // Both icon bitmaps are held for the whole function, through the early returns as well.
    const UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    if (!colour || !GetObjectW(colour.get(), sizeof(bm), &bm)) return nullptr;
    auto result = CreateBmp32(bm.bmWidth, bm.bmHeight);
    // A negative height in a DIB header means top-down rows, so buffer row y is copied to
    // ScanLine(y).
    DibInfo dib = MakeDibInfo(bm.bmWidth, -bm.bmHeight, pf32bit, {});
    std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    GetDIBits(WindowDc().get(), colour.get(), 0, static_cast<UINT>(bm.bmHeight), pixels.data(), dib.get(),
              DIB_RGB_COLORS);
    for (int y = 0; y < bm.bmHeight; ++y)
        std::memcpy(result->ScanLine(y), pixels.data() + static_cast<size_t>(y) * bm.bmWidth,
                    static_cast<size_t>(bm.bmWidth) * 4);
    return result;
}

std::unique_ptr<TPNGGraphic> DecodeItem(const TsImgListItem* item) {
    auto png = std::make_unique<TPNGGraphic>();
    // Rewinds first, since the stream may have been read before.
    item->ImgData->SetPosition(0);
    png->LoadFromStream(*item->ImgData);
    return png;
}

}  // namespace

// ---- items --------------------------------------------------------------------------

TsImgListItem::TsImgListItem(TCollection* collection) : TCollectionItem(collection) {}

// Only the format fields and the bytes are copied; the other stream is rewound so an earlier read
// position does not cut the copy short.
void TsImgListItem::Assign(const TPersistent* source) {
    auto* other = dynamic_cast<const TsImgListItem*>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    FImageFormat = other->FImageFormat;
    FPixelFormat = other->FPixelFormat;
    ImgData->Clear();
    other->ImgData->SetPosition(0);
    ImgData->LoadFromStream(*other->ImgData);
}

void TsImgListItem::AssignTo(TPersistent* dest) const {
    if (auto* other = dynamic_cast<TsImgListItem*>(dest)) {
        other->Assign(this);
        return;
    }
    TCollectionItem::AssignTo(dest);
}

TsImgListItems::TsImgListItems(TsAlphaImageList* owner) : TCollection(&TCollection::Make<TsImgListItem>, owner) {}

// ---- the list ---------------------------------------------------------------------------

TsAlphaImageList::TsAlphaImageList(TComponent* owner)
    : TImageList(owner), FItems(std::make_unique<TsImgListItems>(this)) {
    AfterConstruction();
}

TsAlphaImageList::TsAlphaImageList(int width, int height, TComponent* owner)
    : TImageList(width, height, owner), FItems(std::make_unique<TsImgListItems>(this)) {
    AfterConstruction();
}

TsAlphaImageList::~TsAlphaImageList() = default;

void TsAlphaImageList::AfterConstruction() {
    // Skipped while loading from a stream; Loaded then does the same work.
    if (HasState(csLoading)) return;
    if (!HandleAllocated()) Handle();
    if (!StdListIsGenerated) GenerateStdList();
}

void TsAlphaImageList::Loaded() {
    TImageList::Loaded();
    if (!HandleAllocated()) Handle();
    if (!StdListIsGenerated) GenerateStdList();
    // Marked generated even when GenerateStdList found no items, so later Change calls go ahead.
    StdListIsGenerated = true;
}

void TsAlphaImageList::GenerateStdList() {
    if (!HandleAllocated()) return;
    {
        const ChangingScope changing(*this);
        // Cleared first so that the icons are added again in item order.
        ImageList_RemoveAll(Handle());
        for (int i = 0; i < FItems->Count(); ++i) {
            const TsImgListItem* item = FItems->Items(i);
            UniqueIcon made;
            TIcon icon;
            HICON handle = nullptr;
            if (item->ImageFormat() == ifPNG) {
                auto png = DecodeItem(item);
                made.reset(IsWindowsXPOrLater() ? MakeAlphaIcon(png.get(), ColorToRGB(BkColor()) & 0xFFFFFF)
                                                : MakeIconFromBitmap(png.get(), false));
                handle = made.get();
            } else {
                item->ImgData->SetPosition(0);
                icon.LoadFromStream(*item->ImgData);
                handle = icon.Handle();
            }
            if (handle) ImageList_AddIcon(Handle(), handle);
        }
        // With no items the flag is left as it was; otherwise items are dropped when KeepData is
        // off, after which GetBitmap32 and DoDraw fall back to the icons.
        if (FItems->Count() > 0) {
            StdListIsGenerated = true;
            if (!KeepData()) FItems->Clear();
        }
    }
}

bool TsAlphaImageList::GetBitmap32(int index, TBitmap* image) {
    if (!HandleAllocated() || !image || index < 0 || index >= Count()) return false;
    // A kept PNG is used only when an item exists at this index and holds bytes.
    if (KeepData() && index < FItems->Count() && FItems->Items(index)->ImageFormat() == ifPNG &&
        FItems->Items(index)->ImgData->Size() > 0) {
        auto png = DecodeItem(FItems->Items(index));
        // Equal sizes copy the PNG directly; otherwise it is resampled to the size image already
        // has.
        if (png->Width() == Width() && png->Height() == Height()) {
            image->Assign(png.get());
        } else {
            image->SetPixelFormat(pf32bit);
            ResampleBitmap(png.get(), image, image->Width(), image->Height(), 6);
        }
        // When the copy leaves a format other than pf32bit, alpha is rebuilt after conversion, and
        // only if none survived.
        if (image->PixelFormat() != pf32bit) {
            image->SetPixelFormat(pf32bit);
            RestoreMissingAlpha(image);
        }
        return true;
    }
    UniqueIcon icon(ImageList_GetIcon(Handle(), index, ILD_NORMAL));
    if (!icon) return false;
    auto colour = IconColourBitmap(icon.get());
    if (!colour) return false;
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    GetVersionExW(&version);
#pragma GCC diagnostic pop
    // Below major version 6 with fewer than 32 screen bits, alpha is rebuilt by
    // RestoreMissingAlpha, which does nothing if any alpha is present.
    if (version.dwMajorVersion < 6 && ScreenBitsPerPixel() < 32) RestoreMissingAlpha(colour.get());
    image->Assign(colour.get());
    return true;
}

bool TsAlphaImageList::TryLoadFromFile(const std::wstring& fileName) {
    if (!HandleAllocated()) return false;
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    const int64_t size = file.Size();
    uint8_t head[8] = {};
    TsImageFormat format;
    // A file over 8 bytes that starts with kSignature is ifPNG. Otherwise it needs over 2 bytes, a
    // .ico extension in any case, and two zero first bytes; for 8 bytes or fewer nothing was read,
    // so head keeps its initial zeros.
    if (size > 8 && file.Read(head, 8) == 8 && std::memcmp(head, kSignature, 8) == 0) {
        format = ifPNG;
    } else {
        std::wstring ext = ExtractFileExt(fileName);
        for (auto& c : ext) c = static_cast<wchar_t>(towlower(c));
        if (!(size > 2 && head[0] == 0 && head[1] == 0 && ext == L".ico")) return false;
        format = ifICO;
    }
    // Rewound because the signature test read the first bytes.
    file.SetPosition(0);
    TMemoryStream bytes;
    bytes.LoadFromStream(file);
    bytes.SetPosition(0);

    UniqueIcon made;
    TIcon icon;
    HICON handle = nullptr;
    if (format == ifICO) {
        icon.LoadFromStream(bytes);
        handle = icon.Handle();
    } else {
        TPNGGraphic png;
        png.LoadFromStream(bytes);
        made.reset(MakeIconFromBitmap(&png, false));
        handle = made.get();
    }
    // ICO items are marked pf32bit only when the icon's colour bitmap has some alpha.
    if (KeepData()) {
        TsImgListItem* item = FItems->Add();
        item->SetImageFormat(format);
        bytes.SetPosition(0);
        item->ImgData->LoadFromStream(bytes);
        if (format == ifICO) {
            auto colour = IconColourBitmap(handle);
            item->SetPixelFormat(colour && HasAnyAlpha(colour.get()) ? pf32bit : pf24bit);
        }
    }
    // Change runs whether or not an icon was added.
    const bool added = handle && ImageList_AddIcon(Handle(), handle) >= 0;
    Change();
    return added;
}

void TsAlphaImageList::LoadFromFile(const std::wstring& fileName) {
    if (!TryLoadFromFile(fileName))
        LibMessageDlg(L"Cannot load " + fileName + L"\r\nInvalid or unexpected image format.", 1, TMsgDlgButtons{mbOK},
                      0);
}

void TsAlphaImageList::CopyImages(const TsAlphaImageList* imgList) {
    if (!HandleAllocated() || !imgList) return;
    auto* source = const_cast<TsAlphaImageList*>(imgList);
    if (source->HandleAllocated()) ImageList_SetBkColor(source->Handle(), CLR_NONE);
    // With KeepData the encoded items are copied and the icons regenerated from them; otherwise
    // icons are copied one by one from the source's system list.
    if (KeepData()) {
        FItems->Assign(imgList->Items());
        GenerateStdList();
        return;
    }
    ImageList_RemoveAll(Handle());
    ImageList_SetBkColor(Handle(), CLR_NONE);
    if (!source->HandleAllocated()) return;
    for (int i = 0; i < source->Count(); ++i) {
        UniqueIcon icon(ImageList_GetIcon(source->Handle(), i, ILD_TRANSPARENT));
        if (icon) ImageList_AddIcon(Handle(), icon.get());
    }
}

void TsAlphaImageList::CopyFrom(const TsAlphaImageList* source) {
    const ChangingScope changing(*this);
    auto* other = const_cast<TsAlphaImageList*>(source);
    SetMasked(source->Masked());
    SetImageType(source->ImageType());
    SetDrawingStyle(source->DrawingStyle());
    SetShareImages(source->ShareImages());
    const int width = source->Width(), height = source->Height();
    // The handle is freed before resizing and recreated afterwards, so the new list has the
    // source's size before the background, blend colour and images are set.
    FreeHandle();
    SetSize(width, height);
    Handle();
    SetBkColor(source->BkColor());
    SetBlendColor(source->BlendColor());
    CopyImages(other);
}

void TsAlphaImageList::Assign(const TPersistent* source) {
    // A null source frees the handle and signals a change.
    if (!source) {
        FreeHandle();
        Change();
        return;
    }
    if (auto* other = dynamic_cast<const TsAlphaImageList*>(source)) {
        // Assigning a list to itself does nothing, since CopyFrom frees the handle first.
        if (other != this) CopyFrom(other);
        return;
    }
    TImageList::Assign(source);
}

void TsAlphaImageList::AssignTo(TPersistent* dest) const {
    if (auto* other = dynamic_cast<TsAlphaImageList*>(dest)) {
        other->Assign(this);
        return;
    }
    TImageList::AssignTo(dest);
}

void TsAlphaImageList::SetNewDimensions(HIMAGELIST value) {
    int cx = 0, cy = 0;
    // The size changes only when the handle's icon size can be read.
    if (value && ImageList_GetIconSize(value, &cx, &cy)) SetSize(cx, cy);
}

void TsAlphaImageList::AcEndUpdate(bool doChange) {
    // Clears the flag outright, unlike ChangingScope, which restores the earlier value.
    AcChanging = false;
    if (doChange) Change();
}

void TsAlphaImageList::RestoreSystemAlpha() {
    for (int i = 0; i < Count(); ++i) {
        UniqueIcon icon(ImageList_GetIcon(Handle(), i, ILD_NORMAL));
        if (!icon) continue;
        auto colour = IconColourBitmap(icon.get());
        if (!colour || HasAnyAlpha(colour.get())) continue;
        // Only icons with no alpha at all are rewritten: every pixel other than the key colour
        // becomes opaque, and key pixels keep alpha 0.
        const uint32_t key = static_cast<uint32_t>(PixelFromColor(TransparentKeyColor));
        for (int y = 0; y < colour->Height(); ++y) {
            auto* row = static_cast<uint32_t*>(colour->ScanLine(y));
            for (int x = 0; x < colour->Width(); ++x)
                if (row[x] != key) row[x] |= 0xFF000000u;
        }
        UniqueIcon made(MakeIconFromBitmap(colour.get(), false));
        if (made) ImageList_ReplaceIcon(Handle(), i, made.get());
    }
}

void TsAlphaImageList::Change() {
    if (AcChanging || !HandleAllocated() || HasState(csLoading) || !StdListIsGenerated) return;
    // With kept items, regeneration runs only when items outnumber icons, and equal counts neither
    // rebuild nor notify. Otherwise the base notification runs and then icons without alpha get it
    // restored.
    if (KeepData() && FItems->Count() >= Count()) {
        if (FItems->Count() > Count()) {
            {
                const ChangingScope changing(*this);
                GenerateStdList();
            }
            TImageList::Change();
        }
        return;
    }
    TImageList::Change();
    const ChangingScope changing(*this);
    RestoreSystemAlpha();
}

void TsAlphaImageList::DoDraw(int index, TCanvas* canvas, int x, int y, UINT, bool) {
    if (!HandleAllocated()) return;
    if (index >= 0 && index < FItems->Count() && FItems->Items(index)->ImageFormat() == ifPNG && KeepData()) {
        // Kept PNG items are drawn by capturing the canvas under the glyph, blending over that
        // copy and copying it back.
        auto picture = CreateBmp32(Width(), Height());
        if (!GetBitmap32(index, picture.get())) return;
        auto work = CreateBmp32(Width(), Height());
        HDC dc = canvas->Handle();
        BitBlt(work->Canvas()->Handle(), 0, 0, Width(), Height(), dc, x, y, SRCCOPY);
        work->FreeContext();
        const RECT all{0, 0, Width(), Height()};
        // useCacheForKey is false, so key pixels are never filled and keep the captured canvas.
        BlendImage32(all, all, work.get(), picture.get(), MakeCacheInfo(work.get(), 0, 0), false, clNone, 0, false);
        BitBlt(dc, x, y, Width(), Height(), work->Canvas()->Handle(), 0, 0, SRCCOPY);
        return;
    }
    // Other images are drawn from the system list's icon with no background colour, so their
    // transparent parts stay clear.
    ImageList_SetBkColor(Handle(), CLR_NONE);
    UniqueIcon icon(ImageList_GetIcon(Handle(), index, ILD_TRANSPARENT));
    if (icon) DrawIconEx(canvas->Handle(), x, y, icon.get(), Width(), Height(), 0, nullptr, DI_NORMAL);
}

// ---- unit routines ------------------------------------------------------------------------

void RestoreMissingAlpha(TBitmap* bmp) {
    // Alpha is rebuilt only for bitmaps with none. The colour of the last scan line's first pixel
    // counts as transparent, and every pixel of another colour becomes opaque.
    if (bmp->Empty() || HasAnyAlpha(bmp)) return;
    const uint32_t key = static_cast<const uint32_t*>(bmp->ScanLine(bmp->Height() - 1))[0] & 0xFFFFFF;
    for (int y = 0; y < bmp->Height(); ++y) {
        auto* row = static_cast<uint32_t*>(bmp->ScanLine(y));
        for (int x = 0; x < bmp->Width(); ++x)
            if ((row[x] & 0xFFFFFF) != key) row[x] |= 0xFF000000u;
    }
}

int ScreenBitsPerPixel() {
    const WindowDc screen;
    return GetDeviceCaps(screen.get(), BITSPIXEL);
}

void DrawImageListGlyph(TCustomImageList* imgList, TBitmap* dstBmp, int x, int y, int index, int transparency,
                        TColor tintColor, int state, int stateCount, bool reflected, SIZE& size) {
    if (dstBmp->Width() == 0 || !imgList->HandleAllocated()) return;
    // A strip always has one cell at least, and the state one of its cells.
    if (stateCount < 1) stateCount = 1;
    // The state is clamped into the strip; e.g. a 48-wide list with 3 states and state 5 uses cell
    // 2 of width 16, which is source columns 32 to 48.
    state = state < 0 ? 0 : SmallerOf(state, stateCount - 1);
    const int cellWidth = imgList->Width() / stateCount;
    const RECT target{x, y, x + cellWidth, y + imgList->Height()};
    const RECT source{cellWidth * state, 0, cellWidth * (state + 1), imgList->Height()};
    size = SIZE{cellWidth, imgList->Height()};
    if (auto* alphaList = dynamic_cast<TsAlphaImageList*>(imgList)) {
        // Alpha lists are blended with tint, transparency and reflection; the whole strip is
        // fetched and the cell is picked by source.
        auto work = CreateBmp32(imgList->Width(), imgList->Height());
        if (alphaList->GetBitmap32(index, work.get()))
            BlendImage32(target, source, dstBmp, work.get(), EmptyCacheInfo, false, tintColor, transparency, reflected);
        return;
    }
    auto work = CreateBmp32(imgList->Width(), imgList->Height());
    // Other lists draw onto a copy of what lies under the target, so their own transparency shows
    // the destination, and then the cell is copied back.
    work->Canvas()->CopyRect(source, dstBmp->Canvas(), target);
    imgList->Draw(work->Canvas(), 0, 0, index, true);
    dstBmp->Canvas()->CopyRect(target, work->Canvas(), source);
}

// ---- the standard glyph list ------------------------------------------------------------------

namespace {

// Owned here; StandardGlyphList returns a non-owning pointer, which is null before
// InitializeStandardGlyphs and after FinalizeStandardGlyphs.
std::unique_ptr<TsAlphaImageList> standardGlyphs;

}  // namespace

TsAlphaImageList* StandardGlyphList() { return standardGlyphs.get(); }

void InitializeStandardGlyphs() {
    auto list = std::make_unique<TsAlphaImageList>(48, 16);
    // Each named RCDATA resource of the running module becomes one PNG item in this order, so
    // glyph indexes follow it.
    for (const wchar_t* name : {L"SF", L"SR", L"SD", L"SE", L"SC"}) {
        TResourceStream resource(GetModuleHandleW(nullptr), name, RT_RCDATA);
        TsImgListItem* item = list->Items()->Add();
        item->SetImageFormat(ifPNG);
        item->SetPixelFormat(pf32bit);
        item->ImgData->LoadFromStream(resource);
    }
    // The list is generated before it is published, so StandardGlyphList only hands out the
    // finished list.
    list->GenerateStdList();
    standardGlyphs = std::move(list);
}

void FinalizeStandardGlyphs() { standardGlyphs.reset(); }
