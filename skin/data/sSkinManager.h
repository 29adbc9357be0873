// The skin manager: finds skins in a skin directory or among the skins
// stored in the component, loads one into the mask, pattern and section
// tables, tells the skinned windows, answers the look-ups by name and
// changes hue and saturation of the loaded skin. Also the stored skins, the
// class lists of other libraries' controls and the library-wide state.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "imaging/records/sMaskData.h"
#include "skin/data/acSkinPack.h"
#include "skin/data/sStyleSimply.h"
#include "toolkit/core/Collection.h"
#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/Messages.h"
#include "toolkit/core/Streams.h"

class TBitmap;
class TPNGGraphic;
class TJPEGImage;
class TsSkinManager;
class TacProvider;
class TsSkinProvider;
class TsSkinableMenus;
class TSkinLookups;

// Frees the manager's skinned menus through the menus' own room.
struct TsSkinableMenusDeleter {
    void operator()(TsSkinableMenus* menus) const;
};

// Posted to the application window by a popup item that cannot find its
// menu window (LParam the item), or by a window (LParam the window): the
// manager's main-window hook gives the menu window its region.
constexpr UINT kMenuBorderByItem = 0xBCB3;
constexpr UINT kMenuBorderByWindow = 0xBCB4;

// ---------------------------------------------------------------------------
// Stored skins: packed skins kept inside the component.
// ---------------------------------------------------------------------------
class TsStoredSkin : public TCollectionItem {
public:
    explicit TsStoredSkin(TCollection* collection);
    ~TsStoredSkin() override;

    void Assign(const TPersistent* source) override;

    const std::wstring& Name() const { return FName; }
    void SetName(const std::wstring& value) { FName = value; }
    TBitmap* MasterBitmap() const { return FMasterBitmap.get(); }
    double Version() const { return FVersion; }
    void SetVersion(double value) { FVersion = value; }
    const std::wstring& Description() const { return FDescription; }
    void SetDescription(const std::wstring& value) { FDescription = value; }
    const std::wstring& Author() const { return FAuthor; }
    void SetAuthor(const std::wstring& value) { FAuthor = value; }
    int Shadow1Offset() const { return FShadow1Offset; }
    void SetShadow1Offset(int value) { FShadow1Offset = value; }
    TColor Shadow1Color() const { return FShadow1Color; }
    void SetShadow1Color(TColor value) { FShadow1Color = value; }
    int Shadow1Blur() const { return FShadow1Blur; }
    void SetShadow1Blur(int value) { FShadow1Blur = value; }
    int Shadow1Transparency() const { return FShadow1Transparency; }
    void SetShadow1Transparency(int value) { FShadow1Transparency = value; }
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value) { FBorderColor = value; }

    // The bytes of a packed skin file.
    std::unique_ptr<TMemoryStream> PackedData;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

private:
    std::wstring FName;
    std::unique_ptr<TBitmap> FMasterBitmap;
    double FVersion = 0;
    std::wstring FDescription;
    std::wstring FAuthor;
    int FShadow1Offset = 0;
    TColor FShadow1Color = 0;
    int FShadow1Blur = -1;
    int FShadow1Transparency = 0;
    TColor FBorderColor = clFuchsia;
};

class TsStoredSkins : public TCollection {
public:
    explicit TsStoredSkins(TsSkinManager* owner);
    ~TsStoredSkins() override;

    // Does nothing: assigning a whole collection keeps the stored skins.
    void Assign(const TPersistent* source) override;
    TsStoredSkin* Items(int index) const { return ItemAs<TsStoredSkin>(index); }
    TsStoredSkin* Add() { return static_cast<TsStoredSkin*>(TCollection::Add()); }
    // The first item whose Name equals skinName exactly; -1 when none.
    int IndexOf(const std::wstring& skinName) const;

private:
    TsSkinManager* FOwner;
};

// ---------------------------------------------------------------------------
// Class lists of other libraries' controls, one per kind (index order of
// ThirdPartyDefaults): each a list of class names, one per line.
// ---------------------------------------------------------------------------
class ThirdPartyList : public TPersistent {
public:
    ThirdPartyList() = default;

    std::wstring GetItem(int index) const;
    void SetItem(int index, const std::wstring& value);

