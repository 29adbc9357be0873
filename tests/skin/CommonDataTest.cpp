// The per-control skin data on hidden controls: sections and indexes, the
// update nesting, background colours and records, and the two message
// fronts, over a skin whose tables the tests fill by hand.
#include <windows.h>

#include <gtest/gtest.h>

#include <cwctype>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "imaging/AlphaComposition.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/data/sStyleSimply.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"

namespace {

// A control that owns skin data, hands its messages to the common front
// first and counts the skin commands it gets.
template <class Base>
class TSkinned : public Base {
public:
    // The skin data is made in the constructor body, after Base(owner) has run, so the control it
    // is handed as its owner already exists as a full Base.
    explicit TSkinned(TComponent* owner) : Base(owner) { sd = std::make_unique<TsCommonData>(this, true); }
    // The skin data is freed first in the destructor body, before the got map and the Base part
    // are torn down.
    ~TSkinned() override { sd.reset(); }
    void WndProc(TMessage& m) override {
        // The high word of WParam is the command code, so got tallies how often each code arrived;
        // it counts even the commands the common front then answers.
        if (m.Msg == SM_SKINCMD) ++got[HIWORD(m.WParam)];
        // A true answer means the common front handled the message, and Base never sees it; a
        // false answer lets it fall through to the base window procedure.
        if (HandleCommonMessage(m, sd.get())) return;
        Base::WndProc(m);
    }
    // The skin data is owned by the control; the tests reach straight into its fields.
    std::unique_ptr<TsCommonData> sd;
    // Control() clears this after setup, so each test's counts cover only its own steps.
    std::map<WORD, int> got;
};
using TSkinnedControl = TSkinned<TCustomControl>;
using TSkinnedPanel = TSkinned<TCustomPanel>;

// A form that counts the skin commands it gets.
class TCountingForm : public TForm {
public:
    using TForm::TForm;
    void WndProc(TMessage& m) override {
        // Counts before passing on, so the form's own handling cannot hide a command from the
        // tally.
        if (m.Msg == SM_SKINCMD) ++got[HIWORD(m.WParam)];
        TForm::WndProc(m);
    }
    std::map<WORD, int> got;
};

// A component with no window and no parent, used where skin data must resolve a section without
// telling any window; its upper-cased class name is the fallback section.
class TPlainOwner : public TComponent {
public:
    TPlainOwner() : TComponent(nullptr) {}
};

std::wstring Upper(std::wstring s) {
    // Sections are compared in upper case, so the owner's class name is upper-cased one wide
    // character at a time before it is compared with what InitSkinSection picked.
    for (auto& c : s) c = static_cast<wchar_t>(std::towupper(c));
    return s;
}

// A skin of a few sections filled by hand; the manager is the default one
// while it lives.
class CommonDataTest : public testing::Test {
protected:
    void SetUp() override {
        // The fixture's manager must be the default one, or sections added to manager_.gd would
        // not be the ones the controls look up.
        ASSERT_EQ(DefaultSkinManager, &manager_);
        // PANEL lands at index 0 and EDIT at index 1. Later checks compare SkinIndex and gd[0]
        // against exactly these positions, so this order matters.
        AddSection(L"PANEL", RGB(10, 20, 30));
        AddSection(L"EDIT", RGB(250, 250, 250));
        // The form has no owner; form_ frees it, before manager_, because members are destroyed in
        // reverse order.
        form_.reset(TCustomForm::New<TCountingForm>(nullptr));
        form_->SetBounds(0, 0, 300, 200);
    }

    // Appends a section and returns a reference into gd. Callers use the reference at once, before
    // any further AddSection pushes to gd and could move its elements.
    TsGeneralData& AddSection(const std::wstring& name, TColor color, int transparency = 0) {
        TsGeneralData s;
        s.ClassName = name;
        s.States = 2;
        s.Color = color;
        s.Transparency = transparency;
        s.Props[0].Color = color;
        s.Props[0].Transparency = transparency;
        // State 1 copies state 0, so both states of the section paint with the same colour and
        // transparency.
        s.Props[1] = s.Props[0];
        manager_.gd.push_back(s);
        return manager_.gd.back();
    }

    template <class T = TSkinnedControl>
    T* Control(TWinControl* parent, const std::wstring& section = L"", TColor color = clWhite) {
        // The control is owned by the form, so the form frees it; the tests never delete it
        // themselves.
        auto* c = new T(form_.get());
        c->SetBounds(10, 10, 50, 40);
        c->SetColor(color);
        c->SetParent(parent ? parent : form_.get());
        // The section is set only after the parent, because SetSkinSection tells the control only
        // when it has a parent. An empty section leaves the data's own default in place.
        if (!section.empty()) c->sd->SetSkinSection(section);
        // Clearing after setup drops the scmRefresh that setting the section just sent.
        c->got.clear();
        return c;
    }

