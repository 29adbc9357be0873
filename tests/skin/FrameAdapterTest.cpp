// The frame adapter and the MDI support of the form provider on hidden
// toolkit forms with the generated skin: frames' sections, caches and
// answers; the MDI object of a provider; the MDI client hook painting from
// the form's frame cache.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "imaging/CacheInfo.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/forms/ControlAdapter.h"
#include "skin/forms/FrameGeometry.h"
#include "skin/forms/MDIClientHook.h"
#include "skin/forms/sFrameAdapter.h"
#include "skin/forms/sMDIForm.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/sSkinMenus.h"
#include "tests/skin/HookFixture.h"
#include "tests/skin/ProviderFixture.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/Menus.h"

namespace {

using provtest::FormPtr;

// Each test gets a fresh skin setup from the base fixture and a new hidden sizeable form of 400 x
// 300; every frame a test adds is owned by that form, so the form's release frees the frames and
// their adapters with it.
class FrameAdapterTest : public provtest::ProviderTest {
protected:
    void SetUp() override {
        provtest::ProviderTest::SetUp();
        // Loading the skin may leave the skin-change animation's flag set.
        AnimationInProgress = false;
        // Made only after the animation flag is cleared, so the form's first paints are not
        // treated as part of a skin-change animation.
        form = provtest::MakeForm(bsSizeable, 400, 300);
    }
    // Releasing the form frees every frame made by AddFrame, together with the adapters those
    // frames own.
    void TearDown() override { form.reset(); }

    // A frame on the form (or on parent) with its window.
    TFrame* AddFrame(int left, int top, int width, int height, TWinControl* parent = nullptr) {
        auto* frame = new TFrame(form.get());  // owned by the form
        frame->SetParent(parent ? parent : form.get());
        frame->SetBounds(left, top, width, height);
        // The frame needs its window now, because the tests reach it only through SendMessageW and
        // skin commands sent to Handle().
        frame->HandleNeeded();
        return frame;
    }
    // A frame adapter as the control adapter makes it.
    TsFrameAdapter* Adapt(TFrame* frame, const wchar_t* section = L"GROUPBOX") {
        // The factory hands back a base pointer; the cast relies on it building a TsFrameAdapter
        // when it is given a frame.
        return static_cast<TsFrameAdapter*>(MakeTsFrameAdapter(frame, section));
    }
    // A frame that shows its parent through: its plain-background bit clear.
    static TsCommonData* SeeThrough(TsFrameAdapter* adapter) {
        TsCommonData* data = adapter->SkinData();
        // With the plain-background bit clear, PaintsOverParent() becomes true, as the see-through
        // test asserts. The frame then answers the key colour and keeps a cache of its parent's
        // background.
        data->CtrlSkinState &= static_cast<WORD>(~kStatePlainBg);
        return data;
    }
    static LRESULT Command(TWinControl* control, WORD command, LPARAM lParam = 0) {
        // The meaning of lParam depends on the command: the manager for scmRefresh and
        // scmRemoveSkin, an int pointer for scmGetSkinIndex, and a scroll code for scmBeginScroll.
        return SendSkinCommand(control->Handle(), command, lParam);
    }

