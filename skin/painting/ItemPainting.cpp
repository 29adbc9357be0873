// Skin item painting (see ItemPainting.h): the section's values are chosen
// once, the content (texture, gradient, colour share) is painted into an
// area, and the transparency decides whether that area is R itself or a
// work bitmap blended over the parent's background.
#include "skin/painting/ItemPainting.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/Gradients.h"
#include "imaging/acntUtils.h"
#include "imaging/sGraphUtils.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/TexturePainting.h"
#include "toolkit/core/SmallerLarger.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/JPEGImage.h"
#include "toolkit/windows/Control.h"
#include "toolkit/windows/Forms.h"

namespace {

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

bool InsideBitmap(const RECT& r, TBitmap* bmp) {
    return r.left >= 0 && r.top >= 0 && r.right <= bmp->Width() && r.bottom <= bmp->Height();
}

TCacheInfo Moved(TCacheInfo ci, POINT by) {
    ci.X += by.x;
    ci.Y += by.y;
    return ci;
}

bool IsKeyColor(TColor c) { return (c & 0xFFFFFF) == clFuchsia; }

// The two work bitmaps of this thread (content and gradient), kept between
// calls and only ever grown: a full-screen item is painted many times a
// second while a window is resized.
thread_local std::unique_ptr<TBitmap> workBitmaps[2];

TBitmap* WorkBitmap(int slot, int w, int h) {
    auto& bmp = workBitmaps[slot];
    if (!bmp || bmp->Width() < w || bmp->Height() < h)
        bmp = CreateBmp32(LargerOf(w, bmp ? bmp->Width() : 0), LargerOf(h, bmp ? bmp->Height() : 0));
    return bmp.get();
}

// The rows of a 32-bit DIB, found once (either row order).
class Rows {
public:
    explicit Rows(TBitmap* bmp) : top_(static_cast<uint8_t*>(bmp->ScanLine(0))) {
        if (bmp->Height() > 1) step_ = static_cast<uint8_t*>(bmp->ScanLine(1)) - top_;
    }
    uint32_t* operator[](int y) const { return reinterpret_cast<uint32_t*>(top_ + step_ * y); }

private:
    uint8_t* top_;
    ptrdiff_t step_ = 0;
};

// Copies a w x h block from (sx, sy) of src to (dx, dy) of dst, cut to both
// bitmaps.
void CopyBlock(TBitmap* dst, int dx, int dy, TBitmap* src, int sx, int sy, int w, int h) {
    if (!dst || !src || dst->PixelFormat() != pf32bit || src->PixelFormat() != pf32bit) return;
    const int shiftX = LargerOf(0, -SmallerOf(dx, sx)), shiftY = LargerOf(0, -SmallerOf(dy, sy));
    dx += shiftX, sx += shiftX, w -= shiftX;
    dy += shiftY, sy += shiftY, h -= shiftY;
    w = SmallerOf(w, SmallerOf(dst->Width() - dx, src->Width() - sx));
    h = SmallerOf(h, SmallerOf(dst->Height() - dy, src->Height() - sy));
    if (w < 1 || h < 1) return;
    const Rows to(dst), from(src);
    for (int k = 0; k < h; ++k) std::memcpy(to[dy + k] + dx, from[sy + k] + sx, static_cast<size_t>(w) * 4);
}

// What a section paints for one state.
struct ItemValues {
    TColor color = 0;
    int transparency = 0;
    int image = 0;                       // texture share
    int gradient = 0;                    // gradient share
    const TsGradArray* steps = nullptr;  // null: no gradient (the colour instead)
    const TsMaskData* mask = nullptr;    // the texture as a mask entry
    TJPEGImage* pattern = nullptr;       // or as a pattern picture
};

const TsMaskData* MaskAt(TsSkinManager* manager, int index) {
    return manager->IsValidImgIndex(index) ? &manager->ma[static_cast<size_t>(index)] : nullptr;
}

// The section's colour, shares and gradient for the state (normal for 0,
// hot otherwise); the texture is left to the caller.
ItemValues SectionValues(const TsGeneralData& gd, int state) {
    ItemValues v;
    const bool hot = state != 0;
    v.color = hot ? gd.HotColor : gd.Color;
    v.transparency = hot ? gd.HotTransparency : gd.Transparency;
    v.image = hot ? gd.HotImagePercent : gd.ImagePercent;
    v.gradient = hot ? gd.HotGradientPercent : gd.GradientPercent;
    const TsGradSteps& steps = hot ? gd.HotGradientArray : gd.GradientArray;
    // The loader reads a missing GRADIENTDATA as " ": the steps tell.
    if (v.gradient != 0 && steps && !steps->empty()) v.steps = steps.get();
    if (v.transparency == 100) v.image = v.gradient = 0;
    return v;
}

// Fills area of bmp with the gradient, or with the colour when there is none.
void GradientOrColor(TBitmap* bmp, const RECT& area, const ItemValues& v) {
    if (v.steps)
        PaintGradient(bmp, area, *v.steps, 0);
    else
        FillRect32(bmp, area, v.color);
}

// What the content leaves to the pass that blends it over the background
// (so that the work bitmap is read once): the gradient of work slot 1 over
// the texture, then the colour share.
struct Deferred {
    bool gradient = false;
    uint8_t textureWeight = 0;
    int share = 0;  // percent of the pixel kept, 0: no colour share
    TColor color = 0;
};

// Steps 2 to 4 of the content: texture (the rest of the area in the
// colour), gradient over it, colour share. ci is the background as seen
// from bmp's origin (for the key pixels of a masked texture). With defer,
// the gradient blend and the colour share are left to the caller.
void PaintContent(TBitmap* bmp, const RECT& area, const ItemValues& v, const TCacheInfo& ci, Deferred* defer) {
    const int w = Width(area), h = Height(area);
    bool textured = false;
    if (v.image > 0) {
        RECT rest = area;
        if (v.pattern) {
            DrawTexture(bmp->Canvas(), rest, v.pattern, TsMaskData{}, 0);
            textured = true;
        } else if (v.mask && v.mask->MaskType > 0) {
            // The masked tiles blend with what lies under them, and mode 0
            // leaves the strip below the last whole row: the colour first.
            FillRect32(bmp, area, v.color);
            DrawMaskedTexture(bmp, rest, ci, *v.mask, static_cast<uint8_t>(v.mask->DrawMode));
            textured = true;
        } else if (v.mask) {
            DrawTexture(bmp->Canvas(), rest, nullptr, *v.mask, static_cast<uint8_t>(v.mask->DrawMode));
            textured = true;
        }
        GdiFlush();
        if (rest.left != -1 || rest.top != -1 || rest.right != -1 || rest.bottom != -1) FillRect32(bmp, rest, v.color);
    }
    if (v.gradient > 0) {
        if (textured) {
            TBitmap* grad = WorkBitmap(1, w, h);
            GradientOrColor(grad, {0, 0, w, h}, v);
            const auto weight = static_cast<uint8_t>(SmallerOf(255, v.image * 255 / 100));
            if (defer) {
                defer->gradient = true;
                defer->textureWeight = weight;
            } else {
                BlendBitmapAt(bmp, grad, weight, {0, 0, w, h}, {area.left, area.top});
            }
        } else {
            GradientOrColor(bmp, area, v);
        }
    }
    const int shares = v.image + v.gradient;
    if (shares == 0) {
        FillRect32(bmp, area, v.color);
    } else if (shares < 100) {
        if (defer) {
            defer->share = shares;
            defer->color = v.color;
        } else {
            BlendColorRect(bmp, area, shares, v.color);
        }
    }
}

// The gradient mixed straight into the texture (step 1), when it applies.
bool PaintShortcut(TBitmap* bmp, const RECT& area, const ItemValues& v) {
    if (v.image + v.gradient != 100 || v.gradient < 1 || v.gradient > 99 || !v.mask) return false;
    // Plain entries only: a blending mask's lower half is no picture.
    if (v.mask->MaskType != 0 || v.mask->DrawMode != 0) return false;
    if (!v.steps || (*v.steps)[0].Mode1 == 2) return false;
    TBitmap* texture = v.mask->Bmp;
    if (!texture)
        if (auto* manager = dynamic_cast<TsSkinManager*>(v.mask->Manager)) texture = manager->MasterBitmap.get();
    if (!texture) return false;
    PaintGradientOnTexture(bmp, area, *v.steps, texture, v.mask->R, v.image * 255 / 100);
    return true;
}

// (d * a + s * (255 - a) + 127) shr 8 on each of the four bytes, as
// BlendBitmapAt blends; two bytes at a time, which cannot carry over.
inline uint32_t SumPixel(uint32_t d, uint32_t s, uint32_t a) {
    const uint32_t b = 255 - a;
    const uint32_t even = (((d & 0x00FF00FFu) * a + (s & 0x00FF00FFu) * b + 0x007F007Fu) >> 8) & 0x00FF00FFu;
    const uint32_t odd =
        ((((d >> 8) & 0x00FF00FFu) * a + ((s >> 8) & 0x00FF00FFu) * b + 0x007F007Fu) >> 8) & 0x00FF00FFu;
    return even | (odd << 8);
}

// BlendColorRect's rounding, one table per colour channel (blue first).
struct ShareTable {
    uint8_t channel[3][256];
    ShareTable(int percent, TColor color) {
        const uint32_t c = static_cast<uint32_t>(ColorToRGB(color));
        const double p = percent / 100.0;
        const int values[3] = {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                               static_cast<int>(c & 0xFF)};
        for (int ch = 0; ch < 3; ++ch)
            for (int v = 0; v < 256; ++v)
                channel[ch][v] =
                    static_cast<uint8_t>(std::clamp(std::nearbyint(p * v + (1 - p) * values[ch]), 0.0, 255.0));
    }
    uint32_t operator()(uint32_t p) const {
        return (p & 0xFF000000u) | static_cast<uint32_t>(channel[2][(p >> 16) & 0xFF]) << 16 |
               static_cast<uint32_t>(channel[1][(p >> 8) & 0xFF]) << 8 | channel[0][p & 0xFF];
    }
};

// The content of work (R's size, from its origin) over the background in
// R of bmp, the background keeping weight a: the same pixels as putting
// the background into R (its colour, or its bitmap read at R's place, or
// what bmp holds when it is the background itself) and blending work over
// it with BlendBitmapAt after the deferred steps, in one pass.
void BlendOverBackground(TBitmap* bmp, const RECT& r, TBitmap* work, const Deferred& deferred, const TCacheInfo& ci,
                         POINT offset, uint32_t a) {
    const int left = LargerOf(r.left, 0), right = SmallerOf(r.right, bmp->Width());
    const int top = LargerOf(r.top, 0), bottom = SmallerOf(r.bottom, bmp->Height());
    if (left >= right || top >= bottom) return;
    TBitmap* bg = ci.Ready && ci.Bmp && ci.Bmp != bmp && ci.Bmp->PixelFormat() == pf32bit ? ci.Bmp : nullptr;
    const uint32_t fill = static_cast<uint32_t>(SwapRedBlue(ColorToRGB(ci.FillColor))) | 0xFF000000u;
    const Rows dst(bmp), src(work);
    const Rows grad(deferred.gradient ? WorkBitmap(1, 1, 1) : work);
    const Rows back(bg ? bg : bmp);
    std::unique_ptr<ShareTable> share;
    if (deferred.share > 0) share = std::make_unique<ShareTable>(deferred.share, deferred.color);
    const int bx0 = ci.X + offset.x, by0 = ci.Y + offset.y;
    for (int y = top; y < bottom; ++y) {
        uint32_t* d = dst[y];
        const uint32_t* s = src[y - r.top] - r.left;
        const uint32_t* g = grad[y - r.top] - r.left;
        // The columns of this row that the background bitmap holds.
        const int by = by0 + y;
        const bool bgRow = bg && by >= 0 && by < bg->Height();
        const uint32_t* b = bgRow ? back[by] + bx0 : nullptr;
        const int bgLeft = bgRow ? LargerOf(left, -bx0) : right;
        const int bgRight = bgRow ? SmallerOf(right, bg->Width() - bx0) : right;
        for (int x = left; x < right; ++x) {
            uint32_t v = s[x];
            if (deferred.gradient) v = SumPixel(v, g[x], deferred.textureWeight);
            if (share) v = (*share)(v);
            uint32_t under = d[x];
            if (!ci.Ready)
                under = fill;
            else if (x >= bgLeft && x < bgRight)
                under = b[x];
            d[x] = SumPixel(under, v, a);
        }
    }
}

// The background put into R: the colour, or the bitmap read at R's place.
void PutBackground(TBitmap* bmp, const RECT& r, const TCacheInfo& ci, POINT offset) {
    if (!ci.Ready) {
        FillRect32(bmp, r, ColorToRGB(ci.FillColor));
    } else if (ci.Bmp && ci.Bmp != bmp) {
        CopyBlock(bmp, r.left, r.top, ci.Bmp, ci.X + offset.x + r.left, ci.Y + offset.y + r.top, Width(r), Height(r));
    }
}

// The content painted into a work bitmap of R's size and blended over the
// background in R, which keeps weight transparency * 255 div 100.
template <class Content>
void OverBackground(TBitmap* bmp, const RECT& r, const TCacheInfo& ci, POINT offset, int transparency,
                    Content&& content) {
    const int w = Width(r), h = Height(r);
    TBitmap* work = WorkBitmap(0, w, h);
    Deferred deferred;
    content(work, RECT{0, 0, w, h}, Moved(ci, {offset.x + r.left, offset.y + r.top}), &deferred);
    BlendOverBackground(bmp, r, work, deferred, ci, offset,
                        static_cast<uint32_t>(std::clamp(transparency * 255 / 100, 0, 255)));
}

int LimitState(const TsGeneralData& gd, int state) { return std::clamp(state, 0, LargerOf(gd.States - 1, 0)); }

// The four corner images of a section at R's corners, over Bmp itself.
void PaintCornerImages(TsSkinManager* manager, const TsGeneralData& gd, int state, const RECT& r, TBitmap* bmp) {
    const TCacheInfo self = MakeCacheInfo(bmp, 0, 0);
    auto corner = [&](int index, bool right, bool bottom) {
        const TsMaskData* md = MaskAt(manager, index);
        if (!md) return;
        const POINT at{right ? r.right - MaskStateWidth(*md) : r.left,
                       bottom ? r.bottom - MaskStateHeight(*md) : r.top};
        PaintMaskGlyph(bmp, at, state, 1, *md, self);
    };
    corner(gd.ImgTL, false, false);
    corner(gd.ImgTR, true, false);
    corner(gd.ImgBL, false, true);
    corner(gd.ImgBR, true, true);
}

}  // namespace

