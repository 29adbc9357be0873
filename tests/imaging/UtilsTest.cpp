// Library utilities, the skin command message, the message box, the
// constants and the start-up order.
#include <gtest/gtest.h>

#include "imaging/AlphaImageList.h"
#include "imaging/LibMessageBox.h"
#include "imaging/LibraryStartup.h"
#include "imaging/acShellCtrls.h"
#include "imaging/acntUtils.h"
#include "imaging/sConst.h"
#include "imaging/sMessages.h"
#include "imaging/records/DesktopComposition.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Component.h"
#include "toolkit/core/Lists.h"
#include "toolkit/graphics/Picture.h"

namespace {

// A reversed rect has negative width unless the second argument is true, which gives 0; rects that
// only touch, or an empty rect, do not overlap.
TEST(Rects, SizesOverlapAndBounds) {
    EXPECT_EQ(GetRectWidth(RECT{10, 0, 5, 0}), -5);
    EXPECT_EQ(GetRectWidth(RECT{10, 0, 5, 0}, true), 0);
    EXPECT_EQ(GetRectHeight(RECT{0, 3, 0, 3}, false), 0);
    EXPECT_FALSE(RectsOverlap(RECT{0, 0, 10, 10}, RECT{10, 0, 20, 10}));
    EXPECT_FALSE(RectsOverlap(RECT{0, 0, 10, 10}, RECT{5, 5, 5, 5}));
    EXPECT_TRUE(RectsOverlap(RECT{0, 0, 10, 10}, RECT{9, 9, 20, 20}));
    const struct {
        int v, a, b;
        bool in;
    } between[] = {{5, 10, 1, true}, {10, 10, 1, true}, {11, 10, 1, false}, {1, 1, 10, true}, {0, 1, 10, false}};
    for (const auto& c : between) EXPECT_EQ(IsBetween(c.v, c.a, c.b), c.in) << c.v << " " << c.a << " " << c.b;
    EXPECT_EQ(ClampToByte(-4), 0);
    EXPECT_EQ(ClampToByte(300), 255);
    EXPECT_EQ(SmallerOf(3, -2), -2);
    EXPECT_EQ(LargerOf(3, -2), 3);
}

// Runs of delimiters count as one separator; NthWordPosW gives a 1-based position (word 2 of
// "a,,b" starts at 4), and 0 for word 0 or a word past the last.
TEST(Words, PositionsAndCounts) {
    const TCharSet comma = MakeCharSet(","), semicolon = MakeCharSet(";"), blank = MakeCharSet(" ");
    EXPECT_EQ(CountWordsW(L"a,,b", comma), 2);
    EXPECT_EQ(NthWordPosW(2, L"a,,b", comma), 4);
    EXPECT_EQ(NthWordPosW(3, L"a,,b", comma), 0);
    EXPECT_EQ(NthWordPosW(0, L"a,,b", comma), 0);
    EXPECT_EQ(CountWordsW(L",,,", comma), 0);
    EXPECT_EQ(NthWordA(2, "a,,b", comma), "b");
    EXPECT_EQ(NthWordA(3, "a,,b", comma), "");
    EXPECT_EQ(CountWordsA("1;2;;3", semicolon), 3);
    EXPECT_EQ(NthWordA(3, "1;2;;3", semicolon), "3");
    // Cyrillic letters are never delimiters, whatever their low byte.
    EXPECT_EQ(CountWordsW(L"\x0420\x0443\x0441 \x042C", blank), 2);
    // With a comma set, two letters with no delimiter between them form one word.
    EXPECT_EQ(CountWordsW(L"\x0420\x042C", comma), 1);
}

// ReplaceAllStr replaces non-overlapping matches left to right, so "aaa" gives "ba", and an empty
// pattern changes nothing; AddTrailingBackslash turns a trailing slash into a backslash, leaves ""
// empty and makes a lone letter a drive root.
TEST(Strings, EditsAndPaths) {
    EXPECT_EQ(RemoveChar(L"a-b-c", L'-'), L"abc");
    EXPECT_EQ(ReplaceAllStr(L"abcabc", L"bc", L"x"), L"axax");
    EXPECT_EQ(ReplaceAllStr(L"aaa", L"aa", L"b"), L"ba");
    EXPECT_EQ(ReplaceAllStr(L"abc", L"", L"x"), L"abc");
    const std::pair<const wchar_t*, const wchar_t*> paths[] = {
        {L"C", L"C:\\"}, {L"dir/", L"dir\\"}, {L"dir\\", L"dir\\"}, {L"", L""}, {L"dir", L"dir\\"}};
    for (const auto& [in, out] : paths) EXPECT_EQ(AddTrailingBackslash(in), out) << in;
}

// Lines before the first header, ';' lines and blank lines are dropped; an empty section such as B
// is still listed; key lookup ignores case ("K" finds k); integers accept 0x or 0X hex and
// decimal, and text or a missing key gives the default.
TEST(IniSections, ParseAndRead) {
    TStringList lines;
    for (const wchar_t* l :
         {L"x=1", L"[A]", L";c", L"", L"k=v", L"[B]", L"[C]", L"n=0x1F", L"m=0X10", L"d=12", L"s=abc"})
        lines.Add(l);
    TStringList sections;
    // The parser attaches one string list per section, and owning them lets sections free them.
    sections.SetOwnsObjects(true);
    ParseIniSections(&lines, &sections);
    ASSERT_EQ(sections.Count(), 3);
    EXPECT_EQ(sections.Strings(0), L"A");
    auto* a = dynamic_cast<TStringList*>(sections.Objects(0));
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->Count(), 1);
    EXPECT_EQ(a->Strings(0), L"k=v");
    EXPECT_EQ(dynamic_cast<TStringList*>(sections.Objects(1))->Count(), 0);
    EXPECT_EQ(ReadIniSectionString(&sections, L"A", L"K", L"def"), L"v");
    EXPECT_EQ(ReadIniSectionString(&sections, L"A", L"x", L"def"), L"def");
    const std::pair<const wchar_t*, int> ints[] = {{L"n", 31}, {L"m", 16}, {L"d", 12}, {L"s", -7}, {L"none", -7}};
    for (const auto& [key, value] : ints) EXPECT_EQ(ReadIniSectionInteger(&sections, L"C", key, -7), value) << key;
}

