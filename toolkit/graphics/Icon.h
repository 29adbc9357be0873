// An icon picture: an HICON, read from and written to the .ico format.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/Graphic.h"

class TIcon : public TGraphic {
public:
    TIcon();
    ~TIcon() override;

    bool Empty() const override { return !handle_ && data_.empty(); }
    int Width() const override { return width_; }
    // Before loading: the size to pick from a file with several images.
    void SetWidth(int width) override;
    int Height() const override { return height_; }
    void SetHeight(int height) override;
    bool Transparent() const override { return true; }

    // The icon handle; the picture keeps owning it.
    HICON Handle() const { return handle_.get(); }
    // Takes the icon over.
    void SetHandle(HICON icon);
    // Gives the icon to the caller; the picture is empty afterwards.
    HICON ReleaseHandle();

    void Draw(TCanvas* canvas, const RECT& r) override;
    // An .ico file: the image closest to the requested size (the system icon
    // size by default) with the most colours.
    void LoadFromStream(TStream& stream) override;
    // The file that was loaded, or a single 32-bit image made from the handle.
    void SaveToStream(TStream& stream) override;

    void Assign(const TPersistent* source) override;
    std::unique_ptr<TGraphic> NewGraphic() const override { return std::make_unique<TIcon>(); }

private:
    void FreeIcon();

    UniqueIcon handle_;
    int width_;
    int height_;
    std::vector<uint8_t> data_;  // the .ico file the icon came from
};
