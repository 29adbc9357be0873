// The event drain: registry events into the journal, and the overview counters.
#include "ui/uFrmMain.h"

void TfrmMain::TimerEventsTimer(TObject*) {}
void TfrmMain::UpdateEventsControls() {}
