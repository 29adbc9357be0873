// The block-mode menu: five coloured bands under a block-mode button, one
// picture drawn in code. A click on a band sets that mode through the main
// window; the menu hides on the click and when it loses activation.
#pragma once

#include <array>
#include <string>

#include "toolkit/windows/Forms.h"

class TImage;

class TfrmMenu : public TForm {
public:
    static constexpr int kBandHeight = 28;
    static constexpr int kBandCount = 5;
    static constexpr int kTextRightMargin = 19;
    static constexpr int kWidthExtra = 38;

    struct TBand {
        const wchar_t* code;
        TColor color;
        TColor shadow;
    };
    // Top to bottom, in the order of the block-mode index.
    static const std::array<TBand, kBandCount> Bands;

    explicit TfrmMenu(TComponent* owner);

    void Init() {}
    void Show_() {}
    std::wstring MenuPosToBlockMode() { return {}; }

    void UpdateMenu();
    void UpdateSize();
    void DrawMenu();
    // The band under the cursor: hides the menu and sets its mode.
    void ImgMenuClick(TObject* Sender);
    void FormDeactivate(TObject* Sender);

    // The band (1 to 5) of a point y pixels below the menu's top.
    static int RowAt(int y);
    // The font the bands are written in: the main window's mode button's.
    static std::wstring BandFontName();

    TImage* ImgMenu = nullptr;
};

extern TfrmMenu* frmMenu;