// A component with the three kinds of property the skin code reaches by name.
class TPropHolder : public TComponent {
public:
    int Level() const { return level_; }
    void SetLevel(int v) { level_ = v; }
    TObject* Child() const { return child_; }
    unsigned Options() const { return options_; }
    void SetOptions(unsigned v) {
        options_ = v;
        // writes counts setter calls, so the test can see which WriteSetPropElement calls really
        // wrote.
        ++writes;
    }
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
    int level_ = 3;
    // Points at the holder itself, so ReadObjectProp must return &h.
    TObject* child_ = this;
    unsigned options_ = 0;
    int writes = 0;
};

// A set element's bit follows its place here, so hoOwnerDraw, second, is bit 1, value 2.
const wchar_t* const kOptionNames[] = {L"hoAutoSize", L"hoOwnerDraw", L"hoVisible"};
const TPropInfo kHolderProps[] = {
    OrdProp<&TPropHolder::Level, &TPropHolder::SetLevel>(L"Level"),
    ObjProp<&TPropHolder::Child>(L"Child"),
    SetProp<&TPropHolder::Options, &TPropHolder::SetOptions>(L"Options", kOptionNames),
};
// Links to TComponent's table, so the inherited properties stay reachable through PropTable.
const TPropTable TPropHolder::ClassProps = {&TComponent::ClassProps, kHolderProps};

// Unknown names read as -1 or nullptr; set element names must match case exactly; a write happens
// only when membership changes; writing to a missing property has no effect.
TEST(Properties, ByName) {
    TPropHolder h;
    EXPECT_TRUE(PropExists(&h, L"Level"));
    EXPECT_FALSE(PropExists(&h, L"Nothing"));
    EXPECT_EQ(ReadOrdProp(&h, L"Level"), 3);
    EXPECT_EQ(ReadOrdProp(&h, L"Nothing"), -1);
    WriteOrdProp(&h, L"Level", 9);
    EXPECT_EQ(h.level_, 9);
    EXPECT_EQ(ReadObjectProp(&h, L"Child"), &h);
    EXPECT_EQ(ReadObjectProp(&h, L"Nothing"), nullptr);
    WriteSetPropElement(&h, L"Options", L"hoOwnerDraw", true);
    EXPECT_EQ(h.options_, 2u);
    EXPECT_TRUE(SetPropContains(&h, L"Options", L"hoOwnerDraw"));
    EXPECT_FALSE(SetPropContains(&h, L"Options", L"hoownerdraw"));
    WriteSetPropElement(&h, L"Options", L"hoOwnerDraw", true);  // present: not written
    WriteSetPropElement(&h, L"Options", L"hoVisible", false);   // absent: not written
    EXPECT_EQ(h.writes, 1);
    WriteSetPropElement(&h, L"Options", L"hoOwnerDraw", false);
    EXPECT_EQ(h.options_, 0u);
    WriteSetPropElement(&h, L"Missing", L"hoOwnerDraw", true);
    EXPECT_FALSE(SetPropContains(&h, L"Missing", L"hoOwnerDraw"));
}

