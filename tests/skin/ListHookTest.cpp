// The list view, grid and tree view hooks on real common controls (hidden
// windows), and on test-only toolkit grids known by their class names and
// the colour properties they publish.
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ColorAdjustment.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/ListHooks.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/painting/ItemPainting.h"
#include "tests/skin/HookFixture.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/ControlProps.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/Forms.h"

namespace {

using hooktest::OwnedWindow;

// Tests the skin hooks for list views, tree views and grids against one skin manager built once
// per suite from a generated skin folder, whose column-header and LISTS sections use the plain
// colours below. Each test creates hidden system controls or toolkit controls under a fresh host
// window and attaches a hook through MakeHook. It then checks colours, subclassing, painted
// pixels, scroll positions or grid properties while hooked, and usually again after the hook is
// reset. Painted output is read back through Dib, and the messages that get past a hook are
// counted by RawCounter. The test-only grid and list classes publish property tables, so the hooks
// find their colours by published name.
constexpr TColor kHeaderColor = 0x406080;
constexpr TColor kHeaderHot = 0x30A050;
constexpr TColor kListColor = 0x7050A0;
constexpr TColor kListFont = 0x102030;

// Converts a toolkit colour, including system constants such as clWindow or clWindowText, to the
// COLORREF that controls report and that Dib::At returns, so expectations compare like with like.
COLORREF Rgb(TColor c) { return static_cast<COLORREF>(ColorToRGB(c)); }

// A 32-bit top-down DIB selected into a memory DC, filled with one colour.
class Dib {
public:
    // biHeight is negative, so row 0 is the top row and At can index bits_ as y * width + x. The
    // DIB stays selected into its own DC until destruction, so callers paint through dc() and read
    // pixels back. The fill gives every untouched pixel a sentinel colour, RGB(1, 2, 3) in most
    // tests, so a pixel still equal to it shows that nothing was painted there.
    Dib(int w, int h, COLORREF fill) : w_(w), h_(h), dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<uint32_t*>(bits);
        old_ = SelectObject(dc_, bmp_);
        const RECT r{0, 0, w, h};
        HBRUSH brush = CreateSolidBrush(fill);
        FillRect(dc_, &r, brush);
        DeleteObject(brush);
        // Makes the fill reach the bits before anything reads them directly.
        GdiFlush();
    }
    ~Dib() {
        // Puts the DC's original object back first, so the bitmap is no longer selected when it is
        // deleted.
        SelectObject(dc_, old_);
        DeleteObject(bmp_);
        DeleteDC(dc_);
    }
    // Not copyable: a copy would release the same DC and bitmap twice.
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;
    HDC dc() const { return dc_; }
    // The pixel as a COLORREF.
    COLORREF At(int x, int y) const {
        // Pending GDI drawing is flushed so that pixels painted through dc() are visible in the
        // bits. A 32-bit pixel is stored as 0x00RRGGBB, and RGB re-packs it with red lowest: a
        // stored 0x00112233 reads back as RGB(0x11, 0x22, 0x33). x and y are not checked and must
        // lie inside the size given.
        GdiFlush();
        const uint32_t p = bits_[y * w_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Width() const { return w_; }
    int Height() const { return h_; }

private:
    int w_, h_;
    HDC dc_;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// Counts what reaches a window's own procedure (put in before the hook).
struct RawCounter {
    // Static so that a plain WNDPROC can reach it. The state is shared by all tests, so each user
    // clears seen first and puts previous back on the window afterwards.
    static inline WNDPROC previous = nullptr;
    static inline std::vector<UINT> seen;
    // Records the message, then forwards it unchanged to the replaced procedure, so the window
    // still behaves normally.
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        seen.push_back(msg);
        return CallWindowProcW(previous, wnd, msg, wParam, lParam);
    }
    // Counts the recorded occurrences of one message. A message the hook handles without passing
    // it down leaves the count at zero.
    static int Count(UINT msg) {
        int n = 0;
        for (UINT m : seen) n += m == msg;
        return n;
    }
};

// ---- Test-only grids ------------------------------------------------------------------------

// The look object of the other library's grid.
class TGridLook : public TPersistent {
public:
    // The accessors below are the only way the hooks reach these fields: through the named entries
    // of kLookProps.
    TColor FixedGradientFrom() const { return from; }
    void SetFixedGradientFrom(TColor v) { from = v; }
    TColor FixedGradientTo() const { return to; }
    void SetFixedGradientTo(TColor v) { to = v; }
    TColor FixedGradientMirrorFrom() const { return mirrorFrom; }
    void SetFixedGradientMirrorFrom(TColor v) { mirrorFrom = v; }
    TColor FixedGradientMirrorTo() const { return mirrorTo; }
    void SetFixedGradientMirrorTo(TColor v) { mirrorTo = v; }
    // Distinct start values let a test tell which property a hook read or wrote, and that it was
    // put back. The grid test expects the hook to read mirrorFrom as ColorToRGB(clBtnFace).
    TColor from = 0x010203, to = 0x040506, mirrorFrom = static_cast<TColor>(0x1FFFFFFF), mirrorTo = 0x0A0B0C;

    static const TPropTable ClassProps;
    // The hooks find properties through this table, not through the C++ members.
    const TPropTable* PropTable() const override { return &ClassProps; }
};
// Each OrdProp pairs a published name with a getter and setter. The names are what a hook looks
// up.
const TPropInfo kLookProps[] = {
    OrdProp<&TGridLook::FixedGradientFrom, &TGridLook::SetFixedGradientFrom>(L"FixedGradientFrom"),
    OrdProp<&TGridLook::FixedGradientTo, &TGridLook::SetFixedGradientTo>(L"FixedGradientTo"),
    OrdProp<&TGridLook::FixedGradientMirrorFrom, &TGridLook::SetFixedGradientMirrorFrom>(L"FixedGradientMirrorFrom"),
    OrdProp<&TGridLook::FixedGradientMirrorTo, &TGridLook::SetFixedGradientMirrorTo>(L"FixedGradientMirrorTo")};
// A null base table, unlike the one TListView chains to, so only these four names are published.
const TPropTable TGridLook::ClassProps{nullptr, kLookProps};

// What both test grids publish.
class TGridBase : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // The getters and setters are published per subclass. Each grid class below picks a different
    // subset of them in its own table.
    TColor FixedColor() const { return fixed; }
    void SetFixedColor(TColor v) { fixed = v; }
    TColor GridLineColor() const { return gridLine; }
    void SetGridLineColor(TColor v) { gridLine = v; }
    TColor GridFixedLineColor() const { return gridFixedLine; }
    void SetGridFixedLineColor(TColor v) { gridFixedLine = v; }
    TColor SelectionColor() const { return selection; }
    void SetSelectionColor(TColor v) { selection = v; }
    TColor SelectionTextColor() const { return selectionText; }
    void SetSelectionTextColor(TColor v) { selectionText = v; }
    TColor FooterColor() const { return footer; }
    void SetFooterColor(TColor v) { footer = v; }
    TColor TitleColor() const { return title; }
    void SetTitleColor(TColor v) { title = v; }
    TColor IndicatorIconColor() const { return indicator; }
    void SetIndicatorIconColor(TColor v) { indicator = v; }
    TFont* TitleFont() const { return titleFont.get(); }
    TFont* FixedFont() const { return fixedFont.get(); }
    int DrawingStyle() const { return drawingStyle; }
    void SetDrawingStyle(int v) { drawingStyle = v; }
    TColor GradientStartColor() const { return gradientStart; }
    void SetGradientStartColor(TColor v) { gradientStart = v; }
    TColor GradientEndColor() const { return gradientEnd; }
    void SetGradientEndColor(TColor v) { gradientEnd = v; }
    TGridLook* ControlLook() const { return look.get(); }

    // Each colour starts at a different value, so tests can check both what a hook read and that
    // its writes were undone.
    TColor fixed = 0x111111, gridLine = 0x222222, gridFixedLine = 0x333333, selection = 0x444444,
           selectionText = 0x555555, footer = 0x666666, title = 0x777777, indicator = 0x888888;
    TColor gradientStart = 0x121212, gradientEnd = 0x131313;
    // Starts themed. A hook on a grid that publishes DrawingStyle is expected to switch it to
    // gdsGradient and back.
    int drawingStyle = gdsThemed;
    // The font and look objects are created with the control, so their getters are not null while
    // the grid lives.
    std::unique_ptr<TFont> titleFont = std::make_unique<TFont>();
    std::unique_ptr<TFont> fixedFont = std::make_unique<TFont>();
    std::unique_ptr<TGridLook> look = std::make_unique<TGridLook>();
};

// A toolkit grid (known by its class name): fixed colour, drawing style,
// gradient, title font, footer and title colours; no "ControlLook".
class TStringGrid : public TGridBase {
public:
    using TGridBase::TGridBase;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};
// Publishes DrawingStyle and the gradient pair but neither ControlLook nor GridFixedLineColor. The
// grid test uses this to show that line and selection colours are left as they were without a
// ControlLook.
const TPropInfo kStringGridProps[] = {
    OrdProp<&TGridBase::FixedColor, &TGridBase::SetFixedColor>(L"FixedColor"),
    OrdProp<&TGridBase::DrawingStyle, &TGridBase::SetDrawingStyle>(L"DrawingStyle"),
    OrdProp<&TGridBase::GradientStartColor, &TGridBase::SetGradientStartColor>(L"GradientStartColor"),
    OrdProp<&TGridBase::GradientEndColor, &TGridBase::SetGradientEndColor>(L"GradientEndColor"),
    OrdProp<&TGridBase::GridLineColor, &TGridBase::SetGridLineColor>(L"GridLineColor"),
    OrdProp<&TGridBase::SelectionColor, &TGridBase::SetSelectionColor>(L"SelectionColor"),
    OrdProp<&TGridBase::FooterColor, &TGridBase::SetFooterColor>(L"FooterColor"),
    OrdProp<&TGridBase::TitleColor, &TGridBase::SetTitleColor>(L"TitleColor"),
    OrdProp<&TGridBase::IndicatorIconColor, &TGridBase::SetIndicatorIconColor>(L"IndicatorIconColor"),
    ObjProp<&TGridBase::TitleFont>(L"TitleFont")};
const TPropTable TStringGrid::ClassProps{nullptr, kStringGridProps};

// Another library's grid with a "ControlLook" object and a fixed font.
class TLookGrid : public TGridBase {
public:
    using TGridBase::TGridBase;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};
// Publishes ControlLook and FixedFont but no DrawingStyle or gradient. A hook therefore writes
// gradients into the look object and leaves drawingStyle alone.
const TPropInfo kLookGridProps[] = {
    OrdProp<&TGridBase::FixedColor, &TGridBase::SetFixedColor>(L"FixedColor"),
    OrdProp<&TGridBase::GridLineColor, &TGridBase::SetGridLineColor>(L"GridLineColor"),
    OrdProp<&TGridBase::GridFixedLineColor, &TGridBase::SetGridFixedLineColor>(L"GridFixedLineColor"),
    OrdProp<&TGridBase::SelectionColor, &TGridBase::SetSelectionColor>(L"SelectionColor"),
    OrdProp<&TGridBase::SelectionTextColor, &TGridBase::SetSelectionTextColor>(L"SelectionTextColor"),
    OrdProp<&TGridBase::FooterColor, &TGridBase::SetFooterColor>(L"FooterColor"),
    OrdProp<&TGridBase::TitleColor, &TGridBase::SetTitleColor>(L"TitleColor"),
    ObjProp<&TGridBase::FixedFont>(L"FixedFont"),
    ObjProp<&TGridBase::ControlLook>(L"ControlLook")};
const TPropTable TLookGrid::ClassProps{nullptr, kLookGridProps};

// ---- The fixture -----------------------------------------------------------------------------

struct SharedSkin {
    // Members are destroyed in reverse order, so the manager goes before the scratch folder that
    // holds the skin it loaded.
    ScratchDir dir{L"listskins"};
    mgrtest::CaughtBoxes boxes;
    std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
};

// One skin manager serves the whole suite. Each test gets a new host window, and its child windows
// are owned by children_ so TearDown can destroy them before the host.
class ListHookTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must run before any WC_LISTVIEWW or WC_TREEVIEWW window is created.
        InitCommonControls();
        shared_ = std::make_unique<SharedSkin>();
        skingen::SkinGenerator skin;
        // Column headers: three states in plain colours, no border.
        skin.Set("COLHEADER", "STATES", 3);
        skin.Set("COLHEADER", "COLOR", static_cast<long long>(kHeaderColor));
        skin.Set("COLHEADER", "HOTCOLOR", static_cast<long long>(kHeaderHot));
        skin.Set("COLHEADER", "FONTCOLOR", 0);
        skin.Set("COLHEADER", "HOTFONTCOLOR", 0);
        skin.Set("COLHEADER", "TRANSPARENCY", 0);
        skin.Set("COLHEADER", "HOTTRANSPARENCY", 0);
        // The lists' own section.
        skin.Set("LISTS", "STATES", 1);
        skin.Set("LISTS", "COLOR", static_cast<long long>(kListColor));
        skin.Set("LISTS", "FONTCOLOR", static_cast<long long>(kListFont));
        // A failed write only returns from this static set-up. SetUp then fails each test through
        // its Active check.
        ASSERT_TRUE(skin.WriteFolder(shared_->dir / L"Test"));
        // The skin lives in dir/Test, so the manager gets the scratch root as its directory and
        // "Test" as the skin name.
        shared_->manager->SetSkinDirectory(shared_->dir.path());
        shared_->manager->SetSkinName(L"Test");
    }
    // Drops the manager and then the folder, in SharedSkin's reverse member order.
    static void TearDownTestSuite() { shared_.reset(); }

    void SetUp() override {
        manager = shared_->manager.get();
        // Every test needs the suite's skin loaded and installed as DefaultSkinManager, and stops
        // at once otherwise.
        ASSERT_TRUE(manager->SkinData && manager->SkinData->Active);
        ASSERT_EQ(DefaultSkinManager, manager);
        hooktest::RegisterSpyClass();
        // The host is never shown, so every test window stays hidden while still being created
        // with WS_VISIBLE.
        host_.reset(CreateWindowExW(0, hooktest::kSpyClass, L"host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 40, 30, 500,
                                    400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
        ASSERT_TRUE(host_);
        // Global switches read by the hooks. Resetting them keeps one test's setting from reaching
        // the next.
        HookingDialogControls = false;
        LastThumbPos = 0;
    }
    void TearDown() override {
        HookingDialogControls = false;
        // Children first, then the host. Destroying the host first would also destroy the
        // children, leaving their owners with dead handles.
        children_.clear();
        host_.reset();
    }

    HWND Child(const wchar_t* cls, DWORD style, int w = 300, int h = 200) {
        // Every child sits at (10, 10) in the host with a client edge and is owned by children_. A
        // failed creation is reported with the class name, and the null handle is still returned.
        HWND wnd = CreateWindowExW(WS_EX_CLIENTEDGE, cls, L"", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, host_.get(),
                                   nullptr, GetModuleHandleW(nullptr), nullptr);
        EXPECT_TRUE(wnd) << cls;
        children_.emplace_back(wnd);
        return wnd;
    }

    // A report-view list view with the given column widths (empty texts).
    HWND ReportList(const std::vector<int>& widths, int items = 0) {
        // Report view with both scroll bars. Columns are inserted in order, so column i is
        // widths[i] pixels wide. AddItems then adds any items.
        HWND lv = Child(WC_LISTVIEWW, LVS_REPORT | WS_VSCROLL | WS_HSCROLL);
        for (size_t i = 0; i < widths.size(); ++i) {
            LVCOLUMNW col{};
            col.mask = LVCF_WIDTH | LVCF_TEXT;
            col.cx = widths[i];
            // pszText is a non-const pointer in the structure, hence the cast on a literal.
            col.pszText = const_cast<wchar_t*>(L"");
            SendMessageW(lv, LVM_INSERTCOLUMNW, i, reinterpret_cast<LPARAM>(&col));
        }
        AddItems(lv, items);
        return lv;
    }
    static void AddItems(HWND lv, int items) {
        // Each insert uses iItem = i, so the items keep their order as "Item 0", "Item 1", and so
        // on. The text string lives until the call returns.
        for (int i = 0; i < items; ++i) {
            std::wstring text = L"Item " + std::to_wstring(i);
            LVITEMW it{};
            it.mask = LVIF_TEXT;
            it.iItem = i;
            it.pszText = text.data();
            SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&it));
        }
    }
    // Null while the list view has no header, which HeaderMadeLaterIsHookedWhenTheListReportsIt
    // relies on.
    static HWND HeaderOf(HWND lv) { return reinterpret_cast<HWND>(SendMessageW(lv, LVM_GETHEADER, 0, 0)); }

    THookOwner<TacListViewWnd> HookList(HWND lv, const std::wstring& section = L"LISTS") {
        // Hooks a system list view with no toolkit skin data (nullptr), so the hook sees only what
        // the window itself reports.
        return MakeHook<TacListViewWnd>(lv, nullptr, manager, section, false);
    }
    const TsGeneralData& Section(const wchar_t* name) const {
        // The name must be a section of the loaded skin: a negative index from GetSkinIndex would
        // wrap in the size_t cast.
        return manager->gd[static_cast<size_t>(manager->GetSkinIndex(name))];
    }
    // The window's current procedure, used to see whether a hook has subclassed the window and
    // given it back.
    static WNDPROC ProcOf(HWND wnd) { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)); }

    TsSkinManager* manager = nullptr;
    static inline std::unique_ptr<SharedSkin> shared_;
    OwnedWindow host_;
    std::vector<OwnedWindow> children_;
};

