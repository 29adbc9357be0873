// The skinned menus on bitmaps and hidden windows: measuring and drawing
// popup items on a DIB canvas with the menu font read at test time, hooking
// and unhooking menus, the popup background and the popup window's region.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/MenuWindowHook.h"
#include "skin/hooks/sSkinMenus.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinMenuSupport.h"
#include "tests/skin/SkinnedFormsSupport.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

using namespace menutest;

// ---- Measuring ---------------------------------------------------------------------

TEST_F(SkinMenuTest, ItemsMeasureByTheirKind) {
    LoadMenuSkin();
    auto menu = MakePopup({L"Open", L"-", L"-Files-"});
    // w16 is the width an item gets before its text: two 16-pixel slots, three margins and one
    // spacing. If Margin were 2 and Spacing 4, this would be 32 + 6 + 4 = 42.
    const int w16 = 2 * 16 + 3 * Menus()->Margin() + Menus()->Spacing();
    // The text line is 1.25 times the height of "W" in the menu font, rounded to the nearest
    // pixel. A "W" 16 pixels high gives 20.
    const int lineHeight = static_cast<int>(std::nearbyint(1.25 * MenuTextSize(L"W", false).cy));
    struct Case {
        int index;
        int width;
        int height;
    };
    // A plain item is at least 16 high so its glyph fits, plus two margins. A divider is 2 high
    // with no text width. The caption item "-Files-" is measured as "--Files--" and has no
    // 16-pixel minimum.
    const Case cases[] = {
        {0, w16 + MenuTextSize(L"Open", false).cx, std::max(lineHeight, 16) + 2 * Menus()->Margin()},
        {1, w16, 2},
        {2, w16 + MenuTextSize(L"--Files--", false).cx, lineHeight + 2 * Menus()->Margin()},
    };
    // Each failure is streamed with its index so the failing kind is named.
    for (const Case& c : cases) {
        const SIZE s = Measure(menu->Items()->Items(c.index));
        EXPECT_EQ(s.cx, c.width) << c.index;
        EXPECT_EQ(s.cy, c.height) << c.index;
    }
    // Measuring an item also sets the global SkinnedMenuShowing flag.
    EXPECT_TRUE(SkinnedMenuShowing);
}

TEST_F(SkinMenuTest, TheShortcutCountsAndTheDefaultItemIsBold) {
    LoadMenuSkin();
    auto menu = MakePopup({L"Save", L"Close"});
    TMenuItem* save = menu->Items()->Items(0);
    // Ctrl+S gives the item a shortcut whose text is measured together with the caption as one
    // string.
    save->SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
    TMenuItem* close = menu->Items()->Items(1);
    // A default item is measured with the bold variant of the menu font (the true argument of
    // MenuTextSize).
    close->SetDefault(true);
    const int w16 = 2 * 16 + 3 * Menus()->Margin() + Menus()->Spacing();
    EXPECT_EQ(Measure(save).cx, w16 + MenuTextSize(L"Save" + ShortCutToText(save->ShortCut()), false).cx);
    EXPECT_EQ(Measure(close).cx, w16 + MenuTextSize(L"Close", true).cx);
}

TEST_F(SkinMenuTest, TheExtraLineWidensTheFirstColumnUnlessTheMenuIsTheSkinSelection) {
    LoadMenuSkin();
    // With the extra line on and 25 wide, each item of the first column is expected to be exactly
    // 25 wider.
    manager->MenuSupport()->SetUseExtraLine(true);
    manager->MenuSupport()->SetExtraLineWidth(25);
    const int w16 = 2 * 16 + 3 * Menus()->Margin() + Menus()->Spacing();
    {
        auto menu = MakePopup({L"A", L"B", L"C"});
        // A break on the third item starts a second column, and that column's items get no extra
        // width.
        menu->Items()->Items(2)->SetBreak(true);
        EXPECT_EQ(Measure(menu->Items()->Items(0)).cx, w16 + MenuTextSize(L"A", false).cx + 25);
        EXPECT_EQ(Measure(menu->Items()->Items(1)).cx, w16 + MenuTextSize(L"B", false).cx + 25);
        // A new column has no extra line.
        EXPECT_EQ(Measure(menu->Items()->Items(2)).cx, w16 + MenuTextSize(L"C", false).cx);
    }
    // The cached menu infos are emptied between cases so each menu is measured from a fresh entry.
    ClearMenuInfos();
    {
        auto menu = MakePopup({L"A"});
        // The name "SkinSelectItem" marks the menu as the skin selection, which the widening
        // skips.
        menu->Items()->Items(0)->SetName(L"SkinSelectItem");
        EXPECT_EQ(Measure(menu->Items()->Items(0)).cx, w16 + MenuTextSize(L"A", false).cx);
    }
    ClearMenuInfos();
    {
        // The manager's event may hide the line; the caption loses its "&".
        ExtraLineAnswer answer;
        answer.visible = false;
        // The manager's event is bound to the local answer object, which records each call and
        // replies with its fields.
        manager->OnGetMenuExtraLineData = TacGetExtraLineData::Of<&ExtraLineAnswer::Answer>(&answer);
        auto menu = MakePopup({L"A"});
        EXPECT_EQ(Measure(menu->Items()->Items(0)).cx, w16 + MenuTextSize(L"A", false).cx);
        // One measure asks the event exactly once, and passes the menu's first item.
        EXPECT_EQ(answer.asked, 1);
        EXPECT_EQ(answer.firstItem, menu->Items()->Items(0));
        answer.visible = true;
        answer.caption = L"&Tools";
        // Clearing the cache makes the next measure ask the event again, this time with visible
        // set and the caption "&Tools".
        ClearMenuInfos();
        Measure(menu->Items()->Items(0));
        // The stored caption has its "&" removed, and the line is drawn from the "EXTRALINE"
        // section.
        EXPECT_EQ(ExtraLineCaption, L"Tools");
        EXPECT_EQ(ExtraLineSection, L"EXTRALINE");
        // The handler points at a stack object that dies at the end of this block, so it is
        // unbound before leaving.
        manager->OnGetMenuExtraLineData = nullptr;
    }
}

