/*
 * Shared drawing helpers for the skinned user interface. PNG resources are decoded once into
 * SharedPngResource's cache and composed over a solid background into 24-bit bitmaps
 * (PngResToBitmap, ResetBitmap). Those bitmaps are then assigned to button slots, edit bevels and
 * TImage pictures. The back button is drawn from text plus a cached hot picture; its events are
 * copied from the one image registered with SetBackButtonOrigin. TRangeNumberObj keeps one range
 * picture, sized by InitImage and stretched around text by DrawImage. Every composing routine
 * draws into a local bitmap, releases its device context and then assigns the result to the
 * target.
 */
#include "ui/widgets/uGrafUtils.h"

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcCmboBx.h"
#include "imaging/PngImage.h"
#include "toolkit/graphics/GdiScopes.h"
#include "ui/app/StartupTimes.h"
#include "ui/app/uLang.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"

// Used by the back button and range numbers; DrawAdvertBlock takes its font name from the caller
// instead.
std::wstring GrafFontName = L"Roboto Condensed";
const TColor GrafGreenColor = RGB(90, 143, 9);
const TColor GrafGrayColor = RGB(154, 154, 154);

namespace {

// Set by SetBackButtonOrigin; InitBackButton copies its event handlers. Null means new back
// buttons get no handlers.
TImage* backButtonOrigin = nullptr;

// A 24-bit bitmap keeps the pixels the views compose exactly as drawn,
// whatever the screen's depth.
void ResetBitmap(TBitmap* bitmap, int width, int height, TColor fill) {
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    TCanvas* canvas = bitmap->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(fill);
    canvas->FillRect({0, 0, width, height});
}

// The image's bitmap and the image itself take the size.
void SizeImageTo(TImage* image, const TBitmap* bitmap) {
    image->SetBounds(image->Left(), image->Top(), bitmap->Width(), bitmap->Height());
}

// Ends with SetFontClearType, which recreates the font's handle, so it goes after every other font
// property.
void SetCanvasFont(TCanvas* canvas, const std::wstring& name, int height, TColor color, TFontStyles style = 0) {
    TFont* font = canvas->Font();
    font->SetName(name);
    font->SetHeight(height);
    font->SetColor(color);
    font->SetStyle(style);
    SetFontClearType(font);
}

}  // namespace

TPngImage* BackButtonHotPicture() {
    // Kept for the life of the program like the unit value it stands for.
    static std::unique_ptr<TPngImage> picture;
    // Loaded on the first call only.
    if (!picture) picture = LoadPngResource(L"BtnBack_k");
    return picture.get();
}

std::unique_ptr<TPngImage> LoadPngResource(const std::wstring& name) {
    const TStartupPart timed(L"artwork");
    auto png = std::make_unique<TPngImage>();
    // Reads from the running module's own resources.
    png->LoadFromResourceName(GetModuleHandleW(nullptr), name);
    return png;
}

namespace {

// The program's pictures that are composed over a background, each decoded
// once at its first use and kept for the life of the program: the pages and
// dialogs compose the same few dozen pictures over a hundred times.
TPngImage& SharedPngResource(const std::wstring& name) {
    static std::map<std::wstring, std::unique_ptr<TPngImage>> decoded;
    // operator[] inserts an empty slot for a new name. A load that throws leaves it empty, so the
    // next call tries again. Map nodes are never erased, so returned references stay valid.
    std::unique_ptr<TPngImage>& slot = decoded[name];
    if (!slot) slot = LoadPngResource(name);
    return *slot;
}

}  // namespace

void DrawBlockModePicture(TCanvas* canvas, const RECT& paintRect, intptr_t tag) {
    static std::unique_ptr<TPngImage> pictures[4];
    static bool loaded = false;
    if (!loaded) {
        // Set before loading, so a picture that failed once is not tried again.
        loaded = true;
        const wchar_t* names[] = {L"ImgBlockMode1", L"ImgBlockMode2", L"ImgBlockMode3", L"ImgBlockMode4"};
        for (int i = 0; i < 4; ++i) {
            try {
                pictures[i] = LoadPngResource(names[i]);
            } catch (const std::exception&) {
                // A program without the picture draws the button without it.
            }
        }
    }
    // Tags 1 to 3 pick pictures 0 to 2 and any tag of 4 or more picks the fourth. Tag 0 or below
    // gives -1, and nothing is drawn.
    const int index = tag >= 4 ? 3 : static_cast<int>(tag) - 1;
    if (index < 0 || !pictures[index]) return;
    TPngImage* icon = pictures[index].get();
    // Right-aligned 5 pixels inside the paint rectangle, 2 pixels from its top.
    const int x = paintRect.right - icon->Width() - 5;
    icon->Draw(canvas, {x, 2, x + icon->Width(), 2 + icon->Height()});
}

