// Styled menus: the styler and its appearance settings, the owner-drawn
// menu engine, the styled popup menu and the styled main menu.
#pragma once

#include "controls/menus/StyGDIP.h"
#include "controls/menus/StyMainMenu.h"
#include "controls/menus/StyMenuAppearance.h"
#include "controls/menus/StyMenuEngine.h"
#include "controls/menus/StyMenuStyler.h"
#include "controls/menus/StyMenuUtil.h"
#include "controls/menus/StyPopupMenu.h"

// Program start: GDI+ started once, the menu animation off for the logon.
// Called by the program, never from a static constructor.
void StyMenusStartup();
// Program end: the menu animation restored and GDI+ shut down, never from a
// static destructor.
void StyMenusShutdown();
