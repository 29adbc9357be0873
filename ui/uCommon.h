// The user interface's services that have nothing to do with windows: the
// global record, the data folder and its logs, starting programs, the
// browser, the running instance, resources and the advert texts.
#pragma once

#include "common/Folders.h"  // GetShellFolder, GetDataFolder: the shared lookups
#include "ui/AdvertParser.h"
#include "ui/Browser.h"
#include "ui/EventsLog.h"
#include "ui/FolderTree.h"
#include "ui/GlobalParams.h"
#include "ui/ProcessStart.h"
#include "ui/ResourceLoad.h"
#include "ui/RunningUi.h"
#include "ui/UiErrorLog.h"
#include "ui/UiPlatform.h"