void SetFontClearType(TFont* font) {
    LOGFONTW lf = font->LogFont();
    // A copy of the current font description with ClearType natural quality; a new handle is
    // needed for the quality to apply.
    lf.lfQuality = fqClearTypeNatural;
    HFONT handle = CreateFontIndirectW(&lf);
    // If creation fails the font is left unchanged.
    if (!handle) return;
    // The colour is read before the handle changes and written back after, so the font keeps it.
    const TColor color = font->Color();
    font->SetHandle(handle);
    font->SetColor(color);
}

void BlendBitmapColor(TBitmap* bitmap, int alpha, TColor color) {
    bitmap->SetPixelFormat(pf24bit);
    const COLORREF rgb = static_cast<COLORREF>(ColorToRGB(color));
    const double a = alpha / 255.0;
    // 24-bit rows are stored blue, green, red, so the mix follows that byte order.
    const double mix[3] = {a * GetBValue(rgb), a * GetGValue(rgb), a * GetRValue(rgb)};
    for (int y = 0; y < bitmap->Height(); ++y) {
        auto* row = static_cast<uint8_t*>(bitmap->ScanLine(y));
        for (int x = 0; x < bitmap->Width() * 3; ++x) {
            // Each byte becomes a*colour + (1-a)*old: alpha 128 over white takes 0 to 128 and 100
            // to 178. Only width*3 bytes per row are touched, not the row padding.
            row[x] = static_cast<uint8_t>(std::lround(mix[x % 3] + (1 - a) * row[x]));
        }
    }
}

void PngToBitmap(TPngImage* png, TBitmap* bitmap, TColor background) {
    TBitmap composed;
    // Transparent parts of the PNG take the background colour, since the 24-bit result has no
    // alpha.
    ResetBitmap(&composed, png->Width(), png->Height(), background);
    png->Draw(composed.Canvas(), {0, 0, png->Width(), png->Height()});
    // The drawing context is released before Assign copies the bitmap.
    composed.FreeContext();
    bitmap->Assign(&composed);
}

void PngResToBitmap(const std::wstring& name, TBitmap* bitmap, TColor background) {
    PngToBitmap(&SharedPngResource(name), bitmap, background);
}

void FillImage(TImage* image, TColor color) {
    // Size comes from the image, not from its current bitmap.
    ResetBitmap(image->Picture()->Bitmap(), image->Width(), image->Height(), color);
    image->Invalidate();
}

void LoadFileIcon(const std::wstring& fileName, TImage* image, UINT flags) {
    TBitmap* bitmap = image->Picture()->Bitmap();
    // Emptied first, so a file without an icon leaves no picture of a previous file.
    bitmap->SetSize(0, 0);
    // By file attributes the shell answers from the type alone, so a rule
    // whose program is gone still shows its kind of icon.
    SHFILEINFOW info{};
    SHGetFileInfoW(fileName.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info),
                   SHGFI_ICON | SHGFI_TYPENAME | SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES | flags);
    if (!info.hIcon) return;
    // The icon handle, and below the two bitmaps GetIconInfo creates, are released when these
    // owners leave scope.
    UniqueIcon icon(info.hIcon);
    try {
        ICONINFO ii{};
        if (!GetIconInfo(icon.get(), &ii)) return;
        UniqueBitmap color(ii.hbmColor), mask(ii.hbmMask);
        BITMAP bm{};
        GetObjectW(ii.hbmMask, sizeof(bm), &bm);
        // Without a colour bitmap the mask holds the AND and XOR halves stacked, so the icon is
        // half the mask's height.
        const int w = bm.bmWidth, h = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
        // The views that show these icons are white.
        ResetBitmap(bitmap, w, h, clWhite);
        DrawIconEx(bitmap->Canvas()->Handle(), 0, 0, icon.get(), w, h, 0, nullptr, DI_NORMAL);
        bitmap->FreeContext();
        SizeImageTo(image, bitmap);
        // The image is shown only when an icon was drawn; early returns leave its visibility as it
        // was.
        image->SetVisible(true);
    } catch (const Exception&) {
        // An icon that cannot be shown leaves the picture out, nothing more.
    }
}

