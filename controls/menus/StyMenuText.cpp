// Item captions, notes and shortcut texts, drawn with GDI or through GDI+.
#include <cmath>
#include <cwctype>
#include <vector>

#include "controls/menus/StyMenuEngine.h"
#include "toolkit/graphics/Screen.h"

// Prefixed in the non-international text whenever the shortcut carries scWin.
const wchar_t* const SWinKey = L"Win+";

namespace {

// The marker is the two characters backslash and n, not a newline character.
const std::wstring kNotesMarker = L"\\n";

// Always returns at least one part: empty text gives one empty part. "Open" + marker + "Recent"
// gives ["Open", "Recent"]. A trailing marker adds an empty last part, and back-to-back markers
// give empty parts between them.
std::vector<std::wstring> SplitNotes(const std::wstring& text) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(kNotesMarker, start);
        if (at == std::wstring::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + kNotesMarker.size();
    }
}

bool ShowsNotes(IStyledMenu* menu, const std::wstring& text) {
    // Notes need a menu, its ShowNotes setting, and the marker in the text.
    return menu && menu->GetShowNotes() && text.find(kNotesMarker) != std::wstring::npos;
}

// The canvas's DC with its font (and text colour) selected.
HDC TextDc(TCanvas* canvas) {
    // Measuring an empty string is done for its side effect: it makes the canvas realise its font
    // in the DC before the raw handle is used.
    canvas->TextExtent(L"");
    HDC dc = canvas->Handle();
    // Transparent mode leaves the item background painted earlier visible behind the glyphs.
    SetBkMode(dc, TRANSPARENT);
    return dc;
}

// Only disabled items change. They use the button-shadow colour, except a selected item drawn when
// the highlight and shadow colours match, which gets the button-highlight colour so it still shows
// on the selection.
void ApplyDisabledColour(TMenuItem* item, TCanvas* canvas, TOwnerDrawState state) {
    if (item->Enabled()) return;
    const bool same = StyMenuColorToRGB(clHighlight) == StyMenuColorToRGB(clBtnShadow);
    canvas->Font()->SetColor(state.Contains(odSelected) && same ? clBtnHighlight : clBtnShadow);
}

// Applies the disabled rule first, so a GDI+ brush gets the same colour GDI text would.
TColor FontColourOf(TMenuItem* item, TCanvas* canvas, TOwnerDrawState state) {
    ApplyDisabledColour(item, canvas, state);
    return canvas->Font()->Color();
}

// Picks one of three fonts. Top items of plain menus use the root item's font with its selected or
// hover colour (clNone keeps the font's own colour). Selected items use the selected-item font,
// and all others the styler font. Each source yields the screen menu font when its UseSystemFont
// is set. Default items then gain bold on top of whichever was chosen.
void ChooseFont(TMenuItem* item, TCustomStyMenuStyler* styler, TCanvas* canvas, TOwnerDrawState state) {
    TFont* menuFont = Screen->MenuFont();
    if (IsPlainMenuTopItem(item)) {
        TRootItem* root = styler->RootItem();
        canvas->Font()->Assign(root->UseSystemFont() ? menuFont : root->Font());
        if (state.Contains(odSelected)) {
            if (root->SelectedTextColor() != clNone) canvas->Font()->SetColor(root->SelectedTextColor());
        } else if (state.Contains(odHotLight)) {
            if (root->HoverTextColor() != clNone) canvas->Font()->SetColor(root->HoverTextColor());
        }
    } else if (state.Contains(odSelected)) {
        TSelectedItem* selected = styler->SelectedItem();
        canvas->Font()->Assign(selected->UseSystemFont() ? menuFont : selected->Font());
    } else {
        canvas->Font()->Assign(styler->UseSystemFont() ? menuFont : styler->Font());
    }
    if (item->Default()) canvas->Font()->SetStyle(canvas->Font()->Style() | fsBold);
}

TFont* NotesFontFor(TCustomStyMenuStyler* styler, TOwnerDrawState state) {
    return state.Contains(odSelected) ? styler->SelectedItem()->NotesFont() : styler->NotesFont();
}

