// An image list component over a comctl32 image list (32-bit colour with a
// mask by default, so images with per-pixel alpha draw blended).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;
class TCanvas;
class TIcon;
class TStream;

enum TColorDepth { cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit };
enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
enum TImageType { itImage, itMask };

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* owner = nullptr);
    TCustomImageList(int width, int height, TComponent* owner = nullptr);
    ~TCustomImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // A new size empties the list.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);
    int Count() const;

    // The system list, created when first asked for.
    HIMAGELIST Handle();
    // Takes a list over; unless ShareImages is set it is destroyed with this
    // component. The width and height follow the list.
    void SetHandle(HIMAGELIST list);
    bool HandleAllocated() const { return static_cast<bool>(handle_); }
    bool ShareImages() const { return shareImages_; }
    void SetShareImages(bool value) { shareImages_ = value; }

    // Changing these recreates the system list (its images are lost).
    bool Masked() const { return masked_; }
    void SetMasked(bool value);
    TColorDepth ColorDepth() const { return colorDepth_; }
    void SetColorDepth(TColorDepth value);
    int AllocBy() const { return allocBy_; }
    void SetAllocBy(int value) { allocBy_ = value; }

    // clNone stands for CLR_NONE and clDefault for CLR_DEFAULT.
    TColor BkColor() const;
    void SetBkColor(TColor color);
    TColor BlendColor() const { return blendColor_; }
    void SetBlendColor(TColor color);
    TDrawingStyle DrawingStyle() const { return drawingStyle_; }
    void SetDrawingStyle(TDrawingStyle style);
    TImageType ImageType() const { return imageType_; }
    void SetImageType(TImageType type);

    // Each returns the index of the (first) image added; a bitmap wider than
    // the list adds one image per cell. Without a mask an image is opaque,
    // except where a 32-bit image has alpha 0.
    int Add(TBitmap* image, TBitmap* mask);
    int AddMasked(TBitmap* image, TColor maskColor);
    int AddIcon(TIcon* icon);
    void Insert(int index, TBitmap* image, TBitmap* mask);
    void Replace(int index, TBitmap* image, TBitmap* mask);
    void Delete(int index);
    void Clear();

    // The image drawn on a bitmap of the list's size.
    void GetBitmap(int index, TBitmap* image);
    void GetIcon(int index, TIcon* icon);

    // Draws with the list's DrawingStyle and ImageType; through DoDraw.
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled = true);
    void Draw(TCanvas* canvas, int x, int y, int index, TDrawingStyle style, TImageType type, bool enabled);

    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    void Assign(const TPersistent* source) override;

    // Stored image data: nothing is read or written (forms are built in code).
    virtual void ReadData(TStream&) {}
    virtual void WriteData(TStream&) {}

    TNotifyEvent OnChange;
    // Counts the changes to the images (also those inside an update): a
    // user that keeps pictures made from the list compares it with the
    // count it made them at.
    unsigned ChangeStamp() const { return changeStamp_; }

protected:
    virtual void DoDraw(int index, TCanvas* canvas, int x, int y, UINT style, bool enabled);
    // Fires OnChange (once at the end of an update).
    virtual void Change();
    void FreeHandle();

private:
    void CreateList();
    void CheckIndex(int index) const;

    // Owned unless ShareImages is set when it is freed (then it is let go).
    UniqueImageList handle_;
    int width_ = 16;
    int height_ = 16;
    bool shareImages_ = false;
    bool masked_ = true;
    TColorDepth colorDepth_ = cd32Bit;
    int allocBy_ = 4;
    TColor bkColor_ = clNone;
    TColor blendColor_ = clNone;
    TDrawingStyle drawingStyle_ = dsNormal;
    TImageType imageType_ = itImage;
    int updateCount_ = 0;
    bool changed_ = false;
    unsigned changeStamp_ = 0;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
};

// COLORREF for an image list call: clNone -> CLR_NONE, clDefault -> CLR_DEFAULT.
COLORREF ImageListColor(TColor color);
// The reverse.
TColor ColorFromImageList(COLORREF color);