// Values returned by the fake probes installed in place of the start-up probes.
bool wow64 = false, composition = false;
bool FakeWow64() { return wow64; }
bool FakeComposition() { return composition; }

// The flag must be set only for WOW64 without composition; each case reruns start-up through
// Finalize and Initialize, and the real probes are put back afterwards.
TEST(Wow64WithoutComposition, SetByTheStartUpProbe) {
    auto* oldProbe = Wow64Probe;
    auto* oldQuery = DwmCompositionQuery;
    Wow64Probe = &FakeWow64;
    DwmCompositionQuery = &FakeComposition;
    const struct {
        bool wow, comp, flag;
    } cases[] = {{false, false, false}, {true, true, false}, {true, false, true}, {false, true, false}};
    for (const auto& c : cases) {
        wow64 = c.wow;
        composition = c.comp;
        Wow64WithoutComposition = false;
        FinalizeAcntUtils();
        InitializeAcntUtils();
        EXPECT_EQ(Wow64WithoutComposition, c.flag) << c.wow << c.comp;
    }
    Wow64Probe = oldProbe;
    DwmCompositionQuery = oldQuery;
    Wow64WithoutComposition = false;
}

// SkinCommand puts the command in the high word and the argument in the low word (scmSetUpdating
// with 1 gives 0x00080001); the last argument of BuildMessage becomes Result.
TEST(SkinCommand, NumbersAndMessages) {
    EXPECT_EQ(SM_SKINCMD, 0xA100u);
    EXPECT_EQ(scmSkinChanged, 1);
    EXPECT_EQ(scmGetBgInfo, 34);
    EXPECT_EQ(scmGetClientOffset, 61);
    EXPECT_EQ(SkinCommand(scmSetUpdating, 1), static_cast<WPARAM>(0x00080001));
    int value = 0;
    const TMessage m = BuildMessage(SM_SKINCMD, SkinCommand(scmGetSkinIndex), reinterpret_cast<LPARAM>(&value), 7);
    EXPECT_EQ(reinterpret_cast<int*>(m.LParam), &value);
    EXPECT_EQ(m.Result, 7);
}

// ---- message box ---------------------------------------------------------------------

MSGBOXPARAMSW seen{};
std::wstring seenText, seenCaption;
// Keeps a copy of the parameters and of both strings, because the structure holds only pointers
// into the caller's data; always answers IDOK.
int FakeBox(const MSGBOXPARAMSW* p) {
    seen = *p;
    seenText = p->lpszText;
    seenCaption = p->lpszCaption;
    return IDOK;
}

// Known button sets map to MessageBox styles, and any other set, empty or mixed like OK with Yes,
// falls back to MB_OK; type 3 gives the question icon and "Confirm", type 4 gives no icon and no
// caption.
TEST(MessageBox, ButtonStyles) {
    const struct {
        TMsgDlgButtons buttons;
        UINT style;
    } cases[] = {
        {TMsgDlgButtons{mbYes, mbNo, mbCancel}, MB_YESNOCANCEL},
        {TMsgDlgButtons{mbYes, mbNo}, MB_YESNO},
        {TMsgDlgButtons{mbOK, mbCancel, mbHelp}, MB_OKCANCEL | MB_HELP},
        {TMsgDlgButtons{mbAbort, mbRetry, mbIgnore}, MB_ABORTRETRYIGNORE},
        {TMsgDlgButtons{mbRetry, mbCancel}, MB_RETRYCANCEL},
        {TMsgDlgButtons{}, MB_OK},
        {TMsgDlgButtons{mbOK, mbYes}, MB_OK},
    };
    for (const auto& c : cases) EXPECT_EQ(LibMessageButtonStyle(c.buttons), c.style);
    EXPECT_EQ(LibMessageIcon(4), 0u);
    EXPECT_EQ(LibMessageIcon(3), static_cast<UINT>(MB_ICONQUESTION));
    EXPECT_EQ(LibMessageCaption(3), L"Confirm");
    EXPECT_EQ(LibMessageCaption(4), L"");
}

