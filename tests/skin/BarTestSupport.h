// What the bar and speed-button tests share: the hook tests' generated skin
// extended with the sections the bars paint ("TOOLBUTTON", "DIVIDER",
// "STATUSBAR", a status section with a "STATUSPANELMASK", "TOOLBAR"), and
// test-only toolkit-style controls under the class names the hooks know:
// "TToolBar" with "TToolButton" children and "TStatusBar" (window controls
// that superclass the common controls), and a graphic "TSpeedButton". Each
// publishes exactly what the hooks read.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>

#include "imaging/AlphaComposition.h"
#include "skin/data/sCommonData.h"
#include "skin/hooks/SpeedButtonHandler.h"
#include "skin/hooks/ToolBarHooks.h"
#include "tests/skin/HookFixture.h"
#include "toolkit/core/Collection.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/Controls.h"

namespace bartest {

// ---- "TToolButton" and "TToolBar" ----------------------------------------------------

class TToolButton : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::wstring ClassName() const override { return L"TToolButton"; }
    int Style() const { return style_; }
    void SetStyle(int v) { style_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    bool Down() const { return down_; }
    void SetDown(bool v) { down_ = v; }
    bool Marked() const { return marked_; }
    void SetMarked(bool v) { marked_ = v; }
    bool Indeterminate() const { return indeterminate_; }
    void SetIndeterminate(bool v) { indeterminate_ = v; }
    // This always returns null: the button publishes a DropdownMenu property but never has a menu.
    TObject* DropdownMenu() const { return nullptr; }
    static const TPropTable ClassProps;
    // Property lookups on a button go through this one static table.
    const TPropTable* PropTable() const override { return &ClassProps; }

private:
    // A new button is a plain button with image index -1 and no state flags set.
    int style_ = tbsButton, imageIndex_ = -1;
    bool down_ = false, marked_ = false, indeterminate_ = false;
};
// Each entry binds a published name to this class's getter and, where one is given, its setter;
// DropdownMenu has only a getter.
inline constexpr TPropInfo kToolButtonProps[] = {
    OrdProp<&TToolButton::Style, &TToolButton::SetStyle>(L"Style"),
    OrdProp<&TToolButton::ImageIndex, &TToolButton::SetImageIndex>(L"ImageIndex"),
    OrdProp<&TToolButton::Down, &TToolButton::SetDown>(L"Down"),
    OrdProp<&TToolButton::Marked, &TToolButton::SetMarked>(L"Marked"),
    OrdProp<&TToolButton::Indeterminate, &TToolButton::SetIndeterminate>(L"Indeterminate"),
    ObjProp<&TToolButton::DropdownMenu>(L"DropdownMenu"),
};
inline const TPropTable TToolButton::ClassProps{nullptr, kToolButtonProps};

// The tool bar: the common tool bar window whose buttons stand for its
// "TToolButton" children, one each, in order.
class TToolBar : public TWinControl {
public:
    // The bar owns its canvas, and the canvas gets a DC only while a custom-draw notification is
    // being handled.
    explicit TToolBar(TComponent* owner) : TWinControl(owner), canvas_(std::make_unique<TCanvas>()) {}
    std::wstring ClassName() const override { return L"TToolBar"; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v) { flat_ = v; }
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool v) { showCaptions_ = v; }
    bool List() const { return list_; }
    void SetList(bool v) { list_ = v; }
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int v) { buttonHeight_ = v; }
    // BorderWidth and the three edge values are fixed at 0 and have no setters, so they are
    // published read-only.
    int BorderWidth() const { return 0; }
    int EdgeBorders() const { return 0; }
    int EdgeInner() const { return 0; }
    int EdgeOuter() const { return 0; }
    TObject* Images() const { return images_; }
    void SetImages(TCustomImageList* v) { images_ = v; }
    // This is the same canvas as Canvas, typed as TObject for the "Canvas" object property.
    TObject* CanvasObject() const { return canvas_.get(); }
    TCanvas* Canvas() const { return canvas_.get(); }
    TTBAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTBAdvancedCustomDrawBtnEvent OnAdvancedCustomDrawButton;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    // A button child of the given width and its common-control twin.
    TToolButton* AddButton(int width, int style = tbsButton) {
        // The button is parented before the common-control item is added, so ControlCount already
        // counts it: the first button gets command id 101 and item index 0.
        auto* button = new TToolButton(this);  // owned by the bar
        button->SetStyle(style);
        button->SetParent(this);
        TBBUTTON b{};
        b.iBitmap = I_IMAGENONE;
        b.idCommand = 100 + ControlCount();
        b.fsState = TBSTATE_ENABLED;
        // A separator becomes a BTNS_SEP item, and any other style a plain BTNS_BUTTON.
        b.fsStyle = style == tbsSeparator ? BTNS_SEP : BTNS_BUTTON;
        SendMessageW(Handle(), TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
        RECT r{};
        // This reads back where the common control placed the new item. Child index and item index
        // line up only while every child of the bar is added through AddButton.
        SendMessageW(Handle(), TB_GETITEMRECT, static_cast<WPARAM>(ControlCount() - 1), reinterpret_cast<LPARAM>(&r));
        // A width of 0 or less keeps the width the common control gave the item; the height and
        // position always come from the control.
        button->SetBounds(r.left, r.top, width > 0 ? width : r.right - r.left, r.bottom - r.top);
        return button;
    }

protected:
    // The bar's custom draw, reflected by its parent, raises the two events
    // on the canvas of the notification's DC, as a toolkit tool bar does.
    void WndProc(TMessage& msg) override {
        // CN_NOTIFY carries the notification reflected back to the bar. Any other notification
        // code, and every other message, goes to the base procedure.
        if (msg.Msg == CN_NOTIFY && reinterpret_cast<NMHDR*>(msg.LParam)->code == NM_CUSTOMDRAW) {
            // The custom-draw answer goes back in Result, and the base procedure is not called for
            // it.
            msg.Result = CustomDraw(*reinterpret_cast<NMTBCUSTOMDRAW*>(msg.LParam));
            return;
        }
        TWinControl::WndProc(msg);
    }
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        // This superclasses the common tool bar window. CCS_NORESIZE and CCS_NOPARENTALIGN keep it
        // at the bounds the toolkit sets rather than the control's own size and place, and
        // CCS_NODIVIDER drops the line along its top.
        p.SubClassName = TOOLBARCLASSNAMEW;
        p.Style |= CCS_NORESIZE | CCS_NODIVIDER | CCS_NOPARENTALIGN;
    }

