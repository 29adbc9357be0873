/*
 * Converts colours between RGB and hue, saturation and lightness bytes on a 0..240 scale, and
 * derives darker, lighter and similar colours from that. It also reads visual-style part colours
 * and the theme's colour scheme, and picks gradient and frame colours by style. The conversions
 * throw ERangeError through ToByte rather than wrap when a channel leaves 0..255.
 */
#include "controls/forms/FcColors.h"

#include <algorithm>
#include <cmath>

#include "toolkit/core/Registry.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Themes.h"

TThemeColorScheme ThemeColorScheme = tcsBlue;

namespace {

struct SchemeColors {
    TColor start, stop, frame;
};
// One row per TThemeColorScheme in the enum's order, since GradientStyleColors and
// GradientStyleFrameColor index it with ThemeColorScheme.
constexpr SchemeColors kSchemeColors[] = {
    {0x00FFEFE3, 0x00EABB99, 0x00BF7F57},
    {0x00EDFFFF, 0x0092C7B8, 0x0077A17F},
    {0x00FFF9F9, 0x00D0BCBD, 0x00B19F9F},
};

// Throws instead of truncating, so a value outside 0..255 fails rather than wrapping to another
// colour.
BYTE ToByte(int64_t v) {
    if (v < 0 || v > 255) throw ERangeError(L"Range check error");
    return static_cast<BYTE>(v);
}

}  // namespace

