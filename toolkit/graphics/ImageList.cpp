/*
 * Wraps a system image list that is created lazily, on the first Handle call, from stored
 * settings: size, colour depth, mask flag, growth step and background colour. Adding, replacing
 * and inserting images go through the bitmap wrappers; a masked list that is given no mask gets
 * one built from the image's alpha. Settings fixed at creation, masking and colour depth, drop the
 * existing list so the next Handle call rebuilds it empty. Every change goes through Change, which
 * bumps a stamp and either calls OnChange or, between BeginUpdate and EndUpdate, defers a single
 * call to the end.
 */
#include "toolkit/graphics/ImageList.h"

#include <algorithm>
#include <vector>

#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Icon.h"

// clNone and clDefault map to the list's special values; any other colour is resolved to RGB and
// cut to its low 24 bits.
COLORREF ImageListColor(TColor color) {
    if (color == clNone) return CLR_NONE;
    if (color == clDefault) return CLR_DEFAULT;
    return static_cast<COLORREF>(ColorToRGB(color)) & 0xFFFFFF;
}

// Reverses ImageListColor for the two special values; any other value keeps only its RGB bits.
TColor ColorFromImageList(COLORREF color) {
    if (color == CLR_NONE) return clNone;
    if (color == CLR_DEFAULT) return clDefault;
    return static_cast<TColor>(color & 0xFFFFFF);
}

namespace {

// The mask for an image given without one: opaque, except where a 32-bit
// image is fully transparent. Passing no mask to a masked list would leave
// the slot's previous mask in place.
class DefaultMask {
public:
    // A 32-bit image counts as having alpha only if some pixel's alpha is nonzero. One whose
    // alphas are all zero is treated as fully opaque, not fully transparent.
    explicit DefaultMask(TBitmap* image) {
        const int w = image->Width(), h = image->Height();
        const std::vector<Pixel32> pixels = image->ReadPixels();
        const bool alpha = image->PixelFormat() == pf32bit &&
                           std::any_of(pixels.begin(), pixels.end(), [](Pixel32 p) { return (p >> 24) != 0; });
        handle_.reset(CreateMonoBitmap(w, h, pixels, [alpha](Pixel32 p) { return alpha && (p >> 24) == 0; }));
    }
    HBITMAP get() const { return handle_.get(); }

private:
    UniqueBitmap handle_;
};

}  // namespace

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::TCustomImageList(int width, int height, TComponent* owner)
    : TComponent(owner), width_(width), height_(height) {}

TCustomImageList::~TCustomImageList() { FreeHandle(); }

// With shareImages_ the list belongs elsewhere, so the handle is let go without being destroyed.
void TCustomImageList::FreeHandle() {
    if (shareImages_)
        handle_.release();  // someone else's list
    else
        handle_.reset();
}

void TCustomImageList::CreateList() {
    UINT flags = 0;
    switch (colorDepth_) {
        case cdDeviceDependent: flags = ILC_COLORDDB; break;
        case cd4Bit: flags = ILC_COLOR4; break;
        case cd8Bit: flags = ILC_COLOR8; break;
        case cd16Bit: flags = ILC_COLOR16; break;
        case cd24Bit: flags = ILC_COLOR24; break;
        case cd32Bit: flags = ILC_COLOR32; break;
    }
    if (masked_) flags |= ILC_MASK;
    // The list starts with room for no images and grows by allocBy_ at a time; a failed creation
    // throws.
    handle_.reset(ImageList_Create(width_, height_, flags, 0, allocBy_));
    if (!handle_) throw EInvalidOperation(L"Failed to create image list");
    ImageList_SetBkColor(handle_.get(), ImageListColor(bkColor_));
}

// Creates the list on first use, so any method that calls Handle can create it; Count, CheckIndex
// and the drawing methods do not.
HIMAGELIST TCustomImageList::Handle() {
    if (!handle_) CreateList();
    return handle_.get();
}

// Takes the list over, owning it unless shareImages_ is set, and copies its icon size and
// background colour into the settings. A null list keeps the previous settings.
void TCustomImageList::SetHandle(HIMAGELIST list) {
    if (list == handle_.get()) return;
    FreeHandle();
    handle_.reset(list);
    if (list) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(list, &cx, &cy);
        width_ = cx;
        height_ = cy;
        bkColor_ = ColorFromImageList(ImageList_GetBkColor(list));
    }
    Change();
}

void TCustomImageList::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    // The check comes after the no-change test, so setting the current size again never throws.
    if (width <= 0 || height <= 0) throw EInvalidOperation(L"Invalid image size");
    width_ = width;
    height_ = height;
    if (handle_) ImageList_SetIconSize(handle_.get(), width, height);  // drops the images
    Change();
}

int TCustomImageList::Count() const { return handle_ ? ImageList_GetImageCount(handle_.get()) : 0; }

// Masking is fixed when the list is created, so a live list is freed along with its images and
// rebuilt by the next Handle call. With no list only the setting changes, and no change is
// reported.
void TCustomImageList::SetMasked(bool value) {
    if (value == masked_) return;
    masked_ = value;
    if (handle_) {
        FreeHandle();
        Change();
    }
}

