// The skin's global values.
#include "skin/data/sStyleSimply.h"

#include "toolkit/core/IniFiles.h"

std::unique_ptr<TMemIniFile> SkinIniFile;

TsSkinData::~TsSkinData() { SkinIniFile.reset(); }