    std::wstring ThirdEdits() const { return GetItem(0); }
    std::wstring ThirdButtons() const { return GetItem(1); }
    std::wstring ThirdBitBtns() const { return GetItem(2); }
    std::wstring ThirdCheckBoxes() const { return GetItem(3); }
    std::wstring ThirdComboBoxes() const { return GetItem(4); }
    std::wstring ThirdGrids() const { return GetItem(5); }
    std::wstring ThirdGroupBoxes() const { return GetItem(6); }
    std::wstring ThirdListViews() const { return GetItem(7); }
    std::wstring ThirdPanels() const { return GetItem(8); }
    std::wstring ThirdTreeViews() const { return GetItem(9); }
    std::wstring ThirdWWEdits() const { return GetItem(10); }
    std::wstring ThirdGridEh() const { return GetItem(11); }
    std::wstring ThirdVirtualTrees() const { return GetItem(12); }
    std::wstring ThirdPageControl() const { return GetItem(13); }
    std::wstring ThirdTabControl() const { return GetItem(14); }
    std::wstring ThirdToolBar() const { return GetItem(15); }
    std::wstring ThirdStatusBar() const { return GetItem(16); }
    std::wstring ThirdSpeedButton() const { return GetItem(17); }

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

private:
    std::array<std::wstring, kThirdPartyKinds> FItems;
};

// ---------------------------------------------------------------------------
// The manager.
// ---------------------------------------------------------------------------
enum TacSkinTypes { stUnpacked, stPacked, stAllSkins };
enum TacSkinningRule : unsigned { srStdForms = 1, srStdDialogs = 2, srThirdParty = 4 };
using TacSkinningRules = unsigned;
constexpr TacSkinningRules kAllSkinningRules = srStdForms | srStdDialogs | srThirdParty;
enum TShowAction { saIgnore, saRestore, saMinimize, saMaximize };
using TacSkinInfo = std::wstring;

class TsSkinManager : public TComponent {
public:
    explicit TsSkinManager(TComponent* owner = nullptr);
    ~TsSkinManager() override;

    void AfterConstruction();
    void Loaded() override;

    // Properties.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    const std::wstring& SkinName() const { return FSkinName; }
    void SetSkinName(const std::wstring& value);
    const std::wstring& SkinDirectory() const { return FSkinDirectory; }
    void SetSkinDirectory(const std::wstring& value);
    bool Active() const { return FActive; }
    void SetActive(bool value);
    TsStoredSkins* InternalSkins() const { return FBuiltInSkins.get(); }
    void SetInternalSkins(const TsStoredSkins* value);
    TsSkinableMenus* SkinableMenus() const { return FSkinableMenus.get(); }
    bool SkinnedPopups() const { return FSkinnedPopups; }
    void SetSkinnedPopups(bool value);
    TStringList* CommonSections() const { return FCommonSections.get(); }
    void SetCommonSections(const TStrings& value);
    bool IsDefault() const;
    void SetIsDefault(bool value);
    TacMenuSupport* MenuSupport() const { return FMenuSupport.get(); }
    TacAnimEffects* AnimEffects() const { return FAnimEffects.get(); }
    HWND ActiveControl() const { return FActiveControl; }
    void SetActiveControl(HWND value);
    TacSkinningRules SkinningRules() const { return FSkinningRules; }
    void SetSkinningRules(TacSkinningRules value);
    ThirdPartyList* ThirdParty() const { return FThirdParty.get(); }
    bool ExtendedBorders() const;
    void SetExtendedBorders(bool value);
    TacSkinEffects* Effects() const { return FEffects.get(); }
    bool AllowGlowing() const;
    void SetAllowGlowing(bool value);
    int HueOffset() const { return FHueOffset; }
    void SetHueOffset(int value);
    int Saturation() const { return FSaturation; }
    void SetSaturation(int value);
    TacSkinInfo SkinInfo() const;
    void SetSkinInfo(const TacSkinInfo&) {}
    std::wstring Version() const { return L"7.33"; }
    void SetVersion(const std::wstring&) {}

    TNotifyEvent OnAfterChange;
    TNotifyEvent OnBeforeChange;
    TacGetExtraLineData OnGetMenuExtraLineData;

    // Loading and applying.
    void ReloadSkin();
    void ReloadPackedSkin();
    void UpdateSkin(bool repaint = true);
    void BeginUpdate();
    void EndUpdate(bool repaint = false, bool allowAnimation = true);
    void RepaintForms(bool doLockForms = true);
    void UpdateSkinSection(const std::wstring& sectionName);
    void SendNewSkin(bool repaint = true);
    void SendRemoveSkin();

    // Directory and names.
    std::wstring GetFullSkinDirectory() const;
    std::wstring GetSkinNames(TStrings& sl, TacSkinTypes skinType = stAllSkins);
    std::wstring GetExternalSkinNames(TStrings& sl, TacSkinTypes skinType = stAllSkins);
    std::wstring GetRandomSkin();
    void GetSkinSections(TStrings& sl);

