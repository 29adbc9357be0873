// The progress event of pictures that take a while to load: the stage, a
// percentage, whether to redraw now, the area done so far and a text.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "toolkit/core/Events.h"

enum TProgressStage { psStarting, psRunning, psEnding };

using TProgressEvent = TEvent<TObject*, TProgressStage, uint8_t, bool, const RECT&, const std::wstring&>;
