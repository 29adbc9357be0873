// The library's shared unit: colours, borders, version and text helpers,
// the frame controller, the settings store and the shared tables, with the
// unit's start-up and shut-down.
#pragma once

#include "controls/forms/FcBorders.h"
#include "controls/forms/FcColors.h"
#include "controls/forms/FcFrameController.h"
#include "controls/forms/FcRegIniFile.h"
#include "controls/forms/FcSystem.h"
#include "controls/forms/FcTables.h"

enum TGradientDirection {
    gdDiagonalUp,
    gdDiagonalDown,
    gdHorizontalEnd,
    gdHorizontalCenter,
    gdHorizontalBox,
    gdVerticalEnd,
    gdVerticalCenter,
    gdVerticalBox,
    gdSquareBox,
    gdBigSquareBox,
};

// Design-time information of the components; nothing reads it at run time.
struct TFcAboutInfo {};

// Reads the theme colour scheme and loads the table texts, once however
// often it is called; FcCommonShutdown releases what the last call took.
void FcCommonStartup();
void FcCommonShutdown();
