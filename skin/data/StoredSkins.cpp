// Stored skins (packed skins kept in the component) and the class lists of
// other libraries' controls.
#include <windows.h>

#include "imaging/acntUtils.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/graphics/Bitmap.h"

// ---- TsStoredSkin -----------------------------------------------------------------

TsStoredSkin::TsStoredSkin(TCollection* collection)
    : TCollectionItem(collection),
      PackedData(std::make_unique<TMemoryStream>()),
      FMasterBitmap(std::make_unique<TBitmap>()) {}

// Defaulted: the packed stream and the master bitmap are held by unique_ptr members, so they go
// with the item.
TsStoredSkin::~TsStoredSkin() = default;

// Deep copy from another stored skin: the packed bytes are copied into this item's own stream, not
// shared. Any other kind of source is passed to the base class.
void TsStoredSkin::Assign(const TPersistent* source) {
    const auto* other = dynamic_cast<const TsStoredSkin*>(source);
    if (!other) {
        TCollectionItem::Assign(source);
        return;
    }
    // The own stream is cleared and the source rewound first, so the copy holds exactly the other
    // item's bytes from its start. The source's position is left moved by the copy.
    PackedData->Clear();
    other->PackedData->SetPosition(0);
    PackedData->LoadFromStream(*other->PackedData);
    FName = other->FName;
    FMasterBitmap->Assign(other->FMasterBitmap.get());
    FShadow1Color = other->FShadow1Color;
    FShadow1Offset = other->FShadow1Offset;
    FShadow1Blur = other->FShadow1Blur;
    FShadow1Transparency = other->FShadow1Transparency;
    FBorderColor = other->FBorderColor;
    FVersion = other->FVersion;
    FAuthor = other->FAuthor;
    FDescription = other->FDescription;
}

// Properties published by name, each bound to its getter and setter. The packed data, master
// bitmap and version are not among them.
static const TPropInfo storedSkinProps[] = {
    StrProp<&TsStoredSkin::Name, &TsStoredSkin::SetName>(L"Name"),
    StrProp<&TsStoredSkin::Description, &TsStoredSkin::SetDescription>(L"Description"),
    StrProp<&TsStoredSkin::Author, &TsStoredSkin::SetAuthor>(L"Author"),
    OrdProp<&TsStoredSkin::Shadow1Offset, &TsStoredSkin::SetShadow1Offset>(L"Shadow1Offset"),
    OrdProp<&TsStoredSkin::Shadow1Color, &TsStoredSkin::SetShadow1Color>(L"Shadow1Color"),
    OrdProp<&TsStoredSkin::Shadow1Blur, &TsStoredSkin::SetShadow1Blur>(L"Shadow1Blur"),
    OrdProp<&TsStoredSkin::Shadow1Transparency, &TsStoredSkin::SetShadow1Transparency>(L"Shadow1Transparency"),
    OrdProp<&TsStoredSkin::BorderColor, &TsStoredSkin::SetBorderColor>(L"BorderColor"),
};
const TPropTable TsStoredSkin::ClassProps = {nullptr, storedSkinProps};

// ---- TsStoredSkins ----------------------------------------------------------------

TsStoredSkins::TsStoredSkins(TsSkinManager* owner)
    : TCollection(&TCollection::Make<TsStoredSkin>, owner), FOwner(owner) {}

// Only drops the owner pointer; nothing else is freed here.
TsStoredSkins::~TsStoredSkins() { FOwner = nullptr; }

// Intentionally empty: assigning anything to this collection leaves it unchanged.
void TsStoredSkins::Assign(const TPersistent*) {}

// Linear scan with exact, case-sensitive comparison. With duplicate names the earliest index wins;
// -1 when no item matches.
int TsStoredSkins::IndexOf(const std::wstring& skinName) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Name() == skinName) return i;
    return -1;
}

// ---- ThirdPartyList ---------------------------------------------------------------

std::wstring ThirdPartyList::GetItem(int index) const {
    // An index outside [0, kThirdPartyKinds) yields an empty string rather than failing;
    // kThirdPartyKinds itself is outside.
    return index >= 0 && index < kThirdPartyKinds ? FItems[static_cast<size_t>(index)] : std::wstring();
}

void ThirdPartyList::SetItem(int index, const std::wstring& value) {
    // Writes outside the range are ignored without notice.
    if (index >= 0 && index < kThirdPartyKinds) FItems[static_cast<size_t>(index)] = value;
}