namespace {

// Bit flags naming the button picture slots a look fills.
enum TSlots : unsigned { kUp = 1, kHot = 2, kDown = 4, kDisabled = 8 };

struct TBmpButtonLook {
    const wchar_t* name;
    const wchar_t* picture;
    unsigned slots;
    const wchar_t* picture2;  // into the other slots of up, hot, down, disabled
    TColor fontColor;         // clNone: unchanged
    TColor graveColor;        // clNone: no engraved text
};

constexpr unsigned kUpHotDown = kUp | kHot | kDown;

// Matched by name in SkinBmpButton. Each entry names the picture, the slots it fills, an optional
// second picture, the font colour and the engraving colour.
const TBmpButtonLook kButtonStyles[] = {
    {L"BtnBlockMode1", L"BtnBlockMode1", kUpHotDown, nullptr, clNone, RGB(82, 124, 192)},
    {L"BtnBlockMode2", L"BtnBlockMode2", kUpHotDown, nullptr, clNone, RGB(84, 152, 77)},
    {L"BtnBlockMode3", L"BtnBlockMode3", kUpHotDown, nullptr, clNone, RGB(172, 88, 88)},
    {L"BtnBlockMode4", L"BtnBlockMode4", kUpHotDown, nullptr, clNone, RGB(126, 126, 126)},
    {L"BtnDlgSilver", L"BtnDlgSilver", kUpHotDown, nullptr, clBlack, clNone},
    {L"BtnDlgGray", L"BtnDlgGray", kUpHotDown, nullptr, clWhite, clNone},
    {L"BtnDlgBlue", L"BtnDlgBlue", kUpHotDown | kDisabled, nullptr, clWhite, RGB(35, 103, 199)},
    {L"BtnDlgGreen", L"BtnDlgGreen", kUpHotDown | kDisabled, nullptr, clWhite, RGB(48, 184, 10)},
    {L"BtnDlgRed", L"BtnDlgRed", kUpHotDown | kDisabled, nullptr, clWhite, RGB(220, 56, 51)},
    {L"BtnUpdate", L"BtnUpdate", kUpHotDown, nullptr, clNone, RGB(71, 166, 60)},
    {L"BtnHelp", L"BtnHelp", kUp | kDisabled, L"BtnHelpInv", clNone, clNone},
};

void SetSlots(TFcButtonBitmaps* bitmaps, unsigned slots, TBitmap* picture) {
    // Each set bit assigns the same picture to that slot.
    if (slots & kUp) bitmaps->SetUp(picture);
    if (slots & kHot) bitmaps->SetHot(picture);
    if (slots & kDown) bitmaps->SetDown(picture);
    if (slots & kDisabled) bitmaps->SetDisabled(picture);
}

}  // namespace

void SkinBmpButton(TFcBmpButton* button, const std::wstring& style, TColor background, bool graveText) {
    const TBmpButtonLook* found = nullptr;
    for (const TBmpButtonLook& s : kButtonStyles) {
        // No break, so a repeated name would resolve to its last entry; the names here are unique.
        if (style == s.name) found = &s;
    }
    if (found) {
        TBitmap picture;
        // The same TBitmap is reused for the second picture; each Set call is made before it is
        // overwritten.
        PngResToBitmap(found->picture, &picture, background);
        SetSlots(button->Bitmaps(), found->slots, &picture);
        if (found->picture2) {
            PngResToBitmap(found->picture2, &picture, background);
            // The second picture fills only those of up, hot and down that the first left out. For
            // BtnHelp (up and disabled) that is hot and down.
            SetSlots(button->Bitmaps(), kUpHotDown & ~found->slots, &picture);
        }
        if (found->fontColor != clNone) button->Font()->SetColor(found->fontColor);
        // Engraving is switched on only for looks that carry a colour. A look with clNone leaves
        // the button's setting as it was.
        if (graveText && found->graveColor != clNone) {
            button->SetGraveTextColor(found->graveColor);
            button->SetGraveText(true);
        }
    }
    // Runs for unknown styles too, so a false flag always clears the engraving.
    if (!graveText) button->SetGraveText(false);
}