void ColorToHueSatLight(TColor color, BYTE& h, BYTE& s, BYTE& l) {
    const TColor rgb = ColorToRGB(color);
    // TColor keeps red in the low byte, then green, then blue.
    const double r = (rgb & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = ((rgb >> 16) & 0xFF) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double light = (mx + mn) / 2;
    double hue = 0, sat = 0;
    if (mx != mn) {
        const double d = mx - mn;
        // Example: pure red gives r 1, g 0, b 0, so light is 0.5, sat is 1 / (2 - 1 - 0) = 1 and
        // hue is (0 - 0) / 1 = 0, ending as h 0, s 240, l 120.
        sat = light < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (r == mx)
            hue = (g - b) / d;
        else if (g == mx)
            hue = 2 + (b - r) / d;
        else
            hue = 4 + (r - g) / d;
        // Hue so far runs from -1 to 5 in sixths of the wheel; dividing by 6 and adding 1 to
        // negatives brings it into 0..1.
        hue /= 6;
        if (hue < 0) hue += 1;
    }
    h = ToByte(Round(hue * 240));
    s = ToByte(Round(sat * 240));
    l = ToByte(Round(light * 240));
}

TColor HueSatLightToColor(BYTE hb, BYTE sb, BYTE lb) {
    // The hue is divided by 239 on the way back, as the colour dialogs'
    // arithmetic this mirrors always did.
    const double h = hb / 239.0, s = sb / 240.0, l = lb / 240.0;
    const double m2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
    // Only lightness 0 gets here, returning black without the sextant arithmetic.
    if (m2 <= 0) return 0;
    const double m1 = 2 * l - m2;
    const double h6 = h * 6;
    // Example: h 0, s 240, l 120 gives m2 1, m1 0 and sextant 0, so r 1, g 0, b 0, which is pure
    // red again. Hue 239 gives h6 = 6, which falls to the default case with f 0 and yields the
    // same colour as hue 0.
    const int sextant = static_cast<int>(h6);
    const double f = h6 - sextant;
    const double rise = m1 + (m2 - m1) * f, fall = m2 - (m2 - m1) * f;
    double r, g, b;
    switch (sextant) {
        case 1: r = fall, g = m2, b = m1; break;
        case 2: r = m1, g = m2, b = rise; break;
        case 3: r = m1, g = fall, b = m2; break;
        case 4: r = rise, g = m1, b = m2; break;
        case 5: r = m2, g = m1, b = fall; break;
        default: r = m2, g = rise, b = m1; break;
    }
    // Lightness bytes above 240 can push m2 past 1, so channels are capped at 1 before scaling.
    auto channel = [](double v) { return ToByte(Round(std::min(v, 1.0) * 255)); };
    return channel(r) | (channel(g) << 8) | (channel(b) << 16);
}

TColor DarkenColor(TColor color, BYTE amount) {
    BYTE h, s, l;
    ColorToHueSatLight(color, h, s, l);
    // The subtraction is done in int and floored at 0, so a large amount gives lightness 0, which
    // is black.
    return HueSatLightToColor(h, s, static_cast<BYTE>(std::max(l - amount, 0)));
}

TColor LightenColor(TColor color, BYTE amount) {
    BYTE h, s, l;
    ColorToHueSatLight(color, h, s, l);
    // Capped at 255, above the 240 scale; the channel cap in HueSatLightToColor absorbs the
    // excess.
    return HueSatLightToColor(h, s, static_cast<BYTE>(std::min(l + amount, 255)));
}

TColor ShiftColorLightness(TColor color, int amount) {
    // A larger shift gives the same colour, since lightness saturates; an
    // unchecked panel setting must not fail every paint.
    amount = std::clamp(amount, -255, 255);
    if (amount > 0) return LightenColor(color, static_cast<BYTE>(amount));
    if (amount < 0) return DarkenColor(color, static_cast<BYTE>(-amount));
    return color;
}

bool ColorsAreClose(TColor a, TColor b) {
    BYTE ha, sa, la, hb, sb, lb;
    ColorToHueSatLight(a, ha, sa, la);
    ColorToHueSatLight(b, hb, sb, lb);
    // The bytes are promoted to int before subtracting, so the difference is signed. Hue is
    // compared linearly, so hues near 0 and near 240 count as far apart.
    return std::abs(ha - hb) < 20 && std::abs(la - lb) < 60;
}

TColor ThemePartColor(BYTE kind) {
    if (!ThemeServices().ThemesEnabled()) return clBtnFace;
    struct Part {
        const wchar_t* cls;
        int part, state, prop;
    };
    static const Part kParts[] = {
        {L"EDIT", 0, 0, 3801},        {L"EXPLORERBAR", 5, 0, 3803}, {L"EXPLORERBAR", 9, 0, 3803},
        {L"EXPLORERBAR", 5, 0, 3802}, {L"EXPLORERBAR", 0, 0, 3810}, {L"EXPLORERBAR", 12, 0, 3802},
        {L"BUTTON", 4, 1, 3803},      {L"SPIN", 0, 0, 3801},
    };
    // Kinds beyond the table give white, but only with themes on; without themes every kind gives
    // clBtnFace.
    if (kind > 7) return clWhite;
    const Part& p = kParts[kind];
    TColor c = clBtnShadow;  // what callers get when the theme lacks the colour
    ThemeServices().GetThemeColor(p.cls, p.part, p.state, p.prop, c);
    return c;
}

TThemeColorScheme ReadThemeColorScheme() {
    TRegistry reg(KEY_READ);
    // The current user, or the scratch root tests give the ini-style registry.
    reg.SetRootKey(TRegIniFile::DefaultRoot());
    std::wstring name;
    // If the key does not open, no name is read and the result is tcsBlue; the name is upper-cased
    // so any case matches.
    if (reg.OpenKeyReadOnly(L"\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager"))
        name = UpperCase(reg.ReadString(L"ColorName"));
    if (name == L"HOMESTEAD") return tcsOlive;
    if (name == L"METALLIC") return tcsSilver;
    return tcsBlue;
}

void GradientStyleColors(TFcGradientColorStyle style, TColor& startColor, TColor& stopColor) {
    if (style == gcsMSOffice && ThemeServices().ThemesEnabled()) {
        startColor = kSchemeColors[ThemeColorScheme].start;
        stopColor = kSchemeColors[ThemeColorScheme].stop;
    } else {
        startColor = clWindow;
        // Without the Office style or without themes, the gradient runs from the window colour to
        // a button face darkened by 10.
        stopColor = DarkenColor(clBtnFace, 10);
    }
}

TColor GradientStyleFrameColor(TFcGradientColorStyle style) {
    if (style == gcsMSOffice && ThemeServices().ThemesEnabled()) return kSchemeColors[ThemeColorScheme].frame;
    return LightenColor(clBtnShadow, 30);
}
