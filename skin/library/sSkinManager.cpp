// The skin manager: skin changes, applying and removing, directory and
// names, look-ups, colours, hue and saturation, shadows and version check.
#include "skin/library/sSkinManager.h"

#include "imaging/acPNG.h"
#include "toolkit/graphics/Bitmap.h"

// Set by the first manager constructed while it is null; a manager's destructor clears it only if
// it points to that manager.
TsSkinManager* DefaultSkinManager = nullptr;
// The dialog providers that the skinned-form broadcast walks and messages.
std::vector<TacProvider*> DialogProviderList;
HHOOK CBTHookHandle = nullptr;
bool SkinLoadInProgress = false;
bool IsNTPlatform = true;
bool SkinFromEditor = false;
// Both start empty; the manager's constructor does not create them.
std::unique_ptr<TStringList> EditorSkinText;
std::unique_ptr<TacSkinConvertor> SkinConvertor;

// Creates and owns every sub-object, gives the effect objects and the menu object a back-pointer
// to this manager, and makes one string list per third-party kind, so ThirdLists has
// kThirdPartyKinds entries.
TsSkinManager::TsSkinManager(TComponent* owner) : TComponent(owner) {
    FEffects = std::make_unique<TacSkinEffects>();
    FEffects->Manager = this;
    SkinData = std::make_unique<TsSkinData>();
    FBuiltInSkins = std::make_unique<TsStoredSkins>(this);
    FCommonSections = std::make_unique<TStringList>();
    FThirdParty = std::make_unique<ThirdPartyList>();
    for (int i = 0; i < kThirdPartyKinds; ++i) ThirdLists.push_back(std::make_unique<TStringList>());
    FMenuSupport = std::make_unique<TacMenuSupport>();
    FAnimEffects = std::make_unique<TacAnimEffects>();
    FAnimEffects->Manager = this;
    FAnimEffects->Buttons()->Manager = this;
    FSkinableMenus = std::make_unique<TsSkinableMenus>(this);
    // Only the first manager becomes default; a second one constructed while the first lives
    // leaves DefaultSkinManager and its own FIsDefault unchanged.
    if (!DefaultSkinManager) {
        FIsDefault = true;
        DefaultSkinManager = this;
    }
}

// Leaves the global alone when another manager is default, so destroying a non-default manager
// keeps the default in place.
TsSkinManager::~TsSkinManager() {
    if (DefaultSkinManager == this) DefaultSkinManager = nullptr;
}