void SkinComboBox(TFcComboBox* combo, const std::wstring& style) {
    // Only the default (empty) style is skinned; any other name leaves the combo box untouched.
    if (!style.empty()) return;
    combo->SetBtnSmartDraw(false);
    TBitmap picture;
    SharedPngResource(L"CB_btn").AssignTo(&picture);
    TFcButtonBitmaps* bitmaps = combo->Bitmaps();
    bitmaps->SetUp(&picture);
    bitmaps->SetHot(&picture);
    bitmaps->SetDown(&picture);
    SharedPngResource(L"CB_bevel").AssignTo(&picture);
    bitmaps->SetBevelUp(&picture);
    // The bevel is forced to 24 bits after assignment, matching the format the other composed
    // pictures use.
    bitmaps->BevelUp()->SetPixelFormat(pf24bit);
}

void SkinBmpEdit(TFwBmpEdit* edit, const std::wstring& style, TColor background) {
    // Only "", "Edit" and "Edit2" are known; "" uses the Edit picture.
    if (style != L"" && style != L"Edit" && style != L"Edit2") return;
    // Edit2 moves the inner edit 10 pixels right as well as changing the picture.
    if (style == L"Edit2") edit->SetInternalEditLeftOffset(10);
    TBitmap picture;
    PngResToBitmap(style == L"Edit2" ? L"Edit2" : L"Edit", &picture, background);
    edit->SetBmpBevel(&picture);
}

void SkinBmpEditIP(TFwBmpEditIP* edit, const std::wstring& style, TColor background) {
    // Same style rules as SkinBmpEdit but without the inner text offset.
    if (style != L"" && style != L"Edit" && style != L"Edit2") return;
    TBitmap picture;
    PngResToBitmap(style == L"Edit2" ? L"Edit2" : L"Edit", &picture, background);
    edit->SetBmpBevel(&picture);
}

void DrawBackButton(TImage* image, bool hot, bool pressed) {
    TBitmap* bitmap = image->Picture()->Bitmap();
    TBitmap composed;
    composed.SetPixelFormat(pf24bit);
    TCanvas* canvas = composed.Canvas();
    // The font is set before sizing so the text width can be measured. Example: text 40 pixels
    // wide gives a 60 by 19 button.
    SetCanvasFont(canvas, GrafFontName, -13, clWhite);
    const std::wstring text = BtnBack[CurrentLanguage];
    ResetBitmap(&composed, canvas->TextWidth(text) + 20, 19, RGB(152, 152, 152));
    // The hot picture is stretched over the whole button and drawn on top of the grey fill.
    if (hot || pressed) BackButtonHotPicture()->Draw(canvas, {0, 0, composed.Width(), composed.Height()});
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(9, 0, text);
    composed.FreeContext();
    bitmap->Assign(&composed);
    SizeImageTo(image, bitmap);
    image->Invalidate();
}

void PlaceBackButton(TImage* image) {
    if (!image || !image->Parent()) return;
    // Keeps the button 30 pixels from the parent's right client edge; call after DrawBackButton
    // has set its width.
    image->SetLeft(image->Parent()->ClientWidth() - image->Width() - 30);
}

TImage* BackButtonOrigin() { return backButtonOrigin; }

void SetBackButtonOrigin(TImage* origin) { backButtonOrigin = origin; }

void InitBackButton(TImage* image) {
    // Draws at the unpressed state, which also sizes the image to the text.
    image->SetTop(17);
    DrawBackButton(image, false, false);
    image->ControlStyle().Exclude(csCaptureMouse);
    // Every back button reacts the way the registered origin does; without an origin the handlers
    // stay as they were.
    if (TImage* origin = backButtonOrigin) {
        image->OnClick = origin->OnClick;
        image->OnMouseEnter = origin->OnMouseEnter;
        image->OnMouseLeave = origin->OnMouseLeave;
        image->OnMouseDown = origin->OnMouseDown;
        image->OnMouseUp = origin->OnMouseUp;
    }
}