    FormPtr form;
};

// ---- The frame adapter ---------------------------------------------------------------

TEST_F(FrameAdapterTest, AnAdapterOnAnythingButAFrameRaises) {
    // Constructing the adapter with a form as its owner must throw before the adapter joins the
    // owner. The check at the end proves the failed construction left no component behind on the
    // form.
    try {
        auto* adapter = new TsFrameAdapter(form.get());  // not reached: the owner would free it
        (void)adapter;
        FAIL() << "no exception";
    } catch (const EAbort& e) {
        EXPECT_STREQ(e.what(), "TsFrameAdapter adapter must be placed on the handled frame");
    }
    EXPECT_EQ(form->ComponentCount(), 0);
}

TEST_F(FrameAdapterTest, SectionIsGroupBoxUnlessSetAndSurvivesARefresh) {
    TFrame* plain = AddFrame(10, 10, 100, 80);
    // The plain constructor gives the GROUPBOX section and the frame adapter's COC. The PANEL
    // adapter below then shows that a section set at creation is kept.
    auto* own = new TsFrameAdapter(plain);  // owned by the frame
    EXPECT_EQ(own->SkinData()->SkinSection(), L"GROUPBOX");
    EXPECT_EQ(own->SkinData()->COC, kCocFrameAdapter);

    TFrame* panel = AddFrame(120, 10, 100, 80);
    TsFrameAdapter* set = Adapt(panel, L"PANEL");
    // A refresh with the manager as lParam looks the section's index up again. The section name
    // must survive it, and SkinIndex must follow that name.
    Command(panel, scmRefresh, reinterpret_cast<LPARAM>(manager));
    EXPECT_EQ(set->SkinData()->SkinSection(), L"PANEL");
    EXPECT_EQ(set->SkinData()->SkinIndex, manager->GetSkinIndex(L"PANEL"));
    // The value -2 is neither a valid index nor -1, so an answer that was never written cannot
    // pass for one.
    int index = -2;
    Command(panel, scmGetSkinIndex, reinterpret_cast<LPARAM>(&index));
    EXPECT_EQ(index, manager->GetSkinIndex(L"PANEL"));
}

TEST_F(FrameAdapterTest, TheFrameAnswersForItselfAndGetsItsProcedureBackWhenTheAdapterGoes) {
    TFrame* frame = AddFrame(10, 10, 100, 80);
    // An unskinned frame answers 0. Once the adapter sits on the frame, the frame answers 1 itself
    // and reports the application object.
    EXPECT_EQ(Command(frame, scmIsSkinned), 0);
    TsFrameAdapter* adapter = Adapt(frame);
    EXPECT_EQ(Command(frame, scmIsSkinned), 1);
    EXPECT_EQ(Command(frame, scmGetApplication), reinterpret_cast<LRESULT>(Application));
    // Freeing the adapter must hand the frame its own window procedure back, so the frame answers
    // 0 again, and must remove the adapter from the frame's components.
    adapter->Free();
    EXPECT_EQ(Command(frame, scmIsSkinned), 0);
    EXPECT_EQ(frame->ComponentCount(), 0);
}

TEST_F(FrameAdapterTest, TheControlAdapterGivesAFrameAFrameAdapterAndNoItem) {
    TFrame* frame = AddFrame(10, 10, 150, 100);
    auto* provider = new TsSkinProvider(form.get());  // owned by the form
    // LoadInit runs the control adapter over the form. A frame gets a frame adapter as its only
    // component but no entry in the adapter's item list, which is why IndexOf gives -1.
    provider->LoadInit();
    ASSERT_TRUE(provider->Adapter);
    EXPECT_EQ(provider->Adapter->IndexOf(frame), -1);
    ASSERT_EQ(frame->ComponentCount(), 1);
    auto* adapter = dynamic_cast<TsFrameAdapter*>(frame->Components(0));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->SkinData()->SkinSection(), L"GROUPBOX");
    // A second pass over all the controls must see the existing frame adapter and must not add
    // another.
    provider->Adapter->AddAllItems();
    EXPECT_EQ(frame->ComponentCount(), 1) << "a second pass makes no second frame adapter";
}

