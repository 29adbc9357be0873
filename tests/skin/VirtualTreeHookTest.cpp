// The virtual tree hook on a hidden test control of another library's kind:
// a toolkit control that publishes by name what the hook reads ("Header"
// with "Options", "Height", "SortDirection", "Font"; "VETColors";
// "OnAdvancedHeaderDraw", "OnHeaderDrawQueryElements") and paints its header
// in its non-client area through those events, as such controls do.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/CacheInfo.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/hooks/VirtualTreeHook.h"
#include "skin/painting/ItemPainting.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/WinControl.h"

namespace {

// ---- The test control ------------------------------------------------------------------

const wchar_t* const kHeaderOptions[] = {L"hoAutoResize", L"hoDrag", L"hoOwnerDraw", L"hoVisible"};
// Each option's bit is kept at that option's index in kHeaderOptions: "hoOwnerDraw" is at index 2,
// so 1 << 2 = 4, and "hoVisible" is at index 3, so 1 << 3 = 8.
constexpr int64_t kHoOwnerDraw = 1 << 2;
constexpr int64_t kHoVisible = 1 << 3;
const wchar_t* const kColumnOptions[] = {L"coAllowClick", L"coWrapCaption"};

// A header column that publishes only "Text" and "Options". Its width is fixed at construction and
// is read directly by the tree's header painting.
class TTestColumn : public TPersistent {
public:
    explicit TTestColumn(std::wstring text, int width) : text_(std::move(text)), width_(width) {}
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
    std::wstring Text() const { return text_; }
    void SetText(const std::wstring& v) { text_ = v; }
    int64_t Options() const { return options_; }
    void SetOptions(int64_t v) { options_ = v; }
    int Width() const { return width_; }

private:
    std::wstring text_;
    // Starts with only bit 0 set, which is the position of the first name in kColumnOptions.
    int64_t options_ = 1;
    int width_;
};
// Width has no entry here, so only code holding the C++ type can read it; the property table
// exposes the caption and the option set.
const TPropInfo kColumnProps[] = {
    StrProp<&TTestColumn::Text, &TTestColumn::SetText>(L"Text"),
    SetProp<&TTestColumn::Options, &TTestColumn::SetOptions>(L"Options", kColumnOptions),
};
// The null base table means a column has no properties beyond these two.
const TPropTable TTestColumn::ClassProps{nullptr, kColumnProps};

class TTestHeader : public TPersistent {
public:
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
    int64_t Options() const { return options_; }
    void SetOptions(int64_t v) { options_ = v; }
    int Height() const { return height_; }
    void SetHeight(int v) { height_ = v; }
    int SortDirection() const { return sortDirection_; }
    void SetSortDirection(int v) { sortDirection_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    TFont* Font() const { return font_.get(); }

private:
    // The header starts visible but not owner-drawn. Until something sets kHoOwnerDraw,
    // PaintHeader fills every part plainly in the header's colour, even when a handler is
    // assigned.
    int64_t options_ = kHoVisible;
    int height_ = 20;
    int sortDirection_ = 0;
    TColor color_ = clBtnFace;
    // The header owns its font; Font() hands out a non-owning pointer, which the "Font" object
    // property publishes.
    std::unique_ptr<TFont> font_ = std::make_unique<TFont>();
};
const TPropInfo kHeaderProps[] = {
    SetProp<&TTestHeader::Options, &TTestHeader::SetOptions>(L"Options", kHeaderOptions),
    OrdProp<&TTestHeader::Height, &TTestHeader::SetHeight>(L"Height"),
    OrdProp<&TTestHeader::SortDirection, &TTestHeader::SetSortDirection>(L"SortDirection"),
    OrdProp<&TTestHeader::Color, &TTestHeader::SetColor>(L"Color"),
    ObjProp<&TTestHeader::Font>(L"Font"),
};
const TPropTable TTestHeader::ClassProps{nullptr, kHeaderProps};

class TTestVETColors : public TPersistent {
public:
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
    TColor Compressed() const { return compressed_; }
    void SetCompressed(TColor v) { compressed_ = v; }
    TColor File() const { return file_; }
    void SetFile(TColor v) { file_ = v; }
    TColor Folder() const { return folder_; }
    void SetFolder(TColor v) { folder_ = v; }

private:
    // The three defaults differ from one another, so the first test can record them, see them
    // replaced while skinned, and check each one comes back after unhooking.
    TColor compressed_ = clBlue, file_ = clWindowText, folder_ = clNavy;
};
const TPropInfo kVetProps[] = {
    OrdProp<&TTestVETColors::Compressed, &TTestVETColors::SetCompressed>(L"CompressedTextColor"),
    OrdProp<&TTestVETColors::File, &TTestVETColors::SetFile>(L"FileTextColor"),
    OrdProp<&TTestVETColors::Folder, &TTestVETColors::SetFolder>(L"FolderTextColor"),
};
const TPropTable TTestVETColors::ClassProps{nullptr, kVetProps};

// A tree of rows under a header of two columns in its non-client area. The
// header is drawn by the owner-draw events when "hoOwnerDraw" is set and a
// handler is assigned, else plainly in the header's colour. The vertical
// position follows the bar's track position while the thumb is dragged.
class TTestVirtualTree : public TWinControl {
public:
    // Two columns of 80 and 60 pixels, so the columns end at x = 140 and the rest of the header
    // strip is the empty part. The fixture's helpers hard-code the first column's 80-pixel width.
    explicit TTestVirtualTree(TComponent* owner) : TWinControl(owner) {
        columns_.push_back(std::make_unique<TTestColumn>(L"Name", 80));
        columns_.push_back(std::make_unique<TTestColumn>(L"Size", 60));
    }
    std::wstring ClassName() const override { return L"TVirtualExplorerTree"; }
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    TTestHeader* Header() const { return header_.get(); }
    TTestVETColors* VETColors() const { return vet_.get(); }
    // Uses at(), so an index past the last column (1) throws std::out_of_range instead of reading
    // past the vector.
    TTestColumn* Column(size_t i) const { return columns_.at(i).get(); }

