// A form of the benchmark's frame size with twenty window children in a
// five by four grid (every other one with a graphic child, every fourth one
// skinned, printed through WM_PRINT), painted whole with PaintControlTree
// and, for comparison, with the toolkit's PaintTo.
#include "tests/skin/SnapshotBench.h"
#include "tests/skin/BenchTiming.h"

#include <windows.h>

#include <cstdio>
#include <memory>

#include "imaging/AlphaComposition.h"
#include "imaging/sMessages.h"
#include "skin/forms/WindowSnapshots.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/Forms.h"

namespace {

void Fill(HDC dc, int width, int height, COLORREF color) {
    UniqueBrush brush(CreateSolidBrush(color));
    const RECT r{0, 0, width, height};
    FillRect(dc, &r, brush.get());
}

class BenchBox : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    bool skinned = false;

    void Dispatch(TMessage& msg) override {
        if (skinned && msg.Msg == SM_SKINCMD) {
            msg.Result = HIWORD(msg.WParam) == scmIsSkinned ? 1 : 0;
            return;
        }
        if (skinned && msg.Msg == WM_PRINT) {
            Fill(reinterpret_cast<HDC>(msg.WParam), Width(), Height(), Color());
            return;
        }
        TCustomControl::Dispatch(msg);
    }

protected:
    void Paint() override { Fill(Canvas()->Handle(), Width(), Height(), Color()); }
};

class BenchDot : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override { Fill(Canvas()->Handle(), Width(), Height(), Color()); }
};

}  // namespace

bool RunSnapshotBench(int width, int height, int runs) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, width, height);
    form->SetColor(RGB(220, 220, 220));
    const int cellW = width / 5, cellH = height / 4;
    for (int i = 0; i < 20; ++i) {
        auto* box = new BenchBox(form.get());  // the form owns it
        box->SetParent(form.get());
        box->SetBounds((i % 5) * cellW + 2, (i / 5) * cellH + 2, cellW - 4, cellH - 4);
        box->SetColor(RGB(10 * i, 255 - 10 * i, 128));
        box->skinned = i % 4 == 0;
        if (i % 2 == 1) {
            auto* dot = new BenchDot(box);  // the box owns it
            dot->SetParent(box);
            dot->SetBounds(2, 2, cellW / 3, cellH / 3);
            dot->SetColor(RGB(0, 0, 10 * i));
        }
    }
    form->Handle();
    std::unique_ptr<TBitmap> bmp = CreateBmp32(width, height);
    const double tree = BestOfRuns(runs, [&] { PaintControlTree(bmp.get(), form.get(), 0, 0, nullptr); });
    const double toolkit = BestOfRuns(runs, [&] { form->PaintTo(bmp->Canvas()->Handle(), 0, 0); });
    std::wprintf(L"PaintTo(form,20 children) %.2f 1.00\nPaintControlTree(form,20 children) %.2f %.2f\n", toolkit, tree,
                 tree / toolkit);
    // The first box (skinned) was painted in its colour, RGB(0, 255, 128).
    PaintControlTree(bmp.get(), form.get(), 0, 0, nullptr);
    return (static_cast<uint32_t*>(bmp->ScanLine(3))[3] & 0x00FFFFFFu) == 0x00FF80u;
}