void DrawLogoImage(TImage* target, TBitmap* picture, TBitmap* background, int left, int top, bool stretch, bool pressed,
                   bool underline) {
    const int w = target->Width(), h = target->Height();
    TBitmap composed;
    ResetBitmap(&composed, w, h, clWhite);
    TCanvas* canvas = composed.Canvas();
    // The band behind the logo is taken from the background at (left, top) with the target's size.
    canvas->CopyRect({0, 0, w, h}, background->Canvas(), {left, top, left + w, top + h});
    // White is the logo's see-through colour, so the band shows around it.
    TBitmap over;
    if (stretch) {
        ResetBitmap(&over, picture->Width(), picture->Height(), clWhite);
        // Stretching leaves one white row at the top and bottom, which later becomes see-through.
        over.Canvas()->StretchDraw({0, 1, picture->Width(), picture->Height() - 1}, picture);
    } else {
        over.Assign(picture);
    }
    over.FreeContext();
    over.SetTransparentColor(clWhite);
    over.SetTransparent(true);
    // Stretch fills the target; otherwise the pressed state is shown by drawing 2 pixels right and
    // down.
    if (stretch)
        canvas->StretchDraw({0, 0, w, h}, &over);
    else if (pressed)
        canvas->Draw(2, 2, &over);
    else
        canvas->Draw(0, 0, &over);
    if (underline) {
        canvas->Pen()->SetColor(RGB(193, 193, 193));
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetStyle(psSolid);
        const int dx = pressed ? 2 : 0;
        // The underline runs from x 58 to 185 at y 57 and moves with the pressed offset.
        canvas->MoveTo(58 + dx, 57 + dx);
        canvas->LineTo(185 + dx, 57 + dx);
    }
    composed.FreeContext();
    target->Picture()->Bitmap()->Assign(&composed);
    target->Invalidate();
}

void DrawAdvertBlock(TImage* image, const std::wstring& fontName) {
    // The three texts are taken in the current language.
    const std::wstring& title = AdvertTexts[0][CurrentLanguage];
    const std::wstring& line = AdvertTexts[1][CurrentLanguage];
    const std::wstring& note = AdvertTexts[2][CurrentLanguage];
    TBitmap composed;
    composed.SetPixelFormat(pf24bit);
    TCanvas* canvas = composed.Canvas();
    struct TPart {
        const std::wstring& text;
        int height;
        TColor color;
        TFontStyles style;
        SIZE size{};
    } parts[3] = {
        {title, -13, RGB(48, 128, 224), TFontStyles(fsUnderline)}, {line, -12, clBlack, 0}, {note, -9, clBlack, 0}};
    int widest = 0;
    // Each text is measured in its own font, since title, line and note differ in size and style.
    for (TPart& p : parts) {
        SetCanvasFont(canvas, fontName, p.height, p.color, p.style);
        p.size = canvas->TextExtent(p.text);
        widest = std::max(widest, static_cast<int>(p.size.cx));
    }
    int width = 113;
    // At least 113 wide, else 17 more than the widest text: a widest of 120 gives 137.
    if (widest + 17 > width) width = widest + 17;
    // The texts are right-aligned against the picture beside the band: a
    // wider band grows to the left instead of covering that picture.
    const int right = image->Left() + image->Width();
    image->SetBounds(right - width, image->Top(), width, image->Height());
    // Hidden only when all three texts are empty.
    image->SetVisible(!title.empty() || !line.empty() || !note.empty());
    const int height = image->Height();
    ResetBitmap(&composed, width, height, RGB(241, 241, 241));
    canvas->Brush()->SetStyle(bsClear);
    const int x[3] = {width - 10 - parts[0].size.cx, width - 9 - parts[1].size.cx, width - 10 - parts[2].size.cx};
    // The title is 2 from the top, the line starts 2 above the title's bottom and the note sits on
    // the bottom edge.
    const int y[3] = {2, parts[0].size.cy - 2, height - parts[2].size.cy};
    for (int i = 0; i < 3; ++i) {
        SetCanvasFont(canvas, fontName, parts[i].height, parts[i].color, parts[i].style);
        canvas->TextOut(x[i], y[i], parts[i].text);
    }
    composed.FreeContext();
    image->Picture()->Bitmap()->Assign(&composed);
    image->Invalidate();
}