    // Declared before form_, so the manager outlives the form and all of its controls.
    TsSkinManager manager_;
    TOwnedComponent<TCountingForm> form_;
};

// ------------------------------------------------------------- sections

TEST_F(CommonDataTest, DefaultSectionOfTheKind) {
    TPlainOwner owner;
    // Each COC value is paired with the section InitSkinSection must choose; an empty expectation
    // stands for the owner's upper-cased class name.
    struct Row {
        int coc;
        std::wstring section;  // empty: the owner's class name
    } rows[] = {
        {52, L"PANEL_LOW"},
        {400, L""},
        {227, L"EDIT"},
        {2, L"EDIT"},
        {9, L""},
        {10, L"EDIT"},
        {11, L"COMBOBOX"},
        {82, L"COMBOBOX"},
        {19, L"BAR"},
        {20, L"BARTITLE"},
        {152, L"CHECKBOX"},
        {33, L"RADIOBUTTON"},
        {73, L"PANEL"},
        {58, L"PANEL_LOW"},
        {60, L"TOOLBAR"},
        {56, L"DRAGBAR"},
        {57, L"TABSHEET"},
        {226, L"GROUPBOX"},
        {75, L"SPLITTER"},
        {95, L"SPEEDBUTTON"},
        {94, L"BUTTON"},
        {98, L"TOOLBUTTON"},
        {143, L"PAGECONTROL"},
        {151, L"STATUSBAR"},
        {161, L"GAUGE"},
        {165, L"TRACKBAR"},
        {-1, L""},
    };
    for (const Row& r : rows) {
        // Fresh data for each row, with the plain owner and false, so no row inherits the section
        // chosen by the previous one.
        TsCommonData sd(&owner, false);
        sd.COC = r.coc;
        sd.InitSkinSection();
        // The COC is streamed into the failure message, so a mismatch names its row.
        EXPECT_EQ(sd.SkinSection(), r.section.empty() ? Upper(owner.ClassName()) : r.section) << r.coc;
    }
    // A section already set is kept and resolved.
    TsCommonData sd(&owner, false);
    sd.COC = 52;
    // Once a section is set it wins over the COC, which on its own would give PANEL_LOW. The
    // lower-case text is stored upper-cased.
    sd.SetSkinSection(L"edit");
    sd.SkinIndex = -1;
    sd.InitSkinSection();
    EXPECT_EQ(sd.SkinSection(), L"EDIT");
    // InitSkinSection looks the index up again even though it was forced to -1. EDIT sits at 1
    // because of the order in SetUp.
    EXPECT_EQ(sd.SkinIndex, 1);
}

TEST_F(CommonDataTest, SkinSectionRules) {
    auto* c = Control(nullptr);
    // Lower-case text is upper-cased, found at index 0, and, since the control has a parent,
    // announced with one scmRefresh.
    c->sd->SetSkinSection(L"panel");
    EXPECT_EQ(c->sd->SkinSection(), L"PANEL");
    EXPECT_EQ(c->sd->SkinIndex, 0);
    EXPECT_EQ(c->got[scmRefresh], 1);
    // The same text again: nothing.
    c->sd->SetSkinSection(L"PANEL");
    EXPECT_EQ(c->got[scmRefresh], 1);
    // Empty: "UNKNOWN", not in the skin.
    c->sd->SetSkinSection(L"");
    // An empty section is turned into UNKNOWN rather than left empty. UNKNOWN is not in the skin,
    // so the index is -1 and scmRemoveSkin is sent instead of a refresh.
    EXPECT_EQ(c->sd->SkinSection(), L"UNKNOWN");
    EXPECT_EQ(c->sd->SkinIndex, -1);
    EXPECT_EQ(c->got[scmRemoveSkin], 1);
    // Without a parent the owner is not told.
    auto* orphan = new TSkinnedControl(form_.get());
    orphan->sd->SetSkinSection(L"Edit");
    EXPECT_EQ(orphan->sd->SkinSection(), L"EDIT");
    EXPECT_EQ(orphan->sd->SkinIndex, 1);
    EXPECT_TRUE(orphan->got.empty());
}

TEST_F(CommonDataTest, DefaultManagerIsStoredAsNil) {
    auto* c = Control(nullptr, L"PANEL");
    c->sd->SetSkinManager(&manager_);
    // Setting the default manager stores nullptr, and SkinManager() falls back to the default.
    // Because of that fallback, ManagerStored reports false.
    EXPECT_EQ(c->sd->FSkinManager, nullptr);
    EXPECT_EQ(c->sd->SkinManager(), &manager_);
    EXPECT_FALSE(c->sd->ManagerStored());
    EXPECT_EQ(c->got[scmRefresh], 1);
    // Published: read by name it is the manager in use.
    const TPropInfo* prop = c->sd->FindProp(L"SkinManager");
    ASSERT_NE(prop, nullptr);
    // The published property is read by name through the property info, and it reports the
    // effective manager, not the nullptr held in the field.
    EXPECT_EQ(prop->GetObj(c->sd.get()), static_cast<TObject*>(&manager_));
    EXPECT_EQ(ReadStrProp(c->sd.get(), L"SkinSection"), L"PANEL");
    TsSkinManager other;
    c->sd->SetSkinManager(&other);
    // A manager that is not the default is stored as it is and counts as stored.
    EXPECT_EQ(c->sd->FSkinManager, &other);
    EXPECT_TRUE(c->sd->ManagerStored());
    // The lookup runs again in the new manager's empty table, which gives -1 and scmRemoveSkin.
    EXPECT_EQ(c->sd->SkinIndex, -1);  // the other manager has no sections
    EXPECT_EQ(c->got[scmRemoveSkin], 1);
    // Put back to nullptr before `other` leaves scope, so the data never holds a pointer to a
    // destroyed manager.
    c->sd->SetSkinManager(nullptr);
}

TEST_F(CommonDataTest, NestedUpdatesEndOnce) {
    auto* c = Control(nullptr, L"PANEL");
    TsCommonData& sd = *c->sd;
    sd.BeginUpdate();
    sd.BeginUpdate();
    // Each BeginUpdate sends its own scmBeginUpdate, so two nested begins give a count of 2.
    EXPECT_EQ(c->got[scmBeginUpdate], 2);
    EXPECT_TRUE(sd.FUpdating);
    EXPECT_TRUE(sd.CtrlSkinState & kStateLocked);
    // The inner end runs with the count still above zero, so it sends no scmEndUpdate.
    sd.EndUpdate();
    EXPECT_FALSE(sd.FUpdating);  // the inner end already clears it
    EXPECT_FALSE(sd.CtrlSkinState & kStateLocked);
    EXPECT_EQ(c->got[scmEndUpdate], 0);
    // Cleared first, so the check below sees only what EndUpdate(true) does.
    sd.BGChanged = false;
    sd.EndUpdate(true);
    // The outer end with true sends the single scmEndUpdate and marks the background changed.
    EXPECT_EQ(c->got[scmEndUpdate], 1);
    EXPECT_TRUE(sd.BGChanged);  // repainted

    // Ends without a begin leave the count at 0: a later nested update
    // still ends only with its outer end.
    sd.EndUpdate();
    sd.EndUpdate();
    // Unmatched ends do not take the count below 0, but each of them still sends scmEndUpdate,
    // which raises the tally from 1 to 3.
    EXPECT_EQ(sd.FUpdateCount, 0);
    sd.BeginUpdate();
    sd.BeginUpdate();
    sd.EndUpdate();
    // The inner end adds nothing, so the tally stays at 3.
    EXPECT_EQ(c->got[scmEndUpdate], 3);
    sd.EndUpdate();
    // Only the outer end sends, which takes the tally to 4.
    EXPECT_EQ(c->got[scmEndUpdate], 4);
}

// ------------------------------------------------------------- colours

// At transparency 50 the state colour is half the parent's; the colour
// children are told counts in 256ths: about a fifth of the parent.
TEST_F(CommonDataTest, TransparencyFiftyColours) {
    AddSection(L"HALF", RGB(0, 100, 200), 50);
    auto* parent = Control(nullptr, L"", RGB(200, 100, 0));
    auto* child = Control(parent, L"HALF");
    // The parent's window is made before the child's, so the child asks a live parent when colours
    // are worked out.
    parent->Handle();
    child->Handle();
    // Section (0,100,200) over parent (200,100,0), mixed half and half per channel: (0+200)/2=100,
    // (100+100)/2=100, (200+0)/2=100.
    EXPECT_EQ(child->sd->StateBgColor(0, nullptr), RGB(100, 100, 100));
    // Here the transparency 50 is read as 50/256 of the parent. Red is 200·50/256 = 39.06, kept as
    // 39. Blue is 200·206/256 = 160.9, kept as 160. Green stays 100.
    EXPECT_EQ(static_cast<TColor>(SendSkinCommand(child->Handle(), scmGetBgColor, 0)), RGB(39, 100, 160));
    // Transparency 0: the section's colour; unskinned: the own colour.
    auto* plain = Control(parent, L"PANEL");
    EXPECT_EQ(static_cast<TColor>(SendSkinCommand(plain->Handle(), scmGetBgColor, 0)), RGB(10, 20, 30));
    EXPECT_EQ(plain->sd->StateBgColor(0, nullptr), RGB(10, 20, 30));
    // With a custom colour, the state colour is the control's own colour, which is clWhite by
    // Control's default.
    plain->sd->SetCustomColor(true);
    EXPECT_EQ(plain->sd->StateBgColor(0, nullptr), clWhite);
    // NOSUCH is not in the skin, so both routes give the owner's colour.
    auto* bare = Control(parent, L"NOSUCH", RGB(1, 2, 3));
    EXPECT_EQ(static_cast<TColor>(SendSkinCommand(bare->Handle(), scmGetBgColor, 0)), RGB(1, 2, 3));
    EXPECT_EQ(bare->sd->StateBgColor(0, nullptr), RGB(1, 2, 3));
}

struct ComplexRow {
    // wl and wr go to the border mask's left and right widths; transparency and gradient go to the
    // BOX section.
    int wl, wr, transparency, gradient;
    bool plain;  // the plain-background bit after the update
};

class ComplexBackgroundTest : public CommonDataTest, public testing::WithParamInterface<ComplexRow> {};

// A panel's background is plain and opaque unless its border is wide, it is
// see-through or it has a gradient.
TEST_P(ComplexBackgroundTest, PanelPlainBit) {
    // Each row builds a border mask at ma index 0 with top and bottom widths of 2 and one image,
    // and points the BOX section at it through BorderIndex 0.
    const ComplexRow r = GetParam();
    TsMaskData border;
    border.WL = r.wl;
    border.WR = r.wr;
    border.WT = border.WB = 2;
    border.ImageCount = 1;
    border.Manager = &manager_;
    manager_.ma.push_back(border);
    TsGeneralData& s = AddSection(L"BOX", RGB(9, 9, 9), r.transparency);
    s.GradientPercent = r.gradient;
    s.BorderIndex = 0;
    // The panel is the container case; the bit is worked out when the section is set.
    auto* panel = Control<TSkinnedPanel>(nullptr, L"BOX");
    EXPECT_EQ((panel->sd->CtrlSkinState & kStatePlainBg) != 0, r.plain);
    // IsComplexBackground is always the inverse of the plain bit on this panel.
    EXPECT_EQ(panel->sd->IsComplexBackground(), !r.plain);
    // A control that is no container never has the bit.
    auto* control = Control(nullptr, L"BOX");
    EXPECT_EQ(control->sd->CtrlSkinState & kStatePlainBg, 0);
}

// With nothing else set, a left width of 11 against 10 is already complex, while 10 and 10 stays
// plain. Narrow 2-pixel borders turn complex with either transparency 50 or gradient 30.
INSTANTIATE_TEST_SUITE_P(Rows, ComplexBackgroundTest,
                         testing::Values(ComplexRow{11, 10, 0, 0, false}, ComplexRow{10, 10, 0, 0, true},
                                         ComplexRow{2, 2, 50, 0, false}, ComplexRow{2, 2, 0, 30, false}));

// The recursive update reaches every child through scmCtrlState, and a
// see-through panel asks its parent.
TEST_F(CommonDataTest, CtrlStateRecursesThroughChildren) {
    // CLEAR is fully see-through at 100, so its plain bit depends on the parent.
    AddSection(L"CLEAR", RGB(9, 9, 9), 100);
    auto* outer = Control<TSkinnedPanel>(nullptr, L"PANEL");
    auto* inner = Control<TSkinnedPanel>(outer, L"CLEAR");
    auto* leaf = Control<TSkinnedPanel>(outer, L"PANEL");
    outer->Handle();
    EXPECT_TRUE(inner->sd->CtrlSkinState & kStatePlainBg);  // the parent is plain
    // The children's states and the parent's tally are cleared, so what follows shows only the
    // recursive update's own effects.
    inner->sd->CtrlSkinState = 0;
    leaf->sd->CtrlSkinState = 0;
    outer->got.clear();
    // With true, the update reaches each child once through scmCtrlState.
    outer->sd->UpdateCtrlSkinState(true);
    EXPECT_EQ(inner->got[scmCtrlState], 1);
    EXPECT_EQ(leaf->got[scmCtrlState], 1);
    EXPECT_TRUE(inner->sd->CtrlSkinState & kStatePlainBg);
    EXPECT_TRUE(leaf->sd->CtrlSkinState & kStatePlainBg);
    // The parent made complex: the see-through child follows.
    manager_.gd[0].GradientPercent = 20;
    outer->sd->UpdateCtrlSkinState(true);
    EXPECT_FALSE(outer->sd->CtrlSkinState & kStatePlainBg);
    // The see-through inner panel follows its parent; the opaque leaf is not checked here.
    EXPECT_FALSE(inner->sd->CtrlSkinState & kStatePlainBg);
}

// A row names the section's transparency and gradient, whether the cache bitmap is kept, BGChanged
// and the custom-colour flag, the expected kind, which colour must fill, and whether Bitmap must
// be the data's cache.
struct BgRow {
    const char* name;
    int transparency, gradient;
    bool cache, bgChanged, custom;
    int kind;
    enum { Own, Section, Key, Parent, None } fill;
    bool bitmap;
};

TEST_F(CommonDataTest, FillBackgroundInfoPerKind) {
    const TColor parentColor = RGB(40, 50, 60), ownColor = RGB(70, 80, 90), sectionColor = RGB(1, 2, 3);
    const BgRow rows[] = {
        {"custom colour", 0, 0, true, false, true, 1, BgRow::Own, false},
        {"plain", 0, 0, true, false, false, 1, BgRow::Section, true},
        {"gradient", 0, 40, true, false, false, 2, BgRow::None, true},
        {"gradient without cache", 0, 40, false, false, false, 1, BgRow::Key, false},
        {"half", 50, 0, true, false, false, 2, BgRow::None, true},
        {"half without cache", 50, 0, false, false, false, 1, BgRow::Key, false},
        {"see-through, stale", 100, 0, true, true, false, 1, BgRow::Parent, false},
        {"see-through, no cache", 100, 0, false, false, false, 1, BgRow::Parent, false},
        {"see-through over its own cache", 100, 0, true, false, false, 2, BgRow::None, true},
    };
    // The parent has no section, so a see-through row gets parentColor from it.
    auto* parent = Control(nullptr, L"", parentColor);
    for (const BgRow& r : rows) {
        // Dropping back to two sections means the ROW added next is always at index 2, and each
        // row's control finds that row's section rather than an earlier one.
        manager_.gd.resize(2);
        AddSection(L"ROW", sectionColor, r.transparency).GradientPercent = r.gradient;
        auto* c = Control(parent, L"ROW", ownColor);
        c->sd->SetCustomColor(r.custom);
        // Without its cache bitmap, a row must fall back to a colour.
        if (!r.cache) c->sd->FCacheBmp.reset();
        c->sd->BGChanged = r.bgChanged;
        // The state bits are cleared, so only the section, colour, cache and BGChanged choose the
        // kind.
        c->sd->CtrlSkinState = 0;
        TBackgroundInfo info;
        c->sd->FillBackgroundInfo(info, 0, nullptr);
        EXPECT_EQ(info.Kind, r.kind) << r.name;
        // Without a cache, gradient and half rows fall back to kind 1 with clFuchsia. See-through
        // rows with a stale or missing cache take the parent's colour. Rows with a usable cache
        // and something to blend give kind 2.
        switch (r.fill) {
            case BgRow::Own: EXPECT_EQ(info.FillColor, ownColor) << r.name; break;
            case BgRow::Section: EXPECT_EQ(info.FillColor, sectionColor) << r.name; break;
            case BgRow::Key: EXPECT_EQ(info.FillColor, clFuchsia) << r.name; break;
            case BgRow::Parent: EXPECT_EQ(ColorToRGB(info.FillColor), parentColor) << r.name; break;
            case BgRow::None: break;
        }
        // A true row needs Bitmap to be non-null and to be this data's own cache; a false row
        // passes when Bitmap is null or points elsewhere. The plain row is kind 1 and still points
        // at the cache.
        EXPECT_EQ(info.Bitmap == c->sd->FCacheBmp.get() && info.Bitmap, r.bitmap) << r.name;
    }
    // Unskinned: the owner's colour.
    auto* bare = Control(parent, L"", ownColor);
    TBackgroundInfo info;
    bare->sd->FillBackgroundInfo(info, 0, nullptr);
    EXPECT_EQ(info.Kind, 1);
    EXPECT_EQ(info.FillColor, ownColor);
}

// ------------------------------------------------------- the command front

struct CommandRow {
    const char* name;
    WORD code, argument;
    std::function<LPARAM(TSkinnedControl*)> lParam;
    bool answered;
    std::function<void(TSkinnedControl*, const TMessage&)> check;
};

TEST_F(CommonDataTest, SkinCommandTable) {
    // These are static so the table's lambdas can use them without captures. The index starts at
    // -5, so a write of 0 is visible.
    static int skinIndexOut = -5;
    static TacSectionInfo section;
    static TBackgroundInfo bg;
    auto none = [](TSkinnedControl*) -> LPARAM { return 0; };
    // LParam carries the fixture's manager, as a skin change coming from that manager would.
    auto manager = [this](TSkinnedControl*) { return reinterpret_cast<LPARAM>(&manager_); };
    const CommandRow rows[] = {
        {"skin changed", scmSkinChanged, 0, manager, false,
         [](TSkinnedControl* c, const TMessage&) { EXPECT_EQ(c->sd->SkinIndex, 0); }},
        {"skin changed by another manager", scmSkinChanged, 0, [](TSkinnedControl*) -> LPARAM { return 1; }, false,
         [](TSkinnedControl* c, const TMessage&) { EXPECT_EQ(c->sd->SkinIndex, -1); }},
        {"remove skin", scmRemoveSkin, 0, manager, false,
         [](TSkinnedControl* c, const TMessage&) {
             // Removing the skin clears the index and the border, leaves the data updating, and
             // empties the cache that the loop sized to 4x4.
             EXPECT_EQ(c->sd->SkinIndex, -1);
             EXPECT_EQ(c->sd->BorderIndex, -1);
             EXPECT_TRUE(c->sd->FUpdating);
             EXPECT_EQ(c->sd->FCacheBmp->Width(), 0);
         }},
        {"refresh", scmRefresh, 0, manager, false,
         [](TSkinnedControl* c, const TMessage&) {
             // Only the refresh row starts with FUpdating set; the refresh clears it and marks the
             // background changed.
             EXPECT_TRUE(c->sd->BGChanged);
             EXPECT_FALSE(c->sd->FUpdating);
         }},
        {"is skinned", scmIsSkinned, 0, none, true,
         [](TSkinnedControl*, const TMessage& m) { EXPECT_EQ(m.Result, 1); }},
        {"set updating", scmSetUpdating, 1, none, false,
         [](TSkinnedControl* c, const TMessage&) { EXPECT_TRUE(c->sd->FUpdating); }},
        {"set urgent painting", scmSetUrgentPainting, 1, none, false,
         [](TSkinnedControl* c, const TMessage&) { EXPECT_TRUE(c->sd->UrgentPainting); }},
        {"get updating", scmGetUpdating, 0, none, true,
         [](TSkinnedControl*, const TMessage& m) { EXPECT_EQ(m.Result, 0); }},
        {"get half visible", scmGetHalfVisible, 0, none, true,
         [](TSkinnedControl*, const TMessage& m) { EXPECT_EQ(m.Result, 1); }},
        {"section updated", scmSectionUpdated, 0, none, false,
         [](TSkinnedControl* c, const TMessage&) { EXPECT_TRUE(c->sd->BGChanged); }},
        {"set section", scmSetSection, 0, [](TSkinnedControl*) { return reinterpret_cast<LPARAM>(&section); }, false,
         [](TSkinnedControl* c, const TMessage&) { EXPECT_EQ(c->sd->SkinSection(), L"EDIT"); }},
        {"background changed", scmBgChanged, 0, none, false,
         [](TSkinnedControl* c, const TMessage&) { EXPECT_TRUE(c->sd->BGChanged); }},
        {"repaint on move: an opaque plain section needs none", scmNeedsRepaintOnMove, 0,
         [](TSkinnedControl*) -> LPARAM { return 7; }, true,
         [](TSkinnedControl*, const TMessage& m) {
             // The 7 put in LParam is written back as 0, alongside a Result of 0, for the opaque
             // plain PANEL.
             EXPECT_EQ(m.Result, 0);
             EXPECT_EQ(m.LParam, 0);
         }},
        {"moved: an opaque plain section stays as it is", scmMoved, 0, none, false,
         [](TSkinnedControl* c, const TMessage&) { EXPECT_FALSE(c->sd->BGChanged); }},
        {"background colour", scmGetBgColor, 0, none, true,
         [](TSkinnedControl*, const TMessage& m) { EXPECT_EQ(static_cast<TColor>(m.Result), RGB(10, 20, 30)); }},
        {"set half visible", scmSetHalfVisible, 0, none, false, nullptr},
        {"skin index", scmGetSkinIndex, 0, [](TSkinnedControl*) { return reinterpret_cast<LPARAM>(&skinIndexOut); },
         true, [](TSkinnedControl*, const TMessage&) { EXPECT_EQ(skinIndexOut, 0); }},
        {"background record", scmGetBgInfo, 0, [](TSkinnedControl*) { return reinterpret_cast<LPARAM>(&bg); }, true,
         [](TSkinnedControl*, const TMessage&) {
             // PANEL is opaque and plain, so the record is kind 1 filled with the section colour.
             EXPECT_EQ(bg.Kind, 1);
             EXPECT_EQ(bg.FillColor, RGB(10, 20, 30));
         }},
        {"control state", scmCtrlState, 0, none, true,
         [](TSkinnedControl* c, const TMessage& m) { EXPECT_EQ(m.Result, c->sd->CtrlSkinState); }},
        {"print DC", scmSetPrintDC, 0, [](TSkinnedControl*) -> LPARAM { return 0x1234; }, true,
         [](TSkinnedControl* c, const TMessage&) {
             // The LParam becomes the print DC and the printing bit is set, and the command counts
             // as answered.
             EXPECT_TRUE(c->sd->CtrlSkinState & kStatePrinting);
             EXPECT_EQ(c->sd->PrintDC, reinterpret_cast<HDC>(0x1234));
         }},
        {"application", scmGetApplication, 0, none, false,
         [](TSkinnedControl*, const TMessage& m) { EXPECT_EQ(m.Result, reinterpret_cast<LRESULT>(Application)); }},
        {"provider: not a control's", scmGetProvider, 0, none, false, nullptr},
        {"unknown code", 99, 0, none, false, nullptr},
    };
    // The name is given in lower case; the set-section row checks that it is stored as EDIT.
    section.Name = L"edit";
    for (const CommandRow& r : rows) {
        // Set afresh before every row and cleared after the loop, so the value does not outlast
        // this test.
        UpdatedSectionName = L"PANEL";
        auto* c = Control(nullptr, L"PANEL");
        // Skin-changed rows start unskinned, so the row shows whether the command finds PANEL
        // again (index 0) or stays out when LParam is not the manager (-1).
        if (r.code == scmSkinChanged) c->sd->SkinIndex = -1;
        c->sd->BGChanged = false;
        c->sd->FUpdating = r.code == scmRefresh;
        // The cache is given a size in every row, so rows that let the cache go can show a width
        // of 0.
        c->sd->FCacheBmp->SetSize(4, 4);
        TMessage m = BuildMessage(SM_SKINCMD, SkinCommand(r.code, r.argument), r.lParam(c), 0);
        // The expected return value says whether HandleSkinCommand answers the command itself or
        // lets it through.
        EXPECT_EQ(HandleSkinCommand(m, c->sd.get()), r.answered) << r.name;
        if (r.check) r.check(c, m);
    }
    UpdatedSectionName.clear();
    // Nothing for nil skin data or another message.
    TMessage m = BuildMessage(SM_SKINCMD, SkinCommand(scmIsSkinned), 0, 0);
    // Null skin data is answered by neither front.
    EXPECT_FALSE(HandleSkinCommand(m, nullptr));
    EXPECT_FALSE(HandleCommonMessage(m, nullptr));
    auto* c = Control(nullptr, L"PANEL");
    // The same WParam under WM_USER is not a skin command, so it is not handled.
    m = BuildMessage(WM_USER, SkinCommand(scmIsSkinned), 0, 0);
    EXPECT_FALSE(HandleSkinCommand(m, c->sd.get()));
    // Not skinned: no answer on moving.
    c->sd->SkinIndex = -1;
    m = BuildMessage(SM_SKINCMD, SkinCommand(scmNeedsRepaintOnMove), 0, 0);
    EXPECT_FALSE(HandleSkinCommand(m, c->sd.get()));
}

// ------------------------------------------------------- the message front

TEST_F(CommonDataTest, MouseEnterOnNoHoverKind) {
    // Each COC value is paired with whether mouse entry sets FMouseAbove.
    struct Row {
        int coc;
        bool above;
    } rows[] = {{51, false}, {19, false}, {150, false}, {2, true}, {227, true}};
    for (const Row& r : rows) {
        auto* c = Control(nullptr, L"PANEL");
        c->sd->COC = r.coc;
        c->Handle();
        // The active control is cleared first, so the check below shows that the enter set it.
        manager_.SetActiveControl(nullptr);
        TMessage m = BuildMessage(CM_MOUSEENTER, 0, 0, 0);
        // Mouse entry is never consumed, so the control's own handling still runs after the front.
        EXPECT_FALSE(HandleCommonMessage(m, c->sd.get()));
        EXPECT_EQ(c->sd->FMouseAbove, r.above) << r.coc;
        // Every row makes this window the manager's active control, whether or not FMouseAbove was
        // set.
        EXPECT_EQ(manager_.ActiveControl(), c->Handle()) << r.coc;
        m = BuildMessage(CM_MOUSELEAVE, 0, 0, 0);
        HandleCommonMessage(m, c->sd.get());
        EXPECT_FALSE(c->sd->FMouseAbove);
    }
    // Unskinned: nothing.
    auto* bare = Control(nullptr, L"NOSUCH");
    TMessage m = BuildMessage(CM_MOUSEENTER, 0, 0, 0);
    // For the unskinned control the front does nothing, so FMouseAbove stays false.
    HandleCommonMessage(m, bare->sd.get());
    EXPECT_FALSE(bare->sd->FMouseAbove);
}

TEST_F(CommonDataTest, UpdateUiStateSwallowedWhenSkinned) {
    auto* skinned = Control(nullptr, L"PANEL");
    auto* bare = Control(nullptr, L"NOSUCH");
    TMessage m = BuildMessage(WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0, 0);
    // The skinned control swallows the UI-state change; the unskinned one passes it on.
    EXPECT_TRUE(HandleCommonMessage(m, skinned->sd.get()));
    EXPECT_FALSE(HandleCommonMessage(m, bare->sd.get()));
}

// A window created under the control later is handed to the form.
TEST_F(CommonDataTest, ParentNotifyCreateTellsTheForm) {
    auto* c = Control(nullptr, L"PANEL");
    form_->Handle();
    // The form's window exists and its tally is cleared, so only the notifications below are
    // counted.
    form_->got.clear();
    // A destroy notification is passed on and sends the form nothing.
    TMessage m = BuildMessage(WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 0), 0, 0);
    EXPECT_FALSE(HandleCommonMessage(m, c->sd.get()));
    EXPECT_EQ(form_->got[scmAttachControls], 0);
    m = BuildMessage(WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, 0), 0, 0);
    // A create notification is still not consumed, but the form receives one scmAttachControls.
    EXPECT_FALSE(HandleCommonMessage(m, c->sd.get()));
    EXPECT_EQ(form_->got[scmAttachControls], 1);
}