TEST_F(FrameAdapterTest, AnOpaqueFramePaintsItsColourAndKeepsNoCache) {
    TFrame* frame = AddFrame(10, 10, 120, 90);
    TsFrameAdapter* adapter = Adapt(frame);
    TsCommonData* data = adapter->SkinData();
    // The control state is worked out again from the section, so that the plain-background bit
    // reflects the generated group box.
    data->UpdateCtrlSkinState(false);
    ASSERT_NE(data->CtrlSkinState & kStatePlainBg, 0) << "the generated group box is a plain colour";
    ASSERT_FALSE(data->PaintsOverParent());
    auto bmp = CreateBmp32(120, 90);
    // PrintDC points the adapter at the bitmap for this print only. It is cleared right after, so
    // the data keeps no DC of this bitmap.
    data->PrintDC = bmp->Canvas()->Handle();
    SendMessageW(frame->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), PRF_CLIENT);
    data->PrintDC = nullptr;
    // The flush makes sure batched GDI drawing has reached the bitmap before its pixels are read.
    GdiFlush();
    EXPECT_EQ(data->FCacheBmp, nullptr);
    // The expected colour is the state-0 background turned into RGB, with the top byte dropped. It
    // is read at the centre (60, 45) of the 120 x 90 frame.
    const TColor colour = ColorToRGB(data->StateBgColor(0, frame->Handle())) & 0xFFFFFF;
    EXPECT_EQ(hooktest::RgbAt(bmp.get(), 60, 45), colour);
}

TEST_F(FrameAdapterTest, ASeeThroughFrameAnswersTheKeyColourAndPaintsItsCache) {
    TFrame* frame = AddFrame(140, 10, 120, 90);
    TsCommonData* data = SeeThrough(Adapt(frame, L"PANEL"));
    ASSERT_TRUE(data->PaintsOverParent());
    // A see-through frame reports magenta (0xFF00FF) as its background, the key colour, and not a
    // real colour.
    EXPECT_EQ(Command(frame, scmGetBgColor), 0xFF00FF);

    auto bmp = CreateBmp32(120, 90);
    // The bitmap is filled black first, so a non-black centre after the print can only have come
    // from the cache.
    FillRect32(bmp.get(), RECT{0, 0, 120, 90}, clBlack);
    SendMessageW(frame->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), PRF_CLIENT);
    GdiFlush();
    ASSERT_NE(data->FCacheBmp, nullptr);
    // Building the cache during the print clears BGChanged, so the next print reuses the cache and
    // does not repaint it.
    EXPECT_FALSE(data->BGChanged);
    EXPECT_EQ(hooktest::RgbAt(bmp.get(), 60, 45), hooktest::RgbAt(data->FCacheBmp.get(), 60, 45));
    EXPECT_NE(hooktest::RgbAt(bmp.get(), 60, 45), static_cast<TColor>(0)) << "the cache reached the DC";
}

TEST_F(FrameAdapterTest, AFrameHalfOutsideItsParentIsHalfVisible) {
    struct Case {
        int left, top;
        bool halfVisible;
    };
    // Each frame is 100 x 80 on the 400 x 300 form. At (20, 20) it lies wholly inside. At left -30
    // it sticks out on the left, at top 250 the bottom edge reaches 330, past the client, and at
    // left 330 the right edge reaches 430.
    const Case cases[] = {{20, 20, false}, {-30, 20, true}, {20, 250, true}, {330, 20, true}};
    for (const Case& c : cases) {
        TFrame* frame = AddFrame(c.left, c.top, 100, 80);
        frame->SetEnabled(false);  // a disabled control repaints whenever it moves
        TsCommonData* data = SeeThrough(Adapt(frame, L"PANEL"));
        // HalfVisible is checked only where the data repaints on a move; being disabled and
        // see-through makes that true here.
        ASSERT_TRUE(data->RepaintIfMoved());
        auto bmp = CreateBmp32(100, 80);
        SendMessageW(frame->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), PRF_CLIENT);
        // Each case adds a new frame, and the earlier ones stay on the form until teardown.
        EXPECT_EQ(data->HalfVisible, c.halfVisible) << c.left << "," << c.top;
        EXPECT_EQ(Command(frame, scmGetHalfVisible), c.halfVisible ? 1 : 0) << c.left << "," << c.top;
    }
}

