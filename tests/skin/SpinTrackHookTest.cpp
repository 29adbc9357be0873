// The up-down and track-bar hooks on hidden real common controls: the two
// spin buttons (their halves, the one-pixel overlap of an odd height, the
// "BUTTON" fallback), the even tick positions as a table, the ticks each
// style shows (skinned and plain), the thumb drawn as it is, scaled or
// turned round, and the parent told of every paint.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/SpinTrackHooks.h"
#include "tests/skin/ExtendedSkinFixture.h"
#include "toolkit/graphics/Bitmap.h"

namespace {

using extskin::At;
using extskin::Print;

// Colours of the sections and pictures the tests add.
constexpr TColor kSpinColor = 0x203040, kSpinHot = 0x304050;
constexpr TColor kSpinFrame[3] = {0x4050F0, 0x5060E0, 0x6070D0};
constexpr TColor kTrackColor = 0x705020, kTrackPressed = 0x806030;
constexpr TColor kChannel[2] = {0x10A0B0, 0x20B0C0};
constexpr TColor kTickColor = 0xC04080;
// The thumb glyphs: a head band on one side, the body on the rest.
constexpr TColor kHead = 0x1080E0, kBody = 0x90E010;
constexpr int kThumbW = 9, kThumbH = 17, kHeadRows = 4;

struct SpinTrackSkin {
    static void Extend(skingen::SkinGenerator& skin) {
        skin.Set("SPEEDBUTTON_SMALL", "STATES", 3);
        skin.Set("SPEEDBUTTON_SMALL", "COLOR", kSpinColor);
        skin.Set("SPEEDBUTTON_SMALL", "HOTCOLOR", kSpinHot);
        auto frame = extskin::SolidStates(3, 6, 6, {kSpinFrame[0], kSpinFrame[1], kSpinFrame[2]});
        frame.giveWidths = true;
        frame.wl = frame.wt = frame.wr = frame.wb = 1;
        skin.AddImage("SPEEDBUTTON_SMALL", "BORDERSMASK", frame);

        skin.Set("TRACKBAR", "STATES", 2);
        skin.Set("TRACKBAR", "COLOR", kTrackColor);
        skin.Set("TRACKBAR", "HOTCOLOR", kTrackPressed);
        auto channel = extskin::SolidStates(2, 6, 4, {kChannel[0], kChannel[1]});
        channel.giveWidths = true;
        channel.wl = channel.wt = channel.wr = channel.wb = 1;
        channel.drawMode = 4;  // the centre too
        skin.AddImage("TRACKBAR", "SLIDERCHANNEL", channel);
        skin.AddImage("TRACKBAR", "SLIDERMASK", extskin::SolidStates(2, kThumbW, kThumbH, {kBody, kBody}));
        skin.AddImage("TRACKBAR", "SLIDERVMASK", extskin::SolidStates(2, kThumbH, kThumbW, {kBody, kBody}));
        skin.AddImage("TRACKBAR", "TICKHORZ", extskin::SolidStates(2, 3, 5, {kTickColor, kTickColor}));
        skin.AddImage("TRACKBAR", "TICKVERT", extskin::SolidStates(2, 5, 3, {kTickColor, kTickColor}));
    }
    // The thumbs point one way: a head band along the top (horizontal bar)
    // or the left (vertical bar), which the generator cannot draw.
    static void Rewrite(const skingen::SkinGenerator& skin, const std::wstring& folder) {
        for (const char* key : {"SLIDERMASK", "SLIDERVMASK"}) {
            const skingen::MaskExpect* e = skin.Mask("TRACKBAR", key);
            ASSERT_TRUE(e);
            skingen::Image pic = e->Picture();
            const bool vertical = std::string(key) == "SLIDERVMASK";
            for (int s = 0; s < e->imageCount; ++s) {
                const int x0 = s * e->StateWidth();
                const RECT head = vertical ? RECT{x0, 0, x0 + kHeadRows, e->StateHeight()}
                                           : RECT{x0, 0, x0 + e->StateWidth(), kHeadRows};
                pic.Fill(head, skingen::ArgbOfColor(kHead));
            }
            ASSERT_TRUE(skingen::WriteFileBytes(folder + std::wstring(e->fileName.begin(), e->fileName.end()),
                                                skingen::Encode(pic, e->file)));
        }
    }
};

class SpinTrackHookTest : public extskin::ExtendedSkinTest<SpinTrackSkin> {
protected:
    THookOwner<TacSpinWnd> SpinHook(HWND wnd, const std::wstring& section = L"SPEEDBUTTON_SMALL") {
        return MakeHook<TacSpinWnd>(wnd, nullptr, manager, section, false);
    }
    THookOwner<TacTrackWnd> TrackHook(HWND wnd) {
        return MakeHook<TacTrackWnd>(wnd, nullptr, manager, L"TRACKBAR", false);
    }
    HWND Track(DWORD style, int w, int h, int ticks = 5) {
        HWND wnd = Child(TRACKBAR_CLASSW, style, 10, 10, w, h);
        SendMessageW(wnd, TBM_SETRANGE, FALSE, MAKELPARAM(0, ticks - 1));
        SendMessageW(wnd, TBM_SETTICFREQ, 1, 0);
        SendMessageW(wnd, TBM_SETPOS, TRUE, 1);
        return wnd;
    }
    static RECT Channel(HWND wnd) {
        RECT r{};
        SendMessageW(wnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&r));
        if ((GetWindowLongPtrW(wnd, GWL_STYLE) & TBS_VERT) && r.right - r.left > r.bottom - r.top)
            r = RECT{r.top, r.left, r.bottom, r.right};
        return r;
    }
    // A new thumb length, and the control's layout made again at once (it
    // would wait for the next paint).
    static void SetThumbLength(HWND wnd, int length) {
        SendMessageW(wnd, TBM_SETTHUMBLENGTH, static_cast<WPARAM>(length), 0);
        RECT r{};
        GetClientRect(wnd, &r);
        SendMessageW(wnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
        SendMessageW(wnd, TBM_SETPOS, TRUE, SendMessageW(wnd, TBM_GETPOS, 0, 0));
    }
    static RECT Thumb(HWND wnd) {
        RECT r{};
        SendMessageW(wnd, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    // The tick places along a bar, as the hook spaces them.
    static std::vector<int> Ticks(HWND wnd) {
        const RECT c = Channel(wnd), t = Thumb(wnd);
        const int count = static_cast<int>(SendMessageW(wnd, TBM_GETNUMTICS, 0, 0));
        if (GetWindowLongPtrW(wnd, GWL_STYLE) & TBS_VERT)
            return EvenTickPositions(count, c.top, c.bottom - c.top, t.bottom - t.top);
        return EvenTickPositions(count, c.left, c.right - c.left, t.right - t.left);
    }
    // Hides the skin's tick pictures while it lives.
    struct TicksHidden {
        explicit TicksHidden(TsSkinManager* m) : manager(m) {
            for (auto& mask : manager->ma)
                if (mask.ClassName == L"TRACKBAR" &&
                    (mask.PropertyName == L"TICKHORZ" || mask.PropertyName == L"TICKVERT")) {
                    hidden.push_back(&mask);
                    mask.PropertyName += L"_OFF";
                }
        }
        ~TicksHidden() {
            for (TsMaskData* mask : hidden) mask->PropertyName.resize(mask->PropertyName.size() - 4);
        }
        TsSkinManager* manager;
        std::vector<TsMaskData*> hidden;
    };
};

// ---- Tick positions ----------------------------------------------------------------

// Even spacing from the channel start plus half the thumb over the channel
// less the thumb, rounded half to even (22.5 -> 22, 7.5 -> 8); one tick
// stands at the channel start plus half the thumb (dividing by count - 1
// would divide by zero), none for zero or less.
TEST(EvenTickPositions, Table) {
    struct Row {
        int count, start, length, thumb;
        std::vector<int> expected;
        double step;
    };
    const Row rows[] = {
        {0, 8, 100, 10, {}, 0},
        {-1, 8, 100, 10, {}, 0},
        {1, 8, 100, 10, {13}, 0},
        {1, 8, 100, 11, {13}, 0},
        {2, 8, 100, 10, {13, 103}, 90},
        {5, 8, 100, 10, {13, 35, 58, 81, 103}, 22.5},
        {3, 10, 25, 10, {15, 23, 30}, 7.5},
        {3, 0, 15, 10, {5, 7, 10}, 2.5},
        {3, 0, 17, 10, {5, 9, 12}, 3.5},
        {4, 0, 13, 10, {5, 6, 7, 8}, 1},
        {2, 0, 10, 10, {5, 5}, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.count << " ticks from " << r.start << " over " << r.length << ", thumb "
                                        << r.thumb);
        double step = -1;
        EXPECT_EQ(EvenTickPositions(r.count, r.start, r.length, r.thumb, &step), r.expected);
        EXPECT_DOUBLE_EQ(step, r.step);
    }
}

// ---- Spin buttons -------------------------------------------------------------------

// Along the axis of the two buttons: each button is the section's item (a
// one-pixel frame around the section's colour); an odd length makes the
// halves overlap by one pixel, the second button's frame lying over the
// first one's last row or column.
TEST_F(SpinTrackHookTest, SpinHalvesAndTheOddOverlap) {
    struct Row {
        bool horizontal;
        int w, h;
        std::vector<int> frames, insides;  // along the axis, at 2 across it
    };
    const Row rows[] = {
        {false, 16, 25, {0, 12, 24}, {1, 11, 13, 23}},
        {false, 16, 24, {0, 11, 12, 23}, {1, 10, 13, 22}},
        {true, 31, 16, {0, 15, 30}, {1, 14, 16, 29}},
        {true, 30, 16, {0, 14, 15, 29}, {1, 13, 16, 28}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << (r.horizontal ? "UDS_HORZ " : "") << r.w << " x " << r.h);
        HWND spin = Child(UPDOWN_CLASSW, r.horizontal ? UDS_HORZ : 0, 20, 20, r.w, r.h);
        auto hook = SpinHook(spin);
        auto bmp = Print(spin);
        for (int v : r.frames)
            EXPECT_EQ(r.horizontal ? At(bmp.get(), v, 2) : At(bmp.get(), 2, v), kSpinFrame[0]) << "frame at " << v;
        for (int v : r.insides)
            EXPECT_EQ(r.horizontal ? At(bmp.get(), v, 2) : At(bmp.get(), 2, v), kSpinColor) << "inside at " << v;
        hook.reset();
        DestroyWindow(spin);
    }
}

// Button 1 is the upper (left) one; the rectangles follow the halves.
TEST(SpinButtonRect, Table) {
    struct Row {
        int button;
        bool vertical;
        int offset;
        SIZE size;
        RECT expected;
    };
    const Row rows[] = {
        {1, true, 0, {16, 25}, {0, 0, 16, 13}},  {2, true, 0, {16, 25}, {0, 12, 16, 25}},
        {1, true, 3, {16, 24}, {3, 0, 16, 12}},  {2, true, 3, {16, 24}, {3, 12, 16, 24}},
        {1, false, 0, {31, 16}, {0, 0, 16, 16}}, {2, false, 0, {31, 16}, {15, 0, 31, 16}},
    };
    for (const Row& r : rows) {
        const RECT got = TacSpinWnd::ButtonRect(r.button, r.vertical, r.offset, r.size);
        EXPECT_TRUE(EqualRect(&got, &r.expected))
            << r.button << (r.vertical ? " vertical" : " horizontal") << " " << got.left << "," << got.top << ","
            << got.right << "," << got.bottom;
    }
}

// A spin control whose section the skin lacks takes "BUTTON" and paints
// just as one hooked with "BUTTON".
TEST_F(SpinTrackHookTest, AMissingSectionPaintsWithButton) {
    ASSERT_LT(manager->GetSkinIndex(L"NOSUCHSPIN"), 0);
    HWND lost = Child(UPDOWN_CLASSW, 0, 20, 20, 16, 24);
    HWND button = Child(UPDOWN_CLASSW, 0, 20, 20, 16, 24);
    HWND own = Child(UPDOWN_CLASSW, 0, 20, 20, 16, 24);
    auto lostHook = SpinHook(lost, L"NOSUCHSPIN");
    auto buttonHook = SpinHook(button, L"BUTTON");
    auto ownHook = SpinHook(own);
    auto lostBmp = Print(lost), buttonBmp = Print(button), ownBmp = Print(own);
    EXPECT_EQ(lostHook->SkinData->SkinSection(), L"BUTTON");
    EXPECT_EQ(lostHook->SkinData->SkinIndex, manager->GetSkinIndex(L"BUTTON"));
    EXPECT_TRUE(extskin::SamePixels(lostBmp.get(), buttonBmp.get()));
    EXPECT_FALSE(extskin::SamePixels(lostBmp.get(), ownBmp.get()));
}

// Both kinds are made through the hook base's class reference.
TEST_F(SpinTrackHookTest, MadeThroughTheClassReference) {
    HWND spin = Child(UPDOWN_CLASSW, 0, 20, 20, 16, 24);
    THookOwner<> spinHook = HookClass<TacSpinWnd>().Create(spin, nullptr, manager, L"SPEEDBUTTON_SMALL", false);
    ASSERT_TRUE(dynamic_cast<TacSpinWnd*>(spinHook.get()));
    EXPECT_EQ(FindHook(spin), spinHook.get());
    HWND track = Track(0, 160, 44);
    THookOwner<> trackHook = HookClass<TacTrackWnd>().Create(track, nullptr, manager, L"TRACKBAR", false);
    auto* kind = dynamic_cast<TacTrackWnd*>(trackHook.get());
    ASSERT_TRUE(kind);
    EXPECT_EQ(kind->TickHeight, 4);
    EXPECT_EQ(FindHook(track), trackHook.get());
}

// ---- Track bars ---------------------------------------------------------------------

// Whether a pixel lies within tolerance of a colour, channel by channel.
bool Near(TColor got, TColor want, int tolerance) {
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// Ticks on the sides the style asks for, at the even places, the gap from
// the channel being half the thumb's excess thickness plus 2; none with
// TBS_NOTICKS.
TEST_F(SpinTrackHookTest, TicksOnTheSidesTheStyleAsksFor) {
    struct Row {
        DWORD style;
        bool before, after;  // above / left of the channel, below / right of it
    };
    const Row rows[] = {
        {TBS_AUTOTICKS, false, true},
        {TBS_AUTOTICKS | TBS_TOP, true, false},
        {TBS_AUTOTICKS | TBS_BOTH, true, true},
        {TBS_AUTOTICKS | TBS_NOTICKS, false, false},
        {TBS_AUTOTICKS | TBS_VERT, false, true},
        {TBS_AUTOTICKS | TBS_VERT | TBS_LEFT, true, false},
        {TBS_AUTOTICKS | TBS_VERT | TBS_BOTH, true, true},
        {TBS_AUTOTICKS | TBS_VERT | TBS_NOTICKS, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << r.style);
        const bool vertical = (r.style & TBS_VERT) != 0;
        HWND track = Track(r.style, vertical ? 44 : 160, vertical ? 160 : 44);
        auto hook = TrackHook(track);
        auto bmp = Print(track);
        const RECT c = Channel(track), t = Thumb(track);
        // Tick-coloured pixels on each side of the channel.
        int before = 0, after = 0;
        for (int y = 0; y < bmp->Height(); ++y)
            for (int x = 0; x < bmp->Width(); ++x) {
                if (At(bmp.get(), x, y) != kTickColor) continue;
                const int across = vertical ? x : y;
                before += across < (vertical ? c.left : c.top);
                after += across >= (vertical ? c.right : c.bottom);
            }
        EXPECT_EQ(before > 0, r.before);
        EXPECT_EQ(after > 0, r.after);
        const int gap = vertical ? (t.right - t.left - (c.right - c.left)) / 2 + 2
                                 : (t.bottom - t.top - (c.bottom - c.top)) / 2 + 2;
        const std::vector<int> ticks = Ticks(track);
        EXPECT_EQ(ticks.size(), r.before || r.after ? 5u : 0u);
        for (int p : ticks) {
            // The picture (3 x 5, or 5 x 3) ends just before the tick's place.
            if (r.after && !vertical) {
                EXPECT_EQ(At(bmp.get(), p - 2, c.bottom + gap + 2), kTickColor) << p;
            }
            if (r.before && !vertical) {
                EXPECT_EQ(At(bmp.get(), p - 2, c.top - gap - 4 + 2), kTickColor) << p;
            }
            if (r.after && vertical) {
                EXPECT_EQ(At(bmp.get(), c.right + gap + 2, p - 2), kTickColor) << p;
            }
            if (r.before && vertical) {
                EXPECT_EQ(At(bmp.get(), c.left - gap - 4 + 2, p - 2), kTickColor) << p;
            }
        }
        hook.reset();
        DestroyWindow(track);
    }
}

// Without tick pictures each tick is a 2 x 4 (or 4 x 2) pair of frames:
// top and left in the button shadow colour, right and bottom white.
TEST_F(SpinTrackHookTest, PlainTicksWithoutTickPictures) {
    TicksHidden hidden(manager);
    ASSERT_EQ(hidden.hidden.size(), 2u);
    const TColor shadow = ColorToRGB(clBtnShadow), white = 0xFFFFFF;
    for (bool vertical : {false, true}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        HWND track = Track(TBS_AUTOTICKS | (vertical ? TBS_VERT : 0), vertical ? 44 : 160, vertical ? 160 : 44);
        auto hook = TrackHook(track);
        auto bmp = Print(track);
        const RECT c = Channel(track), t = Thumb(track);
        const int gap = vertical ? (t.right - t.left - (c.right - c.left)) / 2 + 2
                                 : (t.bottom - t.top - (c.bottom - c.top)) / 2 + 2;
        for (int p : Ticks(track)) {
            const POINT at = vertical ? POINT{c.right + gap, p} : POINT{p, c.bottom + gap};
            EXPECT_EQ(At(bmp.get(), at.x, at.y), shadow) << p;
            if (vertical) {
                EXPECT_EQ(At(bmp.get(), at.x + 3, at.y + 1), white) << p;
                EXPECT_NE(At(bmp.get(), at.x + 4, at.y), shadow) << p;
            } else {
                EXPECT_EQ(At(bmp.get(), at.x + 1, at.y + 3), white) << p;
                EXPECT_NE(At(bmp.get(), at.x, at.y + 4), shadow) << p;
            }
        }
        hook.reset();
        DestroyWindow(track);
    }
}

// The thumb picture has its head band on top (left for a vertical bar). A
// thumb 23 pixels thick with bottom (right) ticks gets it as it is, centred
// (the thumb's edges keep the body colour); other thicknesses get it scaled
// over the whole thumb; top (left) ticks turn it round, head band last.
TEST_F(SpinTrackHookTest, ThumbScaledOrTurnedRound) {
    struct Row {
        DWORD style;
        int thickness;  // 0: the control's own
        bool headFirst, filled;
    };
    const Row rows[] = {
        {0, 0, true, true},
        {TBS_FIXEDLENGTH, 23, true, false},
        {TBS_TOP, 0, false, true},
        {TBS_TOP | TBS_FIXEDLENGTH, 23, false, true},
        {TBS_FIXEDLENGTH, 27, true, true},
        {TBS_VERT, 0, true, true},
        {TBS_VERT | TBS_FIXEDLENGTH, 23, true, false},
        {TBS_VERT | TBS_LEFT, 0, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << r.style << std::dec << " thickness "
                                        << r.thickness);
        const bool vertical = (r.style & TBS_VERT) != 0;
        HWND track = Track(r.style | TBS_NOTICKS, vertical ? 48 : 160, vertical ? 160 : 48);
        if (r.thickness) {
            // The thumb's length setting and its thickness differ by the
            // control's own margin: measured once at 30.
            SetThumbLength(track, 30);
            const RECT probe = Thumb(track);
            const int margin = 30 - (vertical ? probe.right - probe.left : probe.bottom - probe.top);
            SetThumbLength(track, r.thickness + margin);
        }
        auto hook = TrackHook(track);
        auto bmp = Print(track);
        const RECT t = Thumb(track);
        const int thick = vertical ? t.right - t.left : t.bottom - t.top;
        if (r.thickness) {
            ASSERT_EQ(thick, r.thickness);
        }
        ASSERT_NE(thick, 0);
        // Points along the thickness through the thumb's middle.
        auto along = [&](int k) {
            return vertical ? At(bmp.get(), t.left + k, (t.top + t.bottom) / 2)
                            : At(bmp.get(), (t.left + t.right) / 2, t.top + k);
        };
        const int tolerance = 40;
        if (r.filled) {
            EXPECT_TRUE(Near(along(1), r.headFirst ? kHead : kBody, tolerance)) << std::hex << along(1);
            EXPECT_TRUE(Near(along(thick - 2), r.headFirst ? kBody : kHead, tolerance)) << std::hex << along(thick - 2);
            EXPECT_TRUE(Near(along(thick / 2), kBody, tolerance)) << std::hex << along(thick / 2);
        } else {
            const int margin = (thick - kThumbH) / 2;
            EXPECT_EQ(along(margin - 1), kTrackColor);
            EXPECT_EQ(along(margin), kHead);
            EXPECT_EQ(along(margin + kHeadRows), kBody);
            EXPECT_EQ(along(margin + kThumbH - 1), kBody);
            EXPECT_EQ(along(margin + kThumbH), kTrackColor);
        }
        hook.reset();
        DestroyWindow(track);
    }
}

// Every paint tells the parent its background changed; a pressed bar
// paints its body in the pressed state, and a disabled one is blended 40 %
// into the parent's background.
TEST_F(SpinTrackHookTest, PaintsTellTheParentAndFollowTheState) {
    HWND track = Track(TBS_NOTICKS, 160, 44);
    auto hook = TrackHook(track);
    const WPARAM changed = MAKEWPARAM(0, scmBackgroundChanged);
    hooktest::spy.Clear();
    auto bmp = Print(track);
    EXPECT_EQ(hooktest::spy.Count(host.get(), changed), 1);
    EXPECT_EQ(At(bmp.get(), 1, 1), kTrackColor);
    Print(track);
    EXPECT_EQ(hooktest::spy.Count(host.get(), changed), 2);

    SendMessageW(track, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(150, 40));
    EXPECT_TRUE(hook->bMousePressed);
    EXPECT_EQ(At(Print(track).get(), 1, 1), kTrackPressed);
    SendMessageW(track, WM_LBUTTONUP, 0, MAKELPARAM(150, 40));
    EXPECT_FALSE(hook->bMousePressed);
    EXPECT_EQ(At(Print(track).get(), 1, 1), kTrackColor);

    EnableWindow(track, FALSE);
    TCacheInfo ci;
    ParentCacheInfoOfWnd(track, ci);
    ASSERT_FALSE(ci.Ready);
    const TColor bg = ColorToRGB(ci.FillColor);
    const TColor got = At(Print(track).get(), 1, 1);
    for (int shift = 0; shift < 24; shift += 8) {
        const int p = (kTrackColor >> shift) & 0xFF, c = (bg >> shift) & 0xFF;
        // 40 % of the bar over 60 % of the background, as every disabled part.
        EXPECT_NEAR((got >> shift) & 0xFF, c + 0.4 * (p - c), 1.0) << shift;
    }
}

}  // namespace