    // Public event fields. An empty event tests false, which is how PaintHeader and the tests tell
    // an unassigned handler from an assigned one.
    TVTAdvancedHeaderPaintEvent OnAdvancedHeaderDraw;
    TVTHeaderPaintQueryElementsEvent OnHeaderDrawQueryElements;

    // -1 means no column. sortColumn starts at 0, so the first column shows the sort glyph unless
    // a test clears it. topPosition changes only while the thumb is being tracked.
    int hoverColumn = -1, downColumn = -1, sortColumn = 0;
    int topPosition = 0;
    // Where the sort glyph goes in a column (from the column's left).
    static constexpr int kSortGlyphInset = 20;

    // Finds the header strip in window coordinates. The client origin is converted to screen and
    // offset by the window's top-left, and the strip is the Height() rows directly above the
    // client area. For example, with a 2-pixel client edge and a height of 20, the client origin
    // is at y = 22, giving {2, 2, 2 + client width, 22}.
    RECT HeaderRectInWindow() {
        RECT wr{}, cr{};
        GetWindowRect(Handle(), &wr);
        ::GetClientRect(Handle(), &cr);
        POINT origin{0, 0};
        ::ClientToScreen(Handle(), &origin);
        const int x = origin.x - wr.left, y = origin.y - wr.top;
        return RECT{x, y - header_->Height(), x + cr.right, y};
    }

protected:
    // The vertical scroll bar and the sunken client edge are what the drag test and the border
    // test start from.
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        p.Style |= WS_VSCROLL;
        p.ExStyle |= WS_EX_CLIENTEDGE;
    }
    void WndProc(TMessage& m) override {
        switch (m.Msg) {
            // The default size calculation runs first; the client top is then pushed down by the
            // header height, which leaves the header in the non-client area. LParam's first RECT
            // is the proposed client rectangle in both forms of this message.
            case WM_NCCALCSIZE:
                TWinControl::WndProc(m);
                if (header_->Options() & kHoVisible) reinterpret_cast<RECT*>(m.LParam)->top += header_->Height();
                return;
            // Only the header is painted into the supplied DC, and the message is not passed on,
            // so the print flags are ignored here.
            case WM_PRINT: PaintHeader(reinterpret_cast<HDC>(m.WParam)); return;
            // Client printing fills the whole client rectangle with the control's own Color().
            case WM_PRINTCLIENT: {
                RECT r{};
                ::GetClientRect(Handle(), &r);
                const UniqueBrush brush(CreateSolidBrush(ColorToRGB(Color())));
                FillRect(reinterpret_cast<HDC>(m.WParam), &r, brush.get());
                return;
            }
            // Only SB_THUMBTRACK is acted on, copying the track position read with SIF_TRACKPOS.
            // Every scroll code is swallowed without default handling, so the control itself never
            // moves the bar's position.
            case WM_VSCROLL:
                if (LOWORD(m.WParam) == SB_THUMBTRACK) {
                    SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
                    GetScrollInfo(Handle(), SB_VERT, &si);
                    topPosition = si.nTrackPos;
                }
                return;
            default: TWinControl::WndProc(m);
        }
    }

private:
    // Builds the header off-screen in a 32-bit bitmap the size of the header strip. It paints each
    // column left to right, then the empty part right of the last column, and copies the result to
    // the target DC at the strip's window position. It does nothing for a null DC or a hidden
    // header.
    void PaintHeader(HDC dc) {
        if (!dc || !(header_->Options() & kHoVisible)) return;
        const RECT hr = HeaderRectInWindow();
        const int w = hr.right - hr.left, h = hr.bottom - hr.top;
        TBitmap bmp(w, h, pf32bit);
        TCanvas* canvas = bmp.Canvas();
        // Owner drawing needs both the option bit and an assigned handler. An application handler
        // without the bit therefore still gets plain painting, and the own-handler test expects
        // zero calls.
        const bool ownerDraw = (header_->Options() & kHoOwnerDraw) && OnAdvancedHeaderDraw;
        int x = 0;
        for (size_t i = 0; i < columns_.size(); ++i) {
            const int cw = columns_[i]->Width();
            THeaderPaintInfo info;
            info.TargetCanvas = canvas;
            info.Column = columns_[i].get();
            info.PaintRectangle = RECT{x, 0, x + cw, h};
            // The text rectangle is inset 4 pixels on the left, 2 at top and bottom, and stops
            // kSortGlyphInset short of the right. For column 0 (x = 0, width 80, height 20) this
            // gives {4, 2, 60, 18}.
            info.TextRectangle = RECT{x + 4, 2, x + cw - kSortGlyphInset, h - 2};
            info.IsHoverIndex = static_cast<int>(i) == hoverColumn;
            info.IsDownIndex = static_cast<int>(i) == downColumn;
            info.ShowSortGlyph = static_cast<int>(i) == sortColumn;
            // For column 0 this is x = 0 + 80 - 20 + 2 = 62, at the top of the strip.
            info.SortGlyphPos = POINT{x + cw - kSortGlyphInset + 2, 0};
            // The handler is asked for the elements first. The background is then drawn in a call
            // of its own, and any remaining elements in a second call. If the query returns no
            // elements, nothing is drawn for that column.
            if (ownerDraw) {
                THeaderPaintElements elements = 0;
                OnHeaderDrawQueryElements(this, info, elements);
                if (HasHeaderElement(elements, hpeBackground))
                    OnAdvancedHeaderDraw(this, info, HeaderElements({hpeBackground}));
                if (const THeaderPaintElements rest = elements & ~HeaderElements({hpeBackground}))
                    OnAdvancedHeaderDraw(this, info, rest);
            } else {
                PlainPart(canvas, info.PaintRectangle);
            }
            x += cw;
        }
        // The empty part runs from the end of the last column (x = 140 here) to the strip's right
        // edge. It has no column, so an owner-drawn header gets only a background call for it.
        THeaderPaintInfo rest;
        rest.TargetCanvas = canvas;
        rest.PaintRectangle = RECT{x, 0, w, h};
        if (ownerDraw)
            OnAdvancedHeaderDraw(this, rest, HeaderElements({hpeBackground}));
        else
            PlainPart(canvas, rest.PaintRectangle);
        // Copies the finished strip in one step, so the target never shows a half-drawn header.
        BitBlt(dc, hr.left, hr.top, w, h, canvas->Handle(), 0, 0, SRCCOPY);
    }
    // Plain painting is a solid fill in the header's colour, clBtnFace by default.
    void PlainPart(TCanvas* canvas, const RECT& r) {
        const UniqueBrush brush(CreateSolidBrush(ColorToRGB(header_->Color())));
        FillRect(canvas->Handle(), &r, brush.get());
    }