// ---- Colours ---------------------------------------------------------------------------------

TEST_F(ListHookTest, ListColoursComeFromTheSectionWhileHookedAndGoBackAfter) {
    // Two modes: the LISTS section's colours, and dialog mode, where the hook is expected to use
    // clWindow and clWindowText instead.
    struct Case {
        bool dialog;
        COLORREF bk, text;
    };
    const Case cases[] = {
        {false, Rgb(kListColor), Rgb(kListFont)},
        {true, Rgb(clWindow), Rgb(clWindowText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog ? "dialog mode" : "skin colours");
        HWND lv = ReportList({60});
        // A colour that differs from both modes' expectations, so its return after the hook goes
        // is visible.
        constexpr COLORREF kOwn = RGB(0x12, 0x34, 0x56);
        SendMessageW(lv, LVM_SETBKCOLOR, 0, kOwn);
        // The switch is read when the hook is made, so turning it off straight away still leaves
        // this hook in the chosen mode.
        HookingDialogControls = c.dialog;
        auto hook = HookList(lv);
        HookingDialogControls = false;
        // Pushes the section or dialog colours into the list's background, text background and
        // text colour.
        hook->SetSkinParams();
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(lv, LVM_GETBKCOLOR, 0, 0)), c.bk);
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(lv, LVM_GETTEXTBKCOLOR, 0, 0)), c.bk);
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(lv, LVM_GETTEXTCOLOR, 0, 0)), c.text);
        // A paint sets them again.
        SendMessageW(lv, LVM_SETBKCOLOR, 0, kOwn);
        // A paint through the hook sets the colours again, overriding a change made while hooked.
        SendMessageW(lv, WM_PAINT, 0, 0);
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(lv, LVM_GETBKCOLOR, 0, 0)), c.bk);
        hook.reset();
        // The background the list had before hooking comes back. The text colour was never set by
        // the test, so its default, clWindowText, is expected.
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(lv, LVM_GETBKCOLOR, 0, 0)), kOwn);
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(lv, LVM_GETTEXTCOLOR, 0, 0)), Rgb(clWindowText));
    }
}