namespace {
// Makes a string property whose getter and setter are bound at compile time to slot I. The object
// handed in is taken to be a ThirdPartyList, so the table serves only that class.
template <int I>
TPropInfo ThirdProp(const wchar_t* name) {
    TPropInfo info;
    info.Name = name;
    info.Kind = TPropKind::String;
    info.GetStr = [](const TPersistent* o) { return static_cast<const ThirdPartyList*>(o)->GetItem(I); };
    info.SetStr = [](TPersistent* o, const std::wstring& v) { static_cast<ThirdPartyList*>(o)->SetItem(I, v); };
    return info;
}
}  // namespace

// The 18 names map to slots 0 to 17 in order. A slot at or beyond kThirdPartyKinds would read
// empty and drop writes through the checks above.
static const TPropInfo thirdPartyProps[] = {
    ThirdProp<0>(L"ThirdEdits"),         ThirdProp<1>(L"ThirdButtons"),      ThirdProp<2>(L"ThirdBitBtns"),
    ThirdProp<3>(L"ThirdCheckBoxes"),    ThirdProp<4>(L"ThirdComboBoxes"),   ThirdProp<5>(L"ThirdGrids"),
    ThirdProp<6>(L"ThirdGroupBoxes"),    ThirdProp<7>(L"ThirdListViews"),    ThirdProp<8>(L"ThirdPanels"),
    ThirdProp<9>(L"ThirdTreeViews"),     ThirdProp<10>(L"ThirdWWEdits"),     ThirdProp<11>(L"ThirdGridEh"),
    ThirdProp<12>(L"ThirdVirtualTrees"), ThirdProp<13>(L"ThirdPageControl"), ThirdProp<14>(L"ThirdTabControl"),
    ThirdProp<15>(L"ThirdToolBar"),      ThirdProp<16>(L"ThirdStatusBar"),   ThirdProp<17>(L"ThirdSpeedButton"),
};
const TPropTable ThirdPartyList::ClassProps = {nullptr, thirdPartyProps};

// ---- The manager's parts ----------------------------------------------------------

void TsSkinManager::ExtractInternalSkin(const std::wstring& nameOfSkin, const std::wstring& destDir) {
    // Every built-in skin with that name is extracted, not only the first, and the missing-folder
    // message shows once per match. The flag lets "Skin does not exists." appear only when no name
    // matched.
    bool found = false;
    for (int i = 0; i < FBuiltInSkins->Count(); ++i) {
        if (FBuiltInSkins->Items(i)->Name() != nameOfSkin) continue;
        found = true;
        if (DirectoryExists(destDir))
            ExtractByIndex(i, destDir);
        else
            ShowErrorBox(L"Directory does not exists.");
    }
    if (!found) ShowErrorBox(L"Skin does not exists.");
}

void TsSkinManager::ExtractByIndex(int index, const std::wstring& destDir) {
    // The backslash is added so the file name can be appended directly.
    const std::wstring dir = AddTrailingBackslash(destDir);
    // The folder is created, with any missing parents, when absent. If creation fails, nothing is
    // written.
    if (!DirectoryExists(dir) && !ForceDirectories(dir)) {
        ShowErrorBox(L"Directory " + dir + L" creation error.");
        return;
    }
    // The index is checked only after the folder exists, so a bad index can still leave a newly
    // created folder.
    if (index < 0 || index >= FBuiltInSkins->Count()) return;
    TsStoredSkin* stored = FBuiltInSkins->Items(index);
    if (!stored->PackedData) return;
    // Rewound so the whole packed stream is written. Skin "Foo" into folder "dest" gives "dest\Foo
    // extracted.asz"; fmCreate replaces an existing file of that name.
    stored->PackedData->SetPosition(0);
    TFileStream file(dir + stored->Name() + L" extracted.asz", fmCreate);
    file.CopyFrom(*stored->PackedData, 0);
}

// With allDefaults every slot is reset to its default; otherwise only empty slots take it. Each
// list then receives its slot's text, so ThirdLists must hold at least kThirdPartyKinds lists,
// because this loop has no size check.
void TsSkinManager::UpdateThirdLists(bool allDefaults) {
    for (int i = 0; i < kThirdPartyKinds; ++i) {
        if (allDefaults || FThirdParty->GetItem(i).empty())
            FThirdParty->SetItem(i, ThirdPartyDefaults[static_cast<size_t>(i)]);
        ThirdLists[static_cast<size_t>(i)]->SetText(FThirdParty->GetItem(i));
    }
}

void TsSkinManager::StoreThirdLists() {
    // The reverse of UpdateThirdLists: each list's text goes back into its slot. The loop stops at
    // the shorter of the two, so a short ThirdLists leaves the later slots untouched.
    for (int i = 0; i < kThirdPartyKinds && i < static_cast<int>(ThirdLists.size()); ++i)
        FThirdParty->SetItem(i, ThirdLists[static_cast<size_t>(i)]->Text());
}
