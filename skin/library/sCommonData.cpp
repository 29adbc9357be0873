/*
 * Per-control skin state (the owner, the chosen manager and section, colour options and a cache
 * bitmap) plus free helpers for kinds, fonts and skin messages. The manager getter and setter work
 * together so that the default manager is never stored, only looked up when asked. Most queries
 * return fixed answers: not skinned, not active, button-face colours and messages left unhandled.
 */
#include "skin/library/sCommonData.h"

#include "imaging/AlphaComposition.h"
#include "skin/library/sSkinManager.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Control.h"

bool IsEditLikeKind(int) { return false; }
bool IsNoHoverKind(int) { return false; }
bool IsNoGlowKind(int) { return false; }
std::wstring DefaultSectionOfKind(int) { return {}; }

const TPropTable TsCommonData::ClassProps{nullptr, {}};

// FOwnerControl is null when the owner is not a control, while FOwnerObject keeps the owner either
// way. The cache bitmap starts 0 by 0 and is made only when asked for.
TsCommonData::TsCommonData(TObject* AOwner, bool CreateCacheBmp)
    : FOwnerControl(dynamic_cast<TControl*>(AOwner)), FOwnerObject(AOwner) {
    if (CreateCacheBmp) FCacheBmp = CreateBmp32(0, 0);
}
TsCommonData::~TsCommonData() = default;
// Falls back to the current default, so a control left on the default follows it when the default
// changes.
TsSkinManager* TsCommonData::SkinManager() const { return FSkinManager ? FSkinManager : DefaultSkinManager; }
void TsCommonData::SetSkinManager(TsSkinManager* value) {
    // Storing null for the default keeps that link: setting DefaultSkinManager stores nullptr, and
    // later reads return whatever is default by then.
    FSkinManager = value == DefaultSkinManager ? nullptr : value;
}
void TsCommonData::SetSkinSection(const std::wstring& value) { FSkinSection = value; }
void TsCommonData::SetCustomColor(bool value) { FCustomColor = value; }
void TsCommonData::SetCustomFont(bool value) { FCustomFont = value; }
void TsCommonData::SetHUEOffset(int value) { FHUEOffset = value; }
void TsCommonData::SetSaturation(int value) { FSaturation = value; }
bool TsCommonData::Updating() const { return FUpdating; }
bool TsCommonData::Skinned(bool) const { return false; }
void TsCommonData::UpdateIndexes() {}
void TsCommonData::Loaded() {}
void TsCommonData::BeginUpdate() {}
void TsCommonData::EndUpdate(bool) {}
void TsCommonData::Invalidate() {}
bool TsCommonData::RepaintIfMoved() const { return true; }
bool TsCommonData::PaintsOverParent() const { return true; }
void TsCommonData::UpdateOwnerColors(bool) {}
void TsCommonData::UpdateBGType() {}
bool TsCommonData::IsComplexBackground() const { return false; }
void TsCommonData::FillBackgroundInfo(TBackgroundInfo&, int, HWND) {}
TColor TsCommonData::StateBgColor(int, HWND) const { return clBtnFace; }
LRESULT TsCommonData::ParentRepaintsOnMove() const { return 0; }
void TsCommonData::RefreshGlow(bool, HWND) {}
void TsCommonData::SizeCacheBmp() {}
int TsCommonData::MaxBorderWidth() const { return 0; }
void TsCommonData::ParentCacheInfo(TCacheInfo&) const {}
void TsCommonData::InitSkinSection() {}
void TsCommonData::UpdateCtrlSkinState(bool) {}
bool TsCommonData::IsActiveState() const { return false; }
TWinControl* TsCommonData::OwnerWinControl() const { return nullptr; }
bool TsCommonData::OwnerDestroying() const { return false; }
bool TsCommonData::OwnerLoading() const { return false; }
void TsCommonData::TellOwner(WORD, TsSkinManager*) {}
TColor TsCommonData::FallbackColor() const { return clBtnFace; }

// Returns DefaultIndex for any control.
int FindFontSkinIndex(TControl*, int DefaultIndex, TsSkinManager*) { return DefaultIndex; }
void ParentCacheInfoOfWnd(HWND, TCacheInfo&) {}
bool HandleSkinCommand(TMessage&, TsCommonData*) { return false; }
bool HandleCommonMessage(TMessage&, TsCommonData*) { return false; }
