// The caption glow of a frame cache read back: the glow's left wing (the
// columns left of the caption text and of its plate) is looked for against
// the picture PaintTextGlow makes for the same text, font and flags over
// the plain title band.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/PixelRows.h"
#include "imaging/TextGlow.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GraphicsObjects.h"

namespace captionglow {

// Glow of one size and colour on the named sections, both states, and the
// skin's left margin of the caption, for the scope's life.
class GlowScope {
public:
    GlowScope(TsSkinManager* manager, std::vector<std::wstring> sections, uint8_t size, TColor color, int16_t margin)
        : manager_(manager), margin_(manager->SkinData->BILeftMargin) {
        for (const std::wstring& name : sections) {
            const int index = manager->GetSkinIndex(name);
            if (!manager->IsValidSkinIndex(index)) continue;
            TsGeneralData& gd = manager->gd[static_cast<size_t>(index)];
            saved_.push_back(Saved{index, gd.GlowSize, gd.HotGlowSize, gd.GlowColor, gd.HotGlowColor});
            gd.GlowSize = gd.HotGlowSize = size;
            gd.GlowColor = gd.HotGlowColor = color;
        }
        manager->SkinData->BILeftMargin = margin;
    }
    ~GlowScope() {
        for (const Saved& s : saved_) {
            TsGeneralData& gd = manager_->gd[static_cast<size_t>(s.index)];
            gd.GlowSize = s.size;
            gd.HotGlowSize = s.hotSize;
            gd.GlowColor = s.color;
            gd.HotGlowColor = s.hotColor;
        }
        manager_->SkinData->BILeftMargin = margin_;
    }
    GlowScope(const GlowScope&) = delete;
    GlowScope& operator=(const GlowScope&) = delete;

private:
    struct Saved {
        int index;
        uint8_t size, hotSize;
        TColor color, hotColor;
    };
    TsSkinManager* manager_;
    int16_t margin_;
    std::vector<Saved> saved_;
};

// The glow PaintTextGlow paints for text (in the font setFont gives a
// canvas font) with flags, directions, size and colour over the plain band:
// the text at the left of a room 40 pixels wider than it, the room starting
// size + 4 pixels into the picture.
inline std::unique_ptr<TBitmap> GlowPicture(const std::function<void(TFont*)>& setFont, const std::wstring& text,
                                            UINT flags, uint8_t directions, int size, TColor band, TColor glow) {
    auto probe = CreateBmp32(8, 8);
    setFont(probe->Canvas()->Font());
    SIZE extent{};
    GetTextExtentPoint32W(probe->Canvas()->Handle(), text.c_str(), static_cast<int>(text.size()), &extent);
    const int margin = size + 4;
    auto picture = CreateBmp32(extent.cx + 40 + 2 * margin, extent.cy + 2 * margin);
    setFont(picture->Canvas()->Font());
    FillRect32(picture.get(), RECT{0, 0, picture->Width(), picture->Height()}, band);
    const RECT room{margin, margin, margin + extent.cx + 40, margin + extent.cy};
    std::unique_ptr<TBitmap> mask;
    PaintTextGlow(picture.get(), text, room, flags, directions, size, glow, mask);
    return picture;
}

// Whether bmp holds, at some place, the columns 0 .. wing - 1 of picture
// on its rows top .. bottom - 1, at least a dozen of the compared pixels
// glowing (other than band).
inline bool WingFound(TBitmap* bmp, TBitmap* picture, int wing, uint32_t band, int top, int bottom) {
    Rows32 in(bmp), want(picture);
    const int ph = want.Height();
    for (int oy = top - ph; oy < bottom; ++oy)
        for (int ox = 0; ox + wing <= in.Width(); ++ox) {
            int glowing = 0;
            bool same = true;
            for (int y = std::max(0, top - oy); same && y < ph && oy + y < bottom; ++y) {
                if (oy + y >= in.Height()) break;
                const uint32_t* w = want.Row(y);
                const uint32_t* h = in.Row(oy + y) + ox;
                for (int x = 0; x < wing; ++x) {
                    if ((w[x] & 0xFFFFFF) != (h[x] & 0xFFFFFF)) {
                        same = false;
                        break;
                    }
                    glowing += (w[x] & 0xFFFFFF) != band;
                }
            }
            if (same && glowing >= 12) return true;
        }
    return false;
}

}  // namespace captionglow