    std::unique_ptr<TTestHeader> header_ = std::make_unique<TTestHeader>();
    std::unique_ptr<TTestVETColors> vet_ = std::make_unique<TTestVETColors>();
    std::vector<std::unique_ptr<TTestColumn>> columns_;
};
// The tree publishes its header, colours and both header events by name; the events are published
// as properties so they can be read and reassigned through the table.
const TPropInfo kTreeProps[] = {
    ObjProp<&TTestVirtualTree::Header>(L"Header"),
    ObjProp<&TTestVirtualTree::VETColors>(L"VETColors"),
    EventProp<&TTestVirtualTree::OnAdvancedHeaderDraw>(L"OnAdvancedHeaderDraw"),
    EventProp<&TTestVirtualTree::OnHeaderDrawQueryElements>(L"OnHeaderDrawQueryElements"),
};
const TPropTable TTestVirtualTree::ClassProps{nullptr, kTreeProps};

// The kind that also publishes "PaintInfoColumn" (a colour and a style)
// and "Themed".
class TTestPaintColumn : public TPersistent {
public:
    // A paint-info column with a colour and a numeric style. The themed test expects style 0
    // unskinned and 1 while skinned.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }
    int Style() const { return style_; }
    void SetStyle(int v) { style_ = v; }

private:
    TColor color_ = clBtnFace;
    int style_ = 0;
};
const TPropInfo kPaintColumnProps[] = {
    OrdProp<&TTestPaintColumn::Color, &TTestPaintColumn::SetColor>(L"Color"),
    OrdProp<&TTestPaintColumn::Style, &TTestPaintColumn::SetStyle>(L"Style"),
};
const TPropTable TTestPaintColumn::ClassProps{nullptr, kPaintColumnProps};

// Reuses the base constructor. Its table names the base table as its parent, so the base tree's
// properties remain reachable through it as well.
class TTestThemedTree : public TTestVirtualTree {
public:
    using TTestVirtualTree::TTestVirtualTree;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
    TTestPaintColumn* PaintInfoColumn() const { return column_.get(); }
    bool Themed() const { return themed_; }
    void SetThemed(bool v) { themed_ = v; }

private:
    std::unique_ptr<TTestPaintColumn> column_ = std::make_unique<TTestPaintColumn>();
    // Themed starts true; the themed test expects false while skinned and true again after
    // unhooking.
    bool themed_ = true;
};
const TPropInfo kThemedTreeProps[] = {
    ObjProp<&TTestThemedTree::PaintInfoColumn>(L"PaintInfoColumn"),
    OrdProp<&TTestThemedTree::Themed, &TTestThemedTree::SetThemed>(L"Themed"),
};
const TPropTable TTestThemedTree::ClassProps{&TTestVirtualTree::ClassProps, kThemedTreeProps};

// The control's own header handler, as an application would assign it.
constexpr TColor kOwnHeaderColor = 0x3377AA;
// Stands in for an application's header handler. It counts calls and fills the paint rectangle
// with kOwnHeaderColor, so any call would show both in the count and in the pixels.
struct OwnHeaderPainter {
    int calls = 0;
    void Draw(TPersistent*, THeaderPaintInfo& info, THeaderPaintElements) {
        ++calls;
        const UniqueBrush brush(CreateSolidBrush(kOwnHeaderColor));
        FillRect(info.TargetCanvas->Handle(), &info.PaintRectangle, brush.get());
    }
};

// ---- The fixture ----------------------------------------------------------------------------

constexpr TColor kColHeader = 0x5A8C3C, kColHeaderHot = 0x3C5A8C, kColHeaderFont = 0x20104A;
// All skin colours differ from one another and from the default colours, so a sampled pixel tells
// which state or part painted it.
constexpr TColor kTopGlyph = 0x1E90D0, kBottomGlyph = 0xD0901E;

class VirtualTreeHookTest : public testing::Test {
protected:
    // Builds one skin for the whole suite. It is written once as "Test" with the "COLHEADER"
    // section, then again as "NoHeader" after dropping that section. Only after both folders exist
    // is the manager pointed at the directory and set to "Test".
    static void SetUpTestSuite() {
        shared = std::make_unique<Shared>();
        auto& skin = shared->skin;
        skin.Set("COLHEADER", "STATES", 3);
        skin.Set("COLHEADER", "COLOR", static_cast<long long>(kColHeader));
        skin.Set("COLHEADER", "HOTCOLOR", static_cast<long long>(kColHeaderHot));
        skin.Set("COLHEADER", "FONTCOLOR", static_cast<long long>(kColHeaderFont));
        // The hot font colour equals the normal one, so the caption test finds the same colour
        // whatever the hover state.
        skin.Set("COLHEADER", "HOTFONTCOLOR", static_cast<long long>(kColHeaderFont));
        // The arrows' glyphs: solid squares of their own colours.
        for (auto [section, color] :
             {std::pair{"SCROLLBTNTOP", kTopGlyph}, std::pair{"SCROLLBTNBOTTOM", kBottomGlyph}}) {
            // Each arrow's glyph is three solid 8 x 8 images of one colour. A drawn glyph is
            // therefore exactly 64 pixels of its colour, which the sort-glyph test counts.
            skingen::MaskRequest glyph;
            glyph.imageCount = 3;
            glyph.maskType = 0;
            glyph.stateWidth = 8;
            glyph.stateHeight = 8;
            glyph.colors = {color, color, color};
            skin.AddImage(section, "GLYPHMASK", glyph);
        }
        ASSERT_TRUE(skin.WriteFolder(shared->dir / L"Test"));
        // Dropping the section after the first write leaves "Test" complete and "NoHeader" without
        // column-header data.
        skin.DropSection("COLHEADER");
        ASSERT_TRUE(skin.WriteFolder(shared->dir / L"NoHeader"));
        shared->manager->SetSkinDirectory(shared->dir.path());
        shared->manager->SetSkinName(L"Test");
    }
    static void TearDownTestSuite() { shared.reset(); }
    // Runs after the fixture's constructor, so a subclass that sets `themed` there gets the themed
    // tree. The window handle must exist before its scroll range is set and before the common data
    // is built for it.
    void SetUp() override {
        manager = shared->manager.get();
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_EQ(DefaultSkinManager, manager);
        form.reset(TCustomForm::New<TForm>(nullptr));
        form->SetBounds(0, 0, 320, 240);
        // The tree is created with the form as owner, so destroying the form in TearDown destroys
        // the tree.
        tree = themed ? new TTestThemedTree(form.get()) : new TTestVirtualTree(form.get());  // the form owns it
        tree->SetBounds(10, 10, 220, 140);
        tree->SetParent(form.get());
        tree->HandleNeeded();
        // The range is 0 to 99 with a page of 20, so the largest position is 99 - 20 + 1 = 80.
        // Dragging the thumb halfway therefore gives about 40.
        SCROLLINFO si{sizeof(si), SIF_ALL, 0, 99, 20, 0, 0};
        SetScrollInfo(tree->Handle(), SB_VERT, &si, FALSE);
        data = std::make_unique<TsCommonData>(tree, true);
    }
    // The hook is released first, while the data and window it was built on still exist; the form,
    // and with it the tree, goes last. The shared manager is set back to "Test" for the next test.
    void TearDown() override {
        hook.reset();
        data.reset();
        form.reset();
        if (manager->SkinName() != L"Test") manager->SetSkinName(L"Test");
    }
    // The hook is made for the "EDIT" section, which is the section EditColor and EditFontColor
    // read back.
    void Hook() { hook = MakeHook<TacVirtualTreeViewWnd>(tree->Handle(), data.get(), manager, L"EDIT", true); }

