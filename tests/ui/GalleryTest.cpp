// The gallery: the drawing helpers, the bitmap edits, the chart frames and
// the shadow placed on forms on the test display, read back from the screen
// and written as PNG files (gallery_*.png in the working folder) for a person
// to look at. The checks are only that each piece is there; the tests of each
// unit pin the details.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/forms/FcBmpBtn.h"
#include "controls/forms/FcCmboBx.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Forms.h"
#include "ui/app/uLang.h"
#include "ui/widgets/FwBmpEdit.h"
#include "ui/widgets/FwBmpEditIP.h"
#include "ui/widgets/uFrChart.h"
#include "ui/widgets/uFrmShaddow.h"
#include "ui/widgets/uGrafUtils.h"

namespace {

// The screen under the window's rectangle, grown by margin on every side.
bool Capture(HWND window, const std::wstring& file, int margin = 0) {
    RECT r{};
    GetWindowRect(window, &r);
    InflateRect(&r, margin, margin);
    const int w = r.right - r.left, h = r.bottom - r.top;
    TestDib dib(w, h, RGB(1, 2, 3));
    HDC screen = GetDC(nullptr);
    BitBlt(dib.dc, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    return pngwrite::Write(file, dib.bits, w, h);
}

// The ink of a dark text on white in a picture: how much there is (the sum
// of each pixel's darkness, so that smoothed edges count in part) and the
// height of the rows that hold it.
struct Ink {
    double mass = 0;
    int height = 0;
};
Ink InkIn(const TestDib& dib) {
    GdiFlush();
    Ink ink;
    int top = dib.height, bottom = 0;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x) {
            const uint32_t v = dib.bits[y * dib.width + x];
            const int darkness = 765 - static_cast<int>(((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF));
            if (darkness < 60) continue;  // background
            ink.mass += darkness;
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
        }
    ink.height = std::max(0, bottom - top);
    return ink;
}

// An edit's text as the edit prints it (WM_PRINT into a white picture of its
// client area), less what its parents cut off, and the same text written
// whole in the edit's font and colour. A text cut at an edge, by the edit or
// by the control it lies in, shows less ink than the whole one, however wide
// the margins are; the edit may space the characters a pixel otherwise,
// which moves ink but does not lessen it.
struct TextInk {
    Ink shown, whole;
};
TextInk InkOf(HWND edit) {
    RECT client{};
    GetClientRect(edit, &client);
    TestDib shown(client.right, client.bottom, RGB(255, 255, 255));
    SendMessageW(edit, WM_PRINT, reinterpret_cast<WPARAM>(shown.dc), PRF_CLIENT | PRF_ERASEBKGND);
    // Only what the parents let through is seen: the part of the edit
    // outside any parent's client area is blanked.
    RECT visible = client;
    MapWindowPoints(edit, nullptr, reinterpret_cast<POINT*>(&visible), 2);
    for (HWND parent = GetParent(edit); parent; parent = GetParent(parent)) {
        RECT area{};
        GetClientRect(parent, &area);
        MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&area), 2);
        IntersectRect(&visible, &visible, &area);
    }
    MapWindowPoints(nullptr, edit, reinterpret_cast<POINT*>(&visible), 2);
    if (visible.right <= visible.left || visible.bottom <= visible.top) visible = {};
    const RECT bands[] = {{0, 0, client.right, visible.top},
                          {0, visible.bottom, client.right, client.bottom},
                          {0, visible.top, visible.left, visible.bottom},
                          {visible.right, visible.top, client.right, visible.bottom}};
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top)
            FillRect(shown.dc, &band, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    GdiFlush();
    // The edit's colour: the darkest it printed.
    uint32_t darkest = 0xFFFFFF;
    const auto weight = [](uint32_t v) { return ((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF); };
    for (int i = 0; i < shown.width * shown.height; ++i)
        if (weight(shown.bits[i] & 0xFFFFFF) < weight(darkest)) darkest = shown.bits[i] & 0xFFFFFF;
    wchar_t text[64] = {};
    GetWindowTextW(edit, text, 64);
    TestDib whole(400, 100, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(whole.dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
    SetTextColor(whole.dc, RGB((darkest >> 16) & 0xFF, (darkest >> 8) & 0xFF, darkest & 0xFF));
    SetBkMode(whole.dc, TRANSPARENT);
    TextOutW(whole.dc, 20, 20, text, static_cast<int>(wcslen(text)));
    SelectObject(whole.dc, old);
    return {InkIn(shown), InkIn(whole)};
}

// The shadow's premultiplied picture composed over white, with the screen
// image of its target window pasted where the window lies in the band.
bool WriteShadowPicture(TBitmap* premultiplied, HWND target, int margin, const std::wstring& file) {
    const int w = premultiplied->Width(), h = premultiplied->Height();
    const std::vector<Pixel32> pixels = premultiplied->ReadPixels();
    std::vector<uint32_t> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Pixel32 p = pixels[i];  // 0xAARRGGBB, colours multiplied by alpha
        const int keep = 255 - static_cast<int>(p >> 24);
        const uint32_t r = ((p >> 16) & 0xFF) + 255 * keep / 255;
        const uint32_t g = ((p >> 8) & 0xFF) + 255 * keep / 255;
        const uint32_t b = (p & 0xFF) + 255 * keep / 255;
        out[i] = (r << 16) | (g << 8) | b;
    }
    RECT r{};
    GetWindowRect(target, &r);
    const int tw = r.right - r.left, th = r.bottom - r.top;
    TestDib window(tw, th);
    HDC screen = GetDC(nullptr);
    BitBlt(window.dc, 0, 0, tw, th, screen, r.left, r.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    GdiFlush();
    for (int y = 0; y < th && y + margin < h; ++y)
        for (int x = 0; x < tw && x + margin < w; ++x) out[(y + margin) * w + x + margin] = window.bits[y * tw + x];
    return pngwrite::Write(file, out.data(), w, h);
}

// A picture whose black pixels are see-through, put over the form's white as
// the statistics legend puts it over its chart.
void KeyOutBlack(TImage* image) {
    TBitmap* picture = image->Picture()->Bitmap();
    const int w = picture->Width(), h = picture->Height();
    TBitmap badge(w, h, pf24bit);
    BitBlt(badge.Canvas()->Handle(), 0, 0, w, h, picture->Canvas()->Handle(), 0, 0, SRCCOPY);
    picture->Canvas()->Brush()->SetColor(clWhite);
    picture->Canvas()->FillRect({0, 0, w, h});
    TransparentBlt(picture->Canvas()->Handle(), 0, 0, w, h, badge.Canvas()->Handle(), 0, 0, w, h, RGB(0, 0, 0));
    picture->FreeContext();
    badge.FreeContext();
    image->Invalidate();
}

struct Gallery : ::testing::Test {
    TForm* form = TCustomForm::New<TForm>(nullptr);
    int savedLanguage = CurrentLanguage;
    TFormatSettings savedFormat = FormatSettings;
    void SetUp() override {
        FormatSettings.DecimalSeparator = L'.';
        form->SetBorderStyle(bsNone);
        form->SetColor(clWhite);
    }
    void TearDown() override {
        form->Free();
        CurrentLanguage = savedLanguage;
        FormatSettings = savedFormat;
    }
    TImage* NewImage(int left, int top) {
        auto* image = new TImage(form);
        image->SetBounds(left, top, 18, 18);
        image->SetParent(form);
        return image;
    }
    TLabel* NewLabel(int left, int top, const std::wstring& text) {
        auto* label = new TLabel(form);
        label->SetParent(form);
        label->SetLeft(left);
        label->SetTop(top);
        label->SetCaption(text);
        label->Font()->SetColor(RGB(110, 110, 110));
        return label;
    }
    void ShowAt(int width, int height) {
        form->SetBounds(20, 20, width, height);
        form->Show();
        Pump(150);
        form->Repaint();
        Pump(50);
    }
};

TEST_F(Gallery, BadgesBackButtonsAndSkinnedButtons) {
    const wchar_t* badges[] = {L"RoundGray", L"RoundGreen", L"RoundGreen3", L"RoundRed", L"RoundGreen2", L"RoundRed2"};
    const wchar_t* texts[] = {L"0", L"7", L"12", L"-"};
    std::vector<std::unique_ptr<TRangeNumberObj>> painters;
    std::vector<TImage*> keyed;
    int y = 12;
    for (const wchar_t* name : badges) {
        NewLabel(12, y + 2, name);
        painters.push_back(std::make_unique<TRangeNumberObj>(name, clWhite));
        // The legend badges carry no alpha: their corners are black, which the
        // statistics page keys out over its chart. Shown here the same way.
        const bool legend = std::wstring(name).back() == L'2';
        int right = 150;
        for (const wchar_t* text : texts) {
            TImage* image = NewImage(right - 18, y);
            painters.back()->InitImage(image, text, true, -13, clWhite, clWhite);
            painters.back()->DrawImage(image);
            if (legend) {
                KeyOutBlack(image);
                keyed.push_back(image);
            }
            EXPECT_EQ(image->Left() + image->Width(), right);
            right += 46;
        }
        y += 26;
    }

    // The back button: English and Russian, normal and hot.
    y += 8;
    for (int language : {0, 1}) {
        CurrentLanguage = language;
        NewLabel(12, y + 3, language ? L"Russian" : L"English");
        TImage* normal = NewImage(90, y);
        DrawBackButton(normal, false, false);
        TImage* hot = NewImage(90 + normal->Width() + 20, y);
        DrawBackButton(hot, true, false);
        EXPECT_EQ(hot->Width(), normal->Width());
        y += 28;
    }
    CurrentLanguage = 0;

    // Dialog buttons with their captions, engraved where the style has it.
    y += 8;
    struct Btn {
        const wchar_t* style;
        const wchar_t* caption;
        int width, height;
    } buttons[] = {{L"BtnDlgGreen", L"Add", 105, 25},        {L"BtnDlgBlue", L"Edit", 105, 25},
                   {L"BtnDlgRed", L"Delete", 105, 25},       {L"BtnDlgSilver", L"Refresh", 80, 26},
                   {L"BtnDlgGray", L"Cancel", 80, 26},       {L"BtnUpdate", L"UPDATE", 106, 31},
                   {L"BtnBlockMode1", L"TRAINING", 138, 32}, {L"BtnHelp", L"", 19, 19}};
    int x = 12;
    for (const Btn& b : buttons) {
        if (x + b.width > 470) {
            x = 12;
            y += 40;
        }
        auto* button = new TFcBmpButton(form);
        button->SetParent(form);
        button->SetButtonSize(bszSmartScale);
        button->SetSmartBorderWidth(12);
        button->Font()->SetName(GrafFontName);
        button->Font()->SetHeight(-14);
        button->Font()->SetColor(clWhite);  // as the pages set their captions
        SkinBmpButton(button, b.style, clWhite, true);
        SetFontClearType(button->Font());
        button->SetCaption(b.caption);
        button->SetBounds(x, y, b.width, b.height);
        x += b.width + 12;
    }
    y += 44;

    // The advert block of the main window's bottom band.
    AdvertTexts = DefaultAdvertTexts();
    auto* advert = new TImage(form);
    advert->SetParent(form);
    advert->SetBounds(12, y, 113, 60);
    DrawAdvertBlock(advert, GrafFontName);
    auto* combo = new TFcComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(advert->Left() + advert->Width() + 30, y + 4, 149, 22);
    SkinComboBox(combo, L"");
    combo->Items()->Add(L"English");
    combo->Items()->Add(L"Russian");
    combo->SetItemIndex(0);
    y += 72;

    ShowAt(480, y);
    EXPECT_TRUE(Capture(form->Handle(), L"gallery_badges_buttons.png"));
    // No opaque black square behind a badge: its corners show the form.
    HDC screen = GetDC(nullptr);
    for (TImage* image : keyed) {
        const POINT corner = image->ClientToScreen({0, 0});
        EXPECT_EQ(RGB(255, 255, 255), GetPixel(screen, corner.x, corner.y)) << image->Top();
    }
    ReleaseDC(nullptr, screen);
}

TEST_F(Gallery, BitmapEditsFocusedAndUnfocused) {
    auto* edit = new TFwBmpEdit(form);
    edit->SetParent(form);
    edit->SetBounds(12, 30, 287, 34);
    SkinBmpEdit(edit, L"Edit2", clWhite);
    TBitmap focused;
    PngResToBitmap(L"Edit2", &focused, clWhite);
    BlendBitmapColor(&focused, 60, GrafGreenColor);
    edit->SetBmpBevelFocused(&focused);
    TBitmap glyph;
    PngResToBitmap(L"ImgFind", &glyph, clWhite);
    edit->SetInternalEditLeftOffset(9);
    edit->SetLeftGlyph(&glyph);
    edit->Edit()->SetText(L"svchost.exe");

    // The address fields as the rule dialogs have them: their size, frame
    // and font, the same frame when focused; one with the widest octets.
    const wchar_t* addresses[][4] = {{L"192", L"168", L"0", L"10"}, {L"255", L"255", L"255", L"255"}};
    std::vector<TFwBmpEditIP*> fields;
    for (int i = 0; i < 2; ++i) {
        auto* ip = new TFwBmpEditIP(form);
        ip->SetParent(form);
        ip->Font()->SetName(GrafFontName);
        ip->Font()->SetHeight(-14);
        ip->SetBounds(12 + i * 215, 100, 200, 34);
        SkinBmpEditIP(ip, L"Edit2", clWhite);  // no focused frame, as in the dialogs
        for (int octet = 0; octet < 4; ++octet) ip->EditIP(octet)->SetText(addresses[i][octet]);
        fields.push_back(ip);
    }
    TFwBmpEditIP* ip = fields[0];

    NewLabel(12, 12, L"Search edit");
    NewLabel(12, 82, L"Address edit");
    ShowAt(440, 150);
    // No text cut at an edge: each octet (and the search text) shows as much
    // ink as the same text written whole.
    std::vector<HWND> edits{edit->Edit()->Handle()};
    for (TFwBmpEditIP* field : fields)
        for (int octet = 0; octet < 4; ++octet) edits.push_back(field->EditIP(octet)->Handle());
    for (HWND e : edits) {
        wchar_t text[64] = {};
        GetWindowTextW(e, text, 64);
        const TextInk ink = InkOf(e);
        EXPECT_GT(ink.whole.mass, 0) << text;
        EXPECT_GE(ink.shown.mass, 0.9 * ink.whole.mass) << "\"" << text << "\" cut at a side";
        EXPECT_GE(ink.shown.height, ink.whole.height) << "\"" << text << "\" cut at the top or bottom";
    }
    SetForegroundWindow(form->Handle());
    edit->Edit()->SetFocus();
    Pump(100);
    form->Repaint();
    Pump(50);
    EXPECT_TRUE(edit->IsActive());
    EXPECT_TRUE(Capture(form->Handle(), L"gallery_edits_search_focused.png"));
    ip->EditIP(2)->SetFocus();
    Pump(100);
    form->Repaint();
    Pump(50);
    EXPECT_TRUE(ip->IsActive());
    EXPECT_TRUE(Capture(form->Handle(), L"gallery_edits_address_focused.png"));
}

TEST_F(Gallery, GreenAndRedChartFrames) {
    auto* green = new TFrChart(form);
    green->SetBounds(20, 10, 710, 56);
    green->SetParent(form);
    auto* red = new TFrChart(form);
    red->SetBounds(20, 80, 710, 56);
    red->SetParent(form);
    red->SetColorsFirstSeries(static_cast<TColor>(RGB(255, 0, 48)), static_cast<TColor>(RGB(170, 0, 0)));
    TChartGradient& g = red->srFirst->Gradient();
    g.MidColor = static_cast<TColor>(RGB(255, 0, 48));
    g.SubGradient = {true, static_cast<TColor>(RGB(255, 0, 48)), clWhite, 24};
    std::vector<double> in, out;
    for (int i = 0; i < 60; ++i) {
        in.push_back(1200 + 1400 * ((i * 7) % 11) / 10.0 + (i > 40 ? 1500 : 0));
        out.push_back(600 + 35.0 * i);
    }
    green->SetArrayValues(in, out);
    red->SetArrayValues(out, in);
    ShowAt(750, 146);
    EXPECT_FALSE(green->LbValY3->Caption().empty());
    EXPECT_FALSE(red->LbValY3->Caption().empty());
    EXPECT_TRUE(Capture(form->Handle(), L"gallery_charts.png"));
}

TEST_F(Gallery, WindowWithItsShadow) {
    form->SetColor(RGB(245, 245, 245));
    NewLabel(20, 20, L"A borderless window with its shadow");
    form->SetBounds(60, 60, 300, 160);
    auto* shadow = TCustomForm::New<TFrmShaddow>(form, L"shadow", false, false, true);
    form->Show();
    SetForegroundWindow(form->Handle());
    Pump(200);
    ASSERT_TRUE(IsWindowVisible(shadow->Handle()));
    // The test display shows no layered window's alpha, so the picture is
    // the shadow's own premultiplied bitmap with the window laid into it.
    const RECT band = shadow->BoundsRect();
    EXPECT_EQ(band.right - band.left, 300 + 2 * TFrmShaddow::kSideMargin);
    EXPECT_TRUE(
        WriteShadowPicture(shadow->WorkBitmap(), form->Handle(), TFrmShaddow::kSideMargin, L"gallery_shadow.png"));
}

}  // namespace