TEST_F(CommonDataTest, FocusAndVisibility) {
    auto* c = Control(nullptr, L"PANEL");
    // FFocused is compared with CanFocus rather than with true, so the check holds whether or not
    // the control on the hidden form can take focus.
    c->SetTabStop(true);
    form_->Handle();
    TMessage m = BuildMessage(WM_SETFOCUS, 0, 0, 0);
    c->sd->BGChanged = false;
    HandleCommonMessage(m, c->sd.get());
    EXPECT_EQ(c->sd->FFocused, c->CanFocus());
    m = BuildMessage(WM_KILLFOCUS, 0, 0, 0);
    HandleCommonMessage(m, c->sd.get());
    EXPECT_FALSE(c->sd->FFocused);
    // Hidden: the cache is let go; shown again: stale.
    c->sd->FCacheBmp->SetSize(5, 5);
    m = BuildMessage(CM_VISIBLECHANGED, 0, 0, 0);
    HandleCommonMessage(m, c->sd.get());
    EXPECT_EQ(c->sd->FCacheBmp->Width(), 0);
    c->sd->FUpdating = true;
    c->sd->BGChanged = false;
    // WParam 1 is the shown case: it ends the update and marks the background stale.
    m = BuildMessage(CM_VISIBLECHANGED, 1, 0, 0);
    HandleCommonMessage(m, c->sd.get());
    EXPECT_FALSE(c->sd->FUpdating);
    EXPECT_TRUE(c->sd->BGChanged);
}