// Without notes, one DrawTextW with the caller's flags, which can update r when DT_CALCRECT is
// set.
void DrawWithGdi(TMenuItem* item, TCustomStyMenuStyler* styler, TCanvas* canvas, const std::wstring& text, UINT flags,
                 TOwnerDrawState state, RECT& r, bool notes) {
    if (!notes) {
        DrawTextW(TextDc(canvas), text.c_str(), static_cast<int>(text.size()), &r, flags);
        return;
    }
    // Keeps only DT_SINGLELINE, so alignment and DT_CALCRECT are dropped and r is not changed on
    // the notes path.
    flags &= DT_SINGLELINE;
    const auto parts = SplitNotes(text);
    RECT line = r;
    DrawTextW(TextDc(canvas), parts[0].c_str(), static_cast<int>(parts[0].size()), &line, flags);
    line = r;
    // The notes start one caption line below the top, measured with "gh" while the caption font is
    // still selected.
    line.top += canvas->TextHeight(L"gh");
    canvas->Font()->Assign(NotesFontFor(styler, state));
    // Font Assign replaced the colour, so the disabled colour is applied again for the notes font.
    ApplyDisabledColour(item, canvas, state);
    const int lineHeight = canvas->TextHeight(L"gh");
    for (size_t i = 1; i < parts.size(); ++i) {
        // A fresh copy for each note line keeps DrawTextW's changes from piling up; only line.top
        // advances.
        RECT lr = line;
        DrawTextW(TextDc(canvas), parts[i].c_str(), static_cast<int>(parts[i].size()), &lr, flags);
        line.top += lineHeight;
    }
}

// False when no GDI+ object could be made (the caller then uses GDI).
bool DrawWithGdiPlus(TMenuItem* item, TCustomStyMenuStyler* styler, TCanvas* canvas, const std::wstring& text,
                     UINT flags, TOwnerDrawState state, const RECT& r, bool notes) {
    // Every false return comes before anything is drawn, so the GDI fallback never draws the text
    // twice.
    auto graphics = GdipNew<TGPGraphics>(canvas->Handle());
    if (!graphics || graphics->Native() == nullptr) return false;
    // A family that GDI+ does not know would draw nothing at all: such text
    // goes through GDI like text without a GDI+ object.
    auto family = GdipNew<TGPFontFamily>(canvas->Font()->Name(), nullptr);
    if (!family || family->GetStatus() != Gdiplus::Ok) return false;
    // The size is taken in points from the canvas font's Size.
    auto font = GdipNew<TGPFont>(family.get(), static_cast<float>(canvas->Font()->Size()), 0, Gdiplus::UnitPoint);
    auto format = GdipNew<TGPStringFormat>(0x1000, LANG_NEUTRAL);
    auto brush = GdipNew<TGPSolidBrush>(ColorToARGB(FontColourOf(item, canvas, state)));
    if (!font || font->GetStatus() != Gdiplus::Ok || !format || !brush) return false;
    // ClearType grid fitting only for aaClearType; any other setting that reaches here gets plain
    // anti-aliasing.
    graphics->SetTextRenderingHint(styler->AntiAlias() == aaClearType ? Gdiplus::TextRenderingHintClearTypeGridFit
                                                                      : Gdiplus::TextRenderingHintAntiAlias);
    // With HotkeyPrefixShow, an '&' underlines the next character instead of being printed.
    format->SetHotkeyPrefix(Gdiplus::HotkeyPrefixShow);
    TGPRectF layout(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(RectWidth(r)),
                    static_cast<float>(RectHeight(r)));
    if (!notes) {
        format->SetLineAlignment(Gdiplus::StringAlignmentCenter);
        // Top items of plain menus are centred. DT_RIGHT, which DrawItemText also sets for
        // right-to-left menus, aligns to the far side; everything else aligns near.
        format->SetAlignment(IsPlainMenuTopItem(item) ? Gdiplus::StringAlignmentCenter
                             : (flags & DT_RIGHT)     ? Gdiplus::StringAlignmentFar
                                                      : Gdiplus::StringAlignmentNear);
        graphics->DrawString(text, static_cast<int>(text.size()), font.get(), layout, format.get(), brush.get());
        return true;
    }
    const auto parts = SplitNotes(text);
    graphics->DrawString(parts[0], static_cast<int>(parts[0].size()), font.get(), layout, format.get(), brush.get());
    // Notes start a fixed 20 units below the caption line, unlike the GDI path, which measures the
    // caption height.
    layout.Y += 20.0f;
    canvas->Font()->Assign(NotesFontFor(styler, state));
    auto notesFamily = GdipNew<TGPFontFamily>(canvas->Font()->Name(), nullptr);
    // The caption is already drawn, so a missing notes family or font returns true and only the
    // notes are skipped.
    if (!notesFamily) return true;
    auto notesFont =
        GdipNew<TGPFont>(notesFamily.get(), static_cast<float>(canvas->Font()->Size()), 0, Gdiplus::UnitPoint);
    auto notesBrush = GdipNew<TGPSolidBrush>(ColorToARGB(FontColourOf(item, canvas, state)));
    if (!notesFont || !notesBrush) return true;
    TGPRectF box;
    graphics->MeasureString(L"gh", 2, notesFont.get(), layout, format.get(), &box);
    // The notes line height is "gh" measured in the notes font and rounded to whole pixels, so
    // 13.6 becomes 14.
    const float lineHeight = static_cast<float>(std::lrint(box.Height));
    for (size_t i = 1; i < parts.size(); ++i) {
        graphics->DrawString(parts[i], static_cast<int>(parts[i].size()), notesFont.get(), layout, format.get(),
                             notesBrush.get());
        layout.Y += lineHeight;
    }
    return true;
}

}  // namespace