// ---- Drawing popup items -----------------------------------------------------------

TEST_F(SkinMenuTest, ACaptionItemIsDrawnInTheToolbarLook) {
    LoadMenuSkin();
    auto menu = MakePopup({L"-Files-", L"Open"});
    // A 120×22 picture drawn with an empty owner-draw state, so neither selected nor disabled.
    ItemPicture pic = Draw(menu->Items()->Items(0), 120, 22, {});
    const TColor toolbar = skin.Color("TOOLBAR", "COLOR");
    const TColor font = skin.Color("TOOLBAR", "FONTCOLOR");
    // The frame pixel comes from the background, the inside is the section.
    EXPECT_EQ(pic.At(0, 0), Background(0, 0));
    EXPECT_EQ(pic.At(3, 3), toolbar);
    EXPECT_GT(pic.Count(font), 0) << "the caption word in the section's font colour";
    // Only the word between the dashes is written: narrower than the caption.
    const RECT ink = pic.Bounds(font);
    // The ink is at most as wide as "Files" plus 2 pixels, so the dashes around the word are not
    // drawn.
    EXPECT_LE(ink.right - ink.left, MenuTextSize(L"Files", false).cx + 2);
    // Drawing records the kind it chose in the global CurrentMenuItemType.
    EXPECT_EQ(CurrentMenuItemType, smCaption);
}

// Without a "TOOLBAR" section a caption item still writes its word,
// centred, in the caption font and that font's own colour.
TEST_F(SkinMenuTest, ACaptionItemWritesItsWordWithoutTheToolbarSection) {
    // The generated skin loses its whole "TOOLBAR" section, and a negative skin index confirms it
    // is gone after loading.
    ASSERT_TRUE(skin.DropSection("TOOLBAR"));
    Load(skin, false);
    ASSERT_LT(manager->GetSkinIndex(L"TOOLBAR"), 0);
    const TColor ink = RGB(0x12, 0x9A, 0x3C);
    // The text colour comes from the menus' caption font, so a distinctive green can be traced in
    // the picture.
    Menus()->CaptionFont()->SetColor(ink);
    auto menu = MakePopup({L"-Files-", L"Open"});
    constexpr int kW = 120, kH = 22;
    ItemPicture pic = Draw(menu->Items()->Items(0), kW, kH, {});
    EXPECT_EQ(CurrentMenuItemType, smCaption);
    ASSERT_GT(pic.Count(ink), 0) << "the caption word in the caption font's colour";
    const RECT b = pic.Bounds(ink);
    EXPECT_LE(b.right - b.left, MenuTextSize(L"Files", true).cx + 2);
    // The ink's centre lies within 4 pixels of x = 60 and within 3 pixels of y = 11, the middle of
    // the 120×22 item.
    EXPECT_NEAR((b.left + b.right) / 2.0, kW / 2.0, 4.0);
    EXPECT_NEAR((b.top + b.bottom) / 2.0, kH / 2.0, 3.0);
}

TEST_F(SkinMenuTest, ADividerDrawsALineInTheBorderColourWithoutAnImage) {
    LoadMenuSkin();
    auto menu = MakePopup({L"Open", L"-"});
    // A divider is drawn 2 pixels high, the height the measuring test expects.
    ItemPicture pic = Draw(menu->Items()->Items(1), 120, 2, {});
    const TColor border = manager->SkinData->BorderColor;
    // The second term is always the larger, so the line starts 18 pixels past Margin + Spacing +
    // 16, clear of the glyph column.
    const int x1 = std::max(Menus()->Margin() + Menus()->Spacing(), Menus()->Margin() + 16 + Menus()->Spacing() + 2);
    // The line ends two margins and one spacing before the right edge. x2 is exclusive, which the
    // next checks confirm.
    const int x2 = 120 - (2 * Menus()->Margin() + Menus()->Spacing());
    // Only row 0 carries the line. The pixels just outside both ends, and the whole of row 1, keep
    // the background.
    EXPECT_EQ(pic.At(x1, 0), border);
    EXPECT_EQ(pic.At(x2 - 1, 0), border);
    EXPECT_EQ(pic.At(x1 - 1, 0), Background(x1 - 1, 0));
    EXPECT_EQ(pic.At(x2, 0), Background(x2, 0));
    EXPECT_EQ(pic.At(x1, 1), Background(x1, 1));
}