// The font comes from the nearest ancestor section that gives its own; a
// mostly see-through one passes the question up.
TEST_F(CommonDataTest, FontSkinIndexOfTheNearestGivingAncestor) {
    // Only PANEL gives its own font. GLASS, at 60, is mostly see-through; FLAT is opaque; neither
    // gives a font.
    manager_.gd[0].GiveOwnFont = true;  // PANEL
    AddSection(L"GLASS", RGB(9, 9, 9), 60);
    AddSection(L"FLAT", RGB(9, 9, 9), 0);
    auto* outer = Control(nullptr, L"PANEL");
    auto* glass = Control(outer, L"GLASS");
    auto* flat = Control(outer, L"FLAT");
    auto* inGlass = Control(glass, L"EDIT");
    auto* inFlat = Control(flat, L"EDIT");
    auto* inPanel = Control(outer, L"EDIT");
    // The outer panel's window is made before the font lookups walk up from the edits.
    outer->Handle();
    // The 7 is the fallback index passed in, and it comes back whenever no ancestor gives a font;
    // an edit directly in the panel gets PANEL's 0.
    EXPECT_EQ(FindFontSkinIndex(inPanel, 7, &manager_), 0);
    EXPECT_EQ(FindFontSkinIndex(inGlass, 7, &manager_), 0);  // through the glass to the panel
    EXPECT_EQ(FindFontSkinIndex(inFlat, 7, &manager_), 7);   // an opaque section without its own font
    // A null control returns the fallback straight away.
    EXPECT_EQ(FindFontSkinIndex(nullptr, 7, &manager_), 7);
    auto* bare = Control(nullptr, L"NOSUCH");
    auto* inBare = Control(bare, L"EDIT");
    bare->Handle();
    // The NOSUCH parent is unskinned and has no further skinned ancestor, so the fallback comes
    // back.
    EXPECT_EQ(FindFontSkinIndex(inBare, 7, &manager_), 7);
}