private:
    LRESULT CustomDraw(const NMTBCUSTOMDRAW& cd) {
        // Handlers clear defaultDraw to suppress the common control's own drawing.
        bool defaultDraw = true;
        // The canvas's earlier DC, or null when it had none, is put back on every return path,
        // because the notification's DC is lent only for this call.
        const HDC saved = canvas_->HandleAllocated() ? canvas_->Handle() : nullptr;
        canvas_->SetHandle(cd.nmcd.hdc);
        if (cd.nmcd.dwDrawStage == CDDS_PREPAINT) {
            // The whole client area, whatever part the notification names.
            if (OnAdvancedCustomDraw) OnAdvancedCustomDraw(this, ClientRect(), cdPrePaint, defaultDraw);
            canvas_->SetHandle(saved);
            // The buttons are drawn through their own event, also when the
            // bar's background was.
            if (OnAdvancedCustomDrawButton) return CDRF_NOTIFYITEMDRAW;
            return defaultDraw ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
        }
        if (cd.nmcd.dwDrawStage == CDDS_ITEMPREPAINT && OnAdvancedCustomDrawButton) {
            // TB_COMMANDTOINDEX maps the item's command id to its index, or to -1 when no item has
            // that id; the range check also skips items that have no matching child.
            const auto index = static_cast<int>(SendMessageW(Handle(), TB_COMMANDTOINDEX, cd.nmcd.dwItemSpec, 0));
            if (index >= 0 && index < ControlCount()) {
                // The selected, checked, disabled and hot bits of the item state are translated
                // one for one; all other bits are dropped.
                TCustomDrawState state = 0;
                if (cd.nmcd.uItemState & CDIS_SELECTED) state |= cdsSelected;
                if (cd.nmcd.uItemState & CDIS_CHECKED) state |= cdsChecked;
                if (cd.nmcd.uItemState & CDIS_DISABLED) state |= cdsDisabled;
                if (cd.nmcd.uItemState & CDIS_HOT) state |= cdsHot;
                // Any flags the handler sets are not read back.
                TTBCustomDrawFlags flags = 0;
                OnAdvancedCustomDrawButton(this, Controls(index), state, cdPrePaint, flags, defaultDraw);
            }
        }
        canvas_->SetHandle(saved);
        // Any other stage, or an item stage without a button handler, answers CDRF_DODEFAULT,
        // since defaultDraw is then still true.
        return defaultDraw ? CDRF_DODEFAULT : CDRF_SKIPDEFAULT;
    }

    bool flat_ = false, showCaptions_ = false, list_ = false;
    int buttonHeight_ = 22;
    TCustomImageList* images_ = nullptr;
    std::unique_ptr<TCanvas> canvas_;
};
inline constexpr TPropInfo kToolBarProps[] = {
    OrdProp<&TToolBar::Flat, &TToolBar::SetFlat>(L"Flat"),
    OrdProp<&TToolBar::ShowCaptions, &TToolBar::SetShowCaptions>(L"ShowCaptions"),
    OrdProp<&TToolBar::List, &TToolBar::SetList>(L"List"),
    OrdProp<&TToolBar::ButtonHeight, &TToolBar::SetButtonHeight>(L"ButtonHeight"),
    OrdProp<&TToolBar::BorderWidth>(L"BorderWidth"),
    OrdProp<&TToolBar::EdgeBorders>(L"EdgeBorders"),
    OrdProp<&TToolBar::EdgeInner>(L"EdgeInner"),
    OrdProp<&TToolBar::EdgeOuter>(L"EdgeOuter"),
    ObjProp<&TToolBar::Images>(L"Images"),
    ObjProp<&TToolBar::CanvasObject>(L"Canvas"),
    EventProp<&TToolBar::OnAdvancedCustomDraw>(L"OnAdvancedCustomDraw"),
    EventProp<&TToolBar::OnAdvancedCustomDrawButton>(L"OnAdvancedCustomDrawButton"),
};
inline const TPropTable TToolBar::ClassProps{nullptr, kToolBarProps};

