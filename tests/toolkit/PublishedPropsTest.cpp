// Name-based access to the controls' published properties, as the skin and
// theme code uses it, on real controls with windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "WindowTestSupport.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/StdCtrls.h"

namespace {

class PublishedPropsTest : public ::testing::Test {
protected:
    // Each test gets a fresh 300-by-200 form that is never shown; its controls still get windows
    // when their handles are asked for.
    void SetUp() override {
        form = TCustomForm::New<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
    }
    // Every control from Make has the form as owner and parent, and the form is freed after each
    // test.
    void TearDown() override {
        form->Free();
        Pump(10);
    }
    template <class T>
    T* Make() {
        auto* c = new T(form);
        c->SetParent(form);
        return c;
    }
    TForm* form = nullptr;
};

// Which of the shared names each control publishes: the framework's own
// choice per class, so that code asking PropExists gets its answer.
TEST_F(PublishedPropsTest, EachControlPublishesTheNamesItHas) {
    // The order of these names fixes the meaning of each letter in a case's present string.
    const std::vector<std::wstring> names = {L"Color",       L"Ctl3D",   L"ParentColor", L"ParentCtl3D", L"Font",
                                             L"Transparent", L"Caption", L"Enabled",     L"Visible"};
    struct Case {
        const char* control;
        std::function<TPersistent*()> make;
        std::wstring present;  // one letter per name above: y or n
    };
    // For example, the TLabel row reads: Color yes, Ctl3D no, ParentColor yes, ParentCtl3D no,
    // then Font, Transparent, Caption, Enabled and Visible all yes. The TForm row returns the
    // fixture's form rather than making a control.
    const std::vector<Case> cases = {
        {"TPanel", [&] { return Make<TPanel>(); }, L"yyyyynyyy"},
        {"TEdit", [&] { return Make<TEdit>(); }, L"yyyyynnyy"},
        {"TLabel", [&] { return Make<TLabel>(); }, L"ynynyyyyy"},
        {"TImage", [&] { return Make<TImage>(); }, L"nnnnnynyy"},
        {"TForm", [&] { return form; }, L"yynnynyyy"},
        {"TComboBox", [&] { return Make<TComboBox>(); }, L"yyyyynnyy"},
    };
    for (const Case& c : cases) {
        TPersistent* control = c.make();
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(c.present[i] == L'y', PropExists(control, names[i])) << c.control << "." << names[i];
    }
}

TEST_F(PublishedPropsTest, WritingByNameActsOnTheControl) {
    auto* panel = Make<TPanel>();
    // ParentColor is set first, so the next step can show that writing Color clears it again,
    // reading back 0.
    EXPECT_TRUE(WriteOrdProp(panel, L"ParentColor", 1));
    EXPECT_EQ(1, ReadOrdProp(panel, L"ParentColor"));
    EXPECT_TRUE(WriteOrdProp(panel, L"Color", clRed));
    EXPECT_EQ(clRed, panel->Color());
    EXPECT_EQ(0, ReadOrdProp(panel, L"ParentColor"));  // an own colour ends the parent's
    // Ctl3D behaves the same way: an own value ends ParentCtl3D.
    EXPECT_TRUE(WriteOrdProp(panel, L"Ctl3D", 0));
    EXPECT_FALSE(panel->Ctl3D());
    EXPECT_EQ(0, ReadOrdProp(panel, L"ParentCtl3D"));
    EXPECT_TRUE(WriteStrProp(panel, L"Caption", L"Rules"));
    EXPECT_EQ(L"Rules", panel->Caption());

    // "Font" then "Color": the nested object publishes its own names.
    TPersistent* font = ReadPersistentProp(panel, L"Font");
    // The Font property hands back the panel's own font object, so writes through it change the
    // panel.
    ASSERT_EQ(panel->Font(), font);
    EXPECT_TRUE(WriteOrdProp(font, L"Color", clBlue));
    EXPECT_EQ(clBlue, panel->Font()->Color());
    // A set property is written and read as bracketed text of element names.
    EXPECT_TRUE(WriteStrProp(font, L"Style", L"[fsBold]"));
    EXPECT_EQ(L"[fsBold]", ReadStrProp(font, L"Style"));

    auto* edit = Make<TEdit>();
    HWND editWindow = edit->Handle();
    // Writes by name reach the live window: Enabled 0 disables the edit's HWND, and Text sets its
    // window text.
    EXPECT_TRUE(WriteOrdProp(edit, L"Enabled", 0));
    EXPECT_FALSE(IsWindowEnabled(editWindow));
    EXPECT_TRUE(WriteStrProp(edit, L"Text", L"typed"));
    wchar_t text[16] = {};
    GetWindowTextW(editWindow, text, 16);
    EXPECT_STREQ(L"typed", text);
    // TEdit has no Caption property, matching its n in the table above, so the write reports
    // failure.
    EXPECT_FALSE(WriteStrProp(edit, L"Caption", L"no such property"));

    auto* label = Make<TLabel>();
    EXPECT_TRUE(WriteOrdProp(label, L"Transparent", 1));
    EXPECT_TRUE(label->Transparent());
    auto* image = Make<TImage>();
    EXPECT_TRUE(WriteOrdProp(image, L"Transparent", 1));
    EXPECT_TRUE(image->Transparent());
    EXPECT_TRUE(WriteOrdProp(image, L"Visible", 0));
    EXPECT_FALSE(image->Visible());

    auto* combo = Make<TComboBox>();
    HWND comboWindow = combo->Handle();
    EXPECT_TRUE(WriteOrdProp(combo, L"Visible", 0));
    EXPECT_FALSE(IsWindowVisible(comboWindow));
    EXPECT_TRUE(WriteOrdProp(form, L"Color", clBtnFace));
    EXPECT_EQ(clBtnFace, form->Color());
}

// A control with a header object and an owner-draw event, the shape of the
// tree views whose header the skin takes over by name.
enum THeaderOption { hoColumnResize, hoOwnerDraw, hoVisible };
// Names for the option bits in enum order; the test reads bits 1 and 2 back as entries 1 and 2, so
// this array must stay in step with THeaderOption.
const wchar_t* const headerOptionNames[] = {L"hoColumnResize", L"hoOwnerDraw", L"hoVisible"};

class THeaderProbe : public TPersistent {
public:
    unsigned Options() const { return options_; }
    void SetOptions(unsigned v) { options_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

private:
    // Starts with only the hoVisible bit set, value 4.
    unsigned options_ = 1u << hoVisible;
    TColor color_ = clBtnFace;
};
const TPropInfo headerProps[] = {
    SetProp<&THeaderProbe::Options, &THeaderProbe::SetOptions>(L"Options", headerOptionNames),
    OrdProp<&THeaderProbe::Color, &THeaderProbe::SetColor>(L"Color"),
};
// A null parent table: the header publishes just the two entries above.
const TPropTable THeaderProbe::ClassProps = {nullptr, headerProps};

using THeaderDrawEvent = TEvent<TObject*, HDC, int>;

class TTreeProbe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // The header is mutable, so this const getter can hand out a writable pointer.
    THeaderProbe* Header() const { return &header_; }
    THeaderDrawEvent OnAdvancedHeaderDraw;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

private:
    mutable THeaderProbe header_;
};
const TPropInfo treeProps[] = {
    ObjProp<&TTreeProbe::Header>(L"Header"),
    EventProp<&TTreeProbe::OnAdvancedHeaderDraw>(L"OnAdvancedHeaderDraw"),
    EventProp<&TTreeProbe::OnClick>(L"OnClick"),
};
// Its parent is TComponent's table; OnClick names the event member inherited from TCustomControl.
const TPropTable TTreeProbe::ClassProps = {&TComponent::ClassProps, treeProps};

struct SkinHook {
    int draws = 0;
    void AdvancedHeaderDraw(TObject*, HDC, int) { ++draws; }
    void Clicked(TObject*) {}
};

TEST_F(PublishedPropsTest, EventsAndNestedObjectsByName) {
    auto* tree = Make<TTreeProbe>();
    tree->HandleNeeded();
    SkinHook hook;
    // An empty method property is taken over; the header becomes owner-drawn.
    ASSERT_TRUE(IsMethodProp(tree, L"OnAdvancedHeaderDraw"));
    EXPECT_FALSE(IsMethodProp(tree, L"Header"));
    EXPECT_FALSE(ReadMethodProp(tree, L"OnAdvancedHeaderDraw").Assigned());
    // TMethod::From turns the typed handler into the untyped TMethod form that WriteMethodProp
    // takes.
    const TMethod mine = TMethod::From(THeaderDrawEvent::Of<&SkinHook::AdvancedHeaderDraw>(&hook));
    EXPECT_TRUE(WriteMethodProp(tree, L"OnAdvancedHeaderDraw", mine));
    EXPECT_TRUE(ReadMethodProp(tree, L"OnAdvancedHeaderDraw") == mine);
    EXPECT_TRUE(tree->OnAdvancedHeaderDraw.Is<&SkinHook::AdvancedHeaderDraw>());
    tree->OnAdvancedHeaderDraw(tree, nullptr, 0);
    EXPECT_EQ(1, hook.draws);

    TPersistent* header = ReadPersistentProp(tree, L"Header");
    ASSERT_EQ(tree->Header(), header);
    const int64_t options = ReadOrdProp(header, L"Options");
    // Options reads 4 (hoVisible); OR-ing in 1 << hoOwnerDraw gives 6, which reads back as both
    // names in bit order.
    EXPECT_TRUE(WriteOrdProp(header, L"Options", options | (1 << hoOwnerDraw)));
    EXPECT_EQ(L"[hoOwnerDraw,hoVisible]", ReadStrProp(header, L"Options"));
    EXPECT_TRUE(WriteOrdProp(header, L"Color", clRed));
    EXPECT_EQ(clRed, tree->Header()->Color());

    // A method goes only into an event of its own type; an empty one clears.
    const TMethod click = TMethod::From(TNotifyEvent::Of<&SkinHook::Clicked>(&hook));
    // A TNotifyEvent handler does not match THeaderDrawEvent's signature, so the write fails and
    // the earlier handler stays.
    EXPECT_FALSE(WriteMethodProp(tree, L"OnAdvancedHeaderDraw", click));
    EXPECT_TRUE(tree->OnAdvancedHeaderDraw.Is<&SkinHook::AdvancedHeaderDraw>());
    EXPECT_TRUE(WriteMethodProp(tree, L"OnClick", click));
    // An empty TMethod is accepted and unassigns the event.
    EXPECT_TRUE(WriteMethodProp(tree, L"OnAdvancedHeaderDraw", TMethod{}));
    EXPECT_FALSE(tree->OnAdvancedHeaderDraw.Assigned());
    EXPECT_FALSE(WriteMethodProp(tree, L"OnMissing", mine));
    EXPECT_FALSE(ReadMethodProp(tree, L"OnMissing").Assigned());
}

// Shared by FakeClock and the test: the test moves time by adding to it, and the combo reads it
// through the clock set with SetSearchClock.
DWORD fakeTicks = 0;
DWORD FakeClock() { return fakeTicks; }

TEST_F(PublishedPropsTest, ComboIncrementalSearchFollowsTheInjectedClock) {
    auto* combo = Make<TComboBox>();
    combo->SetStyle(csDropDownList);
    for (const wchar_t* item : {L"alpha", L"beta", L"Bravo", L"charlie", L"cab"}) combo->Items()->Add(item);
    HWND window = combo->Handle();
    combo->SetSearchClock(&FakeClock);
    // Starts 256 ms before the 32-bit tick count wraps. After the second step's 700 ms the clock
    // reads 444, and the elapsed time only comes out as 700 by unsigned subtraction.
    fakeTicks = 0xFFFFFF00;  // the search runs across the tick count's wrap

    struct Step {
        DWORD after;  // milliseconds since the previous key
        wchar_t key;
        int found;
        const wchar_t* search;
    };
    // Traced: b selects beta (1). R extends to bR and matches Bravo (2). x gives bRx, matches
    // nothing and is dropped. a after 1499 ms still extends to bRa. c after exactly 1500 ms starts
    // over and finds charlie (3). a after 10 ms gives ca, which finds cab (4). a after 5000 ms
    // starts over at alpha (0).
    const Step steps[] = {
        {0, L'b', 1, L"b"},      {700, L'R', 2, L"bR"},  // case is ignored
        {1499, L'x', -1, L"bR"},                         // no match: the prefix stays, the selection too
        {1499, L'a', 2, L"bRa"}, {1500, L'c', 3, L"c"},  // a pause of 1500 ms starts a new search
        {10, L'a', 4, L"ca"},    {5000, L'a', 0, L"a"},
    };
    // Tracks the last successful match, since a miss leaves the combo's selection unchanged.
    int selected = -1;
    for (const Step& s : steps) {
        fakeTicks += s.after;
        EXPECT_EQ(s.found, combo->SearchKey(s.key)) << s.search;
        if (s.found >= 0) selected = s.found;
        EXPECT_EQ(s.search, combo->SearchString());
        // CB_GETCURSEL checks that the window's own selection moved, not just the return value.
        EXPECT_EQ(selected, static_cast<int>(SendMessageW(window, CB_GETCURSEL, 0, 0))) << s.search;
    }
    // Passing null puts back a clock other than FakeClock.
    combo->SetSearchClock(nullptr);
    EXPECT_NE(&FakeClock, combo->SearchClock());
}

}  // namespace