// A control painted over its parent is updating while the parent is; one
// with a plain background of its own answers for itself. Moving asks the
// parent likewise.
TEST_F(CommonDataTest, UpdatingAndRepaintOnMoveAskTheParent) {
    AddSection(L"HALF", RGB(9, 9, 9), 50);
    auto* parent = Control<TSkinnedPanel>(nullptr, L"PANEL");
    auto* plain = Control<TSkinnedPanel>(parent, L"PANEL");
    auto* half = Control<TSkinnedPanel>(parent, L"HALF");
    parent->Handle();
    // The opaque plain PANEL child does not paint over its parent; the HALF child does.
    ASSERT_FALSE(plain->sd->PaintsOverParent());
    ASSERT_TRUE(half->sd->PaintsOverParent());
    parent->sd->BGChanged = true;
    // Only the child that paints over its parent follows the parent's BGChanged.
    EXPECT_FALSE(plain->sd->Updating());
    EXPECT_TRUE(half->sd->Updating());
    parent->sd->BGChanged = false;
    EXPECT_FALSE(half->sd->Updating());
    // The child's own flag makes it updating even when the parent is not.
    half->sd->SetUpdating(true);
    EXPECT_TRUE(half->sd->Updating());
    half->sd->SetUpdating(false);
    // Moving: an opaque plain section needs no repaint, a see-through one
    // asks the parent, urgent painting always repaints.
    EXPECT_FALSE(plain->sd->RepaintIfMoved());
    EXPECT_FALSE(half->sd->RepaintIfMoved());
    // Only the parent's section changes; the HALF child now has a complex background to show
    // through.
    manager_.gd[0].GradientPercent = 30;  // the parent's section
    EXPECT_TRUE(half->sd->RepaintIfMoved());
    plain->sd->UrgentPainting = true;
    EXPECT_TRUE(plain->sd->RepaintIfMoved());
    // A hovered or focused control paints over its parent.
    manager_.gd[0].GradientPercent = 0;
    plain->sd->FMouseAbove = true;
    EXPECT_TRUE(plain->sd->PaintsOverParent());
    plain->sd->COC = 51;  // a panel's code: no hot state from the mouse
    EXPECT_FALSE(plain->sd->PaintsOverParent());
    // Focus alone makes the control paint over its parent again, even with this COC.
    plain->sd->FFocused = true;
    EXPECT_TRUE(plain->sd->PaintsOverParent());
}

}  // namespace
