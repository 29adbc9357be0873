// Colour arithmetic on the 0..240 hue/saturation/lightness scale of the
// Windows colour dialogs, visual-style part colours and the theme colour
// scheme that panels and popups take their gradients from.
#pragma once

#include <windows.h>

#include "toolkit/core/SmallerLarger.h"
#include "toolkit/graphics/GraphicsTypes.h"

enum TThemeColorScheme { tcsBlue, tcsOlive, tcsSilver };
enum TFcGradientColorStyle { gcsSystem, gcsMSOffice, gcsCustom };

// Read once at start-up (FcCommonStartup) and again by a panel that hears
// of a theme change.
extern TThemeColorScheme ThemeColorScheme;

void ColorToHueSatLight(TColor color, BYTE& h, BYTE& s, BYTE& l);
TColor HueSatLightToColor(BYTE h, BYTE s, BYTE l);
TColor DarkenColor(TColor color, BYTE amount);
TColor LightenColor(TColor color, BYTE amount);
// Lighter for amount > 0, darker below 0, the colour itself (unresolved) for 0.
TColor ShiftColorLightness(TColor color, int amount);
// Hue within 20 and lightness within 60; saturation is not compared.
bool ColorsAreClose(TColor a, TColor b);
// Colour of a visual-style part (kind 0..7); clBtnFace without styles.
TColor ThemePartColor(BYTE kind);
TThemeColorScheme ReadThemeColorScheme();
void GradientStyleColors(TFcGradientColorStyle style, TColor& startColor, TColor& stopColor);
TColor GradientStyleFrameColor(TFcGradientColorStyle style);

