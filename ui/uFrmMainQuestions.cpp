// The question poll: one question of the provider at a time on the dialog.
#include "ui/uFrmMain.h"

void TfrmMain::PraviloTimer(TObject*) {}