TEST_F(ListHookTest, SkinIndexAndFullScrollPositionsAnswered) {
    HWND lv = ReportList({60});
    auto hook = HookList(lv);
    // Seeded with -5, so an unanswered command would show as a wrong index.
    int index = -5;
    // scmGetSkinIndex writes the hooked section's index into the int that LPARAM points to.
    // scmBeginScroll is expected to answer 1.
    SendMessageW(lv, SM_SKINCMD, MAKEWPARAM(0, scmGetSkinIndex), reinterpret_cast<LPARAM>(&index));
    EXPECT_EQ(index, manager->GetSkinIndex(L"LISTS"));
    EXPECT_EQ(SendSkinCommand(lv, scmBeginScroll, 0), 1);
}

// ---- The header ------------------------------------------------------------------------------

TEST_F(ListHookTest, HeaderSubclassedWhileHookedAndGivenBack) {
    HWND lv = ReportList({60, 70});
    HWND header = HeaderOf(lv);
    ASSERT_TRUE(header);
    // Taken before hooking, so the check after reset shows that exactly this procedure was
    // restored.
    const WNDPROC own = ProcOf(header);
    auto hook = HookList(lv);
    EXPECT_EQ(hook->FhWndHeader, header);
    EXPECT_EQ(hook->FhDefHeaderProc, own);
    EXPECT_NE(ProcOf(header), own);
    // -1 is the hook's value for no pressed column and no hovered column.
    EXPECT_EQ(hook->FPressedColumn, -1);
    EXPECT_EQ(hook->HoverColIndex, -1);
    hook.reset();
    EXPECT_EQ(ProcOf(header), own);
}

TEST_F(ListHookTest, HeaderPaintedByTheHookOnlyInReportView) {
    HWND lv = ReportList({60, 70});
    HWND header = HeaderOf(lv);
    RawCounter::seen.clear();
    // RawCounter goes in under the hook, so it counts only what the hook passes down to the
    // header's own procedure.
    RawCounter::previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RawCounter::Proc)));
    {
        auto hook = HookList(lv);
        // In report view the hook handles both messages itself and lets neither through.
        for (UINT msg : {WM_PAINT, WM_ERASEBKGND}) SendMessageW(header, msg, 0, 0);
        EXPECT_EQ(RawCounter::Count(WM_PAINT), 0);
        EXPECT_EQ(RawCounter::Count(WM_ERASEBKGND), 0);
        // The header of a report view is in the printed list view, in the
        // header section's colour.
        RECT wr{};
        GetWindowRect(lv, &wr);
        // Window-sized because PRF_NONCLIENT also prints the border. The header then starts
        // cxLeftEdge pixels in on each axis.
        Dib printed(wr.right - wr.left, wr.bottom - wr.top, RGB(1, 2, 3));
        SendMessageW(lv, WM_PRINT, reinterpret_cast<WPARAM>(printed.dc()), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
        RECT col{};
        SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&col));
        const int edge = hook->cxLeftEdge;
        // Sampled 3 pixels inside the bottom-right corner of the second column, away from its
        // divider.
        EXPECT_EQ(printed.At(edge + col.right - 3, edge + col.bottom - 3), Rgb(kHeaderColor));

        // Outside report view the hook passes header painting through, so each message reaches the
        // counter once.
        SendMessageW(lv, LVM_SETVIEW, LV_VIEW_LIST, 0);
        RawCounter::seen.clear();
        for (UINT msg : {WM_PAINT, WM_ERASEBKGND}) SendMessageW(header, msg, 0, 0);
        EXPECT_EQ(RawCounter::Count(WM_PAINT), 1);
        EXPECT_EQ(RawCounter::Count(WM_ERASEBKGND), 1);
        // Nor does the hook paint it when asked outside report view.
        Dib target(200, 40, RGB(1, 2, 3));
        // PaintHeader leaves the target untouched outside report view, so the sentinel survives.
        hook->PaintHeader(target.dc());
        EXPECT_EQ(target.At(10, 10), RGB(1, 2, 3));
    }
    // Puts the header's own procedure back once the hook has gone, so the window ends with the
    // procedure it started with.
    SetWindowLongPtrW(header, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RawCounter::previous));
}