// ---- "TStatusBar" with its "Panels" ---------------------------------------------------

class TStatusPanel : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    std::wstring Text() const { return text_; }
    void SetText(const std::wstring& v) { text_ = v; }
    int Style() const { return style_; }
    void SetStyle(int v) { style_ = v; }
    int Alignment() const { return alignment_; }
    void SetAlignment(int v) { alignment_ = v; }
    int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

private:
    std::wstring text_;
    // A new panel is a left-aligned text panel, 50 wide, with no text.
    int style_ = psText, alignment_ = taLeftJustify, width_ = 50;
};
inline constexpr TPropInfo kStatusPanelProps[] = {
    StrProp<&TStatusPanel::Text, &TStatusPanel::SetText>(L"Text"),
    OrdProp<&TStatusPanel::Style, &TStatusPanel::SetStyle>(L"Style"),
    OrdProp<&TStatusPanel::Alignment, &TStatusPanel::SetAlignment>(L"Alignment"),
    OrdProp<&TStatusPanel::Width, &TStatusPanel::SetWidth>(L"Width"),
};
inline const TPropTable TStatusPanel::ClassProps{nullptr, kStatusPanelProps};

class TStatusBar : public TWinControl {
public:
    // The collection creates its items through Make<TStatusPanel>, so every item Add returns is a
    // TStatusPanel.
    explicit TStatusBar(TComponent* owner)
        : TWinControl(owner),
          panels_(std::make_unique<TCollection>(&TCollection::Make<TStatusPanel>, this)),
          canvas_(std::make_unique<TCanvas>()) {}
    std::wstring ClassName() const override { return L"TStatusBar"; }
    // Panels gives the collection as TObject for the "Panels" property, and PanelList gives it
    // typed for direct use.
    TObject* Panels() const { return panels_.get(); }
    TCollection* PanelList() const { return panels_.get(); }
    std::wstring SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::wstring& v) { simpleText_ = v; }
    int BorderWidth() const { return 0; }
    TObject* CanvasObject() const { return canvas_.get(); }
    TCanvas* Canvas() const { return canvas_.get(); }
    TDrawPanelEvent OnDrawPanel;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    TStatusPanel* AddPanel(const std::wstring& text, int width) {
        // The static_cast holds because the collection's factory makes only TStatusPanel items.
        auto* panel = static_cast<TStatusPanel*>(panels_->Add());
        panel->SetText(text);
        panel->SetWidth(width);
        // The window's parts change only when ApplyPanels runs.
        return panel;
    }
    // The bar's parts follow the panels (the last one to the right edge),
    // and a text panel's part shows its text, as the bar shows it unskinned.
    void ApplyPanels() {
        // edges holds each part's right edge: widths 50, 80 and 40 give 50, 130 and -1, where the
        // -1 runs the last part to the bar's right edge.
        std::vector<int> edges;
        int x = 0;
        for (int i = 0; i < panels_->Count(); ++i) {
            x += panels_->ItemAs<TStatusPanel>(i)->Width();
            edges.push_back(i + 1 == panels_->Count() ? -1 : x);
        }
        SendMessageW(Handle(), SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        for (int i = 0; i < panels_->Count(); ++i) {
            const auto* panel = panels_->ItemAs<TStatusPanel>(i);
            // Panels of other styles get no text from here.
            if (panel->Style() != psText) continue;
            const std::wstring text = panel->Text();
            // The part index is sent with no drawing-type bits, so the common control draws the
            // text itself.
            SendMessageW(Handle(), SB_SETTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.c_str()));
        }
    }