// ---- TRangeNumberObj ----------------------------------------------------------

TRangeNumberObj::TRangeNumberObj(const std::wstring& AResName, TColor AFonColor) {
    FBMRange = std::make_unique<TBitmap>();
    // The range picture is composed over the given colour, and its centre pixel is kept as the
    // range colour.
    PngResToBitmap(AResName, FBMRange.get(), AFonColor);
    FRangeColor = FBMRange->Canvas()->Pixel(FBMRange->Width() / 2, FBMRange->Height() / 2);
    FBMRange->FreeContext();
}

TRangeNumberObj::~TRangeNumberObj() = default;

void TRangeNumberObj::InitImage(TImage* AImage, const std::wstring& AText, bool ARightAlign, int AFontHeight,
                                TColor ATextColor, TColor /*AFonColor*/) {
    FText = AText;
    FFontHeight = AFontHeight;
    FTextColor = ATextColor;
    // The background is white whatever colour the caller passes.
    FFonColor = clWhite;
    FHeight = FBMRange->Height();
    // Measuring zeros keeps the width and the text's place the same for
    // every number of one length.
    const std::wstring zeros(AText.size(), L'0');
    TBitmap measure(1, 1, pf24bit);
    SetCanvasFont(measure.Canvas(), GrafFontName, AFontHeight, ATextColor);
    const SIZE extent = measure.Canvas()->TextExtent(zeros);
    const int tw = extent.cx;
    // Two or more characters widen the picture by the text width less 6: a 20-wide picture with
    // text of 14 gives 28. One character keeps the picture's own width.
    FWidth = AText.size() >= 2 ? FBMRange->Width() + tw - 6 : FBMRange->Width();
    // Centred: (28 - 14) / 2 = 7.
    FTextLeft = (FWidth - tw) / 2;
    FTextTop = (FBMRange->Height() - extent.cy) / 2;
    if (AText == L"-") {
        // A lone minus is moved one pixel right and one up.
        FTextLeft += 1;
        FTextTop -= 1;
    }
    const int right = AImage->Left() + AImage->Width();
    // Right alignment keeps the image's right edge where it was and moves its left edge.
    const int left = ARightAlign ? right - FWidth : AImage->Left();
    AImage->SetBounds(left, AImage->Top(), FWidth, FBMRange->Height());
    AImage->Picture()->Bitmap()->SetSize(FWidth, FBMRange->Height());
}

void TRangeNumberObj::DrawImage(TImage* AImage) {
    const int w = AImage->Width(), h = AImage->Height();
    TBitmap composed;
    ResetBitmap(&composed, w, h, FFonColor);
    TCanvas* canvas = composed.Canvas();
    TFont* font = canvas->Font();
    // The font name is read from the range bitmap's canvas font; InitImage measured with
    // GrafFontName.
    font->SetName(FBMRange->Canvas()->Font()->Name());
    font->SetHeight(FFontHeight);
    font->SetColor(FTextColor);
    TCanvas* range = FBMRange->Canvas();
    const int rw = FBMRange->Width(), rh = FBMRange->Height();
    // A wider image splits the picture in two. The left half goes to the left end and the right
    // half to the right end. Column half-1 is stretched over the gap: rw 20 and w 28 fill 10 to 18
    // from column 9.
    if (w > rw) {
        const int half = rw / 2;
        canvas->CopyRect({0, 0, half, rh}, range, {0, 0, half, rh});
        canvas->CopyRect({w - (rw - half), 0, w, rh}, range, {half, 0, rw, rh});
        canvas->CopyRect({half, 0, w - (rw - half), rh}, range, {half - 1, 0, half, rh});
    } else {
        canvas->Draw(0, 0, FBMRange.get());
    }
    FBMRange->FreeContext();
    SetFontClearType(font);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(FTextLeft, FTextTop, FText);
    TCanvas* target = AImage->Picture()->Bitmap()->Canvas();
    // Composed apart and drawn in one step, so the image bitmap takes the finished picture.
    target->Draw(0, 0, &composed);
    AImage->Picture()->Bitmap()->FreeContext();
    AImage->Invalidate();
}
