// The drawing routines the pages and dialogs share, so that every window has
// one look: ClearType text, buttons and edit frames made from the program's
// PNG pictures, the back button of the pages, the round number badges and
// the advert block of the main window.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/ExtCtrls.h"

class TPngImage;
class TFcBmpButton;
class TFcComboBox;
class TFwBmpEdit;
class TFwBmpEditIP;

// Font of every text the helpers and most views paint.
extern std::wstring GrafFontName;
// Link colours, also the guard tile's.
extern const TColor GrafGreenColor;
extern const TColor GrafGrayColor;

// The background of the back button while hot or pressed ("BtnBack_k"):
// loaded on first use and kept until the program ends. Raises when the
// program carries no such picture.
TPngImage* BackButtonHotPicture();

// Loads the program's RCDATA picture of that name; EResNotFound when there
// is none.
std::unique_ptr<TPngImage> LoadPngResource(const std::wstring& name);

// The block mode's picture right of a mode button's caption, chosen by the
// button's tag (1 to 3, and 4 for both list modes), 5 pixels from the right
// of the paint rectangle. The main window's and the settings page's mode
// buttons draw it after their face. The four pictures are loaded on first
// use and shared; a tag outside 1..4 draws nothing.
void DrawBlockModePicture(TCanvas* canvas, const RECT& paintRect, intptr_t tag);
// What the picture takes at the button's right: the 16-pixel picture and the
// 5 pixels after it. A mode button keeps its caption out of it (Margin3).
inline constexpr int kBlockModePictureRoom = 21;

// Gives the font a new handle from its own description with ClearType-natural
// quality.
void SetFontClearType(TFont* font);
// Mixes the colour into every pixel with weight alpha / 255; the bitmap is
// 24 bits afterwards.
void BlendBitmapColor(TBitmap* bitmap, int alpha, TColor color);

// The PNG drawn with its alpha over the background colour, into bitmap.
void PngToBitmap(TPngImage* png, TBitmap* bitmap, TColor background);
// The program's picture of that name composed on the colour (raises when
// the picture is missing). Each picture is decoded once and kept for every
// later composition.
void PngResToBitmap(const std::wstring& name, TBitmap* bitmap, TColor background);
// The image's bitmap takes the image's size in one colour.
void FillImage(TImage* image, TColor color);
// The shell's icon for the path's file type (the file is not read, so a
// missing file still gets its type's icon) into the image, which is then
// shown; flags 0 large, 1 small. Without an icon the image stays empty.
void LoadFileIcon(const std::wstring& fileName, TImage* image, UINT flags);

// A bitmap button's pictures, font colour and engraved text by style name
// ("BtnDlgBlue", "BtnHelp" ...). An unknown style sets no picture.
void SkinBmpButton(TFcBmpButton* button, const std::wstring& style, TColor background, bool graveText);
// Only the empty style: the combo box's button and frame pictures.
void SkinComboBox(TFcComboBox* combo, const std::wstring& style);
// "" or "Edit", "Edit2": the unfocused frame picture of a bitmap edit.
void SkinBmpEdit(TFwBmpEdit* edit, const std::wstring& style, TColor background);
void SkinBmpEditIP(TFwBmpEditIP* edit, const std::wstring& style, TColor background);

// The "< BACK" picture in the current language; hot and pressed share one
// look, with the text where the normal one has it.
void DrawBackButton(TImage* image, bool hot, bool pressed);
// Places and draws a page's back button and gives it the click and mouse
// handlers of the origin button (below), so all back buttons behave alike.
void InitBackButton(TImage* image);
// The button whose five handlers InitBackButton hands on: the main window's
// own, hidden back button, set when that window is created.
// Places a page's back button 30 pixels from its parent's right edge; the
// pages call it at every resize, so an embedded page that was sized later
// than it was made (or re-texted while it had no size) still shows it.
void PlaceBackButton(TImage* image);

TImage* BackButtonOrigin();
void SetBackButtonOrigin(TImage* origin);

// The main window's logo over its band: background is the band's picture,
// (left, top) where the target sits on it; white in picture is transparent.
void DrawLogoImage(TImage* target, TBitmap* picture, TBitmap* background, int left, int top, bool stretch, bool pressed,
                   bool underline);
// The advert block from the first three advert rows of the current language;
// hidden when all three are empty.
void DrawAdvertBlock(TImage* image, const std::wstring& fontName);

// A round number badge: the picture's halves at the ends and its middle
// column stretched between them for numbers of two or more characters.
class TRangeNumberObj : public TObject {
public:
    TRangeNumberObj(const std::wstring& AResName, TColor AFonColor);
    ~TRangeNumberObj() override;

    // Sizes the badge and the image for the text; with ARightAlign the
    // image keeps its right edge. AFonColor has no effect (always white).
    void InitImage(TImage* AImage, const std::wstring& AText, bool ARightAlign, int AFontHeight, TColor ATextColor,
                   TColor AFonColor);
    void DrawImage(TImage* AImage);

    std::unique_ptr<TBitmap> FBMRange;
    std::unique_ptr<TBitmap> FBMBuf;  // never created
    int FFontHeight = -13;
    TColor FFonColor = clWhite;
    TColor FRangeColor = clBlack;
    TColor FTextColor = clWhite;
    std::wstring FText = L"0";
    int FTextLeft = 6;
    int FTextTop = 5;
    int FWidth = 18;
    int FHeight = 18;
};
