// Stored skins and the class lists of other libraries' controls.
#include "skin/library/sSkinManager.h"

#include "toolkit/graphics/Bitmap.h"

// Each item owns an empty memory stream for packed data and a master bitmap; both go with the
// item, since the destructor is defaulted.
TsStoredSkin::TsStoredSkin(TCollection* collection)
    : TCollectionItem(collection),
      PackedData(std::make_unique<TMemoryStream>()),
      FMasterBitmap(std::make_unique<TBitmap>()) {}

TsStoredSkin::~TsStoredSkin() = default;

void TsStoredSkin::Assign(const TPersistent* source) { TCollectionItem::Assign(source); }

// Only Name is published, read through Name and written through SetName.
static const TPropInfo storedSkinProps[] = {
    StrProp<&TsStoredSkin::Name, &TsStoredSkin::SetName>(L"Name"),
};
// No parent table, so no inherited properties are listed.
const TPropTable TsStoredSkin::ClassProps = {nullptr, storedSkinProps};

TsStoredSkins::TsStoredSkins(TsSkinManager* owner)
    : TCollection(&TCollection::Make<TsStoredSkin>, owner), FOwner(owner) {}
TsStoredSkins::~TsStoredSkins() { FOwner = nullptr; }
void TsStoredSkins::Assign(const TPersistent*) {}
// Reports every name as absent.
int TsStoredSkins::IndexOf(const std::wstring&) const { return -1; }

// Out-of-range indexes, e.g. -1 or kThirdPartyKinds, read as an empty string; SetItem ignores them
// the same way.
std::wstring ThirdPartyList::GetItem(int index) const {
    return index >= 0 && index < kThirdPartyKinds ? FItems[static_cast<size_t>(index)] : std::wstring();
}
void ThirdPartyList::SetItem(int index, const std::wstring& value) {
    if (index >= 0 && index < kThirdPartyKinds) FItems[static_cast<size_t>(index)] = value;
}
const TPropTable ThirdPartyList::ClassProps = {nullptr, {}};

void TsSkinManager::ExtractInternalSkin(const std::wstring&, const std::wstring&) {}
void TsSkinManager::ExtractByIndex(int, const std::wstring&) {}
void TsSkinManager::UpdateThirdLists(bool) {}
void TsSkinManager::StoreThirdLists() {}
