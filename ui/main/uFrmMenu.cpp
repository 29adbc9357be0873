/*
 * Draws and runs the block-mode drop menu. The constructor builds a borderless form filled by one
 * image. UpdateMenu sizes the form to the widest mode text in the current language and then paints
 * every band into that image's bitmap. UpdateSize must run before DrawMenu, because DrawMenu
 * paints to the bitmap size that UpdateSize sets. A click turns the cursor's row into a band and
 * hands that band's mode code to the main window, while losing activation only hides the form.
 */
#include "ui/main/uFrmMenu.h"

#include <algorithm>

#include "common/StoreContract.h"
#include "controls/FcBmpBtn.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/ExtCtrls.h"
#include "ui/app/uLang.h"
#include "ui/main/uFrmMain.h"
#include "ui/widgets/uGrafUtils.h"

TfrmMenu* frmMenu = nullptr;

// Row i on screen is Bands[i], and ImgMenuClick indexes this array with RowAt minus one, so the
// order here is the order the user sees.
const std::array<TfrmMenu::TBand, TfrmMenu::kBandCount> TfrmMenu::Bands = {{
    {kBlockModeAsk, RGB(94, 134, 212), RGB(82, 124, 168)},
    {kBlockModeAllowAll, RGB(68, 177, 59), RGB(84, 144, 61)},
    {kBlockModeBlockAll, RGB(214, 96, 96), RGB(188, 88, 88)},
    {kBlockModeAllowListed, RGB(131, 131, 131), RGB(110, 110, 110)},
    {kBlockModeBlockListed, RGB(131, 131, 131), RGB(110, 110, 110)},
}};

namespace {

constexpr TColor kFrameColor = RGB(106, 106, 106);
constexpr int kFontHeight = 14;

// Measuring in UpdateSize and painting in DrawMenu both use this, so the measured widths match the
// drawn text; the negative height asks for character height rather than cell height.
void SetBandFont(TCanvas* canvas) {
    canvas->Font()->SetName(TfrmMenu::BandFontName());
    canvas->Font()->SetHeight(-kFontHeight);
    canvas->Font()->SetColor(clWhite);
    SetFontClearType(canvas->Font());
}

}  // namespace

TfrmMenu::TfrmMenu(TComponent* owner) : TForm(owner) {
    SetName(L"frmMenu");
    SetBorderStyle(bsNone);
    SetColor(clWhite);
    SetBounds(0, 0, 140, kBandHeight * kBandCount);
    ImgMenu = new TImage(this);
    ImgMenu->SetName(L"ImgMenu");
    ImgMenu->SetParent(this);
    ImgMenu->SetAlign(alClient);
    ImgMenu->OnClick = TNotifyEvent::Of<&TfrmMenu::ImgMenuClick>(this);
    OnDeactivate = TNotifyEvent::Of<&TfrmMenu::FormDeactivate>(this);
    UpdateMenu();
}

std::wstring TfrmMenu::BandFontName() {
    // Falls back to GrafFontName while the main window or its mode button is absent, such as when
    // the constructor's UpdateMenu runs.
    if (frmMain && frmMain->FcBtnBlockMode) return frmMain->FcBtnBlockMode->Font()->Name();
    return GrafFontName;
}

// Band index plus one, clamped: with kBandHeight 28, y = 60 gives 60 / 28 = 2, so row 3; y = 200
// gives 8, clamped to 5; y = -30 gives -1 + 1 = 0, clamped to 1.
int TfrmMenu::RowAt(int y) { return std::clamp(y / kBandHeight + 1, 1, kBandCount); }

void TfrmMenu::UpdateMenu() {
    UpdateSize();
    DrawMenu();
}

void TfrmMenu::UpdateSize() {
    TBitmap measure;
    measure.SetSize(1, 1);
    SetBandFont(measure.Canvas());
    // Width is the widest mode text in the current language plus kWidthExtra; height stays five
    // bands, 5 * 28 = 140 px.
    int width = 0;
    for (const auto& text : ModeMenuTexts)
        width = std::max(width, measure.Canvas()->TextWidth(text[CurrentLanguage]) + kWidthExtra);
    SetBounds(Left(), Top(), width, kBandHeight * kBandCount);
    // The bitmap follows the form's size, so DrawMenu paints exactly the visible area.
    ImgMenu->Picture()->Bitmap()->SetSize(Width(), Height());
}

void TfrmMenu::DrawMenu() {
    TBitmap* bitmap = ImgMenu->Picture()->Bitmap();
    TCanvas* canvas = bitmap->Canvas();
    const int width = bitmap->Width(), height = bitmap->Height();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect({0, 0, width, height});
    SetBandFont(canvas);
    for (int row = 0; row < kBandCount; ++row) {
        const TBand& band = Bands[row];
        const int top = kBandHeight * row;
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(band.color);
        canvas->FillRect({0, top, width, top + kBandHeight});
        canvas->Brush()->SetStyle(bsClear);
        const std::wstring& text = ModeMenuTexts[row][CurrentLanguage];
        // Right-aligned, kTextRightMargin px from the right edge, and 5 px below the band's top.
        const int x = width - canvas->TextWidth(text) - kTextRightMargin;
        const int y = top + 5;
        // Two shadow passes, offset up-left by 2 px and 1 px, are drawn under the white text.
        canvas->Font()->SetColor(band.shadow);
        canvas->TextOut(x - 2, y - 2, text);
        canvas->TextOut(x - 1, y - 1, text);
        canvas->Font()->SetColor(clWhite);
        canvas->TextOut(x, y, text);
    }
    // A clear brush makes Rectangle draw only the frame; the brush is then set back to solid.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetColor(kFrameColor);
    canvas->Rectangle(0, 0, width, height);
    canvas->Brush()->SetStyle(bsSolid);
    ImgMenu->Invalidate();
}

void TfrmMenu::ImgMenuClick(TObject*) {
    POINT cursor{};
    GetCursorPos(&cursor);
    // The click event carries no position, so the cursor is read at click time and turned into
    // client coordinates.
    const int row = RowAt(ScreenToClient(cursor).y);
    Hide();
    // RowAt is 1-based, so row - 1 indexes Bands.
    if (frmMain) frmMain->SetActiveBlockMode2(Bands[row - 1].code);
}

void TfrmMenu::FormDeactivate(TObject*) { Hide(); }