    // The whole window printed into a new 32-bit bitmap.
    std::unique_ptr<TBitmap> Print() {
        // The bitmap is first filled black, so any pixel nothing painted stays black. GdiFlush
        // makes sure batched drawing is done before pixels are read.
        RECT wr{};
        GetWindowRect(tree->Handle(), &wr);
        auto bmp = CreateBmp32(wr.right - wr.left, wr.bottom - wr.top);
        FillRect32(bmp.get(), RECT{0, 0, bmp->Width(), bmp->Height()}, clBlack);
        SendMessageW(tree->Handle(), WM_PRINT, reinterpret_cast<WPARAM>(bmp->Canvas()->Handle()),
                     PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        GdiFlush();
        return bmp;
    }
    // Only the low 24 bits are kept, so the byte above the colour in a 32-bit pixel does not
    // affect comparisons.
    static TColor At(TBitmap* bmp, int x, int y) { return static_cast<TColor>(bmp->Canvas()->Pixel(x, y)) & 0xFFFFFF; }
    // Counts pixels matching the colour's low 24 bits, with the rectangle's right and bottom edges
    // excluded.
    static int Count(TBitmap* bmp, const RECT& r, TColor color) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) n += At(bmp, x, y) == (color & 0xFFFFFF);
        return n;
    }
    // A point of the first column's header clear of its text and glyph.
    POINT ColumnBackground(int column = 0) {
        // x = 2 lies left of the text rectangle's 4-pixel inset in column 0; x = 82 is 2 pixels
        // into column 1, which starts at 80. y = 1 lies above the text rectangle's 2-pixel top
        // inset.
        const RECT hr = tree->HeaderRectInWindow();
        return POINT{hr.left + (column == 0 ? 2 : 82), hr.top + 1};
    }
    RECT SortGlyphArea() {
        // Covers the last 20 pixels of the 80-pixel first column (x 60 to 80) over the full header
        // height. That is 400 pixels, of which exactly the 64 glyph pixels are expected in a glyph
        // colour.
        const RECT hr = tree->HeaderRectInWindow();
        const int x = hr.left + 80 - TTestVirtualTree::kSortGlyphInset;
        return RECT{x, hr.top, x + TTestVirtualTree::kSortGlyphInset, hr.bottom};
    }
    // Indexes the manager's section data by the "EDIT" index, which must be non-negative in the
    // active skin.
    TColor EditColor() const { return manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"EDIT"))].Color; }
    TColor EditFontColor() const {
        return manager->gd[static_cast<size_t>(manager->GetSkinIndex(L"EDIT"))].FontColor.Color;
    }

    // Members are built in the order listed and destroyed in reverse, so the manager is destroyed
    // before the skin generator and the scratch directory holding the written skins.
    struct Shared {
        ScratchDir dir{L"vtreeskins"};
        mgrtest::CaughtBoxes boxes;
        skingen::SkinGenerator skin;
        std::unique_ptr<TsSkinManager> manager = std::make_unique<TsSkinManager>();
    };
    static inline std::unique_ptr<Shared> shared;
    TsSkinManager* manager = nullptr;
    TOwnedComponent<TForm> form;
    // Set by a fixture whose tree publishes "PaintInfoColumn" and "Themed".
    bool themed = false;
    TTestVirtualTree* tree = nullptr;
    std::unique_ptr<TsCommonData> data;
    THookOwner<TacVirtualTreeViewWnd> hook;
};