    // Look-ups by exact name.
    int GetSkinIndex(const std::wstring& skinSection) const;
    int GetMaskIndex(int skinIndex, const std::wstring& skinSection, const std::wstring& mask) const;
    int GetMaskIndex(const std::wstring& skinSection, const std::wstring& mask) const;
    int GetPatternIndex(int skinIndex, const std::wstring& skinSection, const std::wstring& pattern) const;
    int GetTextureIndex(int skinIndex, const std::wstring& skinSection, const std::wstring& propName) const;
    bool IsValidImgIndex(int imageIndex) const;
    bool IsValidSkinIndex(int skinIndex) const;

    // Colours.
    TColor GetGlobalColor() const;
    TColor GetGlobalFontColor() const;
    TColor GetActiveEditColor() const;
    TColor GetActiveEditFontColor() const;
    TColor GetHighLightColor(bool focused = true) const;
    TColor GetHighLightFontColor(bool focused = true) const;

    // Border widths of a mask (the index must be valid).
    int MaskWidthLeft(int maskIndex);
    int MaskWidthTop(int maskIndex) const;
    int MaskWidthRight(int maskIndex) const;
    int MaskWidthBottom(int maskIndex) const;

    // The table builders, in load order.
    void LoadAllMasks();
    void LoadAllPatterns();
    void LoadAllGeneralData();
    void InitConstantIndexes();
    void InitMaskIndexes();
    void FreeAllMasks();
    void FreeAllPatterns();

    // Hue and saturation of the loaded skin (nothing for 0).
    void ChangeSkinHue(int value);
    void ChangeSkinSaturation(int value);

    // Hooks and shadows.
    void InstallHook();
    void UnInstallHook();
    // The library has started: every live manager made before it gets its
    // skinned menus, and a default manager with a skin applied its
    // window-creation hook.
    static void LibraryStarted();
    // The library stops: the default manager's window-creation hook goes,
    // so that no window made or freed afterwards (at the program's exit,
    // with the manager still alive) reaches the stopped units.
    static void LibraryStopping();
    void CheckShadows();
    void CheckVersion();
    bool MainWindowHook(TMessage& message);

    // Stored skins and class lists.
    void ExtractInternalSkin(const std::wstring& nameOfSkin, const std::wstring& destDir);
    void ExtractByIndex(int index, const std::wstring& destDir);
    void UpdateThirdLists(bool allDefaults);
    void StoreThirdLists();

    // The state the painting code reads.
    bool NonAutoUpdate = false;
    TShowAction ShowState = saIgnore;
    std::unique_ptr<TsSkinData> SkinData;
    TsMaskArray ma;
    TsPatternArray pa;
    TsGeneralDataArray gd;
    TConstantSkinData ConstData;
    std::unique_ptr<TBitmap> MasterBitmap;
    bool SkinIsPacked = false;
    std::unique_ptr<TPNGGraphic> ShdaTemplate, ShdiTemplate;
    RECT FormShadowSize{};
    std::vector<std::unique_ptr<TStringList>> ThirdLists;  // kThirdPartyKinds case-sensitive lists
    bool SkinRemoving = false;
    bool GlobalHookInstalled = false;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    // A skin's tables and values, held aside while another one is read.
    struct LoadedSkin {
        std::unique_ptr<TsSkinData> values;
        TsMaskArray masks;
        TsPatternArray patterns;
        TsGeneralDataArray sections;
        TConstantSkinData constants;
        std::unique_ptr<TBitmap> master;
        bool packed = false;
        std::unique_ptr<TPNGGraphic> activeShadow, inactiveShadow;
        RECT shadowSize{};
        std::vector<std::unique_ptr<TBitmap>> bitmaps;
        std::vector<std::unique_ptr<TJPEGImage>> pictures;
        int64_t maskFileBytes = 0, patternFileBytes = 0;
    };
    // What of a skin one read replaces: the whole skin, or the part that
    // one table builder makes.
    enum TacSkinParts : unsigned {
        spMasks = 1,     // the mask table, its bitmaps and the master bitmap
        spPatterns = 2,  // the pattern table, its pictures and their files
        spSections = 4,
        spValues = 8,  // the global values and whether the skin is packed
        spIndexes = 16,
        spShadows = 32,  // the border window's shadow templates and sizes
        spWholeSkin = 63
    };
    // Exchanges those parts of the manager's skin with the held ones.
    void SwapLoadedSkin(LoadedSkin& other, unsigned parts = spWholeSkin) noexcept;
    // A read aside: the parts of the skin in use go into held and the
    // manager starts from empty tables (values, indexes and the shadow sizes
    // as they are), which the read fills. Unless Keep is called once the
    // read is whole, its end puts the skin in use back, name included, and
    // the half-read parts go.
    class ReadAside {
    public:
        ReadAside(TsSkinManager& manager, LoadedSkin& held, unsigned parts);
        ~ReadAside();
        ReadAside(const ReadAside&) = delete;
        ReadAside& operator=(const ReadAside&) = delete;
        void Keep() { kept_ = true; }