void PaintItemBackground(int SkinIndex, const std::wstring& SkinSection, const TCacheInfo& CacheInfo, int State,
                         const RECT& R, POINT Offset, TBitmap* Bmp, TsSkinManager* Manager, int Texture, int HotTexture,
                         TColor CustomColor) {
    if (!Manager) Manager = DefaultSkinManager;
    if (!Manager || !Bmp || !Manager->IsValidSkinIndex(SkinIndex) || Width(R) < 1 || Height(R) < 1) return;
    const TsGeneralData& gd = Manager->gd[static_cast<size_t>(SkinIndex)];
    ItemValues v;
    if (IsKeyColor(CustomColor)) {
        v = SectionValues(gd, State);
        if (v.transparency != 100 && v.image > 0) {
            // A caller's texture is taken only when it is a plain entry;
            // otherwise the section's named one, then its pattern picture.
            const int given = State == 0 ? Texture : HotTexture;
            const TsMaskData* md = MaskAt(Manager, given);
            const std::wstring name = State == 0 ? L"PATTERN" : L"HOTPATTERN";
            if (md && md->MaskType == 0) {
                v.mask = md;
            } else {
                if (given == -1) v.mask = MaskAt(Manager, Manager->GetMaskIndex(SkinIndex, SkinSection, name));
                if (!v.mask) {
                    const int p = Manager->GetPatternIndex(SkinIndex, SkinSection, name);
                    if (p >= 0 && p < static_cast<int>(Manager->pa.size()))
                        v.pattern = Manager->pa[static_cast<size_t>(p)].Img;
                }
            }
        }
    } else {
        v.color = ColorToRGB(CustomColor);
    }

    const int t = v.transparency;
    const bool noBackground = !CacheInfo.Ready && IsKeyColor(CacheInfo.FillColor);
    auto content = [&](TBitmap* bmp, const RECT& area, const TCacheInfo& ci, Deferred* defer) {
        if (PaintShortcut(bmp, area, v)) return;
        if (v.image + v.gradient == 0 && !ci.Ready && t >= 1 && t <= 99 && !IsKeyColor(ci.FillColor)) {
            // A colour-only section over a background colour: the colours
            // mixed. With no background known the fill colour is the
            // clFuchsia marker, and the section's colour stays alone.
            FillRect32(bmp, area, MixColors(v.color, ColorToRGB(ci.FillColor), t / 100.0));
            return;
        }
        PaintContent(bmp, area, v, ci, defer);
    };
    if (noBackground || t == 0) {
        content(Bmp, R, Moved(CacheInfo, Offset), nullptr);
    } else if (t == 100) {
        PutBackground(Bmp, R, CacheInfo, Offset);
    } else if (CacheInfo.Ready || v.image + v.gradient != 0) {
        OverBackground(Bmp, R, CacheInfo, Offset, t, content);
    } else {
        FillRect32(Bmp, R, MixColors(ColorToRGB(CacheInfo.FillColor), v.color, t / 100.0));
    }

    if (State == 0) {
        const TsMaskData* md = MaskAt(Manager, Texture != -1 ? Texture : HotTexture);
        if (md && md->MaskType > 0 && md->DrawMode == 10) {
            RECT r = R;
            DrawMaskedTexture(Bmp, r, Moved(CacheInfo, Offset), *md, 10);
        }
    }
}