// Skinning sets the tree's colours and takes over its header painting;
// unskinning gives all of it back.
TEST_F(VirtualTreeHookTest, SkinningSwapsColoursAndHeaderEventsAndGivesThemBack) {
    TTestVETColors* vet = tree->VETColors();
    // The original colours are recorded before hooking so they can be compared after the hook is
    // released.
    const TColor compressed = vet->Compressed(), file = vet->File(), folder = vet->Folder();
    Hook();
    EXPECT_FALSE(hook->OwnerDraw);
    EXPECT_EQ(hook->FolderTextColor, folder);
    Print();
    // The colours are read after a print. All three are expected to equal the "EDIT" section's
    // font colour while skinned.
    for (TColor c : {vet->Compressed(), vet->File(), vet->Folder()}) EXPECT_EQ(c, EditFontColor());
    EXPECT_TRUE(tree->OnAdvancedHeaderDraw.Is<&TacVirtualTreeViewWnd::AdvancedHeaderDraw>());
    EXPECT_TRUE(tree->OnHeaderDrawQueryElements.Is<&TacVirtualTreeViewWnd::HeaderDrawQueryElements>());
    EXPECT_TRUE(tree->Header()->Options() & kHoOwnerDraw);
    ASSERT_NE(hook->PropInfo, nullptr);

    hook.reset();
    EXPECT_EQ(vet->Compressed(), compressed);
    EXPECT_EQ(vet->File(), file);
    EXPECT_EQ(vet->Folder(), folder);
    EXPECT_FALSE(tree->OnAdvancedHeaderDraw);
    EXPECT_FALSE(tree->OnHeaderDrawQueryElements);
    EXPECT_FALSE(tree->Header()->Options() & kHoOwnerDraw);
}

