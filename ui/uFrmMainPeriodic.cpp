// The slow timers (self-check, update check, advert) and the fonts.
#include "ui/uFrmMain.h"

void TfrmMain::TimerSelfCheckTimer(TObject*) {}
void TfrmMain::TimerUpdateTimer(TObject*) {}
void TfrmMain::TimerAdvertTimer(TObject*) {}
void TfrmMain::TimerDebugTimer(TObject*) {}
void TfrmMain::ExtractFonts() {}
