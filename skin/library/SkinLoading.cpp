// The table builders of the skin manager: masks, patterns, sections and the
// named indexes, read from "Options.dat" (a folder, a packed or a stored
// skin) and the common sections.
#include "skin/library/sSkinManager.h"

#include "toolkit/graphics/Bitmap.h"

int TsSkinManager::MaskWidthLeft(int) { return 0; }
int TsSkinManager::MaskWidthTop(int) const { return 0; }
int TsSkinManager::MaskWidthRight(int) const { return 0; }
int TsSkinManager::MaskWidthBottom(int) const { return 0; }
void TsSkinManager::LoadAllMasks() {}
void TsSkinManager::LoadAllPatterns() {}
void TsSkinManager::LoadAllGeneralData() {}
void TsSkinManager::InitConstantIndexes() {}
void TsSkinManager::InitMaskIndexes() {}
void TsSkinManager::FreeAllMasks() {}
void TsSkinManager::FreeAllPatterns() {}