TEST_F(ListHookTest, ListViewDestroyedUnderItsHook) {
    HWND lv = ReportList({60, 70}, 5);
    auto hook = HookList(lv);
    ASSERT_TRUE(hook->FhWndHeader);
    // Destroying the list destroys its header too. The hook is expected to drop its header handle
    // when that happens, before the hook itself is reset.
    DestroyWindow(lv);
    // The header's going let its subclass go.
    EXPECT_EQ(hook->FhWndHeader, nullptr);
    hook.reset();
}

// The column under each display position, and its colour in the painted
// header: the hovered or pressed column hot, the others plain.
class HeaderStateTest : public ListHookTest {
protected:
    void Make(bool dragDrop) {
        // Three columns, 40, 50 and 60 pixels wide. The hook is made only after the order and
        // style are set, so it starts from that layout.
        lv_ = ReportList({40, 50, 60});
        if (dragDrop) SendMessageW(lv_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_HEADERDRAGDROP, LVS_EX_HEADERDRAGDROP);
        header_ = HeaderOf(lv_);
        const LONG_PTR style = GetWindowLongPtrW(header_, GWL_STYLE);
        // Forces the header's HDS_DRAGDROP bit to match dragDrop either way, which decides whether
        // the order below counts.
        SetWindowLongPtrW(header_, GWL_STYLE, dragDrop ? style | HDS_DRAGDROP : style & ~LONG_PTR{HDS_DRAGDROP});
        // order[p] is the item shown at display position p: item 2 (60 wide), then item 0 (40),
        // then item 1 (50).
        int order[] = {2, 0, 1};
        ASSERT_TRUE(SendMessageW(lv_, LVM_SETCOLUMNORDERARRAY, 3, reinterpret_cast<LPARAM>(order)));
        hook_ = HookList(lv_);
    }
    // Colours at each display position and of the empty rest.
    std::vector<COLORREF> Painted() {
        // Returns four samples: one near the bottom-right of each display position's rectangle,
        // then one near the header's right end. The EXPECT_LT checks that this last sample lies
        // past every column, so it really samples the empty rest. The columns end at 60 + 40 + 50
        // = 150.
        RECT client{};
        GetClientRect(header_, &client);
        Dib target(client.right, client.bottom, RGB(1, 2, 3));
        hook_->PaintHeader(target.dc());
        std::vector<COLORREF> out;
        int right = 0;
        for (int pos = 0; pos < 3; ++pos) {
            const RECT r = hook_->GetHeaderColumnRect(pos);
            out.push_back(target.At(r.right - 3, r.bottom - 3));
            right = std::max<int>(right, r.right);
        }
        out.push_back(target.At(client.right - 3, client.bottom - 3));
        EXPECT_LT(right, client.right - 3);
        return out;
    }
    POINT ScreenCenterOf(int pos) {
        // WM_NCHITTEST carries screen coordinates, so the column centre is mapped from header
        // client coordinates.
        const RECT r = hook_->GetHeaderColumnRect(pos);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(header_, &p);
        return p;
    }
    HWND lv_ = nullptr, header_ = nullptr;
    THookOwner<TacListViewWnd> hook_;
};

TEST_F(HeaderStateTest, DragDropHeaderPaintsInDisplayOrderAndMapsHoverAndPress) {
    Make(true);
    const COLORREF plain = Rgb(kHeaderColor), hot = Rgb(kHeaderHot);
    // Display position 0 shows item 2, 40 + ... wide: its rectangle is item 2's.
    RECT item2{};
    SendMessageW(header_, HDM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item2));
    const RECT pos0 = hook_->GetHeaderColumnRect(0);
    EXPECT_TRUE(EqualRect(&pos0, &item2));
    EXPECT_EQ(pos0.left, 0);
    EXPECT_EQ(pos0.right, 60);

    EXPECT_EQ(Painted(), (std::vector<COLORREF>{plain, plain, plain, plain}));

    // The mouse over display position 1 (item 0).
    const POINT over1 = ScreenCenterOf(1);
    // The hit test alone sets HoverColIndex. It holds the item index (0), not the display position
    // (1), yet the hot colour is painted at display position 1.
    SendMessageW(header_, WM_NCHITTEST, 0, MAKELPARAM(over1.x, over1.y));
    EXPECT_EQ(hook_->HoverColIndex, 0);
    EXPECT_EQ(Painted(), (std::vector<COLORREF>{plain, hot, plain, plain}));

    // A press on display position 2 (item 1): only that column pressed.
    const RECT r2 = hook_->GetHeaderColumnRect(2);
    // Mid-column and 5 pixels down, inside the header row and away from any divider.
    SendMessageW(header_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r2.left + r2.right) / 2, 5));
    // The pressed column is again the item index: display position 2 shows item 1.
    EXPECT_EQ(hook_->FPressedColumn, 1);
    EXPECT_TRUE(hook_->FFlag);
    EXPECT_EQ(Painted(), (std::vector<COLORREF>{plain, plain, hot, plain}));
    // Releasing the button clears the pressed column.
    SendMessageW(header_, WM_LBUTTONUP, 0, MAKELPARAM((r2.left + r2.right) / 2, 5));
    EXPECT_EQ(hook_->FPressedColumn, -1);

    // Leaving the header for the list clears both.
    RECT lr{};
    GetWindowRect(lv_, &lr);
    // A hit test on the list near its bottom-left corner counts as leaving the header and clears
    // the hover.
    SendMessageW(lv_, WM_NCHITTEST, 0, MAKELPARAM(lr.left + 20, lr.bottom - 20));
    EXPECT_EQ(hook_->HoverColIndex, -1);
}

