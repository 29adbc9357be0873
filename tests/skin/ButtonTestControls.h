// Test-only toolkit buttons the toolkit lacks, known to the button hooks by
// their class names and read through what they publish: "TBitBtn" (a glyph
// strip with its layout) and "TButton" (an image list with an image index per
// state, the image's alignment and margins). Both are the standard "BUTTON"
// under the toolkit class name, as other libraries make theirs.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/DrawHelpers.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/WinControl.h"

namespace buttontest {

// Reports the class name TBitBtn and publishes a glyph bitmap and four ordinal values under the
// names in kBitBtnProps. The window underneath is an ordinary push button (see CreateParams).
class TBitBtn : public TWinControl {
public:
    using TWinControl::TWinControl;
    // The class name is what the button hooks match on, so it must stay exactly TBitBtn.
    std::wstring ClassName() const override { return L"TBitBtn"; }

    // The bitmap is created with the control and owned by it, so this returns a non-null pointer
    // unless glyph is reset or moved out.
    TBitmap* Glyph() const { return glyph.get(); }
    int NumGlyphs() const { return numGlyphs; }
    void SetNumGlyphs(int v) { numGlyphs = v; }
    int Layout() const { return layout; }
    void SetLayout(int v) { layout = v; }
    int Margin() const { return margin; }
    void SetMargin(int v) { margin = v; }
    int Spacing() const { return spacing; }
    void SetSpacing(int v) { spacing = v; }

    // The fields are public, so tests can set them directly as well as through the published
    // setters.
    std::unique_ptr<TBitmap> glyph = std::make_unique<TBitmap>();
    int numGlyphs = 1;
    int layout = blGlyphLeft;
    int margin = -1;
    int spacing = 4;

    // PropTable hands every instance this one static table, so all TBitBtn objects publish the
    // same property list.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    // Keeps the base parameters, then makes the window a subclass of the system BUTTON class with
    // BS_PUSHBUTTON added, so Windows draws and handles it as a push button.
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        p.SubClassName = L"BUTTON";
        p.Style |= BS_PUSHBUTTON;
    }
};
// Glyph has only a getter. A reader changes the bitmap in place, since no setter can replace it.
// The other four pair a getter with a setter.
inline const TPropInfo kBitBtnProps[] = {ObjProp<&TBitBtn::Glyph>(L"Glyph"),
                                         OrdProp<&TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs>(L"NumGlyphs"),
                                         OrdProp<&TBitBtn::Layout, &TBitBtn::SetLayout>(L"Layout"),
                                         OrdProp<&TBitBtn::Margin, &TBitBtn::SetMargin>(L"Margin"),
                                         OrdProp<&TBitBtn::Spacing, &TBitBtn::SetSpacing>(L"Spacing")};
// Defined inline in the header, so every test unit that includes it shares one definition without
// a duplicate-symbol error.
inline const TPropTable TBitBtn::ClassProps{nullptr, kBitBtnProps};

// The margins around a button's image.
class TImageMargins : public TPersistent {
public:
    int Left() const { return left; }
    void SetLeft(int v) { left = v; }
    int Top() const { return top; }
    void SetTop(int v) { top = v; }
    int Right() const { return right; }
    void SetRight(int v) { right = v; }
    int Bottom() const { return bottom; }
    void SetBottom(int v) { bottom = v; }
    // All four margins start at 0, and their ordinal properties in kImageMarginsProps read and
    // write these fields.
    int left = 0, top = 0, right = 0, bottom = 0;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};
inline const TPropInfo kImageMarginsProps[] = {OrdProp<&TImageMargins::Left, &TImageMargins::SetLeft>(L"Left"),
                                               OrdProp<&TImageMargins::Top, &TImageMargins::SetTop>(L"Top"),
                                               OrdProp<&TImageMargins::Right, &TImageMargins::SetRight>(L"Right"),
                                               OrdProp<&TImageMargins::Bottom, &TImageMargins::SetBottom>(L"Bottom")};
inline const TPropTable TImageMargins::ClassProps{nullptr, kImageMarginsProps};

// Reports the class name TButton and publishes an image list, one image index per button state,
// the image alignment and a margins object. Like TBitBtn, it is a plain BUTTON window underneath.
class TButton : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::wstring ClassName() const override { return L"TButton"; }

    TCustomImageList* Images() const { return images; }
    int ImageIndex() const { return imageIndex; }
    void SetImageIndex(int v) { imageIndex = v; }
    int HotImageIndex() const { return hotImageIndex; }
    void SetHotImageIndex(int v) { hotImageIndex = v; }
    int PressedImageIndex() const { return pressedImageIndex; }
    void SetPressedImageIndex(int v) { pressedImageIndex = v; }
    int SelectedImageIndex() const { return selectedImageIndex; }
    void SetSelectedImageIndex(int v) { selectedImageIndex = v; }
    int DisabledImageIndex() const { return disabledImageIndex; }
    void SetDisabledImageIndex(int v) { disabledImageIndex = v; }
    int ImageAlignment() const { return imageAlignment; }
    void SetImageAlignment(int v) { imageAlignment = v; }
    TImageMargins* ImageMargins() const { return margins.get(); }

    // Nothing here frees or tracks the list. Whoever sets it must keep it alive while the button
    // can still be read, and nullptr means no list is attached.
    TCustomImageList* images = nullptr;  // not owned
    // Every state index starts at -1, which lies outside any image list's range.
    int imageIndex = -1, hotImageIndex = -1, pressedImageIndex = -1, selectedImageIndex = -1, disabledImageIndex = -1;
    int imageAlignment = 0;  // iaLeft
    // The margins object belongs to the button and lives as long as it does, so ImageMargins never
    // returns null unless margins is reset.
    std::unique_ptr<TImageMargins> margins = std::make_unique<TImageMargins>();

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    // Same window parameters as TBitBtn: a BUTTON subclass with BS_PUSHBUTTON.
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        p.SubClassName = L"BUTTON";
        p.Style |= BS_PUSHBUTTON;
    }
};
// Images and ImageMargins are read-only object properties. The list pointer and the margins object
// can only be changed through their fields or the margins' own setters.
inline const TPropInfo kButtonProps[] = {
    ObjProp<&TButton::Images>(L"Images"),
    OrdProp<&TButton::ImageIndex, &TButton::SetImageIndex>(L"ImageIndex"),
    OrdProp<&TButton::HotImageIndex, &TButton::SetHotImageIndex>(L"HotImageIndex"),
    OrdProp<&TButton::PressedImageIndex, &TButton::SetPressedImageIndex>(L"PressedImageIndex"),
    OrdProp<&TButton::SelectedImageIndex, &TButton::SetSelectedImageIndex>(L"SelectedImageIndex"),
    OrdProp<&TButton::DisabledImageIndex, &TButton::SetDisabledImageIndex>(L"DisabledImageIndex"),
    OrdProp<&TButton::ImageAlignment, &TButton::SetImageAlignment>(L"ImageAlignment"),
    ObjProp<&TButton::ImageMargins>(L"ImageMargins")};
inline const TPropTable TButton::ClassProps{nullptr, kButtonProps};

}  // namespace buttontest