void TsSkinManager::AfterConstruction() {}
void TsSkinManager::Loaded() { TComponent::Loaded(); }
void TsSkinManager::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
}
void TsSkinManager::SetSkinName(const std::wstring& value) { FSkinName = value; }
void TsSkinManager::SetSkinDirectory(const std::wstring& value) { FSkinDirectory = value; }
void TsSkinManager::SetActive(bool value) { FActive = value; }
// Both setters hand the value to Assign on an object the manager owns, rather than keeping the
// given pointer.
void TsSkinManager::SetInternalSkins(const TsStoredSkins* value) { FBuiltInSkins->Assign(value); }
void TsSkinManager::SetSkinnedPopups(bool value) { FSkinnedPopups = value; }
void TsSkinManager::SetCommonSections(const TStrings& value) { FCommonSections->Assign(&value); }
// Reads the global, not FIsDefault, which only SetIsDefault writes; the two can differ, e.g. after
// SetIsDefault(true) on a second manager.
bool TsSkinManager::IsDefault() const { return DefaultSkinManager == this; }
void TsSkinManager::SetIsDefault(bool value) { FIsDefault = value; }
void TsSkinManager::SetActiveControl(HWND value) { FActiveControl = value; }
void TsSkinManager::SetSkinningRules(TacSkinningRules value) { FSkinningRules = value; }
bool TsSkinManager::ExtendedBorders() const { return FExtendedBorders; }
void TsSkinManager::SetExtendedBorders(bool value) { FExtendedBorders = value; }
bool TsSkinManager::AllowGlowing() const { return false; }
void TsSkinManager::SetAllowGlowing(bool) {}
void TsSkinManager::SetHueOffset(int value) { FHueOffset = value; }
void TsSkinManager::SetSaturation(int value) { FSaturation = value; }
// Always the text "N/A".
TacSkinInfo TsSkinManager::SkinInfo() const { return L"N/A"; }
void TsSkinManager::ReloadSkin() {}
void TsSkinManager::ReloadPackedSkin() {}
void TsSkinManager::UpdateSkin(bool) {}
// A flag, not a counter: one EndUpdate clears it however many BeginUpdate calls came before.
void TsSkinManager::BeginUpdate() { NonAutoUpdate = true; }
void TsSkinManager::EndUpdate(bool, bool) { NonAutoUpdate = false; }
void TsSkinManager::RepaintForms(bool) {}
void TsSkinManager::UpdateSkinSection(const std::wstring&) {}
void TsSkinManager::SendNewSkin(bool) {}
void TsSkinManager::SendRemoveSkin() {}
// Returns the directory exactly as stored, with no resolving.
std::wstring TsSkinManager::GetFullSkinDirectory() const { return FSkinDirectory; }
std::wstring TsSkinManager::GetSkinNames(TStrings&, TacSkinTypes) { return {}; }
std::wstring TsSkinManager::GetExternalSkinNames(TStrings&, TacSkinTypes) { return {}; }
std::wstring TsSkinManager::GetRandomSkin() { return {}; }
void TsSkinManager::GetSkinSections(TStrings&) {}
// Every look-up reports not found with -1.
int TsSkinManager::GetSkinIndex(const std::wstring&) const { return -1; }
int TsSkinManager::GetMaskIndex(int, const std::wstring&, const std::wstring&) const { return -1; }
int TsSkinManager::GetMaskIndex(const std::wstring&, const std::wstring&) const { return -1; }
int TsSkinManager::GetPatternIndex(int, const std::wstring&, const std::wstring&) const { return -1; }
int TsSkinManager::GetTextureIndex(int, const std::wstring&, const std::wstring&) const { return -1; }
// Valid means 0 to ma.size()-1, e.g. with 3 masks, 0 to 2 pass and 3 or -1 fail.
bool TsSkinManager::IsValidImgIndex(int i) const { return i >= 0 && i < static_cast<int>(ma.size()); }
// Also fails when SkinData is null, before gd is checked.
bool TsSkinManager::IsValidSkinIndex(int i) const { return SkinData && i >= 0 && i < static_cast<int>(gd.size()); }
// All colour queries return 0.
TColor TsSkinManager::GetGlobalColor() const { return 0; }
TColor TsSkinManager::GetGlobalFontColor() const { return 0; }
TColor TsSkinManager::GetActiveEditColor() const { return 0; }
TColor TsSkinManager::GetActiveEditFontColor() const { return 0; }
TColor TsSkinManager::GetHighLightColor(bool) const { return 0; }
TColor TsSkinManager::GetHighLightFontColor(bool) const { return 0; }
void TsSkinManager::ChangeSkinHue(int) {}
void TsSkinManager::ChangeSkinSaturation(int) {}
void TsSkinManager::InstallHook() {}
void TsSkinManager::UnInstallHook() {}
void TsSkinManager::CheckShadows() {}
void TsSkinManager::CheckVersion() {}
// Reports every message as not handled.
bool TsSkinManager::MainWindowHook(TMessage&) { return false; }
// Does nothing; SkinName changes only through SetSkinName, which just stores it.
void TsSkinManager::ChangeSkin(const std::wstring&) {}
void TsSkinManager::ReloadAfterOptionChange() {}
void TsSkinManager::UpdateCommonDialogs() {}
void TsSkinManager::LoadGlobalValues() {}
void TsSkinManager::AddMaskFromValue(const std::wstring&, const std::wstring&, const std::wstring&) {}
// Gives no bitmap for any name.
std::unique_ptr<TBitmap> TsSkinManager::LoadSkinBitmap(const std::wstring&) { return nullptr; }
void TsSkinManager::AddCommonSectionsMasks() {}
void TsSkinManager::AddCommonSectionsGeneralData() {}

static const TPropInfo skinManagerProps[] = {
    StrProp<&TsSkinManager::SkinName, &TsSkinManager::SetSkinName>(L"SkinName"),
};
// Chained to TComponent's table, so the component's properties are listed along with SkinName.
const TPropTable TsSkinManager::ClassProps = {&TComponent::ClassProps, skinManagerProps};

// Returns 0 for any input.
int GetWordInt(int, const std::wstring&, const std::wstring&) { return 0; }
void ReceiveSkinFromEditor(TMessage&, TsSkinManager*) {}
// Returns the given directory unchanged and does not use the second argument.
std::wstring ResolveSkinDirectory(const std::wstring& directory, const std::wstring&) { return directory; }