TEST_F(SkinMenuTest, ACheckedItemWithoutGlyphShowsTheCheckImage) {
    // Without "RADIOCHECKED" and "CHECK" both kinds fall back to "BOXCHECKED".
    skin.Drop("GLOBALINFO", "RADIOCHECKED");
    Load(skin, false);
    auto menu = MakePopup({L"Radio", L"Box", L"Plain"});
    TMenuItem* radio = menu->Items()->Items(0);
    radio->SetRadioItem(true);
    radio->SetChecked(true);
    radio->SetCaption(L"Same");
    TMenuItem* box = menu->Items()->Items(1);
    box->SetChecked(true);
    box->SetCaption(L"Same");
    TMenuItem* plain = menu->Items()->Items(2);
    plain->SetCaption(L"Same");
    // The three items share one caption, so their pictures can differ only in the check image.
    ItemPicture r = Draw(radio, 120, 22, {});
    ItemPicture b = Draw(box, 120, 22, {});
    ItemPicture p = Draw(plain, 120, 22, {});
    EXPECT_TRUE(r.SameAs(b));
    EXPECT_FALSE(r.SameAs(p));
    const skingen::MaskExpect* check = skin.Mask("GLOBALINFO", "BOXCHECKED");
    ASSERT_NE(check, nullptr);
    // The image sits at x = Margin, centred vertically.
    const int y = (22 - check->StateHeight()) / 2;
    EXPECT_NE(r.At(Menus()->Margin() + check->StateWidth() / 2, y + check->StateHeight() / 2),
              p.At(Menus()->Margin() + check->StateWidth() / 2, y + check->StateHeight() / 2));
}

// A checked radio item in a skin without "RADIOCHECKED" shows
// "BOXCHECKED", also where the skin has the "CHECK" image that a checked
// plain item shows.
TEST_F(SkinMenuTest, ARadioItemWithoutItsImageShowsTheBoxNotTheCheck) {
    skin.Drop("GLOBALINFO", "RADIOCHECKED");
    // A 13×13 "CHECK" image with four states is added, so a checked plain item has an image of its
    // own.
    skingen::MaskRequest check;
    check.form = skingen::ImageForm::Bang;
    check.file = skingen::FileKind::Bmp24;
    check.imageCount = 4;
    check.maskType = 1;
    check.imgType = 2;
    check.stateWidth = 13;
    check.stateHeight = 13;
    skin.AddImage("GLOBALINFO", "CHECK", check);
    // Each variant is written under its own skin name, so the earlier folder is not reused.
    Load(skin, false, L"WithCheck");
    ASSERT_GE(manager->GetMaskIndex(L"GLOBALINFO", L"CHECK"), 0);
    auto menu = MakePopup({L"Same", L"Same"});
    TMenuItem* radio = menu->Items()->Items(0);
    radio->SetRadioItem(true);
    radio->SetChecked(true);
    TMenuItem* box = menu->Items()->Items(1);
    box->SetChecked(true);
    const ItemPicture r = Draw(radio, 120, 22, {});
    const ItemPicture b = Draw(box, 120, 22, {});
    // The image's centre: x = Margin + 6 and y = (22 - 13) / 2 + 6 = 10.
    const int cx = Menus()->Margin() + 13 / 2, cy = (22 - 13) / 2 + 13 / 2;
    // The plain item now shows "CHECK" while the radio item keeps "BOXCHECKED", so their centres
    // differ.
    EXPECT_NE(r.At(cx, cy), b.At(cx, cy));

    // The same radio item where "BOXCHECKED" is the only check image left
    // for either kind.
    skin.Drop("GLOBALINFO", "CHECK");
    // With "CHECK" dropped as well, the plain item falls back to "BOXCHECKED" too.
    Load(skin, false, L"BoxOnly");
    ASSERT_LT(manager->GetMaskIndex(L"GLOBALINFO", L"CHECK"), 0);
    const ItemPicture boxOnly = Draw(box, 120, 22, {});
    // The radio picture drawn under the previous skin equals the box drawn now, which shows the
    // radio item had "BOXCHECKED" before.
    EXPECT_TRUE(r.SameAs(boxOnly));
    EXPECT_FALSE(b.SameAs(boxOnly));
}

TEST_F(SkinMenuTest, ACheckedRadioItemShowsTheRadioImage) {
    LoadMenuSkin();
    auto menu = MakePopup({L"Radio"});
    TMenuItem* radio = menu->Items()->Items(0);
    radio->SetRadioItem(true);
    radio->SetChecked(true);
    const skingen::MaskExpect* image = skin.Mask("GLOBALINFO", "RADIOCHECKED");
    ASSERT_NE(image, nullptr);
    ItemPicture pic = Draw(radio, 120, 22, {});
    const int y = (22 - image->StateHeight()) / 2;
    // An unselected checked item shows state 0 of the image at the image's centre.
    EXPECT_EQ(pic.At(Menus()->Margin() + image->StateWidth() / 2, y + image->StateHeight() / 2), image->StateColor(0));
    // Selected and enabled: the selected state image.
    ItemPicture sel = Draw(radio, 120, 22, {odSelected});
    // The odSelected flag switches to state 1 while the item is enabled.
    EXPECT_EQ(sel.At(Menus()->Margin() + image->StateWidth() / 2, y + image->StateHeight() / 2), image->StateColor(1));
}

TEST_F(SkinMenuTest, ADisabledItemIsBlendedIntoTheBackgroundAtFortyPercent) {
    LoadMenuSkin();
    auto menu = MakePopup({L"x"});
    TMenuItem* item = menu->Items()->Items(0);
    // The sample point 30 pixels from the right sits clear of the caption and the border.
    const int w = 140, h = 22;
    ItemPicture on = Draw(item, w, h, {});
    item->SetEnabled(false);
    ItemPicture off = Draw(item, w, h, {});
    // Away from text and border: the item's colour at 40 % over the background.
    const int x = w - 30, y = h / 2;
    const TColor bg = Background(x, y), fg = on.At(x, y);
    ASSERT_NE(bg, fg);
    // Each channel keeps 60 % of the background and takes 40 % of the enabled look. With a
    // background of 200 and an item colour of 100, the result is 200 - 100 × 0.4 = 160.
    auto mix = [](int s, int d) { return static_cast<int>(std::lround(s - (s - d) * 0.4)); };
    const TColor expected =
        RGB(mix(GetRValue(bg), GetRValue(fg)), mix(GetGValue(bg), GetGValue(fg)), mix(GetBValue(bg), GetBValue(fg)));
    EXPECT_EQ(off.At(x, y), expected);
}

