// The background and provider queries that read the skin library itself:
// asking a window for its background (falling back on the default skin
// manager's colour) and handing a message to a form's skin provider.
#pragma once

#include <windows.h>

#include "imaging/CacheInfo.h"
#include "toolkit/core/Messages.h"

class TForm;

// Sends Wnd scmGetBgInfo with Info's address. True when answered. Otherwise,
// when Info.DrawRequested came in set the window paints itself into
// Info.TargetDC; else Info becomes the default manager's global colour
// (clBtnFace without a manager), Kind 1.
bool GetBgInfoFromWindow(TBackgroundInfo& info, HWND wnd, bool drawRequested);

// Hands message to the designer message handler of the first skin provider
// owned by form that is not being destroyed; nothing when there is none.
void ForwardToFormProvider(TForm* form, TMessage& message);