    private:
        TsSkinManager& manager_;
        LoadedSkin& held_;
        unsigned parts_;
        std::wstring name_;
        bool kept_ = false;
    };
    // Reads the current skin (packed or from its folder or the stored
    // skins) into new tables while previous holds the skin in use. When the
    // read raises, that skin is put back exactly as it was, name included,
    // before the exception goes on; when no skin of the name is found it is
    // put back too and the answer is false; otherwise the new skin is in
    // place and previous holds the old one.
    bool ReadSkinAside(LoadedSkin& previous, bool packed);
    // The reads themselves, into the manager's tables; ReadSkinFolder
    // answers false when neither the folder nor a stored skin is there.
    bool ReadSkinFolder();
    void ReadPackedSkinFile();
    // Applies the skin read by a change whose new skin stands in previous's
    // place: the forms' pictures are taken with the old skin first when the
    // change is animated.
    void ApplyChangedSkin(LoadedSkin& previous, bool wasActive, bool animate);
    void ChangeSkin(const std::wstring& newName);
    // Reads the skin in use again for a changed option; false when it could
    // not be read (it then stays as it was, applied).
    bool ReloadAfterOptionChange(bool repaint);
    void UpdateCommonDialogs();
    void HookMainWindow();
    void UnhookMainWindow();
    void MainWindowHookHandler(TMessage& message, bool& handled);
    std::wstring PackedFileName() const;
    std::wstring ListSkins(TStrings& sl, TacSkinTypes skinType, bool withStored);
    // The hashed look-ups of the tables as they stand (made again when a
    // table was replaced or changed its length, or with renew).
    TSkinLookups& Lookups(bool renew = false) const;
    void LoadGlobalValues();
    // The pictures of the skin being read: each file decoded once, and
    // what they decode to held to the skin's limits (SkinLoading.cpp).
    struct SkinPictures;
    void LoadMasterBitmap(SkinPictures& pictures);
    void AddMaskFromValue(const std::wstring& section, const std::wstring& key, const std::wstring& value,
                          SkinPictures& pictures);
    void AddHashMask(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    void AddJpeg(const std::wstring& section, const std::wstring& key, const std::wstring& file, bool skinFiles,
                 SkinPictures& pictures);
    std::unique_ptr<TMemoryStream> SkinFileStream(const std::wstring& name, bool fromPack,
                                                  SkinPictures& pictures) const;
    TBitmap* SkinBitmap(const std::wstring& name, bool fromPack, bool pngByName, bool lockCanvas,
                        SkinPictures& pictures);
    TBitmap* KeepBitmap(std::unique_ptr<TBitmap> bmp);
    // What the pictures the tables hold decode to, with the files that the
    // JPEG patterns keep.
    int64_t HeldPictureBytes() const;
    // Raises Exception with the reason when bytes more (what names them)
    // would take the pictures held beyond what a skin may hold.
    void AdmitPictureBytes(int64_t bytes, const std::wstring& what) const;
    void AddCommonSectionsMasks(SkinPictures& pictures);
    void AddCommonSectionsGeneralData();

    int FGroupIndex = 0;
    std::wstring FSkinName;
    std::wstring FSkinDirectory;
    bool FActive = true;
    std::unique_ptr<TsStoredSkins> FBuiltInSkins;
    std::unique_ptr<TsSkinableMenus, TsSkinableMenusDeleter> FSkinableMenus;
    bool FSkinnedPopups = true;
    std::unique_ptr<TStringList> FCommonSections;
    bool FIsDefault = false;
    std::unique_ptr<TacMenuSupport> FMenuSupport;
    std::unique_ptr<TacAnimEffects> FAnimEffects;
    HWND FActiveControl = nullptr;
    TacSkinningRules FSkinningRules = kAllSkinningRules;
    std::unique_ptr<ThirdPartyList> FThirdParty;
    bool FExtendedBorders = false;
    std::unique_ptr<TacSkinEffects> FEffects;
    int FHueOffset = 0;
    int FSaturation = 0;
    bool mainHooked_ = false;
    // The live managers, in a list of their own: a plain pointer at its
    // head that outlives every manager, also one freed at the program's exit.
    TsSkinManager* prevLive_ = nullptr;
    TsSkinManager* nextLive_ = nullptr;
    // The bitmaps and JPEG pictures that the mask and pattern tables point to.
    std::vector<std::unique_ptr<TBitmap>> maskBitmaps_;
    std::vector<std::unique_ptr<TJPEGImage>> patternImages_;
    // What the mask table's pictures were read from of the skin folder's
    // files, and the files that the pattern pictures keep, in bytes.
    int64_t maskFileBytes_ = 0;
    int64_t patternFileBytes_ = 0;
    mutable std::unique_ptr<TSkinLookups> lookups_;
};

// ---------------------------------------------------------------------------
// Library-wide state of this unit.
// ---------------------------------------------------------------------------
extern TsSkinManager* DefaultSkinManager;
// The providers the window-creation hook makes for foreign windows (that
// hook frees them when it is removed); empty until the hook exists.
extern std::vector<TacProvider*> DialogProviderList;
extern HHOOK CBTHookHandle;
extern bool SkinLoadInProgress;
extern bool IsNTPlatform;
extern bool SkinFromEditor;
extern std::unique_ptr<TStringList> EditorSkinText;
// The packed skin being loaded; exists only during a load.
extern std::unique_ptr<TacSkinConvertor> SkinConvertor;
// Called as a skin read has made each table (L"masks", L"patterns",
// L"sections"), before that table takes the place of the one in use; none
// in the program. Tests make it raise to stop a read half-way.
extern void (*SkinTableReadHook)(TsSkinManager& manager, const wchar_t* table);

// What no real skin's "Options.dat" comes near: its size, lines and
// sections (refused with the reason before the tables are read), and the
// gradient texts its sections hold together once inherited (refused while
// the sections are read).
constexpr int64_t kMaxSkinOptionsBytes = 4 * 1024 * 1024;
constexpr int kMaxSkinOptionsLines = 65536;
constexpr int kMaxSkinOptionsSections = 2048;
constexpr size_t kMaxSkinGradientText = 256 * 1024;  // characters
// Nor its pictures: the area of one (as of a JPEG anywhere), and what all
// of one skin's hold together: what they decode to at 32 bits a pixel, each
// file counted once however many keys name it, with the files that JPEG
// patterns keep and the copies a hue change makes. A picture beyond either
// is refused with the reason before it is decoded.
constexpr int64_t kMaxSkinImagePixels = int64_t{4096} * 4096;
constexpr int64_t kMaxSkinImageBytes = 64 * 1024 * 1024;
// Raise Exception with the reason for a text beyond those limits.
void CheckSkinOptionsSize(int64_t bytes);
void CheckSkinOptionsSections(TMemIniFile& ini);
// The skin's case-sensitive ini object over the lines (named name, never
// read from or written to a file), or over the file, within the limits.
std::unique_ptr<TMemIniFile> SkinOptionsFromLines(const std::wstring& name, const TStrings& lines);
std::unique_ptr<TMemIniFile> SkinOptionsFromFile(const std::wstring& fileName);

// Word n (from 1) of text as an integer; 0 when it is not one.
int GetWordInt(int n, const std::wstring& text, const std::wstring& delimiters);

// The skin editor's WM_COPYDATA record (WParam 7): loads the sent skin into
// the manager and answers 1.
void ReceiveSkinFromEditor(TMessage& message, TsSkinManager* manager);
constexpr DWORD kEditorSkinTag = 0xA400;
constexpr size_t kEditorRecordSize = 30646;

// The directory resolution of GetFullSkinDirectory over the program folder
// (with its trailing backslash).
std::wstring ResolveSkinDirectory(const std::wstring& directory, const std::wstring& programFolder);

// The border window's built-in shadow frames for an active and an inactive
// form (the program's resources "acSHDA" and "acSHDI"), read at start-up;
// CheckShadows copies them when the skin has no shadow image of its own.
extern std::unique_ptr<TPNGGraphic> ShadowActivePng;
extern std::unique_ptr<TPNGGraphic> ShadowInactivePng;
// The unit's start-up (IsNTPlatform, the shadow pictures, the "/acver" box)
// and shut-down, counted: the work runs once (SkinManagerStartup.cpp).
void InitializeSSkinManager();
void FinalizeSSkinManager();