void PaintControlBackground(TsCommonData* CommonData, const TCacheInfo& CacheInfo, int State, const RECT& R,
                            POINT Offset, TBitmap* Bmp) {
    if (!CommonData) return;
    TsSkinManager* manager = CommonData->SkinManager();
    if (!manager || !manager->IsValidSkinIndex(CommonData->SkinIndex)) return;
    TColor custom = clFuchsia;
    if (CommonData->FCustomColor) {
        if (TCustomForm* form = ProviderFormOf(CommonData->FOwnerObject))
            custom = ColorToRGB(form->Color());
        else if (CommonData->FOwnerControl)
            custom = ColorToRGB(CommonData->FOwnerControl->Color());
    }
    const TsGeneralData& gd = manager->gd[static_cast<size_t>(CommonData->SkinIndex)];
    PaintItemBackground(CommonData->SkinIndex, CommonData->FSkinSection, CacheInfo, LimitState(gd, State), R, Offset,
                        Bmp, manager, CommonData->Texture, CommonData->HotTexture, custom);
}

void PaintItemBackgroundByIndexes(int SkinIndex, int Texture, int HotTexture, const TCacheInfo& CacheInfo, int State,
                                  const RECT& R, POINT Offset, TBitmap* Bmp, TsSkinManager* Manager) {
    if (!DefaultSkinManager) return;
    if (!Manager) Manager = DefaultSkinManager;
    if (!Bmp || !Manager->IsValidSkinIndex(SkinIndex) || Width(R) < 1 || Height(R) < 1) return;
    ItemValues v = SectionValues(Manager->gd[static_cast<size_t>(SkinIndex)], State);
    if (v.transparency != 100 && v.image > 0) {
        // As the named form takes a caller's index: plain entries only.
        const TsMaskData* md = MaskAt(Manager, State == 0 ? Texture : HotTexture);
        if (md && md->MaskType == 0) v.mask = md;
    }
    const int t = v.transparency;
    auto content = [&](TBitmap* bmp, const RECT& area, const TCacheInfo& ci, Deferred* defer) {
        if (v.image + v.gradient == 0) {
            FillRect32(bmp, area, !ci.Ready && t == 100 ? ColorToRGB(ci.FillColor) : v.color);
            return;
        }
        PaintContent(bmp, area, v, ci, defer);
    };
    if (!CacheInfo.Ready || t == 0) {
        content(Bmp, R, Moved(CacheInfo, Offset), nullptr);
    } else if (t == 100) {
        PutBackground(Bmp, R, CacheInfo, Offset);
    } else {
        OverBackground(Bmp, R, CacheInfo, Offset, t, content);
    }
}