// With notes shown, only the caption part before the first marker is returned; otherwise the whole
// caption, marker and all.
std::wstring CaptionLine(TMenuItem* item) {
    const std::wstring& caption = item->Caption();
    IStyledMenu* menu = ItemMenuIntf(item);
    if (!menu || !menu->GetShowNotes()) return caption;
    const size_t at = caption.find(kNotesMarker);
    return at == std::wstring::npos ? caption : caption.substr(0, at);
}

// text is taken by value because a space may be appended to it.
void DrawItemText(TMenuItem* item, TCanvas* canvas, std::wstring text, UINT flags, TOwnerDrawState state, RECT& r) {
    TMenu* menu = item->GetParentMenu();
    if (menu && menu->IsRightToLeft()) flags |= DT_RIGHT | DT_RTLREADING;
    // When measuring, empty text or a lone "&" (a prefix that draws nothing) gets a space so there
    // is a character to measure.
    if ((flags & DT_CALCRECT) && (text.empty() || text == L"&")) text += L" ";
    canvas->Brush()->SetStyle(bsClear);
    IStyledMenu* intf = ItemMenuIntf(item);
    TCustomStyMenuStyler* styler = intf ? intf->GetCurrentMenuStyler() : nullptr;
    // Without a styler the text goes through plain GDI with whatever font the canvas already has.
    if (!styler) {
        DrawTextW(TextDc(canvas), text.c_str(), static_cast<int>(text.size()), &r, flags);
        return;
    }
    ChooseFont(item, styler, canvas, state);
    // Applied after ChooseFont, which may set the colour, so the disabled colour wins.
    ApplyDisabledColour(item, canvas, state);
    const bool notes = ShowsNotes(intf, text);
    // GDI+ is tried only when anti-aliasing is on; a false return falls through to GDI.
    if (styler->AntiAlias() != aaNone && DrawWithGdiPlus(item, styler, canvas, text, flags, state, r, notes)) return;
    DrawWithGdi(item, styler, canvas, text, flags, state, r, notes);
}

namespace {

// Builds the key-name parameter with the scan code in bits 16 to 23. Bit 24, the extended-key
// flag, is set for every key except backspace, enter, shift, control and alt.
std::wstring NormalisedKeyName(UINT key) {
    LONG scan = static_cast<LONG>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    if (key != VK_BACK && key != VK_RETURN && key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) scan |= 0x1000000;
    wchar_t buffer[256]{};
    const int n = GetKeyNameTextW(scan, buffer, 256);
    // A failed lookup (n of 0) gives an empty name.
    std::wstring name(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    // Every character after the first is lowercased, so a name reported as "DELETE" becomes
    // "Delete". The first letter after '(' is then raised again.
    for (size_t i = 1; i < name.size(); ++i) name[i] = static_cast<wchar_t>(std::towlower(name[i]));
    const size_t paren = name.find(L'(');
    if (paren != std::wstring::npos && paren + 1 < name.size())
        name[paren + 1] = static_cast<wchar_t>(std::towupper(name[paren + 1]));
    return name;
}

}  // namespace

// Without international mode, the library text of the shortcut with scWin masked off is used, and
// "Win+" is prefixed when scWin was set. Otherwise the low byte is the key. Each modifier is
// prepended in turn, so Ctrl+Shift+F5 reads as the control name, "+", the shift name, "+F5".
std::wstring ShortCutText(TShortCut shortCut, bool international) {
    if (!international) {
        std::wstring text = ShortCutToText(static_cast<TShortCut>(shortCut & ~scWin));
        return (shortCut & scWin) ? SWinKey + text : text;
    }
    const UINT key = shortCut & 0xFF;
    // Virtual keys 112 to 135 are F1 to F24 (112 gives "F1"); other keys use the layout's own key
    // name.
    std::wstring text = key >= 112 && key <= 135 ? L"F" + std::to_wstring(key - 111) : NormalisedKeyName(key);
    if (shortCut & scShift) text = NormalisedKeyName(VK_SHIFT) + L"+" + text;
    if (shortCut & scCtrl) text = NormalisedKeyName(VK_CONTROL) + L"+" + text;
    if (shortCut & scAlt) text = NormalisedKeyName(VK_MENU) + L"+" + text;
    return text;
}