// A tree with its own header handler keeps it, while skinned and after: its
// header is then not skinned and "hoOwnerDraw" is not forced.
TEST_F(VirtualTreeHookTest, AnOwnHeaderHandlerIsKept) {
    OwnHeaderPainter own;
    // The handler is assigned before hooking, so the hook finds an event that is already set.
    tree->OnAdvancedHeaderDraw = TVTAdvancedHeaderPaintEvent::Of<&OwnHeaderPainter::Draw>(&own);
    Hook();
    auto bmp = Print();
    EXPECT_TRUE(tree->OnAdvancedHeaderDraw.Is<&OwnHeaderPainter::Draw>());
    EXPECT_FALSE(tree->OnHeaderDrawQueryElements);
    EXPECT_FALSE(tree->Header()->Options() & kHoOwnerDraw);
    EXPECT_EQ(own.calls, 0);
    const POINT p = ColumnBackground();
    // The header option bit stays clear, so the control's own painting does a plain fill in the
    // header's default clBtnFace.
    EXPECT_EQ(At(bmp.get(), p.x, p.y), ColorToRGB(clBtnFace) & 0xFFFFFF) << "the control's own plain header";
    hook.reset();
    EXPECT_TRUE(tree->OnAdvancedHeaderDraw.Is<&OwnHeaderPainter::Draw>());
}