// ShowErrorBox must go through LibMessageBoxIndirect with the application window as owner and fire
// OnModalBegin and OnModalEnd once each; the hooks are restored before the checks so later tests
// get the real call.
TEST(MessageBox, ErrorBoxThroughTheSystemCall) {
    auto* old = LibMessageBoxIndirect;
    LibMessageBoxIndirect = &FakeBox;
    int begun = 0, ended = 0;
    struct Counter {
        int* n;
        void Hit(TObject*) { ++*n; }
    } b{&begun}, e{&ended};
    Application->OnModalBegin = TNotifyEvent::Of<&Counter::Hit>(&b);
    Application->OnModalEnd = TNotifyEvent::Of<&Counter::Hit>(&e);
    ShowErrorBox(L"Broken");
    Application->OnModalBegin = nullptr;
    Application->OnModalEnd = nullptr;
    LibMessageBoxIndirect = old;
    EXPECT_EQ(seen.cbSize, sizeof(MSGBOXPARAMSW));
    EXPECT_EQ(seen.hwndOwner, Application->Handle());
    EXPECT_EQ(seenCaption, L"Error");
    EXPECT_EQ(seenText, L"Broken");
    EXPECT_EQ(seen.dwStyle, static_cast<DWORD>(MB_ICONERROR | MB_OK));
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
}

TEST(MessageBox, RealBoxClosedByATimer) {
    // The system's own box under Xvfb, closed from a timer on this thread.
    static HWND owner = nullptr;
    // The lambda must convert to a TIMERPROC, so it captures nothing and writes the static owner;
    // the thread timer fires while the box's modal loop pumps, and finds the dialog by its class
    // and its "Error" caption.
    const UINT_PTR timer = SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        HWND box = FindWindowW(L"#32770", L"Error");
        if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
        owner = box ? GetWindow(box, GW_OWNER) : nullptr;
    });
    ASSERT_NE(timer, 0u);
    // The box is found by the caption "Error", so type 1 must produce that caption for the box to
    // close.
    EXPECT_EQ(LibMessageDlg(L"Closed by a timer", 1, TMsgDlgButtons{mbOK}, 0), IDOK);
    EXPECT_EQ(owner, Application->Handle());
}

TEST(Constants, StringTableAndGlobals) {
    EXPECT_EQ(TextRestore, L"Restore");
    EXPECT_EQ(TextClose, L"Close");
    EXPECT_EQ(TextAvailableSkins, L"Available skins");
    EXPECT_EQ(TextInternal, L"(internal)");
    EXPECT_EQ(TextFrameAdapterMisplaced, L"TsFrameAdapter adapter must be placed on the handled frame");
    EXPECT_EQ(EmptyCacheInfo.X, -99);
    EXPECT_EQ(EmptyCacheInfo.FillColor, clFuchsia);
    EXPECT_FALSE(EmptyCacheInfo.Ready);
    EXPECT_EQ(TransparentKeyColor, clFuchsia);
    // Compared with the system metric at run time, not with a fixed number.
    EXPECT_EQ(SysScrollArrowSize, GetSystemMetrics(SM_CXHSCROLL));
}

TEST(StartUp, OrderOfTheUnits) {
    std::vector<std::wstring> names;
    // Units are listed in the order they are started.
    for (const auto& unit : ImagingUnits()) names.push_back(unit.Name);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"sConst", L"sMessages", L"AlphaImageList", L"acShellCtrls",
                                                L"acntUtils", L"acPNG"}));
}

}  // namespace

namespace {

// Stopping unregisters the PNG class and frees the shared folder and image lists; starting brings
// them back, though the small system images are not checked again.
TEST(StartUp, StopUndoesAndStartRedoes) {
    StopImagingLibrary();
    EXPECT_EQ(TPicture::FindGraphicClass(L"TPNGGraphic"), nullptr);
    EXPECT_EQ(DesktopFolder(), nullptr);
    EXPECT_EQ(SystemSmallImages(), nullptr);
    EXPECT_EQ(StandardGlyphList(), nullptr);
    StartImagingLibrary();
    EXPECT_NE(TPicture::FindGraphicClass(L"TPNGGraphic"), nullptr);
    EXPECT_NE(DesktopFolder(), nullptr);
    EXPECT_NE(StandardGlyphList(), nullptr);
}

}  // namespace