TEST_F(FrameAdapterTest, UpdatingIsSetOnTheFrameAndItsChildren) {
    TFrame* frame = AddFrame(10, 10, 150, 100);
    TFrame* inner = AddFrame(5, 5, 60, 40, frame);
    TsFrameAdapter* outer = Adapt(frame, L"PANEL");
    TsFrameAdapter* child = Adapt(inner, L"PANEL");
    // SkinCommand packs the command and its value (1 for on, 0 for off) into wParam. A single
    // message to the outer frame must reach the inner frame's data as well.
    SendMessageW(frame->Handle(), SM_SKINCMD, SkinCommand(scmSetUpdating, 1), 0);
    EXPECT_TRUE(outer->SkinData()->FUpdating);
    EXPECT_TRUE(child->SkinData()->FUpdating);
    SendMessageW(frame->Handle(), SM_SKINCMD, SkinCommand(scmSetUpdating, 0), 0);
    EXPECT_FALSE(outer->SkinData()->FUpdating);
    EXPECT_FALSE(child->SkinData()->FUpdating);
}

TEST_F(FrameAdapterTest, CommandsAnsweredByTheFrameAsATable) {
    TFrame* plain = AddFrame(10, 10, 100, 80);
    TsCommonData* groupBox = Adapt(plain)->SkinData();
    TFrame* shaded = AddFrame(120, 10, 100, 80);
    TsCommonData* panel = Adapt(shaded, L"PANEL")->SkinData();
    // Children repaint on a move over a section with a gradient or an image.
    auto& section = manager->gd[static_cast<size_t>(panel->SkinIndex)];
    const int savedPercent = section.ImagePercent;
    // The section data belongs to the manager, which every test shares, so the image percent is
    // saved and put back right after. A percent of 40 makes PANEL count as having an image, while
    // the plain GROUPBOX frame still answers 0.
    section.ImagePercent = 40;
    EXPECT_EQ(Command(plain, scmNeedsRepaintOnMove), 0);
    EXPECT_EQ(Command(shaded, scmNeedsRepaintOnMove), 1);
    section.ImagePercent = savedPercent;
    struct Case {
        const char* name;
        bool plainBg, updating;
        LRESULT answer;
    };
    // scmGetUpdating answers 1 only when the frame is both see-through and updating. An opaque
    // frame answers 0 even while it is updating.
    const Case cases[] = {
        {"see-through, not updating", false, false, 0},
        {"see-through, updating", false, true, 1},
        {"opaque, updating", true, true, 0},
    };
    for (const Case& c : cases) {
        // The whole state word is replaced, not just one bit, so that each case starts from a
        // known state.
        panel->CtrlSkinState = c.plainBg ? kStatePlainBg : 0;
        panel->FUpdating = c.updating;
        EXPECT_EQ(Command(shaded, scmGetUpdating), c.answer) << c.name;
    }
    // Reset so that the shaded frame is not left marked as updating for the checks that follow.
    panel->FUpdating = false;
    // No non-client painting of its own.
    EXPECT_EQ(SendMessageW(plain->Handle(), WM_NCPAINT, 1, 0), 0);
    // The skin removed: the frame answers no more.
    SendSkinCommand(plain->Handle(), scmRemoveSkin, reinterpret_cast<LPARAM>(manager));
    // Removing the skin drops the group box's section index to -1.
    EXPECT_EQ(groupBox->SkinIndex, -1);
}

// ---- The MDI object and the MDI client hook ------------------------------------------