TEST_F(HeaderStateTest, WithoutDragDropPositionsAreItems) {
    Make(false);
    // The order array is ignored without HDS_DRAGDROP: position i is item i.
    for (int i = 0; i < 3; ++i) {
        RECT item{};
        SendMessageW(header_, HDM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
        // Must match HDM_GETITEMRECT for item i, even though the list's order array is still 2, 0,
        // 1.
        const RECT pos = hook_->GetHeaderColumnRect(i);
        EXPECT_TRUE(EqualRect(&pos, &item)) << i;
    }
}

TEST_F(HeaderStateTest, PressedDividerPressesNoColumn) {
    Make(true);
    const RECT r0 = hook_->GetHeaderColumnRect(0);
    // One pixel left of position 0's right edge is in the divider zone, where a press records no
    // column.
    SendMessageW(header_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(r0.right - 1, 5));
    EXPECT_EQ(hook_->FPressedColumn, -1);
    SendMessageW(header_, WM_LBUTTONUP, 0, MAKELPARAM(r0.right - 1, 5));
    const COLORREF plain = Rgb(kHeaderColor);
    EXPECT_EQ(Painted(), (std::vector<COLORREF>{plain, plain, plain, plain}));
}

TEST_F(ListHookTest, SortArrowsDrawnFromTheScrollButtonGlyphs) {
    HWND lv = ReportList({80, 80, 80});
    HWND header = HeaderOf(lv);
    // Column 0 is plain, column 1 sorted up and column 2 sorted down. All three are 80 wide, so
    // column 0's rectangle gives the size for each.
    const int formats[] = {HDF_LEFT, HDF_LEFT | HDF_SORTUP, HDF_LEFT | HDF_SORTDOWN};
    for (int i = 0; i < 3; ++i) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        item.fmt = formats[i];
        SendMessageW(header, HDM_SETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    auto hook = HookList(lv);
    RECT r{};
    SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    const int w = r.right - r.left, h = r.bottom - r.top;
    // What each column painted, against the plain column with the glyph
    // painted where the layout puts it: after the (empty) text's 5 pixels.
    const auto painted = [&](int column) {
        auto dib = std::make_unique<Dib>(w, h, RGB(1, 2, 3));
        hook->ColumnSkinPaint(RECT{0, 0, w, h}, column, dib->dc());
        return dib;
    };
    // The reference picture: the COLHEADER section's BUTTON look, then the given arrow mask
    // painted at x = 4 + 5 + 6 = 15 and centred vertically. For example, h = 24 with a mask state
    // height of 8 gives y = (24 - 8) / 2 = 8.
    const auto expected = [&](int mask) {
        TBitmap bmp(w, h, pf32bit);
        PaintNamedSection(&bmp, L"COLHEADER", L"BUTTON", 0, nullptr, RECT{0, 0, w, h}, clWindow);
        const TsMaskData& md = manager->ma[static_cast<size_t>(mask)];
        // A cache entry over bmp itself, marked ready, is the background the glyph is painted
        // against.
        TCacheInfo self;
        self.Bmp = &bmp;
        self.Ready = true;
        PaintMaskGlyph(&bmp, POINT{4 + 5 + 6, (h - MaskStateHeight(md)) / 2}, 0, 0, md, self);
        auto dib = std::make_unique<Dib>(w, h, RGB(1, 2, 3));
        BitBlt(dib->dc(), 0, 0, w, h, bmp.Canvas()->Handle(), 0, 0, SRCCOPY);
        return dib;
    };
    const auto plain = painted(0);
    const auto up = painted(1);
    const auto down = painted(2);
    const auto upWant = expected(manager->ConstData.MaskArrowTop);
    const auto downWant = expected(manager->ConstData.MaskArrowBottom);
    // upDiffers shows that the up arrow left marks on the plain column. downDiffers shows that the
    // down glyph differs from the up one, so a single glyph drawn for both would fail.
    int upDiffers = 0, downDiffers = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // ASSERT stops at the first wrong pixel rather than reporting every pixel of the
            // column.
            ASSERT_EQ(plain->At(x, y), Rgb(kHeaderColor)) << x << "," << y;
            ASSERT_EQ(up->At(x, y), upWant->At(x, y)) << x << "," << y;
            ASSERT_EQ(down->At(x, y), downWant->At(x, y)) << x << "," << y;
            upDiffers += up->At(x, y) != plain->At(x, y);
            downDiffers += down->At(x, y) != up->At(x, y);
        }
    EXPECT_GT(upDiffers, 0);
    EXPECT_GT(downDiffers, 0);
}

// The column text is written in the list view's font, which stays the list
// view's: painting a column leaves it alive.
TEST_F(ListHookTest, ColumnTextInTheListFontWhichStaysTheLists) {
    HWND lv = ReportList({120});
    HWND header = HeaderOf(lv);
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = const_cast<wchar_t*>(L"WWWW");
    SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    // A bold 20-pixel Tahoma font set on the list. Its text width shows which font the header text
    // was drawn in.
    const UniqueGdiObject<HFONT> font(
        CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma"));
    SendMessageW(lv, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
    auto hook = HookList(lv);
    RECT r{};
    SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The text's width in that font: the painted columns' last text pixel.
    SIZE extent{};
    {
        Dib measure(4, 4, 0);
        // The same text measured in the same font on a scratch DC, giving the width the painted
        // text should have.
        const SelectionScope sel(measure.dc(), font.get());
        GetTextExtentPoint32W(measure.dc(), L"WWWW", 4, &extent);
    }
    // Two rounds: a second paint, and GetObjectW still succeeding on the handle, show that
    // painting left the list's font alive.
    for (int round = 0; round < 2; ++round) {
        Dib target(w, h, RGB(1, 2, 3));
        hook->ColumnSkinPaint(RECT{0, 0, w, h}, 0, target.dc());
        int last = -1;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (target.At(x, y) != Rgb(kHeaderColor)) last = x;
        // The text starts 4 pixels in, so its last pixel must lie past half its width and within
        // its full width. With an extent of 60 that is the range (34, 64].
        EXPECT_GT(last, 4 + extent.cx / 2) << round;
        EXPECT_LE(last, 4 + extent.cx) << round;
        LOGFONTW lf{};
        ASSERT_EQ(GetObjectW(font.get(), sizeof(lf), &lf), static_cast<int>(sizeof(lf))) << round;
    }
}

// The column text's place by the item's alignment: its painted pixels lie
// inside the text rectangle the layout gives (text width + 5, inset 4).
TEST_F(ListHookTest, ColumnTextAlignedByTheItemFormat) {
    HWND lv = ReportList({160});
    HWND header = HeaderOf(lv);
    auto hook = HookList(lv);
    RECT r{};
    SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    const int w = r.right - r.left, h = r.bottom - r.top;
    SIZE extent{};
    {
        Dib measure(4, 4, 0);
        const auto font = reinterpret_cast<HFONT>(SendMessageW(lv, WM_GETFONT, 0, 0));
        // Measured in the list's font, or in DEFAULT_GUI_FONT when WM_GETFONT returns null.
        const SelectionScope sel(measure.dc(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
        GetTextExtentPoint32W(measure.dc(), L"WW", 2, &extent);
    }
    const int tw = extent.cx + 5;
    struct Case {
        int fmt;
        int left;  // the text rectangle's left edge
    };
    // Expected left edges of the text rectangle. Left sits at the 4-pixel inset. Right is flush
    // against the inset on the far side. Centre is half the space between the insets, plus the
    // inset. With w = 160 and tw = 30 these are 4, 126 and 65.
    const Case cases[] = {{HDF_LEFT, 4}, {HDF_RIGHT, w - 4 - tw}, {HDF_CENTER, (w - 8 - tw) / 2 + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt);
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_FORMAT;
        item.fmt = c.fmt;
        item.pszText = const_cast<wchar_t*>(L"WW");
        SendMessageW(header, HDM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        Dib target(w, h, RGB(1, 2, 3));
        hook->ColumnSkinPaint(RECT{0, 0, w, h}, 0, target.dc());
        int first = w, last = -1;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                if (target.At(x, y) != Rgb(kHeaderColor)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        // Allows up to 3 blank pixels before the first ink of the text. The last ink must stay
        // inside the rectangle.
        EXPECT_GE(first, c.left);
        EXPECT_LE(first, c.left + 3);
        EXPECT_LT(last, c.left + tw);
    }
}

TEST_F(ListHookTest, HeaderMadeLaterIsHookedWhenTheListReportsIt) {
    HWND lv = Child(WC_LISTVIEWW, LVS_LIST);
    HWND made = HeaderOf(lv);
    auto hook = HookList(lv);
    // Only a list view created without a header can show a later header being hooked. Otherwise
    // there is nothing to test, so the test is skipped.
    if (made) GTEST_SKIP() << "this list view makes its header with the window";
    // Switching to details view makes the list create the header, and the hook is expected to take
    // it over.
    SendMessageW(lv, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
    HWND header = HeaderOf(lv);
    ASSERT_TRUE(header);
    EXPECT_EQ(hook->FhWndHeader, header);
}

// ---- Thumb dragging ------------------------------------------------------------------------

// LVM_SCROLL on this system: in report view dy is in pixels, rounded to
// whole items; in list view dx counts columns (as the system's own
// documentation of the message says), not pixels.
TEST_F(ListHookTest, ListViewScrollUnits) {
    HWND lv = ReportList({100}, 100);
    RECT item{};
    item.left = LVIR_BOUNDS;
    SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    const int itemHeight = item.bottom - item.top;
    // Three item heights in pixels move the top to item 3.
    SendMessageW(lv, LVM_SCROLL, 0, 3 * itemHeight);
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 3);
    // Just under half an item rounds to no movement.
    SendMessageW(lv, LVM_SCROLL, 0, itemHeight / 2 - 1);
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 3);

    SendMessageW(lv, LVM_SETVIEW, LV_VIEW_LIST, 0);
    const auto columnsMovedBy = [&](int dx) {
        // Each measurement starts with item 0 visible, so the bar starts from its leftmost
        // position.
        SendMessageW(lv, LVM_ENSUREVISIBLE, 0, FALSE);
        const int before = GetScrollPos(lv, SB_HORZ);
        SendMessageW(lv, LVM_SCROLL, static_cast<WPARAM>(dx), 0);
        return GetScrollPos(lv, SB_HORZ) - before;
    };
    item = RECT{};
    item.left = LVIR_BOUNDS;
    SendMessageW(lv, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    ASSERT_GT(item.right - item.left, 4);
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    GetScrollInfo(lv, SB_HORZ, &si);
    // nMax - nPage + 1 is the largest position the bar can reach. For example, nMax 9 with a page
    // of 4 allows positions 0 to 6.
    ASSERT_GE(si.nMax - static_cast<int>(si.nPage) + 1, 3) << "the list needs three columns to scroll";
    EXPECT_EQ(columnsMovedBy(1), 1);
    EXPECT_EQ(columnsMovedBy(2), 2);
    // An item's width in pixels taken as columns runs to the end.
    EXPECT_EQ(columnsMovedBy(item.right - item.left), si.nMax - static_cast<int>(si.nPage) + 1);
}

TEST_F(ListHookTest, ThumbDragScrollsWholeItemsInReportView) {
    HWND lv = ReportList({100}, 100);
    auto hook = HookList(lv);
    // LastThumbPos is kept at the last position sent, so each step's target is reached in turn: 0
    // to 10, 10 to 25, then 25 to 7.
    LastThumbPos = 0;
    for (int pos : {10, 25, 7}) {
        SendScrollMessage(lv, WM_VSCROLL, SB_THUMBTRACK, pos);
        EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), pos);
        LastThumbPos = pos;
    }
    // The same position again scrolls nothing.
    SendScrollMessage(lv, WM_VSCROLL, SB_THUMBTRACK, 7);
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 7);
    // Ending the drag leaves the top item where the last track put it.
    SendScrollMessage(lv, WM_VSCROLL, SB_THUMBPOSITION, 7);
    SendScrollMessage(lv, WM_VSCROLL, SB_ENDSCROLL, 0);
    EXPECT_EQ(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0), 7);
}

TEST_F(ListHookTest, ThumbDragScrollsByItemWidthsInListView) {
    // 120 pixels high with 200 items, so the items wrap into many columns and the bar can reach
    // position 5.
    HWND lv = Child(WC_LISTVIEWW, LVS_LIST | WS_HSCROLL, 300, 120);
    AddItems(lv, 200);
    auto hook = HookList(lv);
    // The hook reads the view style from the window here, since no toolkit data is given.
    ASSERT_EQ(hook->ViewStyle(), vsList);
    LastThumbPos = 0;
    for (int pos : {3, 5, 1}) {
        SendScrollMessage(lv, WM_HSCROLL, SB_THUMBTRACK, pos);
        // In list view the thumb position counts columns, so the bar's position equals each
        // position sent.
        EXPECT_EQ(GetScrollPos(lv, SB_HORZ), pos);
        LastThumbPos = pos;
    }
}

// ---- Tree view -------------------------------------------------------------------------------

TEST_F(ListHookTest, TreeViewErasedWithTheSectionColourOrClWindowInDialogMode) {
    struct Case {
        bool dialog;
        COLORREF want;
    };
    for (const Case& c : {Case{false, Rgb(kListColor)}, Case{true, Rgb(clWindow)}}) {
        SCOPED_TRACE(c.dialog ? "dialog mode" : "skin colours");
        HWND tv = Child(WC_TREEVIEWW, TVS_HASLINES, 120, 80);
        // Read when the hook is made, as with the list view.
        HookingDialogControls = c.dialog;
        auto hook = MakeHook<TacTreeViewWnd>(tv, nullptr, manager, L"LISTS", false);
        HookingDialogControls = false;
        Dib target(120, 80, RGB(1, 2, 3));
        // The hook erases the DC itself and returns 0. Points near both corners of the 120 by 80
        // target are checked.
        EXPECT_EQ(SendMessageW(tv, WM_ERASEBKGND, reinterpret_cast<WPARAM>(target.dc()), 0), 0);
        EXPECT_EQ(target.At(5, 5), c.want);
        EXPECT_EQ(target.At(100, 60), c.want);
        hook->SetSkinParams();
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tv, TVM_GETBKCOLOR, 0, 0)), c.want);
        hook.reset();
        // After reset the tree's background is clWindow, whatever mode the hook used.
        EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tv, TVM_GETBKCOLOR, 0, 0)), Rgb(clWindow));
    }
}