// Works like SetMasked, since CreateList also chooses the colour flags.
void TCustomImageList::SetColorDepth(TColorDepth value) {
    if (value == colorDepth_) return;
    colorDepth_ = value;
    if (handle_) {
        FreeHandle();
        Change();
    }
}

// Reads the live list's colour when there is one, so a colour set directly through the handle is
// reported.
TColor TCustomImageList::BkColor() const {
    return handle_ ? ColorFromImageList(ImageList_GetBkColor(handle_.get())) : bkColor_;
}

void TCustomImageList::SetBkColor(TColor color) {
    bkColor_ = color;
    if (handle_) ImageList_SetBkColor(handle_.get(), ImageListColor(color));
    Change();
}

void TCustomImageList::SetBlendColor(TColor color) {
    if (color == blendColor_) return;
    blendColor_ = color;
    Change();
}

void TCustomImageList::SetDrawingStyle(TDrawingStyle style) {
    if (style == drawingStyle_) return;
    drawingStyle_ = style;
    Change();
}

void TCustomImageList::SetImageType(TImageType type) {
    if (type == imageType_) return;
    imageType_ = type;
    Change();
}

// Counts against the live list, so with no list every index throws.
void TCustomImageList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EInvalidOperation(L"Invalid image list index " + std::to_wstring(index));
}

// Returns the new index, or -1 for a null or empty image. A mask given to an unmasked list is
// ignored.
int TCustomImageList::Add(TBitmap* image, TBitmap* mask) {
    if (!image || image->Empty()) return -1;
    HIMAGELIST list = Handle();
    // The list selects the bitmaps into its own DCs.
    image->FreeContext();
    if (mask) mask->FreeContext();
    int index;
    if (masked_ && !mask) {
        DefaultMask opaque(image);
        index = ImageList_Add(list, image->Handle(), opaque.get());
    } else {
        index = ImageList_Add(list, image->Handle(), mask && masked_ ? mask->Handle() : nullptr);
    }
    Change();
    return index;
}

// Only a masked list uses the mask colour; an unmasked list adds the copy as it is.
int TCustomImageList::AddMasked(TBitmap* image, TColor maskColor) {
    if (!image || image->Empty()) return -1;
    HIMAGELIST list = Handle();
    // The system call blackens the masked pixels of the bitmap it is given.
    TBitmap copy;
    copy.Assign(image);
    copy.FreeContext();
    int index;
    if (masked_)
        index = ImageList_AddMasked(list, copy.Handle(), static_cast<COLORREF>(ColorToRGB(maskColor)) & 0xFFFFFF);
    else
        index = ImageList_Add(list, copy.Handle(), nullptr);
    Change();
    return index;
}

int TCustomImageList::AddIcon(TIcon* icon) {
    if (!icon || !icon->Handle()) return -1;
    // Index -1 makes the system append the icon.
    const int index = ImageList_ReplaceIcon(Handle(), -1, icon->Handle());
    Change();
    return index;
}

void TCustomImageList::Insert(int index, TBitmap* image, TBitmap* mask) {
    // index may equal Count, which appends.
    if (index < 0 || index > Count()) throw EInvalidOperation(L"Invalid image list index " + std::to_wstring(index));
    BeginUpdate();
    // Append, shift the images from index on one place up, and put the new
    // image at index (swapping in place loses images on some systems).
    const int added = Add(image, mask);
    // Worked case: with 3 images, inserting at 1 makes Add return 3, the loop moves 2 to 3 and
    // then 1 to 2, and Replace writes the new image at 1. An append at the end (added == index) or
    // a failed Add (-1) skips the moves.
    if (added > index) {
        for (int i = added; i > index; --i) ImageList_Copy(handle_.get(), i, handle_.get(), i - 1, ILCF_MOVE);
        Replace(index, image, mask);
    }
    EndUpdate();
}

void TCustomImageList::Replace(int index, TBitmap* image, TBitmap* mask) {
    CheckIndex(index);
    if (!image) return;
    image->FreeContext();
    if (mask) mask->FreeContext();
    if (masked_ && !mask) {
        DefaultMask opaque(image);
        ImageList_Replace(handle_.get(), index, image->Handle(), opaque.get());
    } else {
        ImageList_Replace(handle_.get(), index, image->Handle(), mask && masked_ ? mask->Handle() : nullptr);
    }
    Change();
}

void TCustomImageList::Delete(int index) {
    CheckIndex(index);
    ImageList_Remove(handle_.get(), index);
    Change();
}

void TCustomImageList::Clear() {
    if (handle_) ImageList_Remove(handle_.get(), -1);
    Change();
}

