// Start and stop of the styled menus for the program's run.
#include "controls/menus/StyMenus.h"

void StyMenusStartup() {
    StyGDIPStartup();
    SaveAndDisableMenuAnimation();
}

void StyMenusShutdown() {
    RestoreMenuAnimation();
    StyGDIPShutdown();
}