// ---- Toolkit list and tree views -----------------------------------------------------------

// A toolkit-style list view as other libraries make one: the system's list
// view under the class name the hooks know, publishing its view style,
// colour and small images.
class TListView : public TWinControl {
public:
    using TWinControl::TWinControl;
    // Published as ViewStyle, so a hook given this control's data follows this field rather than
    // the window's own view.
    int ViewStyle() const { return viewStyle; }
    TCustomImageList* SmallImages() const { return smallImages; }
    int viewStyle = vsReport;
    // Not owned: the test sets the pointer and clears it again.
    TCustomImageList* smallImages = nullptr;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    // The window comes from the system list view class, in report view with a vertical scroll bar.
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        p.SubClassName = WC_LISTVIEWW;
        p.Style |= LVS_REPORT | WS_VSCROLL;
    }
};
// Colour and font come from the shared entries. ViewStyle and SmallImages have getters only.
const TPropInfo kListViewProps[] = {kColorProp, kFontProp, OrdProp<&TListView::ViewStyle>(L"ViewStyle"),
                                    ObjProp<&TListView::SmallImages>(L"SmallImages")};
// Chained to TComponent's table, so names inherited from there are published too.
const TPropTable TListView::ClassProps{&TComponent::ClassProps, kListViewProps};

class TTreeView : public TWinControl {
public:
    using TWinControl::TWinControl;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        // The system tree view class, with lines.
        p.SubClassName = WC_TREEVIEWW;
        p.Style |= TVS_HASLINES;
    }
};
const TPropInfo kTreeViewProps[] = {kColorProp, kFontProp};
const TPropTable TTreeView::ClassProps{&TComponent::ClassProps, kTreeViewProps};

// A toolkit control of the given size at (8, 8) on a hidden form, with its
// skin data.
template <class Control>
struct OnForm {
    // Makes the form, sizes it, creates the control with the form as owner, parents it and forces
    // its window handle. The skin data is built last, over the control with its window in place.
    explicit OnForm(SIZE formSize = {360, 260}, SIZE size = {300, 200}) {
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(0, 0, formSize.cx, formSize.cy);
        control = new Control(form.get());
        control->SetBounds(8, 8, size.cx, size.cy);
        control->SetParent(form.get());
        control->HandleNeeded();
        data = std::make_unique<TsCommonData>(control, true);
    }
    // Releases the skin data before the form and its control are destroyed.
    ~OnForm() { data.reset(); }
    TOwnedComponent<TForm> form;
    Control* control = nullptr;
    std::unique_ptr<TsCommonData> data;
};