// Resizes the bitmap to the list's image size and fills it with the canvas brush before drawing.
// An out-of-range index leaves the bitmap untouched.
void TCustomImageList::GetBitmap(int index, TBitmap* image) {
    if (!image || index < 0 || index >= Count()) return;
    image->SetSize(width_, height_);
    TCanvas* canvas = image->Canvas();
    const RECT all{0, 0, width_, height_};
    canvas->FillRect(all);
    ImageList_DrawEx(handle_.get(), index, canvas->Handle(), 0, 0, 0, 0, ImageListColor(bkColor_), CLR_NONE,
                     ILD_NORMAL);
}

void TCustomImageList::GetIcon(int index, TIcon* icon) {
    if (!icon || index < 0 || index >= Count()) return;
    // The icon takes ownership of the handle ImageList_GetIcon creates.
    icon->SetHandle(ImageList_GetIcon(handle_.get(), index, ILD_NORMAL));
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, bool enabled) {
    Draw(canvas, x, y, index, drawingStyle_, imageType_, enabled);
}

void TCustomImageList::Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type,
                            bool enabled) {
    if (!handle_ || !canvas || index < 0 || index >= Count()) return;
    // Indexed by the style's enum value, so this array's order must follow TDrawingStyle.
    static const UINT kStyles[] = {ILD_FOCUS, ILD_SELECTED, ILD_NORMAL, ILD_TRANSPARENT};
    UINT flags = kStyles[style];
    if (type == itMask) flags |= ILD_MASK;
    DoDraw(index, canvas, x, y, flags, enabled);
}

// Enabled images draw with the list's background and blend colours.
void TCustomImageList::DoDraw(int index, TCanvas* canvas, int x, int y, UINT style, bool enabled) {
    HDC dc = canvas->Handle();
    if (enabled) {
        ImageList_DrawEx(handle_.get(), index, dc, x, y, 0, 0, ImageListColor(bkColor_), ImageListColor(blendColor_),
                         style);
        return;
    }
    // Disabled: the image's shape embossed, highlight below right, shadow on top.
    const MemoryDc maskDcScope(dc);
    HDC maskDc = maskDcScope.get();
    const UniqueBitmap mask(CreateBitmap(width_, height_, 1, 1, nullptr));
    const SelectionScope maskSelected(maskDc, mask.get());
    // The mask bitmap starts white; drawing with ILD_MASK then puts the image's shape in black.
    PatBlt(maskDc, 0, 0, width_, height_, WHITENESS);
    ImageList_DrawEx(handle_.get(), index, maskDc, 0, 0, 0, 0, CLR_NONE, CLR_NONE, ILD_MASK);
    // Black text and a white background make the monochrome source map 0 to black and 1 to white
    // when blitted onto a colour DC.
    const COLORREF oldText = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF oldBack = ::SetBkColor(dc, RGB(255, 255, 255));
    constexpr DWORD kPaintWhereBlack = 0x00B8074A;  // PSDPxax: brush where the source is 0
    {
        const UniqueBrush highlight(CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT)));
        const UniqueBrush shadow(CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)));
        SelectionScope brush(dc, highlight.get());
        // The highlight is offset one pixel right and down. The shadow, drawn second at the
        // original position, covers it everywhere except along the lower-right edge.
        BitBlt(dc, x + 1, y + 1, width_, height_, maskDc, 0, 0, kPaintWhereBlack);
        brush.Select(shadow.get());
        BitBlt(dc, x, y, width_, height_, maskDc, 0, 0, kPaintWhereBlack);
    }
    SetTextColor(dc, oldText);
    ::SetBkColor(dc, oldBack);
}

// The count never drops below zero. A change deferred during the update is reported once, when the
// last EndUpdate runs.
void TCustomImageList::EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
    if (updateCount_ == 0 && changed_) {
        changed_ = false;
        Change();
    }
}

void TCustomImageList::Change() {
    // The stamp advances on every change, even while notifications are deferred.
    ++changeStamp_;
    if (updateCount_ > 0) {
        changed_ = true;
        return;
    }
    if (OnChange) OnChange(this);
}

// A null source empties the list; a source of another type goes to the base class.
void TCustomImageList::Assign(const TPersistent* source) {
    auto* other = dynamic_cast<const TCustomImageList*>(source);
    if (!source) {
        FreeHandle();
        Change();
        return;
    }
    if (!other) {
        TComponent::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    FreeHandle();
    width_ = other->width_;
    height_ = other->height_;
    masked_ = other->masked_;
    colorDepth_ = other->colorDepth_;
    allocBy_ = other->allocBy_;
    bkColor_ = other->BkColor();
    blendColor_ = other->blendColor_;
    drawingStyle_ = other->drawingStyle_;
    imageType_ = other->imageType_;
    // The duplicate is owned here, whether or not the source shared its list.
    shareImages_ = false;
    if (other->handle_) {
        handle_.reset(ImageList_Duplicate(other->handle_.get()));
        // Reapplies the background colour taken from the source's BkColor(), which reads its live
        // list.
        if (handle_) ImageList_SetBkColor(handle_.get(), ImageListColor(bkColor_));
    }
    // Forces the single notification at EndUpdate.
    changed_ = true;
    EndUpdate();
}
