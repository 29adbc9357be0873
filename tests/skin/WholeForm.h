// A whole toolkit form for the skin library's form-wide tests and the form
// benchmark: a main menu, the form's popup menu, a frame with a child, and
// one control of every kind the control adapter hooks (the toolkit's edit,
// combo box, panel, label and the form controls' edit, and test-only
// controls over the common controls, self-painting grids and a speed button
// under the class names other libraries use), plus a track bar and an
// up-down, which no class list names. The
// form is made with its window and hidden; it may get a skin provider.
//
// The manager's class lists (ThirdLists) name every listed control while a
// WholeListsScope lives; a whole form keeps one for its own life unless
// told not to.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "skin/data/sSkinManager.h"
#include "skin/forms/ControlAdapter.h"
#include "skin/forms/sSkinProvider.h"
#include "toolkit/core/Component.h"
#include "toolkit/windows/ComboBox.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/Edit.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Label.h"
#include "toolkit/windows/Menus.h"

class TBitmap;
class TFcEdit;
class TVirtualStringTree;
namespace bartest {
class TToolBar;
class TStatusBar;
class TSpeedButton;
}  // namespace bartest
namespace buttontest {
class TButton;
class TBitBtn;
}  // namespace buttontest
namespace tabtest {
class TPageControl;
}  // namespace tabtest

namespace wholeform {

// A window control under a class name of another library, made over a
// system window class (empty: the toolkit's own window).
class TNamedControl : public TWinControl {
public:
    TNamedControl(TComponent* owner, std::wstring name, std::wstring windowClass, DWORD style = 0)
        : TWinControl(owner), name_(std::move(name)), windowClass_(std::move(windowClass)), style_(style) {}
    std::wstring ClassName() const override { return name_; }

protected:
    void CreateParams(TCreateParams& p) override;

private:
    std::wstring name_, windowClass_;
    DWORD style_;
};

// A grid under the class name of a grid of another library (the grid hook
// knows it by that name). As those grids do, it paints every cell and the
// area past the last one itself, so erasing it is never needed (the grid
// hook swallows erasing): the fixed row and column in "FixedColor" with
// their captions in the colour of "TitleFont", the other cells in the
// control's colour with their texts in its font's, lines between the cells
// in "GridLineColor". A sunken border, as a grid has by default.
class TWholeGrid : public TCustomControl {
public:
    static constexpr int kColumns = 4, kRows = 5, kColumnWidth = 48, kRowHeight = 22;

    TWholeGrid(TComponent* owner, std::wstring name);
    std::wstring ClassName() const override { return name_; }

    TColor FixedColor() const { return fixedColor_; }
    void SetFixedColor(TColor v);
    TColor GridLineColor() const { return gridLineColor_; }
    void SetGridLineColor(TColor v);
    TFont* TitleFont() const { return titleFont_.get(); }
    // A cell's rectangle in client coordinates, its line left out.
    static RECT CellRect(int column, int row);

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    void CreateParams(TCreateParams& p) override;
    void Paint() override;

private:
    std::wstring name_;
    TColor fixedColor_ = clBtnFace, gridLineColor_ = clSilver;
    std::unique_ptr<TFont> titleFont_ = std::make_unique<TFont>();
};

// The class names of the whole form's listed controls, per kind of the
// manager's lists (kinds in TacThirdKind order; some kinds name two).
const std::array<std::vector<std::wstring>, kThirdKindCount>& ListedNames();

// True when every list of the manager names the whole form's classes of its
// kind and the rules let the adapter skin them.
bool ListsNameWholeForm(const TsSkinManager* manager);

// Lists the whole form's class names in the default manager and lets the
// adapter work (srThirdParty) while it lives; the first of nested scopes
// keeps what was there and the last gives it back. Without a default
// manager it does nothing.
class WholeListsScope {
public:
    WholeListsScope();
    ~WholeListsScope();
    WholeListsScope(const WholeListsScope&) = delete;
    WholeListsScope& operator=(const WholeListsScope&) = delete;
};

// The window printed as a whole (WM_PRINT with PRF_NONCLIENT, PRF_CLIENT,
// PRF_ERASEBKGND and PRF_CHILDREN) into a new 32-bit bitmap of the window's
// size, over kPrintGround.
constexpr TColor kPrintGround = 0x030201;
std::unique_ptr<TBitmap> PrintWindowImage(HWND wnd);
// The number of pixels whose colours (alpha left out) differ between two
// bitmaps of one size (-1 when the sizes differ); first: the first of them.
int DifferentPixels(TBitmap* a, TBitmap* b, POINT* first = nullptr);
// The colour (RGB as a TColor) at (x, y) of a 32-bit bitmap; clNone outside.
TColor ColorAt(TBitmap* bmp, int x, int y);

struct WholeFormOptions {
    int width = 900, height = 640;  // the bench's form is 1280 x 800
    int left = 20, top = 20;
    TFormBorderStyle borderStyle = bsSizeable;
    bool provider = false;    // a TsSkinProvider (owned by the form, LoadInit run)
    bool listClasses = true;  // a WholeListsScope for the form's life
};

// A listed window control and the kind of list naming it.
struct ListedControl {
    TWinControl* control;
    int kind;
};

class WholeForm {
public:
    explicit WholeForm(const WholeFormOptions& options = {});
    ~WholeForm();
    WholeForm(const WholeForm&) = delete;
    WholeForm& operator=(const WholeForm&) = delete;