TEST_F(ListHookTest, ToolkitListViewGivesViewStyleColumnsAndColumnImages) {
    OnForm<TListView> v;
    HWND lv = v.control->Handle();
    for (int i = 0; i < 2; ++i) {
        LVCOLUMNW col{};
        col.mask = LVCF_WIDTH | LVCF_TEXT;
        col.cx = 70 + 10 * i;
        col.pszText = const_cast<wchar_t*>(L"");
        SendMessageW(lv, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&col));
    }
    constexpr TColor kImage = 0x2040E0;
    // One 16 by 16 image filled with kImage. Fuchsia, the mask colour, is not in it, so the whole
    // image is opaque.
    TImageList images(16, 16);
    {
        TBitmap bmp(16, 16, pf24bit);
        const RECT all{0, 0, 16, 16};
        HBRUSH brush = CreateSolidBrush(Rgb(kImage));
        FillRect(bmp.Canvas()->Handle(), &all, brush);
        DeleteObject(brush);
        images.AddMasked(&bmp, clFuchsia);
    }
    // The hook reaches the images through the published SmallImages property.
    v.control->smallImages = &images;
    HWND header = HeaderOf(lv);
    HDITEMW item{};
    item.mask = HDI_FORMAT | HDI_IMAGE;
    item.fmt = HDF_LEFT | HDF_IMAGE;
    item.iImage = 0;
    // Only column 1 shows image 0.
    SendMessageW(header, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));

    auto hook = MakeHook<TacListViewWnd>(lv, v.data.get(), manager, L"LISTS", false);
    // The view style is the control's own, whatever the window shows.
    SendMessageW(lv, LVM_SETVIEW, LV_VIEW_LIST, 0);
    EXPECT_EQ(hook->ViewStyle(), vsReport);
    v.control->viewStyle = vsSmallIcon;
    EXPECT_EQ(hook->ViewStyle(), vsSmallIcon);
    v.control->viewStyle = vsReport;
    SendMessageW(lv, LVM_SETVIEW, LV_VIEW_DETAILS, 0);
    // Column widths 70 + 80 = 150.
    EXPECT_EQ(hook->AllColWidth(), 150);

    RECT r{};
    SendMessageW(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    const int w = r.right - r.left, h = r.bottom - r.top;
    for (int column : {0, 1}) {
        Dib target(w, h, RGB(1, 2, 3));
        hook->ColumnSkinPaint(RECT{0, 0, w, h}, column, target.dc());
        // The image at the text's start (4 pixels in), centred in height.
        EXPECT_EQ(target.At(4 + 8, h / 2), column == 1 ? Rgb(kImage) : Rgb(kHeaderColor)) << column;
        EXPECT_EQ(target.At(w - 3, h - 3), Rgb(kHeaderColor));
    }
    // The hook goes before the image list pointer is cleared and before the image list itself is
    // destroyed.
    hook.reset();
    v.control->smallImages = nullptr;
}

TEST_F(ListHookTest, ToolkitTreeViewTakesTheSectionFontAndIsErasedWithItsColour) {
    OnForm<TTreeView> t;
    HWND tv = t.control->Handle();
    // A font colour distinct from kListFont, so the hook's write can be seen.
    t.control->Font()->SetColor(0x010101);
    auto hook = MakeHook<TacTreeViewWnd>(tv, t.data.get(), manager, L"LISTS", false);
    hook->SetSkinParams();
    // SetSkinParams writes the LISTS font colour into the control's own font and the section
    // colour into the tree's background.
    EXPECT_EQ(t.control->Font()->Color(), kListFont);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(tv, TVM_GETBKCOLOR, 0, 0)), Rgb(kListColor));
    Dib target(300, 200, RGB(1, 2, 3));
    SendMessageW(tv, WM_ERASEBKGND, reinterpret_cast<WPARAM>(target.dc()), 0);
    EXPECT_EQ(target.At(150, 100), Rgb(kListColor));
}

// ---- Grids -----------------------------------------------------------------------------------

// A toolkit grid on a smaller hidden form.
template <class Grid>
struct ToolkitGrid : OnForm<Grid> {
    // A 300 by 200 form with the grid at 200 by 120.
    ToolkitGrid() : OnForm<Grid>({300, 200}, {200, 120}) {}
};

TEST_F(ListHookTest, GridWithoutControlLookGetsFixedTitleAndFooterColours) {
    ToolkitGrid<TStringGrid> g;
    TStringGrid* grid = g.control;
    grid->titleFont->SetColor(0x0A0A0A);
    const TColor gridLine = grid->gridLine, selection = grid->selection;
    {
        // The hook reads the published properties when it is made. Its fields hold the start
        // values, against the EDIT section.
        auto hook = MakeHook<TacGridWnd>(grid->Handle(), g.data.get(), manager, L"EDIT", false);
        EXPECT_EQ(hook->FixedColor, 0x111111);
        EXPECT_EQ(hook->DrawingStyle, gdsThemed);
        EXPECT_EQ(hook->FixedGradientFrom, 0x121212);
        EXPECT_EQ(hook->TitleFontColor, 0x0A0A0A);
        EXPECT_EQ(hook->GridLineColor, 0);  // read only with a "ControlLook"
        // Expected writes: the fixed colour becomes the global colour, and the drawing style
        // becomes gdsGradient from the half mix of global and edit colours to the global colour.
        // The title font takes the global font colour. Footer and title take the global info
        // section's colour, and the indicator takes the grid's own section's font colour.
        hook->SetSkinParams();
        const TColor glob = manager->GetGlobalColor();
        const TColor edit = manager->GetActiveEditColor();
        EXPECT_EQ(grid->fixed, glob);
        EXPECT_EQ(grid->drawingStyle, gdsGradient);
        EXPECT_EQ(grid->gradientStart, MixColors(glob, edit, 0.5));
        EXPECT_EQ(grid->gradientEnd, glob);
        EXPECT_EQ(grid->titleFont->Color(), manager->GetGlobalFontColor());
        const TColor info = manager->gd[static_cast<size_t>(manager->ConstData.IndexGLobalInfo)].Color;
        EXPECT_EQ(grid->footer, info);
        EXPECT_EQ(grid->title, info);
        EXPECT_EQ(grid->indicator, manager->gd[static_cast<size_t>(g.data->SkinIndex)].FontColor.Color);
        // Without "ControlLook" the line and selection colours stay.
        EXPECT_EQ(grid->gridLine, gridLine);
        EXPECT_EQ(grid->selection, selection);
    }
    // Once the hook is gone, every written property is back at the value the hook read when it was
    // made.
    EXPECT_EQ(grid->fixed, 0x111111);
    EXPECT_EQ(grid->drawingStyle, gdsThemed);
    EXPECT_EQ(grid->gradientStart, 0x121212);
    EXPECT_EQ(grid->gradientEnd, 0x131313);
    EXPECT_EQ(grid->titleFont->Color(), 0x0A0A0A);
    EXPECT_EQ(grid->footer, 0x666666);
    EXPECT_EQ(grid->title, 0x777777);
    EXPECT_EQ(grid->indicator, 0x888888);
    EXPECT_EQ(grid->gridLine, gridLine);
}