void PaintItemToBitmap(int SkinIndex, const std::wstring& SkinSection, const TCacheInfo& CacheInfo, int State,
                       const RECT& R, POINT Offset, TBitmap* Bmp, TsSkinManager* Manager, int Texture, int HotTexture) {
    if (!Manager) Manager = DefaultSkinManager;
    if (!Bmp || Width(R) < 1 || Height(R) < 1 || !Manager || !Manager->IsValidSkinIndex(SkinIndex) ||
        !InsideBitmap(R, Bmp))
        return;
    const TsGeneralData& gd = Manager->gd[static_cast<size_t>(SkinIndex)];
    State = LimitState(gd, State);
    PaintItemBackground(SkinIndex, SkinSection, CacheInfo, State, R, Offset, Bmp, Manager, Texture, HotTexture);
    PaintCornerImages(Manager, gd, State, R, Bmp);
    if (const TsMaskData* border = MaskAt(Manager, gd.BorderIndex))
        DrawMaskRect(Bmp, R, Moved(CacheInfo, Offset), *border, State, true);
}

void PaintItemToDC(int SkinIndex, const std::wstring& SkinSection, const TCacheInfo& CacheInfo, int State,
                   const RECT& R, POINT Offset, HDC DC, TsSkinManager* Manager) {
    if (!Manager) Manager = DefaultSkinManager;
    if (!Manager || !Manager->IsValidSkinIndex(SkinIndex) || R.left < 0 || R.top < 0 || Width(R) < 1 || Height(R) < 1)
        return;
    auto bmp = CreateBmp32(Width(R), Height(R));
    PaintItemToBitmap(SkinIndex, SkinSection, CacheInfo, State, {0, 0, Width(R), Height(R)}, Offset, bmp.get(),
                      Manager);
    const int saved = SaveDC(DC);
    BitBlt(DC, R.left, R.top, Width(R), Height(R), bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
    RestoreDC(DC, saved);
}

void PaintItemByIndexes(int SkinIndex, int BorderIndex, int Texture, int HotTexture, const TCacheInfo& CacheInfo,
                        int State, const RECT& R, POINT Offset, TBitmap* Bmp, TsSkinManager* Manager) {
    if (!Manager) Manager = DefaultSkinManager;
    if (!Manager || !Bmp || !Manager->IsValidSkinIndex(SkinIndex) || !InsideBitmap(R, Bmp)) return;
    State = LimitState(Manager->gd[static_cast<size_t>(SkinIndex)], State);
    PaintItemBackgroundByIndexes(SkinIndex, Texture, HotTexture, CacheInfo, State, R, Offset, Bmp, Manager);
    if (const TsMaskData* border = MaskAt(Manager, BorderIndex))
        DrawMaskRect(Bmp, R, Moved(CacheInfo, Offset), *border, State, true);
}

int PaintNamedSection(TBitmap* Bmp, const std::wstring& SkinSection, const std::wstring& AltSection, int State,
                      TsSkinManager* Manager, const RECT& SrcRect, TColor FillColor, HDC SrcDC) {
    if (!Manager) Manager = DefaultSkinManager;
    if (!Manager) return -1;
    std::wstring name = SkinSection;
    int index = Manager->GetSkinIndex(name);
    if (index < 0) {
        name = AltSection;
        index = Manager->GetSkinIndex(name);
    }
    if (!Manager->IsValidSkinIndex(index) || !Bmp) return index;
    TCacheInfo ci;
    if (SrcDC) {
        BitBlt(Bmp->Canvas()->Handle(), 0, 0, Bmp->Width(), Bmp->Height(), SrcDC, SrcRect.left, SrcRect.top, SRCCOPY);
        GdiFlush();
        ci = MakeCacheInfo(Bmp, 0, 0);
    } else {
        ci.FillColor = FillColor;
    }
    PaintItemToBitmap(index, name, ci, State, {0, 0, Bmp->Width(), Bmp->Height()}, {0, 0}, Bmp, nullptr);
    return index;
}

void PaintControlItem(TsCommonData* CommonData, const TCacheInfo& CacheInfo, int State, const RECT& R, POINT Offset,
                      TBitmap* Bmp, bool UseCacheForKey) {
    if (!CommonData || !Bmp) return;
    TsSkinManager* manager = CommonData->SkinManager();
    if (!manager || !manager->IsValidSkinIndex(CommonData->SkinIndex) || !InsideBitmap(R, Bmp)) return;
    const TsGeneralData& gd = manager->gd[static_cast<size_t>(CommonData->SkinIndex)];
    State = LimitState(gd, State);
    PaintControlBackground(CommonData, CacheInfo, State, R, Offset, Bmp);
    PaintCornerImages(manager, gd, State, R, Bmp);
    const TsMaskData* border = MaskAt(manager, CommonData->BorderIndex);
    if (border && (State != 0 || (border->DrawMode & 0x2) == 0)) {
        DrawMaskRect(Bmp, R, Moved(CacheInfo, Offset), *border, State, UseCacheForKey);
    } else if (gd.Props[State == 0 ? 0 : 1].Transparency != 0) {
        return;
    }
    if (CommonData->FHUEOffset != 0) ChangeBitmapHue(Bmp, CommonData->FHUEOffset);
    if (CommonData->FSaturation != 0) ChangeBitmapSaturation(Bmp, CommonData->FSaturation);
}

void AddCornerRgnRects(std::vector<RECT>& Rects, int Width, const TsMaskData& MaskData, int OffsetY, bool Bottom) {
    auto* manager = dynamic_cast<TsSkinManager*>(MaskData.Manager);
    if (!manager) return;
    TBitmap* bmp = MaskData.Bmp ? MaskData.Bmp : manager->MasterBitmap.get();
    if (!bmp || bmp->PixelFormat() != pf32bit) return;
    const int band = Bottom ? MaskData.WB : MaskData.WT;
    if (Bottom && MaskData.MaskType < 0) return;
    const int top =
        Bottom ? MaskData.R.top + Height(MaskData.R) / (MaskData.MaskType + 1) - MaskData.WB : MaskData.R.top;
    if (band < 1 || top < 0 || top + band > bmp->Height()) return;
    const int imageWidth = MaskStateWidth(MaskData);
    const int left = MaskData.R.left;
    // Runs of key pixels in columns [from, to) of the image, moved by shift.
    auto runs = [&](const uint32_t* row, int from, int to, int shift, int y) {
        from = LargerOf(from, 0);
        to = SmallerOf(to, bmp->Width() - left);
        for (int x = from; x < to;) {
            if ((row[left + x] & 0xFFFFFFu) != 0xFF00FFu) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < to && (row[left + x] & 0xFFFFFFu) == 0xFF00FFu) ++x;
            Rects.push_back({start + shift, y, x + shift, y + 1});
        }
    };
    const Rows rows(bmp);
    for (int k = 0; k < band; ++k) {
        const uint32_t* row = rows[top + k];
        runs(row, 0, MaskData.WL, 0, OffsetY + k);
        runs(row, imageWidth - MaskData.WR, imageWidth, Width - imageWidth, OffsetY + k);
    }
}

void FinalizeItemPainting() {
    for (auto& bmp : workBitmaps) bmp.reset();
}
