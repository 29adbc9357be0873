// Styled menus: the styler and its appearance settings, the owner-drawn
// menu engine, the styled popup menu and the styled main menu.
#pragma once

#include "controls/StyGDIP.h"
#include "controls/StyMainMenu.h"
#include "controls/StyMenuAppearance.h"
#include "controls/StyMenuEngine.h"
#include "controls/StyMenuStyler.h"
#include "controls/StyMenuUtil.h"
#include "controls/StyPopupMenu.h"

// Program start: GDI+ started once, the menu animation off for the logon.
// Called by the program, never from a static constructor.
void StyMenusStartup();
// Program end: the menu animation restored and GDI+ shut down, never from a
// static destructor.
void StyMenusShutdown();