TEST_F(ListHookTest, GridWithControlLookGetsLinesGradientsAndSelection) {
    ToolkitGrid<TLookGrid> g;
    TLookGrid* grid = g.control;
    grid->fixedFont->SetColor(0x0B0B0B);
    {
        auto hook = MakeHook<TacGridWnd>(grid->Handle(), g.data.get(), manager, L"EDIT", false);
        // FixedFont serves as the title font for this grid.
        EXPECT_EQ(hook->TitleFontColor, 0x0B0B0B);
        EXPECT_EQ(hook->GridLineColor, 0x222222);
        EXPECT_EQ(hook->GridFixedLineColor, 0x333333);
        EXPECT_EQ(hook->FixedGradientFrom, 0x010203);
        EXPECT_EQ(hook->FixedGradientMirrorFrom, ColorToRGB(clBtnFace));  // clDefault
        EXPECT_EQ(hook->SelectionTextColor, 0x555555);
        // With a ControlLook the hook also writes lines and selection. The gradients go to the
        // look object: from is the half mix of global and edit colours and to is the global
        // colour. The mirror pair mixes the global colour with 0 at 0.95 and with 0xFFFFFF at 0.9.
        hook->SetSkinParams();
        const TColor glob = manager->GetGlobalColor();
        const TColor edit = manager->GetActiveEditColor();
        EXPECT_EQ(grid->fixed, glob);
        EXPECT_EQ(grid->fixedFont->Color(), manager->GetGlobalFontColor());
        EXPECT_EQ(grid->gridFixedLine, manager->SkinData->BorderColor);
        EXPECT_EQ(grid->gridLine, MixColors(edit, manager->GetActiveEditFontColor(), 0.7));
        EXPECT_EQ(grid->look->from, MixColors(glob, edit, 0.5));
        EXPECT_EQ(grid->look->to, glob);
        EXPECT_EQ(grid->look->mirrorFrom, MixColors(glob, 0, 0.95));
        EXPECT_EQ(grid->look->mirrorTo, MixColors(glob, 0xFFFFFF, 0.9));
        EXPECT_EQ(grid->selection, manager->GetHighLightColor(true));
        EXPECT_EQ(grid->selectionText, manager->GetHighLightFontColor(true));
        // Not a toolkit grid: no drawing style or gradient of its own.
        EXPECT_EQ(grid->drawingStyle, gdsThemed);
        EXPECT_EQ(grid->gradientStart, 0x121212);
    }
    // Each value goes back to its start after the hook, including the look's and the font's.
    EXPECT_EQ(grid->fixedFont->Color(), 0x0B0B0B);
    EXPECT_EQ(grid->gridLine, 0x222222);
    EXPECT_EQ(grid->gridFixedLine, 0x333333);
    EXPECT_EQ(grid->look->from, 0x010203);
    EXPECT_EQ(grid->look->mirrorFrom, ColorToRGB(clBtnFace));
    EXPECT_EQ(grid->selection, 0x444444);
}

TEST_F(ListHookTest, GridEhHookIsTheGridHook) {
    ToolkitGrid<TLookGrid> g;
    // TacGridEhWnd gives the same fixed-colour result as TacGridWnd.
    auto hook = MakeHook<TacGridEhWnd>(g.control->Handle(), g.data.get(), manager, L"EDIT", false);
    hook->SetSkinParams();
    EXPECT_EQ(g.control->fixed, manager->GetGlobalColor());
    // The grid swallows its erasing while skinned.
    EXPECT_EQ(SendMessageW(g.control->Handle(), WM_ERASEBKGND, 0, 0), 1);
}

// Data-aware grids (with a "DataSource"): the dragged thumb's track position
// is the bar's position, and the end of a drag sends it as SB_THUMBPOSITION,
// except to the grid that scrolls itself then.
template <const wchar_t* GridName>
class TDataGrid : public TGridBase {
public:
    using TGridBase::TGridBase;
    // Hooks tell grids apart by class name, so this override lets one class stand in for two
    // grids.
    std::wstring ClassName() const override { return GridName; }
    int DataSource() const { return 1; }
    // Every WM_VSCROLL code the grid receives, in the order it arrives.
    std::vector<int> codes;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    void CreateParams(TCreateParams& p) override {
        TGridBase::CreateParams(p);
        p.Style |= WS_VSCROLL;
    }
    void WndProc(TMessage& msg) override {
        // Recorded before passing on, so messages the hook sends into the grid are counted too.
        if (msg.Msg == WM_VSCROLL) codes.push_back(LOWORD(msg.WParam));
        TGridBase::WndProc(msg);
    }
};
// The first name expects an SB_THUMBPOSITION after the drag ends. The second, the grid that
// scrolls itself, does not.
constexpr wchar_t kDbGrid[] = L"TDBGrid";
constexpr wchar_t kSelfScrolling[] = L"TwwDBGrid";
// One property table per grid name, each publishing only DataSource.
template <const wchar_t* GridName>
const TPropInfo kDataGridProps[] = {OrdProp<&TDataGrid<GridName>::DataSource>(L"DataSource")};
template <const wchar_t* GridName>
const TPropTable TDataGrid<GridName>::ClassProps{nullptr, kDataGridProps<GridName>};

// Sets a vertical range of 0 to 50 with a 10-row page, hooks the grid and sets the hook's bar
// track position to 17. A thumb track must then leave the grid at 17. Only the codes caused by
// SB_ENDSCROLL are compared, and they are sorted, so their order is not tested.
template <class Grid>
void CheckDataGridDrag(TsSkinManager* manager, bool thumbPositionAtEnd) {
    ToolkitGrid<Grid> g;
    HWND wnd = g.control->Handle();
    SCROLLINFO si{};
    si.cbSize = sizeof(si);
    si.fMask = SIF_ALL;
    si.nMax = 50;
    si.nPage = 10;
    SetScrollInfo(wnd, SB_VERT, &si, FALSE);
    auto hook = MakeHook<TacGridWnd>(wnd, g.data.get(), manager, L"EDIT", false);
    // The grid has WS_VSCROLL, so the hook must have made a vertical bar.
    ASSERT_TRUE(hook->sBarVert);
    RefreshScrollBars(hook.get(), false);
    hook->sBarVert->ScrollInfo.nTrackPos = 17;
    SendMessageW(wnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 17), 0);
    EXPECT_EQ(GetScrollPos(wnd, SB_VERT), 17);
    // Cleared so that only the end-of-drag messages are compared.
    g.control->codes.clear();
    SendMessageW(wnd, WM_VSCROLL, SB_ENDSCROLL, 0);
    const std::vector<int> want =
        thumbPositionAtEnd ? std::vector<int>{SB_ENDSCROLL, SB_THUMBPOSITION} : std::vector<int>{SB_ENDSCROLL};
    std::vector<int> got = g.control->codes;
    std::sort(got.begin(), got.end());
    std::vector<int> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(got, sorted);
}

TEST_F(ListHookTest, DataAwareGridDragsKeepTheTrackPosition) {
    CheckDataGridDrag<TDataGrid<kDbGrid>>(manager, true);
    CheckDataGridDrag<TDataGrid<kSelfScrolling>>(manager, false);
}

// A toolkit grid that notes how its border style is written.
class TDrawGrid : public TGridBase {
public:
    using TGridBase::TGridBase;
    // Every write is logged, so the test sees both the change the hook makes and the restore.
    int BorderStyle() const { return border; }
    void SetBorderStyle(int v) {
        border = v;
        writes.push_back(v);
    }
    // Starts at 1, the value expected to be written last when the skin is removed.
    int border = 1;
    std::vector<int> writes;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};
const TPropInfo kDrawGridProps[] = {OrdProp<&TGridBase::FixedColor, &TGridBase::SetFixedColor>(L"FixedColor"),
                                    OrdProp<&TDrawGrid::BorderStyle, &TDrawGrid::SetBorderStyle>(L"BorderStyle")};
const TPropTable TDrawGrid::ClassProps{nullptr, kDrawGridProps};

TEST_F(ListHookTest, SkinRemovalGivesAToolkitGridItsColoursAndANewWindow) {
    ToolkitGrid<TDrawGrid> g;
    auto hook = MakeHook<TacGridWnd>(g.control->Handle(), g.data.get(), manager, L"EDIT", false);
    hook->SetSkinParams();
    EXPECT_EQ(g.control->fixed, manager->GetGlobalColor());
    // scmRemoveSkin carries the manager in LPARAM. The grid gets its own fixed colour back, and
    // its border style is written 0 and then 1.
    SendMessageW(g.control->Handle(), SM_SKINCMD, MAKEWPARAM(0, scmRemoveSkin), reinterpret_cast<LPARAM>(manager));
    EXPECT_EQ(g.control->fixed, 0x111111);
    EXPECT_EQ(g.control->writes, (std::vector<int>{0, 1}));
}

}  // namespace