// The skinned header: columns in the "COLHEADER" look by state, the empty
// part in the hook's section colour, the client below the header, the
// frame band around.
TEST_F(VirtualTreeHookTest, HeaderPaintedInTheColumnHeaderLook) {
    Hook();
    struct Case {
        int hover;
        TColor expected;
    };
    // -1 hovers no column, giving the normal colour; 0 hovers the first column, giving the hot
    // colour. In both cases the second column keeps the normal colour.
    for (Case c : {Case{-1, kColHeader}, Case{0, kColHeaderHot}}) {
        SCOPED_TRACE(c.hover);
        tree->hoverColumn = c.hover;
        auto bmp = Print();
        const POINT p = ColumnBackground();
        EXPECT_EQ(At(bmp.get(), p.x, p.y), c.expected);
        const POINT second = ColumnBackground(1);
        EXPECT_EQ(At(bmp.get(), second.x, second.y), kColHeader);
        const RECT hr = tree->HeaderRectInWindow();
        // x = 150 lies past both columns (80 + 60 = 140), in the empty part.
        EXPECT_EQ(At(bmp.get(), hr.left + 150, hr.top + 5), ColorToRGB(EditColor()) & 0xFFFFFF) << "empty part";
        // Ten rows below the header strip is inside the client area, which is filled with the
        // tree's Color(); that colour is itself expected to be the "EDIT" colour.
        EXPECT_EQ(At(bmp.get(), hr.left + 20, hr.bottom + 10), ColorToRGB(tree->Color()) & 0xFFFFFF) << "client";
        EXPECT_EQ(tree->Color(), EditColor());
    }
}

// The column's caption is written in the section's font colour inside its
// text rectangle; a column without a caption gets none.
TEST_F(VirtualTreeHookTest, ColumnCaptionsInTheSectionsFontColour) {
    Hook();
    const TColor font = kColHeaderFont;
    const RECT hr = tree->HeaderRectInWindow();
    // The first column's text rectangle {4, 2, 60, height - 2}, moved to the header strip's window
    // position.
    const RECT text{hr.left + 4, hr.top + 2, hr.left + 80 - TTestVirtualTree::kSortGlyphInset, hr.bottom - 2};
    auto bmp = Print();
    EXPECT_GT(Count(bmp.get(), text, font), 0);
    tree->Column(0)->SetText(L"");
    bmp = Print();
    EXPECT_EQ(Count(bmp.get(), text, font), 0);
}

// Ascending sort shows the bottom arrow's glyph, descending the top's.
TEST_F(VirtualTreeHookTest, SortGlyphFollowsTheSortDirection) {
    Hook();
    // Direction 0 expects the bottom arrow's glyph and 1 the top's. Each count of 64 is exactly
    // one 8 x 8 glyph, and the other glyph must be absent.
    for (int direction : {0, 1}) {
        SCOPED_TRACE(direction);
        tree->Header()->SetSortDirection(direction);
        auto bmp = Print();
        const RECT area = SortGlyphArea();
        EXPECT_EQ(Count(bmp.get(), area, direction == 0 ? kBottomGlyph : kTopGlyph), 64);
        EXPECT_EQ(Count(bmp.get(), area, direction == 0 ? kTopGlyph : kBottomGlyph), 0);
    }
    tree->sortColumn = -1;
    auto bmp = Print();
    EXPECT_EQ(Count(bmp.get(), SortGlyphArea(), kBottomGlyph), 0) << "no glyph without a sorted column";
}

// Without a "COLHEADER" section the columns take the "BUTTON" look.
TEST_F(VirtualTreeHookTest, ColumnsFallBackToTheButtonLook) {
    // TearDown sets the shared manager back to "Test" after this switch.
    manager->SetSkinName(L"NoHeader");
    ASSERT_LT(manager->GetSkinIndex(L"COLHEADER"), 0);
    const int button = manager->GetSkinIndex(L"BUTTON");
    ASSERT_GE(button, 0);
    Hook();
    auto bmp = Print();
    const RECT hr = tree->HeaderRectInWindow();
    // The button's item over the cache at the column's place, as the hook
    // paints it.
    auto expected = CreateBmp32(80, hr.bottom - hr.top);
    TCacheInfo ci;
    ci.Bmp = data->FCacheBmp.get();
    ci.Ready = true;
    PaintItemToBitmap(button, L"BUTTON", ci, 0, RECT{0, 0, 80, hr.bottom - hr.top}, POINT{0, 0}, expected.get(),
                      manager);
    const POINT p = ColumnBackground();
    EXPECT_EQ(At(bmp.get(), p.x, p.y), At(expected.get(), p.x - hr.left, p.y - hr.top));
    EXPECT_NE(At(bmp.get(), p.x, p.y), kColHeader);
}

