// The skinned form's frame cache painted by its provider on hidden toolkit
// forms, read back pixel by pixel against the generated skin's colours: the
// border mask with keyed (magenta) corners, the title band, the menu line,
// the caption text's place, the caption icon, the size grip and the copies
// onto the window.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/PixelRows.h"
#include "imaging/acPNG.h"
#include "imaging/acntUtils.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "skin/forms/CaptionButtons.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/FramePainting.h"
#include "skin/forms/sSkinProvider.h"
#include "tests/skin/CaptionGlowSupport.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

using FormPtr = TOwnedComponent<TForm>;
using skingen::MaskRequest;

constexpr TColor kFormColor = RGB(0x30, 0x50, 0x70), kFormHot = RGB(0x32, 0x52, 0x72);
constexpr TColor kBorder0 = RGB(0x90, 0x20, 0x20), kBorder1 = RGB(0x20, 0x90, 0x20);
constexpr TColor kTitle = RGB(0x10, 0x40, 0xA0), kTitleHot = RGB(0xA0, 0x40, 0x10);
constexpr TColor kTitleBorder0 = RGB(0x60, 0x60, 0x10), kTitleBorder1 = RGB(0x10, 0x60, 0x60);
constexpr TColor kLine = RGB(0x44, 0x88, 0x22), kLineHot = RGB(0x22, 0x88, 0x44);
constexpr TColor kTitleFont = RGB(0xF0, 0xF0, 0x00), kTitleHotFont = RGB(0x00, 0xF0, 0xF0);
constexpr TColor kGrip = RGB(0xE0, 0xD0, 0x01);
constexpr uint32_t kMagenta = 0xFF00FF;

// The full generated skin with frame sections of known plain colours: a
// two-state border mask for "FORM" and for the title (4- and 3-pixel bands,
// keyed corners), "FORMTITLE" and "MENULINE" without gradients, a grip.
skingen::SkinGenerator FrameSkin() {
    skingen::SkinGenerator skin;
    for (const char* key : {"IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT", "IMGBTMRIGHT"}) skin.Drop("FORM", key);
    skin.Set("FORM", "COLOR", kFormColor);
    skin.Set("FORM", "HOTCOLOR", kFormHot);
    MaskRequest border;
    border.file = skingen::FileKind::Bmp32;
    border.imageCount = 2;
    border.maskType = 0;
    border.stateWidth = border.stateHeight = 24;
    border.giveWidths = true;
    border.wl = border.wt = border.wr = border.wb = 4;
    border.corner = skingen::CornerShape{3, skingen::kKeyPixel};
    border.colors = {kBorder0, kBorder1};
    skin.AddImage("FORM", "BORDERSMASK", border);

    for (const char* key : {"PARENTCLASS", "GRADIENTDATA", "GRADIENTPERCENT", "HOTGRADIENTDATA", "HOTGRADIENTPERCENT"})
        skin.Drop("FORMTITLE", key);
    skin.Set("FORMTITLE", "STATES", 2);
    skin.Set("FORMTITLE", "COLOR", kTitle);
    skin.Set("FORMTITLE", "HOTCOLOR", kTitleHot);
    skin.Set("FORMTITLE", "FONTCOLOR", kTitleFont);
    skin.Set("FORMTITLE", "HOTFONTCOLOR", kTitleHotFont);
    border.stateWidth = border.stateHeight = 18;
    border.wl = border.wt = border.wr = border.wb = 3;
    border.colors = {kTitleBorder0, kTitleBorder1};
    skin.AddImage("FORMTITLE", "BORDERSMASK", border);

    skin.Set("MENULINE", "STATES", 2);
    skin.Set("MENULINE", "COLOR", kLine);
    skin.Set("MENULINE", "HOTCOLOR", kLineHot);
    skin.Set("MENULINE", "FONTCOLOR", RGB(0, 0, 0));
    skin.Set("MENULINE", "HOTFONTCOLOR", RGB(0, 0, 0));

    MaskRequest grip;
    grip.file = skingen::FileKind::Bmp32;
    grip.imageCount = 1;
    grip.maskType = 0;
    grip.imgType = 2;
    grip.stateWidth = grip.stateHeight = 8;
    grip.colors = {kGrip};
    skin.AddImage("GLOBALINFO", "GRIPIMAGE", grip);
    return skin;
}

uint32_t Rgb(TColor c) { return skingen::ArgbOfColor(c) & 0xFFFFFF; }

int Count(TBitmap* bmp, const RECT& r, TColor color) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += Rows32(bmp).Inside(x, y) && (Rows32(bmp).Row(y)[x] & 0xFFFFFF) == Rgb(color);
    return n;
}

uint32_t Px(TBitmap* bmp, int x, int y) {
    Rows32 rows(bmp);
    if (!rows.Inside(x, y)) return 0xFFFFFFFFu;
    return rows.Row(y)[x] & 0xFFFFFF;
}

// Each channel within 2 (blending rounds).
bool Near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2) return false;
    return true;
}

class FramePaintingTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        ASSERT_TRUE(shared->skin.WriteFolder(shared->dir / L"Frame"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Frame");
    }
    static void TearDownTestSuite() { shared.reset(); }
    void SetUp() override {
        manager = shared->manager.get();
        if (!manager->Active()) manager->SetActive(true);
        ASSERT_TRUE(manager->SkinData->Active);
    }

    // A hidden form with a window and a provider. By default the form has no
    // system menu and so no caption buttons, so that the whole title band
    // shows the frame's own painting (the buttons are tested on their own).
    TsSkinProvider* MakeSkinned(TFormBorderStyle style = bsSizeable, int width = 320, int height = 200,
                                TBorderIcons icons = TBorderIcons{}) {
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBorderIcons(icons);
        form->SetBorderStyle(style);
        form->SetBounds(40, 30, width, height);
        form->SetCaption(L"");
        form->HandleNeeded();
        provider = new TsSkinProvider(form.get());
        provider->FormActive = false;
        return provider;
    }
    // The cache painted afresh.
    TBitmap* Paint() {
        provider->FCommonData->BGChanged = true;
        provider->PaintFrameCache();
        return provider->FCommonData->FCacheBmp.get();
    }
    int CaptionBottom() { return SysBorderHeight(form->Handle(), nullptr, false) + provider->CaptionHeight(true); }
    void AddMenu() {
        auto* menu = new TMainMenu(form.get());
        for (const wchar_t* caption : {L"&File", L"&Edit"}) {
            auto* item = new TMenuItem(menu);
            item->SetCaption(caption);
            menu->Items()->Add(item);
        }
        form->SetMenu(menu);
    }

    struct Shared {
        ScratchDir dir{L"frameskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin = FrameSkin();
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    FormPtr form;
    TsSkinProvider* provider = nullptr;
};

// ---- The frame, the title band and their states ----

TEST_F(FramePaintingTest, CacheCarriesBorderTitleBandAndKeyedCornersPerState) {
    struct Case {
        bool active;
        TColor border, title, titleBorder;
    };
    for (const Case& c :
         {Case{false, kBorder0, kTitle, kTitleBorder0}, Case{true, kBorder1, kTitleHot, kTitleBorder1}}) {
        SCOPED_TRACE(c.active ? "active" : "inactive");
        MakeSkinned();
        provider->FormActive = c.active;
        TBitmap* cache = Paint();
        ASSERT_NE(cache, nullptr);
        const int W = cache->Width(), H = cache->Height();
        EXPECT_EQ(W, provider->CaptionWidth());
        EXPECT_EQ(H, form->Height());
        const int cb = CaptionBottom();
        ASSERT_GT(cb, 10);
        EXPECT_EQ(Px(cache, W - 20, cb / 2), Rgb(c.title)) << "title band";
        EXPECT_EQ(Px(cache, W / 2, 1), Rgb(c.titleBorder)) << "the title's border band";
        EXPECT_EQ(Px(cache, 1, H / 2), Rgb(c.border)) << "left border band";
        EXPECT_EQ(Px(cache, W - 2, H / 2), Rgb(c.border)) << "right border band";
        EXPECT_EQ(Px(cache, W / 2, H - 2), Rgb(c.border)) << "bottom border band";
        // The masks' keyed corners (three pixels along each edge) are left
        // out: the title band shows through at the top, nothing is painted
        // at the bottom; the next pixel along the edge is the band's.
        for (int x : {0, 2, W - 3, W - 1}) {
            EXPECT_EQ(Px(cache, x, 0), Rgb(c.title)) << "top corner column " << x;
            EXPECT_NE(Px(cache, x, H - 1), Rgb(c.border)) << "bottom corner column " << x;
        }
        for (int x : {3, W - 4}) {
            EXPECT_EQ(Px(cache, x, 0), Rgb(c.titleBorder)) << "top edge column " << x;
            EXPECT_EQ(Px(cache, x, H - 1), Rgb(c.border)) << "bottom edge column " << x;
        }
        EXPECT_FALSE(provider->FCommonData->BGChanged);
        EXPECT_TRUE(provider->FirstInitialized);
        EXPECT_TRUE(provider->RgnChanged) << "a new cache asks for a new region";
        EXPECT_FALSE(provider->MenuChanged);
    }
}

TEST_F(FramePaintingTest, CacheIsRepaintedOnlyWhenMarkedChanged) {
    MakeSkinned();
    TBitmap* cache = Paint();
    const int W = cache->Width();
    const int cb = CaptionBottom();
    FillRect32(cache, RECT{W - 30, 2, W - 10, cb - 2}, RGB(1, 2, 3));
    provider->PaintFrameCache();
    EXPECT_EQ(Px(cache, W - 20, cb / 2), Rgb(RGB(1, 2, 3))) << "no repaint without BGChanged";
    Paint();
    EXPECT_EQ(Px(cache, W - 20, cb / 2), Rgb(kTitle));
}

TEST_F(FramePaintingTest, MinimizedFormThatIsNotTheMainFormKeepsOnlyItsCaption) {
    MakeSkinned();
    HWND wnd = form->Handle();
    SetWindowLongPtrW(wnd, GWL_STYLE, GetWindowLongPtrW(wnd, GWL_STYLE) | WS_MINIMIZE);
    ASSERT_TRUE(IsIconic(wnd));
    TBitmap* cache = Paint();
    EXPECT_EQ(cache->Height(), SysBorderHeight(wnd, nullptr, false) + provider->CaptionHeight(true) + 2);
    EXPECT_EQ(cache->Width(), WndWidth(wnd));
}

TEST_F(FramePaintingTest, FormColourFollowsStateAndCustomColour) {
    MakeSkinned();
    form->SetColor(RGB(9, 8, 7));
    struct Case {
        bool active, custom;
        TColor expected;
    };
    for (const Case& c :
         {Case{false, false, kFormColor}, Case{true, false, kFormHot}, Case{true, true, RGB(9, 8, 7)}}) {
        provider->FormActive = c.active;
        provider->FCommonData->FCustomColor = c.custom;
        EXPECT_EQ(provider->FormColor(), c.expected) << c.active << c.custom;
    }
    provider->FCommonData->FCustomColor = false;
}

// ---- The menu line ----

TEST_F(FramePaintingTest, MenuLineIsPaintedBelowTheCaptionAndKeptForItsItems) {
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        MakeSkinned();
        AddMenu();
        provider->FLinesCount = -1;
        provider->FormActive = active;
        ASSERT_TRUE(provider->MainMenuShown());
        ASSERT_GT(provider->MenuHeight(), 0);
        TBitmap* cache = Paint();
        const int W = cache->Width(), cb = CaptionBottom();
        const int rows = provider->LinesCount(), mh = provider->MenuHeight();
        const TColor line = active ? kLineHot : kLine;
        EXPECT_EQ(Px(cache, W - 8, cb + mh / 2), Rgb(line)) << "the line's free end";
        EXPECT_EQ(Px(cache, 1, cb + mh / 2), Rgb(line)) << "the line spans the frame";
        ASSERT_NE(provider->MenuLineBmp, nullptr);
        EXPECT_EQ(provider->MenuLineBmp->Width(), W);
        EXPECT_EQ(provider->MenuLineBmp->Height(), rows * mh + 1);
        const POINT origin = provider->MenuLineOrigin();
        // The copy holds the background only: the items' text is not in it.
        for (int x = 0; x < provider->MenuLineBmp->Width(); x += 7)
            EXPECT_EQ(Px(provider->MenuLineBmp.get(), x, mh / 2), Rgb(line)) << x;
        EXPECT_EQ(origin.y + rows * mh + 1, provider->OffsetY() - form->BorderWidth());
    }
}

TEST_F(FramePaintingTest, OneMenuItemIsRepaintedInTheCacheOnlyForTheFormsMenu) {
    MakeSkinned();
    AddMenu();
    TBitmap* cache = Paint();
    const int cb = CaptionBottom(), mh = provider->MenuHeight();
    const RECT r{12, cb, 62, cb + mh};
    const TColor hot = shared->skin.Color("MENUITEM", "HOTCOLOR");
    ASSERT_EQ(Count(cache, r, hot), 0);
    TOwnedComponent<TPopupMenu> popup(new TPopupMenu(nullptr));
    auto* other = new TMenuItem(popup.get());
    other->SetCaption(L"Other");
    popup->Items()->Add(other);
    TOwnerDrawState selected;
    selected.Include(odSelected);
    provider->RepaintMenuItem(other, r, static_cast<int>(selected.Bits));
    EXPECT_EQ(Count(cache, r, hot), 0) << "an item of another menu is left alone";
    provider->RepaintMenuItem(form->Menu()->Items()->Items(0), r, static_cast<int>(selected.Bits));
    EXPECT_GT(Count(cache, r, hot), 0) << "the selected item's look in the cache";
    const RECT outside{r.right + 60, cb, r.right + 100, cb + mh};
    EXPECT_EQ(Count(cache, outside, hot), 0);
}

// A line item that lost its measure handler takes the skin's handlers back
// before the line is painted, and the line, drawn by its owner already, is
// measured again with them.
TEST_F(FramePaintingTest, ALineItemWithoutItsHandlersHasTheLineMeasuredAgain) {
    MakeSkinned();
    AddMenu();
    Paint();
    TMainMenu* menu = form->Menu();
    TMenuItem* file = menu->Items()->Items(0);
    ASSERT_TRUE(menu->OwnerDraw());
    ASSERT_TRUE(file->OnMeasureItem);
    file->OnMeasureItem = {};
    int measured = 0;
    constexpr const wchar_t* kSpy = L"VxMeasureSpy";
    ASSERT_TRUE(AttachSubclass(form->Handle(), kSpy, nullptr, [file, &measured](HWND wnd, TMessage& msg) {
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(msg.LParam);
        if (msg.Msg == WM_MEASUREITEM && item && item->CtlType == ODT_MENU &&
            item->itemData == reinterpret_cast<ULONG_PTR>(file))
            ++measured;
        CallPrevious(wnd, msg);
    }));
    Paint();
    DetachSubclass(form->Handle(), kSpy);
    EXPECT_TRUE(file->OnMeasureItem);
    EXPECT_TRUE(file->OnAdvancedDrawItem);
    EXPECT_GT(measured, 0);
}

// The menus draw a line item hot as the mouse passes over it; when the mouse
// goes on to a caption button nothing else draws it normal. Here the item is
// drawn where the cache can be read back: without a border window the cache
// and the window share their coordinates.
TEST_F(FramePaintingTest, ACaptionButtonTakingTheMouseDrawsTheHotLineItemNormalOnce) {
    MakeSkinned(bsSizeable, 320, 200, TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    AddMenu();
    TBitmap* cache = Paint();
    provider->PaintCaptionButtons();
    provider->CurrentHT = 0;
    const int cb = CaptionBottom(), mh = provider->MenuHeight();
    const RECT r{12, cb, 62, cb + mh};
    const int area = (r.right - r.left) * (r.bottom - r.top);
    const TColor hot = shared->skin.Color("MENUITEM", "HOTCOLOR");
    const TColor marker = RGB(0x01, 0xFE, 0x02);
    TOwnerDrawState hotLight;
    hotLight.Include(odHotLight);
    TMenuItem* file = form->Menu()->Items()->Items(0);
    auto drawHot = [&] { file->AdvancedDrawItem(cache->Canvas(), r, hotLight, true); };
    auto mark = [&] {
        cache->Canvas()->Brush()->SetColor(marker);
        cache->Canvas()->FillRect(r);
    };

    drawHot();
    ASSERT_GT(Count(cache, r, hot), 0);
    SetHotButton(provider, HTMENU);
    EXPECT_GT(Count(cache, r, hot), 0) << "the mouse on the line keeps the item under it hot";
    SetHotButton(provider, HTCLOSE);
    EXPECT_EQ(Count(cache, r, hot), 0) << "a button taking the mouse draws the item normal";
    EXPECT_GT(Count(cache, r, kLine), 0) << "over the line's background";
    mark();
    SetHotButton(provider, 0);
    SetHotButton(provider, HTMINBUTTON);
    EXPECT_EQ(Count(cache, r, marker), area) << "and forgets it";

    // An item drawn normal again is forgotten as well.
    drawHot();
    file->AdvancedDrawItem(cache->Canvas(), r, TOwnerDrawState{}, true);
    mark();
    SetHotButton(provider, HTMAXBUTTON);
    EXPECT_EQ(Count(cache, r, marker), area);

    // An item that left the menu while hot is not drawn.
    drawHot();
    mark();
    form->Menu()->Items()->Remove(file);
    file->Free();
    SetHotButton(provider, HTCLOSE);
    EXPECT_EQ(Count(cache, r, marker), area);
}

TEST_F(FramePaintingTest, FormControlsCopyIsTheCacheMadeOpaque) {
    MakeSkinned();
    TBitmap* cache = Paint();
    auto bmp = CreateBmp32(cache->Width(), cache->Height());
    PaintFormControls(bmp.get(), provider);
    const int cb = CaptionBottom();
    for (int x = 0; x < cache->Width(); x += 13) EXPECT_EQ(Px(bmp.get(), x, cb / 2), Px(cache, x, cb / 2)) << x;
    Rows32 rows(bmp.get());
    int transparent = 0;
    for (int y = 0; y < rows.Height(); ++y)
        for (int x = 0; x < rows.Width(); ++x) transparent += (rows.Row(y)[x] >> 24) != 255;
    EXPECT_EQ(transparent, 0);
}

TEST_F(FramePaintingTest, FrameIsNotRepaintedForAHiddenForm) {
    MakeSkinned();
    Paint();
    ASSERT_FALSE(IsWindowVisible(form->Handle()));
    RepaintFormFrame(provider);
    EXPECT_FALSE(provider->FCommonData->BGChanged);
}

TEST_F(FramePaintingTest, WithoutMainMenuTheCaptionMeetsTheClient) {
    MakeSkinned();
    TBitmap* cache = Paint();
    const int cb = CaptionBottom();
    EXPECT_NE(Px(cache, cache->Width() - 8, cb + 3), Rgb(kLine));
    EXPECT_NE(Px(cache, cache->Width() - 8, cb + 3), Rgb(kLineHot));
}

// ---- The caption text ----

TEST(CaptionPlacement, AlignmentWithinTheTextRoom) {
    const RECT room{10, 2, 210, 22};  // 200 wide
    struct Case {
        TAlignment align;
        bool rtl;
        int caption, added;
        int left, right;
    };
    const Case cases[] = {
        {taLeftJustify, false, 50, 0, 10, 210},
        {taRightJustify, false, 50, 0, 156, 210},   // texts + 4 end at the right edge
        {taRightJustify, false, 50, 30, 126, 210},  // the added title counts
        {taRightJustify, false, 300, 0, 10, 210},   // too wide: stays at the left
        {taCenter, false, 50, 0, 83, 133},          // 10 + (200 - 54) / 2
        {taCenter, false, 300, 0, 10, 210},         // wider than the room: starts at the left
        {taLeftJustify, true, 50, 0, 156, 210},     // right to left: left becomes right
        {taRightJustify, true, 50, 0, 10, 210},
        {taCenter, true, 50, 0, 83, 133},
    };
    for (const Case& c : cases) {
        const RECT r = AlignCaptionRect(room, c.align, c.rtl, c.caption, c.added);
        EXPECT_EQ(r.left, c.left) << c.align << " rtl " << c.rtl << " " << c.caption << "+" << c.added;
        EXPECT_EQ(r.right, c.right) << c.align << " rtl " << c.rtl << " " << c.caption << "+" << c.added;
        EXPECT_EQ(r.top, room.top);
        EXPECT_EQ(r.bottom, room.bottom);
    }
    EXPECT_EQ(CaptionTextFlags(false), 0x8824u);
    EXPECT_EQ(CaptionTextFlags(true), 0x28824u);
}

TEST(CaptionPixelCorrection, HalfTransparentColouredPixelsGrowOpaque) {
    struct Case {
        uint32_t in, out;
    };
    const Case cases[] = {
        {0xFF8040C0u, 0xFF8040C0u},  // opaque: unchanged
        {0x40505050u, 0x40505050u},  // grey: no spread, unchanged
        {0x00FF0000u, 0xFFF00000u},  // spread 255: 0 + 510 / 1, capped at 255
        {0x00010000u, 0x20010000u},  // spread 1: 510 / sqrt(255) = 31.9 -> 32
        {0x0A100000u, 0x850F0000u},  // spread 16: 10 + 490 / sqrt(15.94) = 132.7 -> 133; 16 - 1
        {0x80204060u, 0xFF1E3C5Au},  // each channel loses a sixteenth
    };
    for (const Case& c : cases) EXPECT_EQ(CorrectCaptionPixel(c.in), c.out) << std::hex << c.in;
}

// The columns of the caption band (rows top to bottom, columns fromX to
// toX) holding pixels other than the title band's colour.
struct Ink {
    int left = -1, right = -1;
};
Ink CaptionInk(TBitmap* bmp, TColor band, int top, int bottom, int fromX, int toX) {
    Ink ink;
    for (int x = fromX; x < toX; ++x)
        for (int y = top; y < bottom; ++y)
            if (Px(bmp, x, y) != Rgb(band)) {
                if (ink.left < 0) ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

TEST_F(FramePaintingTest, CaptionTextIsPlacedByAlignment) {
    MakeSkinned(bsSizeable, 400, 200);
    const int cb = CaptionBottom();
    // Right of the icon, left of the right border band.
    const int from = provider->TitleIconRect().right + 1;
    const int W = provider->CaptionWidth();
    const int to = W - 8;
    auto ink = [&] { return CaptionInk(Paint(), kTitle, 4, cb - 3, from, to); };
    EXPECT_LT(ink().left, 0) << "no caption, no ink";
    form->SetCaption(L"WWWW");
    std::map<TAlignment, Ink> inks;
    for (TAlignment a : {taLeftJustify, taCenter, taRightJustify}) {
        provider->SetCaptionAlignment(a);
        inks[a] = ink();
        ASSERT_GE(inks[a].left, 0) << "the caption was drawn, alignment " << a;
    }
    const int width = inks[taLeftJustify].right - inks[taLeftJustify].left;
    EXPECT_LT(inks[taLeftJustify].left, from + 20);
    EXPECT_GT(inks[taRightJustify].right, W - 40);
    EXPECT_NEAR(inks[taRightJustify].right - inks[taRightJustify].left, width, 2);
    EXPECT_NEAR(inks[taCenter].right - inks[taCenter].left, width, 2);
    const int room = (from + W - 12) / 2;
    EXPECT_NEAR((inks[taCenter].left + inks[taCenter].right) / 2, room, 12);
    // A caption wider than the room starts where the left-aligned one does.
    form->SetCaption(std::wstring(200, L'W'));
    provider->SetCaptionAlignment(taCenter);
    EXPECT_EQ(ink().left, inks[taLeftJustify].left);
    // Right-to-left reading swaps left and right alignment.
    form->SetCaption(L"WWWW");
    form->SetBiDiMode(bdRightToLeft);
    provider->SetCaptionAlignment(taLeftJustify);
    const Ink rtl = ink();
    EXPECT_NEAR(rtl.right, inks[taRightJustify].right, 2);
    provider->SetCaptionAlignment(taRightJustify);
    EXPECT_NEAR(ink().left, inks[taLeftJustify].left, 2);
    form->SetBiDiMode(bdLeftToRight);
}

TEST_F(FramePaintingTest, AddedTitleFollowsTheCaptionInTheTitleFontColour) {
    MakeSkinned(bsSizeable, 400, 200);
    const int cb = CaptionBottom();
    const int from = provider->TitleIconRect().right + 1;
    const int W = provider->CaptionWidth();
    form->SetCaption(L"WW");
    const Ink alone = CaptionInk(Paint(), kTitle, 4, cb - 3, from, W - 8);
    ASSERT_GE(alone.left, 0);
    provider->AddedTitle()->FText = L"MMMM";
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        provider->FormActive = active;
        const TColor band = active ? kTitleHot : kTitle;
        TBitmap* cache = Paint();
        const Ink both = CaptionInk(cache, band, 4, cb - 3, from, W - 8);
        EXPECT_NEAR(both.left, alone.left, 1);
        EXPECT_GT(both.right, alone.right + 20) << "the added title follows the caption";
        // With no colour of its own it takes the title section's font colour.
        const RECT after{alone.right + 2, 0, W, cb};
        EXPECT_GT(Count(cache, after, active ? kTitleHotFont : kTitleFont), 0);
        EXPECT_EQ(Count(cache, after, active ? kTitleFont : kTitleHotFont), 0);
    }
    // Without the main caption the added title takes its place.
    provider->FormActive = false;
    provider->AddedTitle()->FShowMainCaption = false;
    const Ink only = CaptionInk(Paint(), kTitle, 4, cb - 3, from, W - 8);
    // (The caption's plate reaches 4 pixels left of its text; the added
    // title starts 4 pixels into the room.)
    EXPECT_GE(only.left, alone.left);
    EXPECT_LE(only.left, alone.left + 12);
    EXPECT_LT(only.right, alone.right + 60);
    provider->AddedTitle()->FText.clear();
    provider->AddedTitle()->FShowMainCaption = true;
}

// The caption's glow is the text spread one pixel every way, then blurred:
// its wing left of the text is the one PaintTextGlow makes with all four
// directions, not the one of the text alone.
TEST_F(FramePaintingTest, CaptionGlowSpreadsTheTextEveryWayBeforeTheBlur) {
    constexpr TColor kGlow = RGB(0xF0, 0xE0, 0x00);
    constexpr int kSize = 5;
    const captionglow::GlowScope glow(manager, {L"FORMTITLE", L"CAPTION"}, kSize, kGlow, 40);
    const bool savedWow64 = Wow64WithoutComposition;
    Wow64WithoutComposition = false;
    MakeSkinned(bsSizeable, 400, 200);
    const std::wstring caption = L"Hello";
    form->SetCaption(caption);
    TBitmap* cache = Paint();
    const auto font = [&](TFont* f) {
        f->SetHandle(CreateCaptionFont());
        f->SetCharset(form->Font()->Charset());
    };
    const int cb = CaptionBottom();
    const uint32_t band = Rgb(kTitle);
    const auto around = captionglow::GlowPicture(font, caption, CaptionTextFlags(false),
                                                 kGlowLeft | kGlowUp | kGlowRight | kGlowDown, kSize, kTitle, kGlow);
    const auto alone = captionglow::GlowPicture(font, caption, CaptionTextFlags(false), 0, kSize, kTitle, kGlow);
    EXPECT_TRUE(captionglow::WingFound(cache, around.get(), kSize, band, 4, cb - 4));
    EXPECT_FALSE(captionglow::WingFound(cache, alone.get(), kSize, band, 4, cb - 4));
    // Without composition under 64-bit emulation no glow is painted.
    Wow64WithoutComposition = true;
    cache = Paint();
    EXPECT_FALSE(captionglow::WingFound(cache, around.get(), kSize, band, 4, cb - 4));
    Wow64WithoutComposition = savedWow64;
}

// ---- The caption icon ----

TEST_F(FramePaintingTest, TitleIconGlyphBlendedAtItsSizeOrStretched) {
    MakeSkinned(bsSizeable, 320, 200, TBorderIcons{biSystemMenu});  // the icon belongs to the system menu
    ASSERT_TRUE(provider->IconShown());
    // A 32-bit glyph at its own size.
    provider->TitleIcon()->FGlyph = CreateBmp32(6, 6);
    FillRect32(provider->TitleIcon()->Glyph(), RECT{0, 0, 6, 6}, RGB(0, 0, 250));
    FillAlphaRect(provider->TitleIcon()->Glyph(), RECT{0, 0, 6, 6}, 255);
    provider->TitleIcon()->SetWidth(6);
    provider->TitleIcon()->SetHeight(6);
    TBitmap* cache = Paint();
    RECT r = provider->TitleIconRect();
    EXPECT_TRUE(Near(Px(cache, r.left, r.top), Rgb(RGB(0, 0, 250))));
    EXPECT_TRUE(Near(Px(cache, r.left + 5, r.top + 5), Rgb(RGB(0, 0, 250))));
    EXPECT_FALSE(Near(Px(cache, r.left + 6, r.top + 2), Rgb(RGB(0, 0, 250))));
    EXPECT_FALSE(Near(Px(cache, r.left + 2, r.top + 6), Rgb(RGB(0, 0, 250))));
    // A 24-bit glyph of 4 x 4, Width 20 and Height 0: stretched to 20 by the
    // header's icon size.
    auto glyph = std::make_unique<TBitmap>(4, 4, pf24bit);
    glyph->Canvas()->Brush()->SetColor(RGB(250, 0, 0));
    glyph->Canvas()->FillRect(RECT{0, 0, 4, 4});
    provider->TitleIcon()->FGlyph = std::move(glyph);
    provider->TitleIcon()->SetWidth(20);
    provider->TitleIcon()->SetHeight(0);
    cache = Paint();
    r = provider->TitleIconRect();
    const int h = IconSizeFor(provider->HeaderHeight() - 2);
    EXPECT_EQ(Px(cache, r.left, r.top), Rgb(RGB(250, 0, 0)));
    EXPECT_EQ(Px(cache, r.left + 19, r.top + h - 1), Rgb(RGB(250, 0, 0)));
    EXPECT_NE(Px(cache, r.left + 20, r.top + 1), Rgb(RGB(250, 0, 0)));
    EXPECT_NE(Px(cache, r.left + 2, r.top + h), Rgb(RGB(250, 0, 0)));
}

// ---- The size grip ----

TEST_F(FramePaintingTest, GripOnlyOnASizeableFormInGripMode) {
    struct Case {
        TFormBorderStyle style;
        TsGripMode mode;
        bool shown;
    };
    for (const Case& c : {Case{bsSizeable, gmRightBottom, true}, Case{bsSingle, gmRightBottom, false},
                          Case{bsSizeable, gmNone, false}}) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " mode " << c.mode);
        MakeSkinned(c.style);
        provider->SetGripMode(c.mode);
        EXPECT_EQ(GripShown(provider), c.shown);
        TBitmap* cache = Paint();
        const int index = manager->GetMaskIndex(L"GLOBALINFO", L"GRIPIMAGE");
        ASSERT_GE(index, 0);
        POINT at{};
        GripPosition(provider, index, at);
        const int bw = SysBorderWidth(form->Handle(), nullptr, true);
        EXPECT_EQ(at.x, cache->Width() - 8 - bw - 1);
        EXPECT_EQ(at.y, cache->Height() - 8 - bw - 1);
        // Painted on the window DC as well as into the cache.
        auto dc = CreateBmp32(cache->Width(), cache->Height());
        if (c.shown) PaintGrip(dc->Canvas()->Handle(), provider);
        GdiFlush();
        const bool inCache = Px(cache, at.x + 4, at.y + 4) == Rgb(kGrip);
        if (provider->FCommonData->PaintsOverParent()) {
            EXPECT_EQ(inCache, c.shown);
        }
        if (c.shown) {
            EXPECT_EQ(Px(dc.get(), at.x + 4, at.y + 4), Rgb(kGrip));
        }
    }
}

// ---- With a border window ----

// The manager's shadow with templates of one colour each, given back after.
class ShadowScope {
public:
    ShadowScope(TsSkinManager* manager, RECT size, uint32_t active, uint32_t inactive)
        : manager_(manager), size_(manager->FormShadowSize) {
        activeKept_ = std::move(manager->ShdaTemplate);
        inactiveKept_ = std::move(manager->ShdiTemplate);
        manager->FormShadowSize = size;
        manager->ShdaTemplate = Template(active);
        manager->ShdiTemplate = Template(inactive);
    }
    ~ShadowScope() {
        manager_->FormShadowSize = size_;
        manager_->ShdaTemplate = std::move(activeKept_);
        manager_->ShdiTemplate = std::move(inactiveKept_);
    }

private:
    static std::unique_ptr<TPNGGraphic> Template(uint32_t argb) {
        auto t = std::make_unique<TPNGGraphic>();
        t->SetPixelFormat(pf32bit);
        t->SetSize(40, 40);
        Rows32 rows(t.get());
        for (int y = 0; y < rows.Height(); ++y)
            for (int x = 0; x < rows.Width(); ++x) rows.Row(y)[x] = argb;
        return t;
    }
    TsSkinManager* manager_;
    RECT size_;
    std::unique_ptr<TPNGGraphic> activeKept_, inactiveKept_;
};

TEST_F(FramePaintingTest, BorderWindowCacheCarriesTheShadowAroundTheFrame) {
    const RECT shadow{6, 5, 7, 8};
    const uint32_t active = 0x80204060u, inactive = 0x40102030u;
    ShadowScope scope(manager, shadow, active, inactive);
    for (bool isActive : {false, true}) {
        SCOPED_TRACE(isActive ? "active" : "inactive");
        MakeSkinned();
        auto* border = new snaptest::TestBorderForm();
        border->sp = provider;
        border->SkinData = provider->FCommonData;
        provider->BorderForm.reset(border);
        provider->FormActive = isActive;
        TBitmap* cache = Paint();
        const int W = cache->Width(), H = cache->Height();
        EXPECT_EQ(W, provider->CaptionWidth());
        EXPECT_EQ(W, form->Width() + shadow.left + shadow.right + 2 * ExBorderDelta(border));
        EXPECT_EQ(H, form->Height() + ExBorderDelta(border) + ExTitleDelta(border) + shadow.top + shadow.bottom);
        Rows32 rows(cache);
        const uint32_t expected = isActive ? active : inactive;
        // The shadow's margins hold the template, alpha included.
        for (POINT p : {POINT{0, H / 2}, POINT{shadow.left - 1, H / 2}, POINT{W / 2, 0}, POINT{W / 2, shadow.top - 1},
                        POINT{W - 1, H / 2}, POINT{W / 2, H - 1}, POINT{W - shadow.right, H / 2},
                        POINT{W / 2, H - shadow.bottom}})
            EXPECT_EQ(rows.Row(p.y)[p.x], expected) << p.x << "," << p.y;
        // The template reaches the skin's content offset into the frame; the
        // frame's border band and the title band lie inside.
        const int offs = manager->SkinData->ExContentOffs;
        ASSERT_LT(offs, 4) << "the point inside must fall on the 4-pixel band";
        for (int d = 0; d < offs; ++d) EXPECT_EQ(rows.Row(H / 2)[shadow.left + d], expected) << d;
        const uint32_t band = Rgb(isActive ? kBorder1 : kBorder0);
        EXPECT_EQ(Px(cache, shadow.left + offs, H / 2), band);
        EXPECT_EQ(Px(cache, W - shadow.right - offs - 1, H / 2), band);
        EXPECT_EQ(Px(cache, W - shadow.right - 20, shadow.top + provider->CaptionHeight(true) / 2),
                  Rgb(isActive ? kTitleHot : kTitle));
        provider->BorderForm.reset();
    }
}

// The skin's extended-border drawing mode for the scope's life.
class DrawModeScope {
public:
    DrawModeScope(TsSkinManager* manager, int16_t mode) : manager_(manager), saved_(manager->SkinData->ExDrawMode) {
        manager->SkinData->ExDrawMode = mode;
    }
    ~DrawModeScope() { manager_->SkinData->ExDrawMode = saved_; }
    DrawModeScope(const DrawModeScope&) = delete;
    DrawModeScope& operator=(const DrawModeScope&) = delete;

private:
    TsSkinManager* manager_;
    int16_t saved_;
};

// A border window of its own for the provider made last.
void GiveBorderWindow(TsSkinProvider* provider) {
    auto* border = new snaptest::TestBorderForm();
    border->sp = provider;
    border->SkinData = provider->FCommonData;
    provider->BorderForm.reset(border);
}

// Where the extended border draws the frame (drawing mode 1) the title band
// is the border's template: the title section is not painted over it, the
// caption icon is.
TEST_F(FramePaintingTest, TheExtendedBorderKeepsItsTitleBandUnderTheIcon) {
    const RECT shadow{6, 5, 7, 8};
    const uint32_t tint = 0x80204060u;
    ShadowScope scope(manager, shadow, tint, tint);
    const DrawModeScope mode(manager, 1);
    ASSERT_GE(manager->ConstData.ExBorder, 0);
    for (bool active : {false, true}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        MakeSkinned(bsSizeable, 400, 200, TBorderIcons{biSystemMenu});
        GiveBorderWindow(provider);
        provider->FormActive = active;
        ASSERT_TRUE(provider->IconShown());
        TBitmap* cache = Paint();
        const int W = cache->Width();
        // A row of the title band that the template's top margin covers.
        const int y = shadow.top + 4;
        ASSERT_LT(y, manager->ma[static_cast<size_t>(manager->ConstData.ExBorder)].WT);
        Rows32 rows(cache);
        for (int x : {W / 3, W / 2}) {
            EXPECT_NE(Px(cache, x, y), Rgb(active ? kTitleHot : kTitle)) << x;
            EXPECT_EQ(rows.Row(y)[x], rows.Row(0)[x]) << "the template's pixel at " << x;
        }
        const RECT icon = provider->TitleIconRect();
        ASSERT_FALSE(IsRectEmpty(&icon));
        int drawn = 0;
        for (int iy = icon.top; iy < icon.bottom; ++iy)
            for (int ix = icon.left; ix < icon.right; ++ix) drawn += rows.Row(iy)[ix] != tint;
        EXPECT_GT(drawn, 0) << "the caption icon";
        provider->BorderForm.reset();
    }
}

// Without composition under 64-bit emulation the half-transparent pixels
// of the caption text's room are made readable; the rest of the title band
// is left as the template gave it.
TEST_F(FramePaintingTest, TheCaptionCorrectionWithoutCompositionStaysInTheCaptionsRoom) {
    const RECT shadow{6, 5, 7, 8};
    const uint32_t tint = 0x80204060u;
    ShadowScope scope(manager, shadow, tint, tint);
    const DrawModeScope mode(manager, 1);
    const bool savedWow64 = Wow64WithoutComposition;
    Wow64WithoutComposition = true;
    MakeSkinned(bsSizeable, 400, 200);
    GiveBorderWindow(provider);
    form->SetCaption(L"W");
    TBitmap* cache = Paint();
    const int W = cache->Width();
    const int bw = SysBorderWidth(form->Handle(), provider->BorderForm.get(), true);
    // A row of the title band that the template's top margin covers, inside
    // the caption's room.
    const int y = shadow.top + 4;
    ASSERT_LT(y, manager->ma[static_cast<size_t>(manager->ConstData.ExBorder)].WT);
    ASSERT_LE(manager->SkinData->ExCenterOffs, 2);
    Rows32 rows(cache);
    const uint32_t corrected = CorrectCaptionPixel(tint);
    ASSERT_NE(corrected, tint);
    EXPECT_EQ(rows.Row(y)[W / 2], corrected) << "inside the caption's room";
    EXPECT_EQ(rows.Row(y)[W - shadow.right - 6], tint) << "right of the room";
    EXPECT_EQ(rows.Row(y)[shadow.left + bw + 1], tint) << "left of the room";
    EXPECT_EQ(rows.Row(shadow.top)[W / 2], tint) << "above the room";
    provider->BorderForm.reset();
    Wow64WithoutComposition = savedWow64;
}

// Beside a border window the caption is drawn with its section's contour
// colours while the form is enabled, and without them while it is
// disabled, as it is without border window.
TEST_F(FramePaintingTest, TheCaptionBesideABorderWindowHasItsContourOnlyWhileTheFormIsEnabled) {
    constexpr TColor kContour = RGB(0x01, 0xE0, 0x30);
    MakeSkinned(bsSizeable, 400, 200);
    GiveBorderWindow(provider);
    form->SetCaption(L"HHHH");
    const int captionSection = manager->GetSkinIndex(L"CAPTION");
    const int section = captionSection >= 0 ? captionSection : provider->TitleSkinIndex();
    ASSERT_TRUE(manager->IsValidSkinIndex(section));
    TsFontColor& font = manager->gd[static_cast<size_t>(section)].Props[0].FontColor;
    const TsFontColor saved = font;
    // Pixels of the contour's green, wholly or blended over the title band
    // (blue) or the text (yellow).
    const auto contour = [&] {
        Rows32 rows(Paint());
        int n = 0;
        for (int y = 0; y < rows.Height(); ++y)
            for (int x = 0; x < rows.Width(); ++x) {
                const uint32_t p = rows.Row(y)[x];
                n += ((p >> 8) & 0xFF) >= 0x90 && ((p >> 16) & 0xFF) <= 0x50;
            }
        return n;
    };
    const int without = contour();
    font.Left = font.Right = kContour;
    const int enabled = contour();
    form->SetEnabled(false);
    const int disabled = contour();
    form->SetEnabled(true);
    font = saved;
    provider->BorderForm.reset();
    EXPECT_GT(enabled, without);
    EXPECT_EQ(disabled, without);
}

// ---- Copies onto the window ----

TEST_F(FramePaintingTest, FrameStripsAreCopiedOntoTheWindow) {
    MakeSkinned();
    TBitmap* cache = Paint();
    HWND wnd = form->Handle();
    auto window = CreateBmp32(WndWidth(wnd), WndHeight(wnd));
    FillRect32(window.get(), RECT{0, 0, window->Width(), window->Height()}, RGB(1, 1, 1));
    provider->PaintFrameToDC(window->Canvas()->Handle());
    GdiFlush();
    const int header = provider->HeaderHeight();
    const int w = provider->BorderWidth(true);
    for (int x = 0; x < cache->Width(); x += 5)
        for (int y = 0; y < header; y += 3) ASSERT_EQ(Px(window.get(), x, y), Px(cache, x, y)) << x << "," << y;
    for (int y = header; y < window->Height(); y += 9) {
        EXPECT_NE(Px(window.get(), 0, y), Rgb(RGB(1, 1, 1))) << "left strip " << y;
        EXPECT_NE(Px(window.get(), window->Width() - 1, y), Rgb(RGB(1, 1, 1))) << "right strip " << y;
    }
    EXPECT_EQ(Px(window.get(), window->Width() / 2, window->Height() - 1),
              Px(cache, cache->Width() / 2, cache->Height() - 1));
    EXPECT_EQ(Px(window.get(), w + 5, header + 5), Rgb(RGB(1, 1, 1))) << "the client is left alone";
}

TEST_F(FramePaintingTest, NonClientPaintSetsTheRegionFirstThenPaints) {
    MakeSkinned();
    Paint();
    provider->RgnChanged = true;
    provider->FCommonData->BGChanged = true;
    provider->PaintNonClient();
    EXPECT_FALSE(provider->RgnChanged);
    EXPECT_FALSE(provider->RgnChanging);
    EXPECT_TRUE(provider->FCommonData->BGChanged) << "the region change repaints; nothing painted yet";
    EXPECT_TRUE(provider->MenusInitialized);
    provider->PaintNonClient();
    EXPECT_FALSE(provider->FCommonData->BGChanged) << "the frame painted from a fresh cache";
    // Without non-client drawing nothing happens.
    provider->FDrawNonClientArea = false;
    provider->RgnChanged = true;
    provider->PaintNonClient();
    EXPECT_TRUE(provider->RgnChanged);
    provider->FDrawNonClientArea = true;
}

// ---- An MDI main form ----

// While its maximized active child is being shown the main form's frame
// waits for its changed menu line; once the child shows, a changed menu
// line is painted again.
TEST_F(FramePaintingTest, AMaximizedMDIChildHoldsTheMainFrameOnlyWhileItIsBeingShown) {
    form.reset(TCustomForm::New<TForm>(nullptr));
    form->SetFormStyle(fsMDIForm);
    form->SetBorderIcons(TBorderIcons{});
    form->SetBounds(40, 30, 400, 300);
    form->SetCaption(L"");
    AddMenu();
    form->HandleNeeded();
    provider = new TsSkinProvider(form.get());
    provider->FormActive = false;
    TsSkinProvider* const savedChild = ChildProvider;
    ChildProvider = provider;  // stands for the child's provider
    TBitmap* cache = Paint();
    const int W = cache->Width(), cb = CaptionBottom();
    const auto repainted = [&] {
        FillRect32(cache, RECT{W - 30, 4, W - 10, cb - 4}, RGB(1, 2, 3));
        provider->MenuChanged = true;
        provider->FCommonData->BGChanged = true;
        provider->PaintFrameCache();
        return Px(cache, W - 20, cb / 2) == Rgb(kTitle);
    };
    auto* child = TCustomForm::New<TForm>(form.get());
    child->SetFormStyle(fsMDIChild);
    child->SetBorderIcons(TBorderIcons{biSystemMenu});
    child->SetBounds(0, 0, 200, 150);
    child->HandleNeeded();
    child->SetWindowState(wsMaximized);
    struct Watcher {
        std::function<void()> run;
        void Shown(TObject*) { run(); }
    } watcher;
    int shows = 0;
    bool heldWhileShown = false;
    watcher.run = [&] {
        ++shows;
        heldWhileShown =
            form->ActiveMDIChild() == child && provider->MDIChildIsMaximized() && !repainted() && provider->MenuChanged;
    };
    child->OnShow = TNotifyEvent::Of<&Watcher::Shown>(&watcher);
    child->SetVisible(true);
    child->OnShow = nullptr;
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(heldWhileShown);
    ASSERT_TRUE(provider->MDIChildIsMaximized());
    EXPECT_TRUE(repainted()) << "the shown child holds nothing";
    EXPECT_FALSE(provider->MenuChanged);
    ChildProvider = savedChild;
}

TEST_F(FramePaintingTest, ButtonsBackgroundIsKeptAndGivenBack) {
    MakeSkinned();
    TBitmap* cache = Paint();
    ASSERT_NE(provider->TempBmp, nullptr);
    const int W = cache->Width(), cb = CaptionBottom();
    const int tw = provider->TempBmp->Width();
    EXPECT_GE(tw, SysBorderWidth(form->Handle(), nullptr, true) + 10);
    const uint32_t before = Px(cache, W - 5, cb / 2);
    FillRect32(cache, RECT{W - tw - 1, 0, W - 1, cb}, RGB(3, 2, 1));
    provider->RestoreButtonsBackground();
    GdiFlush();
    EXPECT_EQ(Px(cache, W - 5, cb / 2), before);
    EXPECT_EQ(Px(cache, W - tw, cb / 2), Rgb(kTitle));
}

}  // namespace
