// Traffic and connection polling, once a second.
#include "ui/uFrmMain.h"

void TfrmMain::Timer1Timer(TObject*) {}
void TfrmMain::TrafficUpdate() {}
void TfrmMain::ConnectionsUpdate() {}