class MDITest : public provtest::ProviderTest {
protected:
    // The MDI style is set before the window is made, so that the form gets its MDI client window.
    // The provider is owned by the form and goes away with it.
    void SetUp() override {
        provtest::ProviderTest::SetUp();
        AnimationInProgress = false;
        main = provtest::MakeForm(bsSizeable, 500, 400);
        main->SetFormStyle(fsMDIForm);
        main->HandleNeeded();
        ASSERT_NE(main->ClientHandle(), nullptr);
        provider = new TsSkinProvider(main.get());  // owned by the form
    }
    void TearDown() override {
        // The children are released first, while the main form and the client window that holds
        // them still exist.
        children.clear();
        main.reset();
        // Freeing the main form's provider must also clear the global MDISkinProvider.
        EXPECT_EQ(MDISkinProvider, nullptr) << "the main form's provider went";
    }
    TForm* AddChild() {
        // The child has no owner; the children vector holds it and frees it at teardown.
        FormPtr child(TCustomForm::New<TForm>(nullptr));
        child->SetFormStyle(fsMDIChild);
        child->SetBounds(10, 10, 200, 120);
        child->HandleNeeded();
        children.push_back(std::move(child));
        return children.back().get();
    }
    // The cast gives nullptr while no MDI object exists, that is, before HookMDI(true) or after
    // HookMDI(false).
    TsMDIForm* MDI() const { return dynamic_cast<TsMDIForm*>(provider->MDIForm.get()); }
    // The client printed into a bitmap over a colour no skin uses.
    std::unique_ptr<TBitmap> PrintClient(TColor under) {
        // The client's window rectangle includes its own border, which is why the print asks for
        // the non-client part as well.
        RECT r{};
        GetWindowRect(main->ClientHandle(), &r);
        auto bmp = CreateBmp32(r.right - r.left, r.bottom - r.top);
        // Pixels the hook does not paint keep the `under` colour, so they can be told apart from
        // painted ones.
        FillRect32(bmp.get(), RECT{0, 0, bmp->Width(), bmp->Height()}, under);
        SendMessageW(main->ClientHandle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()),
                     PRF_CLIENT | PRF_NONCLIENT);
        GdiFlush();
        return bmp;
    }

    FormPtr main;
    std::vector<FormPtr> children;
    TsSkinProvider* provider = nullptr;
};

TEST_F(MDITest, HookingMakesTheMDIObjectAndTheClientHook) {
    // Hooking makes the MDI object and sets the global provider. It also installs a TacMDIWnd on
    // the client window, and that same object is the MDI object's ListSW.
    provider->HookMDI(true);
    ASSERT_NE(MDI(), nullptr);
    EXPECT_EQ(MDISkinProvider, provider);
    EXPECT_EQ(MDI()->FForm, main.get());
    // With no child maximized, there is no child icon item to show in the menu line.
    EXPECT_EQ(MDI()->MakeChildIconItem(), nullptr);
    auto* hook = dynamic_cast<TacMDIWnd*>(FindHook(main->ClientHandle()));
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook, MDI()->ListSW.get());
    EXPECT_EQ(hook->MDISkinData, provider->SkinData());
    EXPECT_EQ(hook->SkinProvider, provider);
    EXPECT_EQ(hook->FForm, main.get());
    // Hooked again while the client answers for itself: the same object.
    TsMDIForm* first = MDI();
    // Hooking again while the client already answers as skinned must keep the same MDI object and
    // not build a second one.
    provider->HookMDI(true);
    EXPECT_EQ(MDI(), first);
    EXPECT_EQ(SendSkinCommand(main->ClientHandle(), scmIsSkinned), 1);
    provider->HookMDI(false);
    EXPECT_EQ(MDI(), nullptr);
    EXPECT_EQ(FindHook(main->ClientHandle()), nullptr);
}