// The menus' alignment outside the three kinds draws the caption as left.
TEST_F(SkinMenuTest, AnAlignmentOutsideTheKindsDrawsAsLeft) {
    LoadMenuSkin();
    auto menu = MakePopup({L"Caption"});
    TMenuItem* item = menu->Items()->Items(0);
    const int w = 140, h = 22;
    ItemPicture left = Draw(item, w, h, {});
    // 1 << 28 is not one of the three alignment values. The picture must match the left-justified
    // one pixel for pixel.
    Menus()->SetAlignment(static_cast<TAlignment>(1 << 28));
    ItemPicture odd = Draw(item, w, h, {});
    // The alignment is restored so the shared menus object stays left-justified for later tests.
    Menus()->SetAlignment(taLeftJustify);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) differing += odd.At(x, y) != left.At(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(SkinMenuTest, ASelectedItemTakesTheHotLookAndTheUsersHandlerRunsLast) {
    LoadMenuSkin();
    auto menu = MakePopup({L"Pick"});
    TMenuItem* item = menu->Items()->Items(0);
    DrawRecorder rec;
    // Both the manager's draw event and the item's own draw event write into one recorder, which
    // logs the order of calls.
    Menus()->FOnDrawItem = TsMenuManagerDrawItemEvent::Of<&DrawRecorder::SkinDrawn>(&rec);
    item->OnDrawItem = TMenuDrawItemEvent::Of<&DrawRecorder::ItemDrawn>(&rec);
    ItemPicture normal = Draw(item, 120, 22, {});
    ItemPicture selected = Draw(item, 120, 22, {odSelected});
    // At (100, 11), right of the text, the normal item shows the "MENUITEM" colour and the
    // selected one its hot colour.
    EXPECT_EQ(normal.At(100, 11), skin.Color("MENUITEM", "COLOR"));
    EXPECT_EQ(selected.At(100, 11), skin.Color("MENUITEM", "HOTCOLOR"));
    // Each of the two draws runs the skin's handler first and the item's handler after it.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"skin normal", "item 0", "skin normal", "item 1"}));
    Menus()->FOnDrawItem = nullptr;
}

TEST_F(SkinMenuTest, DrawingWithoutAWindowAsksTheApplicationWindowOnce) {
    LoadMenuSkin();
    // Border requests left in the queue by earlier drawing are removed, so only those from these
    // two draws can be found.
    DropQueuedBorderRequests();
    auto menu = MakePopup({L"One", L"Two"});
    Draw(menu->Items()->Items(0), 120, 22, {});
    Draw(menu->Items()->Items(1), 120, 22, {});
    MSG msg{};
    // The message range covers both border request kinds. The first request found is by item and
    // names the first item.
    ASSERT_TRUE(PeekMessageW(&msg, Application->Handle(), kMenuBorderByItem, kMenuBorderByWindow, PM_REMOVE));
    EXPECT_EQ(msg.message, kMenuBorderByItem);
    EXPECT_EQ(msg.lParam, reinterpret_cast<LPARAM>(menu->Items()->Items(0)));
    // The second item's draw queues nothing more: one request for the menu, not one per item.
    EXPECT_FALSE(PeekMessageW(&msg, Application->Handle(), kMenuBorderByItem, kMenuBorderByWindow, PM_REMOVE));
}

TEST_F(SkinMenuTest, WithoutAWindowTheBackgroundIsSizedFromTheMeasuredColumns) {
    LoadMenuSkin();
    auto menu = MakePopup({L"Short", L"A much longer caption", L"Next", L"-"});
    menu->Items()->Items(2)->SetBreak(true);
    SIZE s[4];
    // Every item is measured first, then the cache is emptied so the draw below builds its entry
    // from these sizes.
    for (int i = 0; i < 4; ++i) s[i] = Measure(menu->Items()->Items(i));
    ClearMenuInfos();
    auto bmp = CreateBmp32(50, 20);
    // The 50×20 rect is far smaller than the menu. The background's size must come from the
    // measured columns, not from the rect.
    menu->Items()->Items(0)->AdvancedDrawItem(bmp->Canvas(), RECT{0, 0, 50, 20}, {}, false);
    DropQueuedBorderRequests();
    const TacMenuInfo* mi = Menus()->GetMenuInfo(menu->Items()->Items(0), 0, 0);
    ASSERT_NE(mi, nullptr);
    const int bw = Menus()->BorderWidth();
    // Each column its widest item + 12, 4 per break, the border on both sides.
    EXPECT_EQ(mi->Bmp->Width(), std::max(s[0].cx, s[1].cx) + 12 + 4 + std::max(s[2].cx, s[3].cx) + 12 + 2 * bw);
    // The height is the taller column's sum of item heights plus the border top and bottom.
    EXPECT_EQ(mi->Bmp->Height(), std::max(s[0].cy + s[1].cy, s[2].cy + s[3].cy) + 2 * bw);
    EXPECT_EQ(mi->Wnd, nullptr);
}

// A provider whose menu line starts at (7, 30) of the frame.
class LineProvider : public skintest::TestProvider {
public:
    using TestProvider::TestProvider;
    // The menu line's origin in the frame, which the item rect below is placed against.
    POINT MenuLineOrigin() override { return POINT{7, 30}; }
};

TEST_F(SkinMenuTest, AMenuLineItemIsDrawnOverTheProvidersMenuLine) {
    LoadMenuSkin();
    // A stand-alone common data object with a 10×10 cache bitmap serves as the provider's frame.
    TsCommonData frame(nullptr, true);
    frame.FCacheBmp->SetSize(10, 10);
    TOwnedComponent<LineProvider> provider(new LineProvider(nullptr));
    provider->FCommonData = &frame;
    TOwnedComponent<skintest::SpyForm> form(TCustomForm::New<skintest::SpyForm>(nullptr));
    form->Handle();
    const TColor line = RGB(10, 200, 30);
    // A 200×20 menu line bitmap filled with one green, so pixels copied from it can be recognised.
    provider->MenuLineBmp = CreateBmp32(200, 20);
    provider->MenuLineBmp->Canvas()->Brush()->SetColor(line);
    provider->MenuLineBmp->Canvas()->FillRect(RECT{0, 0, 200, 20});
    form->provider = provider.get();
    auto* menu = new TMainMenu(form.get());
    auto* file = new TMenuItem(menu);
    file->SetCaption(L"&File");
    menu->Items()->Add(file);
    Menus()->InitMenuLine(menu, true);
    // The item's rect lies 20 pixels right of the line's origin at (7, 30), is 50 wide and 18
    // high.
    const RECT r{7 + 20, 30, 7 + 20 + 50, 30 + 18};
    auto draw = [&](TOwnerDrawState state) {
        ItemPicture pic{CreateBmp32(120, 60)};
        file->AdvancedDrawItem(pic.bmp->Canvas(), r, state, true);
        return pic;
    };
    const TColor font = skin.Color("MENULINE", "FONTCOLOR");
    ItemPicture normal = draw({});
    // Pixels just inside both corners of the rect show the line's green.
    EXPECT_EQ(normal.At(r.left + 1, r.top + 1), line);
    EXPECT_EQ(normal.At(r.right - 2, r.bottom - 2), line);
    EXPECT_GT(normal.Count(font), 0) << "the caption in the menu line's colours";
    const RECT ink = normal.Bounds(font);
    // The caption's ink stays within the item's rect.
    EXPECT_GE(ink.left, r.left);
    EXPECT_LE(ink.right, r.right);
    const TColor hot = skin.Color("MENUITEM", "HOTCOLOR");
    EXPECT_EQ(normal.Count(hot), 0);
    ItemPicture selected = draw({odSelected});
    EXPECT_GT(selected.Count(hot), 0) << "the highlighted look";
    file->SetEnabled(false);
    // The disabled item is drawn with the selected flag, and still gets no highlight.
    ItemPicture disabled = draw({odSelected});
    EXPECT_EQ(disabled.Count(hot), 0) << "no highlight for a disabled item";
    EXPECT_EQ(disabled.Count(font), 0) << "the text faded into the line";
    // The form goes first, then the provider is unhooked from the frame that lives on this test's
    // stack.
    form.reset();
    provider->FCommonData = nullptr;
}

// ---- Hooking -----------------------------------------------------------------------

TEST_F(SkinMenuTest, HookingGivesAndTakesOnlyTheSkinsHandlers) {
    LoadMenuSkin();
    auto menu = MakePopup({L"Own", L"Bare", L"Parent"});
    TMenuItem* own = menu->Items()->Items(0);
    TMenuItem* bare = menu->Items()->Items(1);
    TMenuItem* parent = menu->Items()->Items(2);
    auto* child = new TMenuItem(menu.get());
    child->SetCaption(L"Child");
    parent->Add(child);
    DrawRecorder rec;
    // Only the first item has a draw handler of its own before hooking.
    own->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent::Of<&DrawRecorder::OwnDraw>(&rec);

    // Hooking makes the menu owner-drawn with animation off. It adds the skin's handlers to every
    // item, including the child of a submenu.
    Menus()->HookPopupMenu(menu.get(), true);
    EXPECT_TRUE(menu->OwnerDraw());
    EXPECT_TRUE(menu->MenuAnimation().Contains(maNone));
    // An item's own draw handler is kept; only its measure handler becomes the skin's.
    EXPECT_TRUE(own->OnAdvancedDrawItem.Is<&DrawRecorder::OwnDraw>());
    EXPECT_TRUE(own->OnMeasureItem.Is<&TsSkinableMenus::sMeasureItem>());
    for (TMenuItem* it : {bare, parent, child}) {
        EXPECT_TRUE(it->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawItem>()) << it->Caption();
        EXPECT_TRUE(it->OnMeasureItem.Is<&TsSkinableMenus::sMeasureItem>()) << it->Caption();
    }

    // Unhooking removes only the skin's handlers. The first item's own draw handler survives, and
    // every measure handler is cleared.
    Menus()->HookPopupMenu(menu.get(), false);
    EXPECT_FALSE(menu->OwnerDraw());
    EXPECT_FALSE(menu->MenuAnimation().Contains(maNone));
    EXPECT_TRUE(own->OnAdvancedDrawItem.Is<&DrawRecorder::OwnDraw>());
    for (TMenuItem* it : {own, bare, parent, child}) EXPECT_FALSE(it->OnMeasureItem) << it->Caption();
    for (TMenuItem* it : {bare, parent, child}) EXPECT_FALSE(it->OnAdvancedDrawItem) << it->Caption();

    // Without skinned popups the menu stays plain, the items are hooked.
    manager->SetSkinnedPopups(false);
    Menus()->HookPopupMenu(menu.get(), true);
    EXPECT_FALSE(menu->OwnerDraw());
    EXPECT_TRUE(bare->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawItem>());
    Menus()->HookPopupMenu(menu.get(), false);
    manager->SetSkinnedPopups(true);
}

TEST_F(SkinMenuTest, TheMenuLineGetsTheLineHandlersAndItsPopupsThePopupHandlers) {
    LoadMenuSkin();
    TOwnedComponent<TMainMenu> menu(new TMainMenu(nullptr));
    auto* file = new TMenuItem(menu.get());
    file->SetCaption(L"&File");
    menu->Items()->Add(file);
    auto* open = new TMenuItem(menu.get());
    open->SetCaption(L"Open");
    file->Add(open);

    // Switching the menu line on makes the main menu owner-drawn.
    Menus()->InitMenuLine(menu.get(), true);
    // A top-level item gets the line handlers, and its child gets the popup handlers.
    Menus()->HookItem(file, true);
    EXPECT_TRUE(menu->OwnerDraw());
    EXPECT_TRUE(file->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawLineItem>());
    EXPECT_TRUE(file->OnMeasureItem.Is<&TsSkinableMenus::sMeasureLineItem>());
    EXPECT_TRUE(open->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawItem>());

    // The line item's size: the caption without "&" and 6 more; SM_CYMENU - 1 high.
    int w = 0, h = 0;
    ScreenCanvas sc;
    // The line item's measure handler is called directly on a screen canvas, starting from zero
    // width and height.
    file->OnMeasureItem(file, &sc.canvas, w, h);
    EXPECT_EQ(h, GetSystemMetrics(SM_CYMENU) - 1);
    EXPECT_EQ(w, MenuTextSize(L"File", false).cx + 6);

    // Switching the line off removes both line handlers from the top-level item.
    Menus()->InitMenuLine(menu.get(), false);
    EXPECT_FALSE(menu->OwnerDraw());
    EXPECT_FALSE(file->OnAdvancedDrawItem);
    EXPECT_FALSE(file->OnMeasureItem);

    // Without skinned popups switching on changes nothing at all.
    manager->SetSkinnedPopups(false);
    // With skinned popups off, switching the line on neither sets owner draw nor adds handlers.
    Menus()->InitMenuLine(menu.get(), true);
    EXPECT_FALSE(menu->OwnerDraw());
    EXPECT_FALSE(file->OnAdvancedDrawItem);
    manager->SetSkinnedPopups(true);

    // InitItem: the top item the line handlers, another the popup handlers.
    Menus()->InitItem(file, true);
    Menus()->InitItem(open, false);
    EXPECT_TRUE(file->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawLineItem>());
    EXPECT_FALSE(open->OnAdvancedDrawItem);
    // The same popup item switched on gets the popup draw handler.
    Menus()->InitItem(open, true);
    EXPECT_TRUE(open->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawItem>());
}

TEST_F(SkinMenuTest, TheMenusOfTheApplicationsComponentsAreHookedWhenTheMenusGoActive) {
    LoadMenuSkin();
    mgrtest::SpyFormPtr form = mgrtest::MakeSpyForm();
    auto* popup = new TPopupMenu(form.get());
    auto* item = new TMenuItem(popup);
    item->SetCaption(L"Item");
    popup->Items()->Add(item);
    // Switching the menus off and on again walks the form's components and hooks their popup menu
    // and its items.
    Menus()->SetActive(false);
    Menus()->SetActive(true);
    EXPECT_TRUE(Menus()->Active());
    EXPECT_TRUE(popup->OwnerDraw());
    EXPECT_TRUE(item->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawItem>());
    // Switching skinned popups off and on again updates them from the skin state.
    Menus()->SetActive(false);
    EXPECT_FALSE(popup->OwnerDraw());
    // Toggling skinned popups off and on re-hooks the popup from the current skin state, even
    // after the menus were switched off.
    manager->SetSkinnedPopups(false);
    manager->SetSkinnedPopups(true);
    EXPECT_TRUE(popup->OwnerDraw());
    EXPECT_TRUE(item->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawItem>());
    Menus()->SetActive(false);
}

TEST_F(SkinMenuTest, AContextMenuMessageHooksTheOwnersPopupMenu) {
    LoadMenuSkin();
    mgrtest::SpyFormPtr form = mgrtest::MakeSpyForm();
    auto* popup = new TPopupMenu(form.get());
    auto* item = new TMenuItem(popup);
    item->SetCaption(L"Item");
    popup->Items()->Add(item);
    form->SetPopupMenu(popup);
    // The common data is bound to the form that owns the popup menu.
    TsCommonData data(form.get(), false);
    TMessage msg{WM_CONTEXTMENU, 0, 0, 0};
    // The message returns false, so it is not consumed, yet the owner's popup menu is hooked as a
    // side effect.
    EXPECT_FALSE(HandleCommonMessage(msg, &data));
    EXPECT_TRUE(popup->OwnerDraw());
    EXPECT_TRUE(popup->MenuAnimation().Contains(maNone));
    EXPECT_TRUE(item->OnAdvancedDrawItem.Is<&TsSkinableMenus::sAdvancedDrawItem>());
    // With the manager inactive, the same message unhooks the popup menu and its item.
    manager->SetActive(false);
    EXPECT_FALSE(HandleCommonMessage(msg, &data));
    EXPECT_FALSE(popup->OwnerDraw());
    EXPECT_FALSE(item->OnAdvancedDrawItem);
}

// ---- The popup background and the window region ------------------------------------

TEST_F(SkinMenuTest, TheBackgroundHasTheGlyphColumnAndTheBorder) {
    LoadMenuSkin();
    auto menu = MakePopup({L"One"});
    TMenuItem* first = menu->Items()->Items(0);
    // Prepares a 150×80 background with no window known yet.
    Menus()->PrepareMenuBG(first, 150, 80, nullptr);
    TacMenuInfo* mi = Menus()->GetMenuInfo(first, 0, 0);
    ASSERT_NE(mi, nullptr);
    ASSERT_NE(mi->Bmp, nullptr);
    EXPECT_FALSE(mi->HaveExtraLine);
    // The border width read from the skin equals the generated skin's kBorderWidth.
    const int sbw = Menus()->SkinBorderWidth();
    EXPECT_EQ(sbw, kBorderWidth);
    // The glyph column is a margin, the 16-pixel glyph and a spacing wide.
    EXPECT_EQ(IconLineWidth, Menus()->Margin() + 16 + Menus()->Spacing());
    EXPECT_EQ(MenuGlyphWidth, 16);
    const TColor column = skin.Color("ICOLINE", "COLOR");
    const TColor main = skin.Color("MAINMENU", "COLOR");
    const TColor edge = skin.Mask("MAINMENU", "BORDERSMASK")->StateColor(0);
    // At row 40, x = sbw + 1 and x = sbw + IconLineWidth - 1 lie in the glyph column, and the next
    // pixel after it is the menu colour.
    EXPECT_EQ(PixelOf(mi->Bmp.get(), sbw + 1, 40), column);
    EXPECT_EQ(PixelOf(mi->Bmp.get(), sbw + IconLineWidth - 1, 40), column);
    EXPECT_EQ(PixelOf(mi->Bmp.get(), sbw + IconLineWidth + 1, 40), main);
    // The left edge, the right edge at 149 and the top row take state 0 of the border mask.
    EXPECT_EQ(PixelOf(mi->Bmp.get(), 0, 40), edge);
    EXPECT_EQ(PixelOf(mi->Bmp.get(), 149, 40), edge);
    EXPECT_EQ(PixelOf(mi->Bmp.get(), 75, 0), edge);
    // The item's menu and the first item find the same entry; so does a
    // sibling, and nothing is prepared twice.
    auto* second = new TMenuItem(menu.get());
    second->SetCaption(L"Two");
    menu->Items()->Add(second);
    EXPECT_EQ(Menus()->GetMenuInfo(second, 150, 80), mi);
    EXPECT_EQ(MenuInfoCache.size(), 1u);
    ClearMenuInfos();
    EXPECT_TRUE(MenuInfoCache.empty());
}

TEST_F(SkinMenuTest, TheExtraLinesStripRunsDownTheLeft) {
    LoadMenuSkin();
    manager->MenuSupport()->SetUseExtraLine(true);
    manager->MenuSupport()->SetExtraLineWidth(20);
    auto menu = MakePopup({L"One"});
    TMenuItem* first = menu->Items()->Items(0);
    Menus()->PrepareMenuBG(first, 150, 120, nullptr);
    TacMenuInfo* mi = Menus()->GetMenuInfo(first, 0, 0);
    ASSERT_NE(mi, nullptr);
    EXPECT_TRUE(mi->HaveExtraLine);
    // ExtraWidth reports the 20 pixels set on the menu support.
    EXPECT_EQ(Menus()->ExtraWidth(mi), 20);
    const int sbw = Menus()->SkinBorderWidth();
    const TColor strip = skin.Color("EXTRALINE", "COLOR");
    const TColor font = skin.Color("EXTRALINE", "FONTCOLOR");
    // The strip from the border on, 20 wide, the glyph column after it.
    EXPECT_EQ(PixelOf(mi->Bmp.get(), sbw, sbw), strip);
    EXPECT_EQ(PixelOf(mi->Bmp.get(), sbw + 19, sbw), strip);
    EXPECT_EQ(PixelOf(mi->Bmp.get(), sbw + 21, 60), skin.Color("ICOLINE", "COLOR"));
    // The caption's ink lies in the strip, above its bottom 12 pixels.
    int ink = 0, lowest = -1;
    // Counts the strip's pixels in the font colour and keeps the lowest row holding one.
    for (int y = sbw; y < 120 - sbw; ++y)
        for (int x = sbw; x < sbw + 20; ++x)
            if (PixelOf(mi->Bmp.get(), x, y) == font) {
                ++ink;
                lowest = std::max(lowest, y);
            }
    EXPECT_GT(ink, 0);
    // No ink in the bottom 12 pixels of the strip, counted from the lower border.
    EXPECT_LE(lowest, 120 - sbw - 12);
    // The strip runs only as high as the glyph column.
    EXPECT_NE(PixelOf(mi->Bmp.get(), sbw + 5, 120 - 1), strip);
}

TEST_F(SkinMenuTest, SkinBorderWidthReadsTheMainMenuBorderImage) {
    // Each case pairs the border width of the generated image with the width the menus report.
    struct Case {
        int borderWidth;  // of the image; -1: no image
        int expected;
    };
    // A border image 0 wide reads as 3, and a skin without the image reads as 0.
    for (const Case c : {Case{kBorderWidth, kBorderWidth}, Case{0, 3}, Case{-1, 0}}) {
        skingen::SkinGenerator s = MenuSkin(c.borderWidth);
        // Each case gets its own folder: -1 gives "B0" and 0 gives "B1".
        const std::wstring name = L"B" + std::to_wstring(c.borderWidth + 1);
        WriteFolder(s, name);
        manager->SetSkinName(name);
        EXPECT_EQ(Menus()->SkinBorderWidth(), c.expected) << c.borderWidth;
    }
}

TEST_F(SkinMenuTest, ThePopupWindowsRegionLeavesOutTheBordersKeyedCorners) {
    LoadMenuSkin();
    auto menu = MakePopup({L"One"});
    // A hidden window acts as the popup. It counts the region notices it gets and can answer the
    // region query.
    HiddenPopup popup(150, 80);
    Menus()->PrepareMenuBG(menu->Items()->Items(0), 150, 80, popup.wnd);
    // With a null item, the entry is found by the window, and it remembers the menu's first item.
    TacMenuInfo* mi = Menus()->GetMenuInfo(nullptr, 0, 0, popup.wnd);
    ASSERT_NE(mi, nullptr);
    EXPECT_EQ(mi->FirstItem, menu->Items()->Items(0));
    ExpectRegionLeavesOutKeyedCorners(popup.wnd, 150, 80);
    // The window is told once that its region was set.
    EXPECT_EQ(popup.regionChanged, 1) << "told of the region";
}

TEST_F(SkinMenuTest, ABorderWithoutKeyedCornersCutsOnePixelAtTheOrigin) {
    // A skin whose border image has no keyed corner pixels.
    skingen::SkinGenerator s = MenuSkin(kBorderWidth, /*corner=*/0);
    WriteFolder(s, L"Square");
    manager->SetSkinName(L"Square");
    auto menu = MakePopup({L"One"});
    HiddenPopup popup(60, 40);
    Menus()->PrepareMenuBG(menu->Items()->Items(0), 60, 40, popup.wnd);
    UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
    ASSERT_NE(GetWindowRgn(popup.wnd, rgn.get()), ERROR);
    // Only the pixel at (0, 0) is cut. Its neighbours and the far corner (59, 39) stay in the
    // region.
    EXPECT_FALSE(PtInRegion(rgn.get(), 0, 0));
    EXPECT_TRUE(PtInRegion(rgn.get(), 1, 0));
    EXPECT_TRUE(PtInRegion(rgn.get(), 0, 1));
    EXPECT_TRUE(PtInRegion(rgn.get(), 59, 39));
}

TEST_F(SkinMenuTest, AWindowThatReportsAChangedRegionIsLeftAlone) {
    LoadMenuSkin();
    auto menu = MakePopup({L"One"});
    HiddenPopup popup(150, 80);
    // The window answers 1 when asked whether its region has changed.
    popup.answerRegionChanged = 1;
    Menus()->PrepareMenuBG(menu->Items()->Items(0), 150, 80, popup.wnd);
    UniqueGdiObject<HRGN> rgn(CreateRectRgn(0, 0, 0, 0));
    // So no region is set, and the window is not told of a region change.
    EXPECT_EQ(GetWindowRgn(popup.wnd, rgn.get()), ERROR);
    EXPECT_EQ(popup.regionChanged, 0);
}

TEST_F(SkinMenuTest, TheMainWindowHookDrawsTheBorderOfAWindowInTheCache) {
    LoadMenuSkin();
    auto menu = MakePopup({L"One"});
    HiddenPopup popup(150, 80);
    // The background was prepared before the window was known.
    Menus()->PrepareMenuBG(menu->Items()->Items(0), 150, 80, nullptr);
    // The entry gets its window only after preparing, as happens when the background is drawn
    // before the popup appears.
    MenuInfoCache.back().Wnd = popup.wnd;
    DropQueuedBorderRequests();
    // A border request posted by window reaches the manager's main window hook once the
    // application's messages are pumped.
    PostMessageW(Application->Handle(), kMenuBorderByWindow, 0, reinterpret_cast<LPARAM>(popup.wnd));
    PumpApplicationMessages();
    ExpectRegionLeavesOutKeyedCorners(popup.wnd, 150, 80);
    // Without skinned popups the hook leaves the message alone.
    TMessage msg{kMenuBorderByWindow, 0, reinterpret_cast<LPARAM>(popup.wnd), 0};
    manager->SetSkinnedPopups(false);
    // With skinned popups off the hook returns false, and with them on it returns true for the
    // same message.
    EXPECT_FALSE(manager->MainWindowHook(msg));
    manager->SetSkinnedPopups(true);
    EXPECT_TRUE(manager->MainWindowHook(msg));
    // An item that has gone is not followed.
    TMessage gone{kMenuBorderByItem, 0xEFFF, 0x1234, 0};
    EXPECT_TRUE(manager->MainWindowHook(gone));
}

// ---- The menu window's hook on a hidden window -------------------------------------

TEST_F(SkinMenuTest, TheMenuWindowHookIsMadeOnceAndPassesTimersOnOnce) {
    LoadMenuSkin();
    HiddenPopup popup(80, 60);
    // Hooking a hidden window returns the hook object, and the window then answers the skinned
    // query with 1.
    TacMnuWnd* hook = HookMenuWindow(popup.wnd);
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(FindHook(popup.wnd), hook);
    EXPECT_EQ(SendSkinCommand(popup.wnd, scmIsSkinned, 0), 1);
    // A window that is already skinned gets no second hook, and the hook list keeps one entry.
    EXPECT_EQ(HookMenuWindow(popup.wnd), nullptr) << "a skinned window gets no second hook";
    EXPECT_EQ(MenuWndHooks.size(), 1u);
    // The menu's own timer (a submenu's delay) reaches it once.
    SendMessageW(popup.wnd, WM_TIMER, 5, 0);
    EXPECT_EQ(popup.timers, 1);
    // Without skinned popups no hook is made.
    HiddenPopup other(80, 60);
    manager->SetSkinnedPopups(false);
    // With skinned popups off, hooking a fresh window returns null.
    EXPECT_EQ(HookMenuWindow(other.wnd), nullptr);
    manager->SetSkinnedPopups(true);
    // Closing the hooked window removes its hook from the list.
    popup.Close();
    EXPECT_TRUE(MenuWndHooks.empty());
}

}  // namespace
