// An image list that keeps its images' files (PNG or icon) as bytes, so that
// images with an alpha channel draw with per-pixel blending; the system
// list behind it is rebuilt from them for ordinary consumers. Also the
// drawing of one state of a glyph strip and the standard glyph list.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/core/Collection.h"
#include "toolkit/core/Streams.h"
#include "toolkit/graphics/ImageList.h"

class TBitmap;
class TsAlphaImageList;

enum TsImageFormat { ifPNG, ifICO };

class TsImgListItem : public TCollectionItem {
public:
    explicit TsImgListItem(TCollection* collection);

    void Assign(const TPersistent* source) override;

    TsImageFormat ImageFormat() const { return FImageFormat; }
    void SetImageFormat(TsImageFormat value) { FImageFormat = value; }
    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value) { FPixelFormat = value; }

    // The image file's bytes.
    std::unique_ptr<TMemoryStream> ImgData = std::make_unique<TMemoryStream>();

protected:
    void AssignTo(TPersistent* dest) const override;

private:
    TsImageFormat FImageFormat = ifPNG;
    TPixelFormat FPixelFormat = pf32bit;
};

class TsImgListItems : public TCollection {
public:
    explicit TsImgListItems(TsAlphaImageList* owner);
    TsImgListItem* Items(int index) const { return ItemAs<TsImgListItem>(index); }
    TsImgListItem* Add() { return static_cast<TsImgListItem*>(TCollection::Add()); }
};

class TsAlphaImageList : public TImageList {
public:
    explicit TsAlphaImageList(TComponent* owner = nullptr);
    TsAlphaImageList(int width, int height, TComponent* owner = nullptr);
    ~TsAlphaImageList() override;

    TsImgListItems* Items() const { return FItems.get(); }
    void SetItems(const TsImgListItems* value) { FItems->Assign(value); }

    // Rebuilds the system list from the items.
    void GenerateStdList();
    // The 32-bit picture of image index; False for a bad index or without a list.
    bool GetBitmap32(int index, TBitmap* image);
    // Adds a PNG or icon file; shows a message box when it is not one.
    void LoadFromFile(const std::wstring& fileName);
    void CopyImages(const TsAlphaImageList* imgList);
    void Assign(const TPersistent* source) override;
    // The size of the given system list's icons.
    void SetNewDimensions(HIMAGELIST value);
    void AcBeginUpdate() { AcChanging = true; }
    void AcEndUpdate(bool doChange);

    // Called once the component is built (and after loading).
    void AfterConstruction();
    void Loaded() override;

    bool StdListIsGenerated = false;
    bool AcChanging = false;
    // Keep the item data after the system list is built (and draw PNG items from it).
    bool DoubleData = true;

protected:
    void AssignTo(TPersistent* dest) const override;
    void DoDraw(int index, TCanvas* canvas, int x, int y, UINT style, bool enabled) override;
    void Change() override;

private:
    bool KeepData() const { return DoubleData; }
    bool TryLoadFromFile(const std::wstring& fileName);
    void CopyFrom(const TsAlphaImageList* source);
    void RestoreSystemAlpha();

    std::unique_ptr<TsImgListItems> FItems;
};

// Draws state `state` of image index (a strip of stateCount cells) into a
// 32-bit bitmap at (x, y); size receives the cell size.
void DrawImageListGlyph(TCustomImageList* imgList, TBitmap* dstBmp, int x, int y, int index, int transparency,
                        TColor tintColor, int state, int stateCount, bool reflected, SIZE& size);
int ScreenBitsPerPixel();

// Where a 32-bit bitmap has no alpha at all, the pixels of another colour
// than the bottom-left one become opaque.
void RestoreMissingAlpha(TBitmap* bmp);

// The standard glyph list: five 48 x 16 strips from the RCDATA resources
// "SF", "SR", "SD", "SE", "SC".
TsAlphaImageList* StandardGlyphList();
void InitializeStandardGlyphs();
void FinalizeStandardGlyphs();