    // The form; null once taken.
    TForm* Form() const { return form_.get(); }
    // Hands the form (its controls, provider and lists scope) to the caller;
    // the accessors stay valid while it lives.
    TOwnedComponent<TForm> TakeForm() { return std::move(form_); }
    // The provider, when the options asked for one.
    TsSkinProvider* Provider() const { return provider_; }

    // Shows the form (Visible, as the program shows its forms) and paints it.
    void Show() const;
    // PrintWindowImage of the form.
    std::unique_ptr<TBitmap> Print() const;

    TMainMenu* MainMenu() const { return mainMenu_; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    TFrame* Frame() const { return frame_; }
    TEdit* FrameEdit() const { return frameEdit_; }

    TEdit* Edit() const { return edit_; }
    TFcEdit* FcEdit() const { return fcEdit_; }
    TComboBox* ComboBox() const { return comboBox_; }
    TPanel* Panel() const { return panel_; }
    TLabel* Label() const { return label_; }
    buttontest::TButton* Button() const { return button_; }
    buttontest::TBitBtn* BitBtn() const { return bitBtn_; }
    TWinControl* CheckBox() const { return checkBox_; }
    TWinControl* RadioButton() const { return radioButton_; }
    TWinControl* GroupBox() const { return groupBox_; }
    // Report view with a header and more rows than fit (a vertical bar).
    TWinControl* ListView() const { return listView_; }
    TWinControl* TreeView() const { return treeView_; }
    TWholeGrid* Grid() const { return grid_; }
    TWholeGrid* GridEh() const { return gridEh_; }
    TWinControl* WWEdit() const { return wwEdit_; }
    TVirtualStringTree* VirtualTree() const { return virtualTree_; }
    // Two pages, one page window.
    tabtest::TPageControl* PageControl() const { return pageControl_; }
    // More tabs than fit: its scroll arrows are an up-down child.
    TWinControl* TabControl() const { return tabControl_; }
    bartest::TToolBar* ToolBar() const { return toolBar_; }
    bartest::TStatusBar* StatusBar() const { return statusBar_; }
    bartest::TSpeedButton* SpeedButton() const { return speedButton_; }
    // Named in no list.
    TWinControl* TrackBar() const { return trackBar_; }
    TWinControl* UpDown() const { return upDown_; }

    // Every listed window control (the frame's child included) with its kind.
    std::vector<ListedControl> ListedControls() const;
    // Every window control made, listed or not (frame, pages, track bar,
    // up-down included).
    std::vector<TWinControl*> WindowControls() const;

private:
    void Build(const WholeFormOptions& options);

    TOwnedComponent<TForm> form_;
    TsSkinProvider* provider_ = nullptr;
    TMainMenu* mainMenu_ = nullptr;
    TPopupMenu* popupMenu_ = nullptr;
    TFrame* frame_ = nullptr;
    TEdit* frameEdit_ = nullptr;
    TEdit* edit_ = nullptr;
    TFcEdit* fcEdit_ = nullptr;
    TComboBox* comboBox_ = nullptr;
    TPanel* panel_ = nullptr;
    TLabel* label_ = nullptr;
    buttontest::TButton* button_ = nullptr;
    buttontest::TBitBtn* bitBtn_ = nullptr;
    TWinControl* checkBox_ = nullptr;
    TWinControl* radioButton_ = nullptr;
    TWinControl* groupBox_ = nullptr;
    TWinControl* listView_ = nullptr;
    TWinControl* treeView_ = nullptr;
    TWholeGrid* grid_ = nullptr;
    TWholeGrid* gridEh_ = nullptr;
    TWinControl* wwEdit_ = nullptr;
    TVirtualStringTree* virtualTree_ = nullptr;
    tabtest::TPageControl* pageControl_ = nullptr;
    TWinControl* pageSheet_ = nullptr;
    TWinControl* tabControl_ = nullptr;
    bartest::TToolBar* toolBar_ = nullptr;
    bartest::TStatusBar* statusBar_ = nullptr;
    bartest::TSpeedButton* speedButton_ = nullptr;
    TWinControl* trackBar_ = nullptr;
    TWinControl* upDown_ = nullptr;
};

}  // namespace wholeform