// Dragging the skinned bar's thumb moves the tree's position with the track
// position, and the bar shows the thumb where it was dropped.
TEST_F(VirtualTreeHookTest, DraggedThumbMovesTheTreesPosition) {
    Hook();
    TacScrollBar* bar = hook->sBarVert.get();
    ASSERT_NE(bar, nullptr);
    HWND wnd = tree->Handle();
    RECT r{};
    VertScrollBarRect(hook.get(), wnd, r);
    bar->ReadScrollInfo(wnd);
    int size = 0, pos = 0;
    GetThumbMetrics(bar, r, size, pos);
    // The middle of the thumb. It is used as screen coordinates, since WM_NCLBUTTONDOWN takes
    // them, and the hit test must report the thumb before the press.
    const POINT start{(r.left + r.right) / 2, pos + size / 2};
    ASSERT_EQ(HitTestScrollBar(bar, wnd, r, start.y, start.x), kPartThumb);
    SendMessageW(wnd, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(start.x, start.y));
    ASSERT_TRUE(hook->fThumbTracking);
    const int arrow = ScrollBarMetric(bar, false, true);
    // The thumb's travel is the bar's length less both arrows and the thumb itself. Moving half of
    // it over the 0 to 80 range lands near 40, with a tolerance of 2 for rounding.
    const int travel = r.bottom - r.top - 2 * arrow - size;
    POINT to{start.x, start.y + travel / 2};
    // WM_MOUSEMOVE takes client coordinates, unlike the non-client button-down above.
    ScreenToClient(wnd, &to);
    SendMessageW(wnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    EXPECT_NEAR(tree->topPosition, 40, 2);
    EXPECT_EQ(tree->topPosition, bar->ScrollInfo.nTrackPos);
    EXPECT_EQ(bar->ScrollInfo.nPos, tree->topPosition) << "the bar's own position follows";
    SCROLLINFO si{sizeof(si), SIF_POS, 0, 0, 0, 0, 0};
    GetScrollInfo(wnd, SB_VERT, &si);
    EXPECT_EQ(si.nPos, tree->topPosition);
    SendMessageW(wnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    EXPECT_FALSE(hook->fThumbTracking);
}

class ThemedTreeHookTest : public VirtualTreeHookTest {
protected:
    // The flag is set in the constructor because it must be in place before SetUp creates the
    // tree.
    ThemedTreeHookTest() { themed = true; }
};

// A tree with a paint-info column gets the manager's colours on it and its
// header, unthemed; unskinned, the button-face look and its theme again.
TEST_F(ThemedTreeHookTest, PaintInfoColumnAndHeaderColoursAndTheme) {
    // The cast holds because this fixture's SetUp created a TTestThemedTree.
    auto* themedTree = static_cast<TTestThemedTree*>(tree);
    TTestPaintColumn* column = themedTree->PaintInfoColumn();
    Hook();
    Print();
    EXPECT_EQ(column->Color(), manager->GetGlobalColor());
    EXPECT_EQ(column->Style(), 1);
    EXPECT_EQ(tree->Header()->Color(), manager->GetActiveEditColor());
    EXPECT_EQ(tree->Header()->Font()->Color(), manager->GetGlobalFontColor());
    EXPECT_FALSE(themedTree->Themed());
    hook.reset();
    EXPECT_TRUE(themedTree->Themed());
    EXPECT_EQ(column->Color(), clBtnFace);
    EXPECT_EQ(tree->Header()->Color(), clBtnFace);
    EXPECT_EQ(tree->Header()->Font()->Color(), clBtnText);
}

// The frame's size from the styles, negative or zero.
TEST_F(VirtualTreeHookTest, BorderDimensionsFromTheStyles) {
    Hook();
    HWND wnd = tree->Handle();
    const int edge = GetSystemMetrics(SM_CXEDGE), dlg = GetSystemMetrics(SM_CXDLGFRAME);
    struct Case {
        LONG_PTR style, exStyle;
        int cx;
    };
    // The border and thick-frame bits are cleared from the current style, so each case sets only
    // its own frame bits.
    const LONG_PTR baseStyle = GetWindowLongPtrW(wnd, GWL_STYLE) & ~(WS_BORDER | WS_THICKFRAME);
    // No frame gives 0 and a plain border gives -1. A client edge subtracts SM_CXEDGE, and border,
    // thick frame and client edge together subtract 1, SM_CXDLGFRAME and SM_CXEDGE.
    for (Case c : {Case{0, 0, 0}, Case{WS_BORDER, 0, -1}, Case{0, WS_EX_CLIENTEDGE, -edge},
                   Case{WS_BORDER | WS_THICKFRAME, WS_EX_CLIENTEDGE, -1 - dlg - edge}}) {
        SetWindowLongPtrW(wnd, GWL_STYLE, baseStyle | c.style);
        SetWindowLongPtrW(wnd, GWL_EXSTYLE, c.exStyle);
        EXPECT_EQ(hook->GetBorderDimensions().cx, c.cx) << c.style << " " << c.exStyle;
    }
}

}  // namespace