protected:
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        // This superclasses the common status window and keeps it at the bounds the toolkit sets,
        // rather than letting the control size it or dock it to the parent.
        p.SubClassName = STATUSCLASSNAMEW;
        p.Style |= CCS_NORESIZE | CCS_NOPARENTALIGN;
    }

private:
    std::unique_ptr<TCollection> panels_;
    std::wstring simpleText_;
    std::unique_ptr<TCanvas> canvas_;
};
inline constexpr TPropInfo kStatusBarProps[] = {
    ObjProp<&TStatusBar::Panels>(L"Panels"),
    StrProp<&TStatusBar::SimpleText, &TStatusBar::SetSimpleText>(L"SimpleText"),
    OrdProp<&TStatusBar::BorderWidth>(L"BorderWidth"),
    ObjProp<&TStatusBar::CanvasObject>(L"Canvas"),
    EventProp<&TStatusBar::OnDrawPanel>(L"OnDrawPanel"),
};
inline const TPropTable TStatusBar::ClassProps{nullptr, kStatusBarProps};

// ---- The graphic "TSpeedButton" --------------------------------------------------------

// Its own painting fills it with kOwnPaint and counts.
constexpr TColor kOwnPaint = 0x3C5A78;

class TSpeedButton : public TGraphicControl {
public:
    // The glyph bitmap is created with the button and owned by it.
    explicit TSpeedButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {}
    std::wstring ClassName() const override { return L"TSpeedButton"; }
    TObject* GlyphObject() const { return glyph_.get(); }
    TBitmap* Glyph() const { return glyph_.get(); }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v) { numGlyphs_ = v; }
    int Layout() const { return layout_; }
    void SetLayout(int v) { layout_ = v; }
    int Margin() const { return margin_; }
    void SetMargin(int v) { margin_ = v; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int v) { spacing_ = v; }
    bool Down() const { return down_; }
    void SetDown(bool v) { down_ = v; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v) { flat_ = v; }
    int State() const { return state_; }
    void SetState(int v) { state_ = v; }
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    // ownPaints counts Paint calls, so a test can tell whether the button painted itself or a hook
    // painted it instead.
    int ownPaints = 0;

protected:
    void Paint() override {
        ++ownPaints;
        Canvas()->Brush()->SetColor(kOwnPaint);
        const RECT r{0, 0, Width(), Height()};
        Canvas()->FillRect(r);
    }

private:
    std::unique_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1, layout_ = 0, margin_ = -1, spacing_ = 4, state_ = 0;
    bool down_ = false, flat_ = false;
};
inline constexpr TPropInfo kSpeedButtonProps[] = {
    ObjProp<&TSpeedButton::GlyphObject>(L"Glyph"),
    OrdProp<&TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs>(L"NumGlyphs"),
    OrdProp<&TSpeedButton::Layout, &TSpeedButton::SetLayout>(L"Layout"),
    OrdProp<&TSpeedButton::Margin, &TSpeedButton::SetMargin>(L"Margin"),
    OrdProp<&TSpeedButton::Spacing, &TSpeedButton::SetSpacing>(L"Spacing"),
    OrdProp<&TSpeedButton::Down, &TSpeedButton::SetDown>(L"Down"),
    OrdProp<&TSpeedButton::Flat, &TSpeedButton::SetFlat>(L"Flat"),
    OrdProp<&TSpeedButton::State, &TSpeedButton::SetState>(L"State"),
};
inline const TPropTable TSpeedButton::ClassProps{nullptr, kSpeedButtonProps};

// ---- The fixture: the hook tests' skin with the bars' sections -----------------------

