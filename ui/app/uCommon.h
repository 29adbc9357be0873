// The user interface's services that have nothing to do with windows: the
// global record, the data folder and its logs, starting programs, the
// browser, the running instance, resources and the advert texts.
#pragma once

#include "common/Folders.h"  // GetShellFolder, GetDataFolder: the shared lookups
#include "ui/app/Browser.h"
#include "ui/app/FolderTree.h"
#include "ui/app/GlobalParams.h"
#include "ui/app/ProcessStart.h"
#include "ui/app/ResourceLoad.h"
#include "ui/app/RunningUi.h"
#include "ui/app/UiErrorLog.h"
#include "ui/app/UiPlatform.h"
#include "ui/lists/JournalFile.h"
#include "ui/network/AdvertParser.h"