TEST_F(MDITest, TheClientIsPaintedFromTheFormsFrameCache) {
    provider->HookMDI(true);
    // Marking the background as changed makes the print rebuild the form's frame cache.
    provider->FCommonData->BGChanged = true;
    auto bmp = PrintClient(clBlack);
    TBitmap* cache = provider->FCommonData->FCacheBmp.get();
    ASSERT_NE(cache, nullptr) << "the frame cache was built for the print";
    RECT client{}, window{};
    GetWindowRect(main->ClientHandle(), &client);
    GetWindowRect(main->Handle(), &window);
    // The cache uses window coordinates, so a client pixel p matches the cache pixel at p plus the
    // client's offset. For example, with the client at (8, 51) inside the window, bitmap pixel (3,
    // 3) is compared with cache pixel (11, 54).
    const int dx = client.left - window.left, dy = client.top - window.top;
    for (const POINT p :
         {POINT{3, 3}, POINT{bmp->Width() / 2, bmp->Height() / 2}, POINT{bmp->Width() - 4, bmp->Height() - 4}})
        EXPECT_EQ(hooktest::RgbAt(bmp.get(), p.x, p.y), hooktest::RgbAt(cache, p.x + dx, p.y + dy))
            << p.x << "," << p.y;
}

TEST_F(MDITest, NothingIsPaintedWhileTheActiveChildIsMaximized) {
    provider->HookMDI(true);
    TForm* child = AddChild();
    SendMessageW(main->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    ASSERT_EQ(main->ActiveMDIChild(), child);
    ASSERT_TRUE(IsZoomed(child->Handle()));
    // RGB(1, 2, 3) is used by no skin, so if these pixels are still that colour, nothing painted
    // over them.
    const TColor under = RGB(1, 2, 3);
    auto bmp = PrintClient(under);
    EXPECT_EQ(hooktest::RgbAt(bmp.get(), 3, 3), under);
    EXPECT_EQ(hooktest::RgbAt(bmp.get(), bmp->Width() / 2, bmp->Height() / 2), under);
}

// Notes the system commands that reach a form.
struct CommandSpy {
    TWndMethod old;
    std::vector<WPARAM> commands;
    void Proc(TMessage& m) {
        // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked
        // off before the command is compared.
        if (m.Msg == WM_SYSCOMMAND) commands.push_back(m.WParam & 0xFFF0);
        // The message is passed on, so the command still takes effect and the minimize and restore
        // can be checked on the window.
        old(m);
    }
};

TEST_F(MDITest, TheChildButtonsCommandTheActiveChild) {
    provider->HookMDI(true);
    TForm* child = AddChild();
    ASSERT_EQ(main->ActiveMDIChild(), child);
    CommandSpy spy;
    spy.old = child->WindowProc;
    // The spy must outlive its use as the window procedure; the original procedure is put back
    // before the spy goes out of scope.
    child->WindowProc = TWndMethod::Of<&CommandSpy::Proc>(&spy);
    // Both clicks are sent with no sender and must act on the active child.
    MDI()->MinClick(nullptr);
    EXPECT_TRUE(IsIconic(child->Handle()));
    MDI()->RestoreClick(nullptr);
    EXPECT_FALSE(IsIconic(child->Handle()));
    child->WindowProc = spy.old;
    EXPECT_EQ(spy.commands, (std::vector<WPARAM>{SC_MINIMIZE, SC_RESTORE}));
}

// Notes the menu items drawn into the menu line.
struct DrawLog {
    std::vector<std::wstring> drawn;
    void Measure(TObject*, TCanvas*, int&, int&) {}
    // The sender is the menu item being drawn, so its caption records the order in which items are
    // drawn.
    void Draw(TObject* sender, TCanvas*, RECT, TOwnerDrawState) {
        drawn.push_back(static_cast<TMenuItem*>(sender)->Caption());
    }
};

// Group indexes decide where merged items go. The child's Edit item in group 1 lands between the
// main form's File (group 0) and Window (group 5), giving the order checked after the paint.
TMainMenu* LoggedMenu(TComponent* owner, DrawLog& log, const std::vector<std::pair<std::wstring, int>>& items) {
    auto* menu = new TMainMenu(owner);  // owned by owner
    for (const auto& [caption, group] : items) {
        auto* item = new TMenuItem(menu);  // owned by the menu
        item->SetCaption(caption);
        item->SetGroupIndex(group);
        item->OnMeasureItem = TMenuMeasureItemEvent::Of<&DrawLog::Measure>(&log);
        item->OnAdvancedDrawItem = TAdvancedMenuDrawItemEvent::Of<&DrawLog::Draw>(&log);
        menu->Items()->Add(item);
    }
    return menu;
}

// A 16 x 16 icon of one colour.
UniqueIcon SolidIcon(COLORREF colour) {
    // Every pixel is opaque and laid out as a 32-bit DIB pixel, with blue in the low byte.
    std::vector<uint32_t> pixels(
        16 * 16, 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
    const UniqueBitmap colourBits(CreateBitmap(16, 16, 1, 32, pixels.data()));
    // With an AND mask of all zeros, the colour bitmap shows on every pixel of the icon.
    const std::vector<uint8_t> maskBits(16 * 16 / 8, 0);
    const UniqueBitmap mask(CreateBitmap(16, 16, 1, 1, maskBits.data()));
    // CreateIconIndirect copies both bitmaps, so the scoped bitmaps can be freed when this
    // function returns.
    ICONINFO info{TRUE, 0, 0, mask.get(), colourBits.get()};
    return UniqueIcon(CreateIconIndirect(&info));
}

TEST_F(MDITest, TheMenuLineShowsTheMaximizedChildsIconAndItsMergedItems) {
    DrawLog log;
    main->SetMenu(LoggedMenu(main.get(), log, {{L"File", 0}, {L"Window", 5}}));
    provider->HookMDI(true);
    FormPtr made(TCustomForm::New<TForm>(nullptr));
    TForm* child = made.get();
    children.push_back(std::move(made));
    child->SetFormStyle(fsMDIChild);
    child->SetMenu(LoggedMenu(child, log, {{L"Edit", 1}}));
    child->SetBounds(10, 10, 200, 120);
    child->HandleNeeded();
    const COLORREF red = RGB(255, 0, 0);
    const UniqueIcon icon = SolidIcon(red);
    SendMessageW(child->Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon.get()));
    SendMessageW(main->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    SendMessageW(main->ClientHandle(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    ASSERT_TRUE(IsZoomed(child->Handle()));
    ASSERT_EQ(main->Menu()->Merged(), child->Menu());
    ASSERT_TRUE(MDIChildIconShown());
    ASSERT_TRUE(provider->MainMenuShown());
    ASSERT_GT(provider->MenuHeight(), 0);

    // Clearing the line count and the menu flag, and setting BGChanged, makes PaintFrameCache
    // count the menu lines again and redraw the whole frame.
    provider->FLinesCount = -1;
    provider->MenuChanged = false;
    provider->FCommonData->BGChanged = true;
    log.drawn.clear();
    provider->PaintFrameCache();
    EXPECT_EQ(log.drawn, (std::vector<std::wstring>{L"File", L"Edit", L"Window"}));
    TBitmap* cache = provider->FCommonData->FCacheBmp.get();
    ASSERT_NE(cache, nullptr);
    // The child's icon is a square one pixel inside the menu line, starting after the border and
    // below the caption. For example, with a menu height of 20 the square is 18 pixels, and its
    // centre is at (bw + 10, cb + 10).
    const int size = provider->MenuHeight() - 2;
    const int bw = SysBorderWidth(main->Handle(), nullptr, true);
    const int cb = SysBorderHeight(main->Handle(), nullptr, false) + provider->CaptionHeight(true);
    EXPECT_EQ(hooktest::RgbAt(cache, bw + 1 + size / 2, cb + 1 + size / 2), static_cast<TColor>(red));
}

// Notes the background requests that reach a form ahead of its provider.
struct BgInfoSpy {
    TWndMethod old;
    std::vector<TBackgroundInfo> asked;
    void Proc(TMessage& m) {
        // The high word of wParam carries the skin command. The information is copied at the
        // moment of the request, because the pointer is not valid after the call.
        if (m.Msg == SM_SKINCMD && HIWORD(m.WParam) == scmGetBgInfo && m.LParam)
            asked.push_back(*reinterpret_cast<TBackgroundInfo*>(m.LParam));
        old(m);
    }
};

TEST_F(MDITest, WithAMaximizedChildTheFormPaintsUnderItsGraphicControls) {
    // A label has no window of its own, so the form must paint under it. Its bounds (5, 6, 40, 12)
    // give the rectangle from (5, 6) to (45, 18) that the request must carry.
    auto* label = new TLabel(main.get());  // owned by the form
    label->SetParent(main.get());
    label->SetBounds(5, 6, 40, 12);
    provider->HookMDI(true);
    BgInfoSpy spy;
    spy.old = main->WindowProc;
    main->WindowProc = TWndMethod::Of<&BgInfoSpy::Proc>(&spy);
    const auto erase = [&] {
        auto bmp = CreateBmp32(50, 50);
        SendMessageW(main->ClientHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()), 0);
    };
    erase();
    // Without a maximized child, erasing the client asks the form for nothing.
    EXPECT_TRUE(spy.asked.empty()) << "no child maximized";
    TForm* child = AddChild();
    SendMessageW(main->ClientHandle(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child->Handle()), 0);
    spy.asked.clear();
    erase();
    main->WindowProc = spy.old;
    ASSERT_EQ(spy.asked.size(), 1u) << "one request per graphic control";
    EXPECT_EQ(spy.asked[0].Rect.left, 5);
    EXPECT_EQ(spy.asked[0].Rect.top, 6);
    EXPECT_EQ(spy.asked[0].Rect.right, 45);
    EXPECT_EQ(spy.asked[0].Rect.bottom, 18);
    EXPECT_TRUE(spy.asked[0].DrawRequested);
    EXPECT_NE(spy.asked[0].TargetDC, nullptr);
}

TEST_F(MDITest, TheClientHookKeepsTheProviderInStepWithTheMDIMessages) {
    provider->HookMDI(true);
    TForm* child = AddChild();
    HWND client = main->ClientHandle();
    struct Case {
        const char* name;
        UINT msg;
        WPARAM wParam;
        bool menuChanged;
        bool childLosesSystemMenu;
    };
    const Case cases[] = {
        {"tile", WM_MDITILE, MDITILE_VERTICAL, false, true},
        {"cascade", WM_MDICASCADE, 0, false, true},
        {"new menu", WM_MDISETMENU, 0, true, false},
    };
    for (const Case& c : cases) {
        // The system menu style is put back on the child before each message, so that its removal
        // by tile or cascade can be seen every time.
        SetWindowLongPtrW(child->Handle(), GWL_STYLE, GetWindowLongPtrW(child->Handle(), GWL_STYLE) | WS_SYSMENU);
        // Each field is set to the opposite of what the message should leave, so the change can
        // only have come from the hook. MenuChanged is checked only for the new-menu case.
        provider->FLinesCount = 3;
        provider->MenuChanged = false;
        provider->FCommonData->BGChanged = false;
        SendMessageW(client, c.msg, c.wParam, 0);
        EXPECT_EQ(provider->FLinesCount, -1) << c.name;
        EXPECT_TRUE(provider->FCommonData->BGChanged) << c.name;
        EXPECT_TRUE(!c.menuChanged || provider->MenuChanged) << c.name;
        const bool sysMenu = (GetWindowLongPtrW(child->Handle(), GWL_STYLE) & WS_SYSMENU) != 0;
        EXPECT_EQ(sysMenu, !c.childLosesSystemMenu) << c.name;
    }
    // A thumb drag asks the scroll bar not to send its own scroll message.
    for (const WORD code : {WORD{SB_THUMBPOSITION}, WORD{SB_THUMBTRACK}, WORD{SB_LINEDOWN}})
        EXPECT_EQ(SendSkinCommand(client, scmBeginScroll, code), code == SB_LINEDOWN ? 0 : 1) << code;
}

}  // namespace