class BarTest : public hooktest::HookTest {
protected:
    static void SetUpTestSuite() {
        // The skin is built once for the whole suite and kept in shared until TearDownTestSuite.
        shared = std::make_unique<Shared>();
        skingen::SkinGenerator& skin = shared->skin;
        skin.Set("GLOBALINFO", "BORDERCOLOR", static_cast<long long>(kBorder));
        // Solid items: the normal colour in state 0, the hot one above.
        for (const char* section : {"TOOLBUTTON", "STATUSBAR", "TOOLBAR", "PANELSTATUS", "DIVIDER"}) {
            // Each of the five sections gets four colours from NextColor, no transparency and
            // three states.
            skin.Set(section, "COLOR", static_cast<long long>(skin.NextColor()));
            skin.Set(section, "HOTCOLOR", static_cast<long long>(skin.NextColor()));
            skin.Set(section, "FONTCOLOR", static_cast<long long>(skin.NextColor()));
            skin.Set(section, "HOTFONTCOLOR", static_cast<long long>(skin.NextColor()));
            skin.Set(section, "TRANSPARENCY", 0);
            skin.Set(section, "HOTTRANSPARENCY", 0);
            skin.Set(section, "STATES", 3);
        }
        // The button's face without its texture, so that its colours tell it.
        skin.Set("BUTTON", "IMAGEPERCENT", 0);
        skin.Set("BUTTON", "HOTIMAGEPERCENT", 0);
        // The divider's mask: one solid state, no keyed pixels.
        skingen::MaskRequest divider;
        divider.imageCount = 1;
        divider.maskType = 0;
        divider.stateWidth = 6;
        divider.stateHeight = 12;
        shared->divider = &skin.AddImage("DIVIDER", "BORDERSMASK", divider);
        // The status panel mask: one solid state with 2-pixel bands.
        skingen::MaskRequest panel;
        panel.imageCount = 1;
        panel.maskType = 0;
        panel.stateWidth = 12;
        panel.stateHeight = 12;
        panel.giveWidths = true;
        panel.wl = panel.wt = panel.wr = panel.wb = 2;
        shared->panelMask = &skin.AddImage("PANELSTATUS", "STATUSPANELMASK", panel);
        // The skin is written into a "Test" folder under the shared directory and then selected on
        // the manager by directory and name. If writing fails, the assertion ends set-up before
        // the manager is pointed at the skin.
        ASSERT_TRUE(skin.WriteFolder(shared->dir / L"Test"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    // Dropping shared releases everything the suite built in one step.
    static void TearDownTestSuite() { shared.reset(); }

    struct Shared : hooktest::HookTest::Shared {
        // These are the expectations for the divider and status-panel masks, null until
        // SetUpTestSuite adds them.
        const skingen::MaskExpect* divider = nullptr;
        const skingen::MaskExpect* panelMask = nullptr;
    };
    static inline std::unique_ptr<Shared> shared;

    void SetUp() override {
        // Each test takes the suite's manager and requires that its skin is active and that it is
        // the default manager.
        manager = shared->manager.get();
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_EQ(DefaultSkinManager, manager);
        hooktest::RegisterSpyClass();
        // Each test gets a fresh host window of the spy class, 400 by 220, that clips its
        // children.
        host.reset(CreateWindowExW(0, hooktest::kSpyClass, L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 400,
                                   220, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host);
        // The spy's records and answer and the two global flags are reset, so no state from the
        // previous test carries over.
        hooktest::spy.Clear();
        hooktest::spy.skinAnswer = 0;
        HookingDialogControls = false;
        AdapterRemovingItems = false;
    }

    const TsGeneralData& Section(const wchar_t* name) const {
        // The section's index from the manager picks its general data entry.
        return manager->gd[static_cast<size_t>(manager->GetSkinIndex(name))];
    }
    TColor SectionColor(const wchar_t* name, int state) const {
        const TsGeneralData& gd = Section(name);
        // State 0 reads the normal properties and every other state the hot ones; the result is
        // cut to its low 24 bits so it compares with pixel colours.
        return ColorToRGB(state == 0 ? gd.Props[0].Color : gd.Props[1].Color) & 0xFFFFFF;
    }
    TColor FontColor(const wchar_t* name, int state) const {
        // The font colour uses the same choice between normal and hot properties.
        return ColorToRGB(Section(name).Props[state == 0 ? 0 : 1].FontColor.Color) & 0xFFFFFF;
    }

    // The window printed into a new 32-bit bitmap over black.
    static std::unique_ptr<TBitmap> Print(HWND wnd) { return hooktest::PrintOverBlack(wnd); }
    static TColor At(TBitmap* bmp, int x, int y) { return hooktest::RgbAt(bmp, x, y); }
    // Pixels of colour c inside r.
    static int CountColor(TBitmap* bmp, const RECT& r, TColor c) {
        int n = 0;
        // r is half-open, so {0, 0, 2, 3} checks six pixels, x 0 to 1 and y 0 to 2; c is masked to
        // 24 bits like the colours read.
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(bmp, x, y) == (c & 0xFFFFFF);
        return n;
    }
};

}  // namespace bartest
