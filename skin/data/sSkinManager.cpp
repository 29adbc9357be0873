// The skin manager: skin changes, applying and removing, directory and
// names, look-ups, colours, hue and saturation, shadows, the version check
// and the skin editor's record.
#include "skin/data/sSkinManager.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <set>

#include "imaging/ColorAdjustment.h"
#include "imaging/LibMessageBox.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/acPNG.h"
#include "imaging/acntUtils.h"
#include "imaging/records/DesktopComposition.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinLookups.h"
#include "skin/data/SkinnedWindows.h"
#include "skin/data/acGlow.h"
#include "skin/data/sCommonData.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/FileUtils.h"
#include "toolkit/core/IniFiles.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/JPEGImage.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/windows/Dialogs.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

// The first manager constructed takes this role, and SetIsDefault can move it. Only the manager
// named here installs the window-creation hook in SendNewSkin and decides UseLatestCommonDialogs.
// Its destructor sets it back to null.
TsSkinManager* DefaultSkinManager = nullptr;
std::vector<TacProvider*> DialogProviderList;
HHOOK CBTHookHandle = nullptr;
// True while a skin's tables are being read. LoadingStateScope, ChangeSkin and
// ReloadAfterOptionChange raise it, and ApplyChangedSkin lowers it for as long as the forms take
// their pictures with the old skin.
bool SkinLoadInProgress = false;
// The constructor hooks the application's main window only when this is true.
bool IsNTPlatform = true;
// Set once an editor record has arrived. From then on ChangeSkin prefers an existing folder of the
// name over a packed file with the same name.
bool SkinFromEditor = false;
// Exists only inside ReceiveSkinFromEditor's update. While it exists, ReadSkinFolder takes the
// options text from it instead of Options.dat.
std::unique_ptr<TStringList> EditorSkinText;
// Holds the unpacked skin during a read. LoadingStateScope frees it when the read ends, whether or
// not the read succeeds.
std::unique_ptr<TacSkinConvertor> SkinConvertor;
void (*SkinTableReadHook)(TsSkinManager& manager, const wchar_t* table) = nullptr;

namespace {

// Taken as the skin directory when the property is empty at construction or after loading.
const wchar_t* const kDefaultSkinDirectory = L"c:\\Skins";

// The head of the live managers' list (a plain pointer: nothing to destroy
// at exit before the last manager goes).
TsSkinManager* firstLiveManager = nullptr;
// Between the library's start and its stop: the window-creation hook goes
// in only then.
bool libraryRunning = false;

// A run of delimiters yields no empty word. For example, "1;;2" with ";" gives {"1", "2"}, and a
// text made only of delimiters gives an empty vector.
std::vector<std::wstring> SplitWords(const std::wstring& text, const std::wstring& delimiters) {
    std::vector<std::wstring> words;
    std::wstring word;
    for (wchar_t c : text) {
        if (delimiters.find(c) != std::wstring::npos) {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from wstring is in a valid but unspecified state, so it is cleared before
            // new characters are collected into it.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// Strips trailing slashes but keeps at least one character, so "\\" stays as it is and
// "C:\\Skins\\\\" becomes "C:\\Skins".
std::wstring WithoutTrailingSeparators(std::wstring s) {
    while (s.size() > 1 && (s.back() == L'\\' || s.back() == L'/')) s.pop_back();
    return s;
}

// The command to every form of the application and their children.
void SendToAppForms(WORD command, LPARAM lParam) {
    // The command travels in the high word of WParam with zero in the low word, and the sender
    // goes in LParam.
    TMessage message;
    message.Msg = SM_SKINCMD;
    message.WParam = MAKEWPARAM(0, command);
    message.LParam = lParam;
    // When the form side has registered no broadcaster, the command reaches no window.
    if (SkinnedWindows().broadcastToAppForms) SkinnedWindows().broadcastToAppForms(message);
}

// The skinned forms around a skin change (skin/forms answers).
void PrepareSkinChange(TsSkinManager* manager) {
    // Each SkinnedWindows() entry is a function pointer that can be null. This wrapper, like
    // LockForms and UnlockForms, then does nothing.
    if (SkinnedWindows().prepareSkinChange) SkinnedWindows().prepareSkinChange(manager);
}

void LockForms(TsSkinManager* manager) {
    if (SkinnedWindows().lockForms) SkinnedWindows().lockForms(manager);
}

// The forms frozen by LockForms thaw, with the skin-change animation.
void UnlockForms(TsSkinManager* manager) {
    if (SkinnedWindows().unlockForms) SkinnedWindows().unlockForms(manager, true);
}

// ParamStr counts from 1 (0 is the program), and the comparison is made on the lowered text, so
// "/ACTEST" matches too.
bool CommandLineHasTest() {
    for (int i = 1; i <= ParamCount(); ++i)
        if (LowerCase(ParamStr(i)) == L"/actest") return true;
    return false;
}

// Uses the usual two calls: the first asks for the length, the second converts. A failed size
// query returns 0, which gives an empty string.
std::wstring Widened(const char* p, size_t n, UINT codePage) {
    if (n == 0) return {};
    const int w = MultiByteToWideChar(codePage, 0, p, static_cast<int>(n), nullptr, 0);
    std::wstring out(static_cast<size_t>(std::max(w, 0)), L'\0');
    if (w > 0) MultiByteToWideChar(codePage, 0, p, static_cast<int>(n), out.data(), w);
    return out;
}

// Stops at the first zero byte or after length bytes, so a field with no terminator is read
// exactly to its own end and never into the next field.
std::wstring AnsiField(const uint8_t* p, size_t length) {
    size_t n = 0;
    while (n < length && p[n] != 0) ++n;
    return Widened(reinterpret_cast<const char*>(p), n, CP_ACP);
}

// The loading state of one read: SkinLoadInProgress from its start to its
// end, and the ini object and the packed skin freed, however it ends.
struct LoadingStateScope {
    // Constructed at the start of a read. The destructor runs on return and on an exception alike,
    // so the flag falls and the ini object and convertor are freed in both cases.
    LoadingStateScope() { SkinLoadInProgress = true; }
    ~LoadingStateScope() {
        SkinLoadInProgress = false;
        SkinIniFile.reset();
        SkinConvertor.reset();
    }
};

// What a skin read raised, as the error box shows it: the library's
// exceptions carry their own text; memory that ran out and anything else
// are named. Called inside a handler.
std::wstring ReadFailureText() {
    try {
        // Rethrows the exception being handled so that it can be told apart by type. Outside a
        // handler, "throw;" would call std::terminate.
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return L"Out of memory";
    } catch (const std::exception& e) {
        // what() gives narrow text, which is decoded as UTF-8 into the wide text the box shows.
        return Widened(e.what(), strlen(e.what()), CP_UTF8);
    } catch (...) {
        return L"Unknown exception";
    }
}

std::unique_ptr<TMemIniFile> IniFromStream(TStream& stream) {
    // The size is checked before any line is loaded. The stream is rewound so that all of it is
    // read, whatever position the unpacking left it at.
    CheckSkinOptionsSize(stream.Size());
    TStringList lines;
    stream.SetPosition(0);
    lines.LoadFromStream(stream, TTextEncoding::Ansi);
    return SkinOptionsFromLines(L"", lines);
}

}  // namespace

// ---- Unit routines ----------------------------------------------------------------

int GetWordInt(int n, const std::wstring& text, const std::wstring& delimiters) {
    // n counts from 1. For example, GetWordInt(2, L"10;20;30", L";") gives 20. An n outside the
    // words, or a word that is not an integer, gives 0.
    const std::vector<std::wstring> words = SplitWords(text, delimiters);
    if (n < 1 || n > static_cast<int>(words.size())) return 0;
    int v = 0;
    return TryStrToInt(words[static_cast<size_t>(n - 1)], v) ? v : 0;
}

std::wstring ResolveSkinDirectory(const std::wstring& directory, const std::wstring& programFolder) {
    // With programFolder "C:\\App\\Bin\\", the trailing separator is dropped and the name before
    // it is cut back, giving "C:\\App\\". Then "..\\Skins" gives "C:\\App\\Skins", while ".." or
    // "..\\" alone give just the parent.
    if (directory.rfind(L"..", 0) == 0) {
        std::wstring parent = programFolder;
        if (!parent.empty()) parent.pop_back();
        while (!parent.empty() && parent.back() != L'\\' && parent.back() != L'/') parent.pop_back();
        return parent + (directory.size() > 3 ? directory.substr(3) : std::wstring());
    }
    // ".\\Skins" and "./Skins" become programFolder + "Skins".
    if (directory.rfind(L".\\", 0) == 0 || directory.rfind(L"./", 0) == 0) return programFolder + directory.substr(2);
    // A path with no drive colon and no "\\\\" prefix counts as relative to the program folder.
    // Anything else is returned unchanged.
    if (directory.find(L':') == std::wstring::npos && directory.find(L"\\\\") == std::wstring::npos)
        return programFolder + directory;
    return directory;
}

void ReceiveSkinFromEditor(TMessage& message, TsSkinManager* manager) {
    // Only a WM_COPYDATA whose WParam is 7 is taken as an editor record. Other messages keep their
    // Result and are passed on.
    if (message.Msg != WM_COPYDATA || message.WParam != 7 || !manager) return;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
    // Any window can send this message: only a whole record is read, each
    // field no further than its own length.
    if (!data || !data->lpData || data->cbData < kEditorRecordSize) return;
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    DWORD tag = 0;
    // memcpy reads the tag without assuming that the sender's buffer is aligned for a DWORD.
    memcpy(&tag, bytes, 4);
    if (tag != kEditorSkinTag) return;
    // The fields lie end to end: the tag in 4 bytes, the name in 128 bytes at 4, the directory in
    // 513 bytes at 132 and the options text in 30001 bytes at 645.
    const std::wstring name = AnsiField(bytes + 4, 128);
    const std::wstring directory = AnsiField(bytes + 132, 513);
    const std::wstring text = AnsiField(bytes + 645, 30001);
    SkinFromEditor = true;
    // Under BeginUpdate, setting the directory and the name does not send the skin to the windows.
    // EndUpdate(true, false) then sends it once, repainted and without the skin-changing
    // animation.
    manager->BeginUpdate();
    // Must exist before SetSkinName, because the read that it starts takes its options from this
    // text. It is dropped afterwards so that later reads go back to Options.dat.
    EditorSkinText = std::make_unique<TStringList>();
    EditorSkinText->SetText(text);
    manager->SetSkinDirectory(directory);
    manager->SetSkinName(name);
    manager->EndUpdate(true, false);
    EditorSkinText.reset();
    // A nonzero Result tells the sending window that the record was taken.
    message.Result = 1;
}

void TsSkinableMenusDeleter::operator()(TsSkinableMenus* menus) const {
    // The menus object comes from the form side's makeMenus, so it is freed through the matching
    // hook of the form side.
    if (menus && SkinnedWindows().freeMenus) SkinnedWindows().freeMenus(menus);
}

// ---- Construction -----------------------------------------------------------------

TsSkinManager::TsSkinManager(TComponent* owner) : TComponent(owner) {
    FEffects = std::make_unique<TacSkinEffects>();
    FEffects->Manager = this;
    FThirdParty = std::make_unique<ThirdPartyList>();
    // Makes one case-sensitive list for each third-party kind, in kind order.
    for (int i = 0; i < kThirdPartyKinds; ++i) {
        auto list = std::make_unique<TStringList>();
        list->SetCaseSensitive(true);
        ThirdLists.push_back(std::move(list));
    }
    SkinData = std::make_unique<TsSkinData>();
    // The stored skins get this manager as their owner.
    FBuiltInSkins = std::make_unique<TsStoredSkins>(this);
    FCommonSections = std::make_unique<TStringList>();
    FCommonSections->SetCaseSensitive(true);
    FMenuSupport = std::make_unique<TacMenuSupport>();
    FAnimEffects = std::make_unique<TacAnimEffects>();
    FAnimEffects->Manager = this;
    // The effects, the animations and the animated buttons each keep a pointer back to this
    // manager.
    FAnimEffects->Buttons()->Manager = this;
    // Made before the library started, the manager gets its menus when it
    // starts (LibraryStarted).
    if (SkinnedWindows().makeMenus) FSkinableMenus.reset(SkinnedWindows().makeMenus(this));
    // Pushes this manager onto the head of the live list, which LibraryStarted walks to give each
    // manager its menus.
    nextLive_ = firstLiveManager;
    if (nextLive_) nextLive_->prevLive_ = this;
    firstLiveManager = this;
    // The first manager constructed becomes the default and, on NT platforms, hooks the
    // application's main window.
    if (!DefaultSkinManager) {
        FIsDefault = true;
        DefaultSkinManager = this;
        if (IsNTPlatform) HookMainWindow();
    }
    // Fills the third-party lists and sets the default skin directory when none is set.
    AfterConstruction();
}

TsSkinManager::~TsSkinManager() {
    // The manager leaves the live list first, so a later LibraryStarted never reaches it.
    if (prevLive_)
        prevLive_->nextLive_ = nextLive_;
    else
        firstLiveManager = nextLive_;
    if (nextLive_) nextLive_->prevLive_ = prevLive_;
    // As setting Active off: message boxes and common dialogs go back to
    // their newest style once the default manager's skin is gone.
    if (FActive) {
        FActive = false;
        SendRemoveSkin();
        UpdateCommonDialogs();
    }
    FExtendedBorders = false;
    ShdaTemplate.reset();
    ShdiTemplate.reset();
    FreeAllPatterns();
    FreeAllMasks();
    // The role is dropped only if this manager still holds it. DefaultSkinManager becomes null,
    // and the next manager constructed takes the role.
    if (DefaultSkinManager == this) {
        UnhookMainWindow();
        DefaultSkinManager = nullptr;
    }
    StoreThirdLists();
}

void TsSkinManager::AfterConstruction() {
    UpdateThirdLists(false);
    if (FSkinDirectory.empty()) FSkinDirectory = kDefaultSkinDirectory;
}

void TsSkinManager::Loaded() {
    // While the component is loading, SendNewSkin returns at once, so a skin set active during
    // streaming reaches the windows only here, once loading has ended.
    TComponent::Loaded();
    if (FSkinDirectory.empty()) FSkinDirectory = kDefaultSkinDirectory;
    // ICOLINE is the section that menus get when none was streamed.
    if (FMenuSupport->IcoLineSkin().empty()) FMenuSupport->SetIcoLineSkin(L"ICOLINE");
    UpdateThirdLists(false);
    if (FActive && !FSkinName.empty()) SendNewSkin(false);
    UpdateCommonDialogs();
}

void TsSkinManager::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
}

// ---- The main window's hook -------------------------------------------------------

void TsSkinManager::HookMainWindow() {
    // The flag keeps the handler from being added twice and lets UnhookMainWindow remove only what
    // was added.
    if (mainHooked_) return;
    // TWindowHook::Of binds the member handler to this object. Unhooking builds the same pair to
    // find it again.
    Application->HookMainWindow(TWindowHook::Of<&TsSkinManager::MainWindowHookHandler>(this));
    mainHooked_ = true;
}

void TsSkinManager::UnhookMainWindow() {
    if (!mainHooked_) return;
    // A manager the application owns goes after the application has let
    // its global go (at the program's exit): its hooks go with it.
    if (Application) Application->UnhookMainWindow(TWindowHook::Of<&TsSkinManager::MainWindowHookHandler>(this));
    mainHooked_ = false;
}

// Whatever MainWindowHook returns becomes the hook's handled flag.
void TsSkinManager::MainWindowHookHandler(TMessage& message, bool& handled) { handled = MainWindowHook(message); }

bool TsSkinManager::MainWindowHook(TMessage& message) {
    const TSkinnedWindows& windows = SkinnedWindows();
    switch (message.Msg) {
        case WM_WINDOWPOSCHANGED:
            // Position changes go to the form side but are never marked as handled.
            if (windows.hideMainForm) windows.hideMainForm(this, message);
            return false;
        case WM_SYSCOMMAND:
            // System commands are looked at only while a skin is applied.
            if (!SkinData->Active) return false;
            // The system uses the four low-order bits of an SC_ code, so they are masked off
            // before comparing.
            switch (message.WParam & 0xFFF0) {
                case SC_MINIMIZE:
                    // ShowState records the command for the form side. The message counts as
                    // handled only if the hook exists and returns true.
                    ShowState = saMinimize;
                    return windows.minimizeMainForm && windows.minimizeMainForm(this);
                case SC_RESTORE: ShowState = saRestore; return windows.restoreMainForm && windows.restoreMainForm(this);
                default: ShowState = saIgnore; break;
            }
            return false;
        case 0x0313: {  // the taskbar asks for the system menu
            POINT p{};
            GetCursorPos(&p);
            return windows.dropMainFormMenu && windows.dropMainFormMenu(p);
        }
        // Theme changes are always swallowed.
        case WM_THEMECHANGED: return true;
        case 0x0323:  // WM_DWMSENDICONICTHUMBNAIL
        case 0x0326:  // WM_DWMSENDICONICLIVEPREVIEWBITMAP
            if (TaskbarThumbnails && windows.mainFormPreview) windows.mainFormPreview(message);
            // The preview hook answers inside the message, and Result is set to 0. Returning false
            // lets the application carry on with its own processing.
            message.Result = 0;
            return false;
        case 0xB000:
            // Goes from the last form down to the first. The count is read again on every step,
            // because a form's answer can close forms; an index that is now past the end is
            // skipped.
            for (int i = Screen->FormCount() - 1; i >= 0; --i) {
                if (i >= Screen->FormCount()) continue;
                TCustomForm* form = Screen->Forms(i);
                if (form && form->HandleAllocated()) SendSkinCommand(form->Handle(), scmUpdateExBorders, 0);
            }
            return false;
        case kMenuBorderByItem:
        case kMenuBorderByWindow:
            // The menu window of a popup item (WParam its command, LParam the
            // item) or the window in LParam gets its skinned border.
            if (!FSkinnedPopups) return false;
            if (windows.drawMenuBorder && FSkinableMenus) windows.drawMenuBorder(FSkinableMenus.get(), message);
            return true;
        default: return false;
    }
}

// ---- Property writers -------------------------------------------------------------

void TsSkinManager::SetSkinName(const std::wstring& value) { ChangeSkin(value); }

void TsSkinManager::SetSkinDirectory(const std::wstring& value) {
    if (value == FSkinDirectory) return;
    FSkinDirectory = value;
    // Only the path is updated: the skin in use stays until the name or Active is set again.
    SkinData->SkinPath = GetFullSkinDirectory();
}

void TsSkinManager::SetActive(bool value) {
    // Setting Active on calls ChangeSkin with the present name, which reads the skin and applies
    // it. Setting it off removes the skin from the windows, resets the indexes and updates the
    // dialogs.
    if (value == FActive) return;
    FActive = value;
    if (value) {
        ChangeSkin(FSkinName);
        return;
    }
    // While loading, no window has received the skin yet, so there is nothing to remove.
    if (!HasState(csLoading)) SendRemoveSkin();
    InitConstantIndexes();
    UpdateCommonDialogs();
}

// Only copies the stored skins; nothing is read again until the next skin change.
void TsSkinManager::SetInternalSkins(const TsStoredSkins* value) { FBuiltInSkins->Assign(value); }

void TsSkinManager::SetSkinnedPopups(bool value) {
    if (value == FSkinnedPopups) return;
    FSkinnedPopups = value;
    // Menus are updated only for the default manager, and only at run time.
    if (value && !HasState(csDesigning) && IsDefault() && FSkinableMenus && SkinnedWindows().updateMenus)
        SkinnedWindows().updateMenus(FSkinableMenus.get());
}

void TsSkinManager::SetCommonSections(const TStrings& value) {
    FCommonSections->Clear();
    for (int i = 0; i < value.Count(); ++i) {
        std::wstring line = value[i];
        // Every line loses its spaces except a line starting with ';' and an empty line. For
        // example, "Button = 1" becomes "Button=1".
        if (line.empty() || line[0] != L';') line.erase(std::remove(line.begin(), line.end(), L' '), line.end());
        FCommonSections->Add(line);
    }
    // The present skin is read again so that the new common sections take effect.
    ChangeSkin(FSkinName);
}

bool TsSkinManager::IsDefault() const { return DefaultSkinManager == this; }

void TsSkinManager::SetIsDefault(bool value) {
    // Setting it true takes the role, and so does setting it false when no manager holds the role.
    // The skin is then sent to the windows, or removed from them if this manager is inactive.
    if (value || !DefaultSkinManager) {
        FIsDefault = true;
        DefaultSkinManager = this;
        if (FActive)
            SendNewSkin(true);
        else
            SendRemoveSkin();
    } else {
        // False cannot give up the role: FIsDefault stays true while this manager is still the
        // default.
        FIsDefault = DefaultSkinManager == this;
    }
}

void TsSkinManager::SetActiveControl(HWND value) {
    if (value == FActiveControl) return;
    const HWND old = FActiveControl;
    FActiveControl = value;
    // The old control gets the leave before the new one gets the enter. Both carry this manager in
    // LParam.
    if (old) SendSkinCommand(old, scmMouseLeave, reinterpret_cast<LPARAM>(this));
    if (value) SendSkinCommand(value, scmMouseEnter, reinterpret_cast<LPARAM>(this));
}

void TsSkinManager::SetSkinningRules(TacSkinningRules value) {
    FSkinningRules = value;
    // The rules decide which style of common dialogs is used, so the dialogs are updated.
    UpdateCommonDialogs();
}

bool TsSkinManager::ExtendedBorders() const {
    // Reports true only when the layered-window entry is available, whatever the stored value.
    return FExtendedBorders && LayeredWindowEntries().UpdateLayeredWindow != nullptr;
}

// Returns false when the option change has to be refused. It returns true when the manager is
// inactive (nothing to read) or when the skin was read again.
bool TsSkinManager::ReloadAfterOptionChange(bool repaint) {
    if (!FActive) return true;
    const std::wstring name = FSkinName;
    const bool wasActive = SkinData->Active;
    SkinLoadInProgress = true;
    // As during a skin change, windows do not paint from the tables while
    // they are read (a box that the read shows lets them paint).
    SkinData->Active = false;
    LoadedSkin previous;
    bool read = false, found = false;
    std::wstring failure;
    try {
        // The packed file is chosen whenever it exists. Otherwise the folder, or a stored skin in
        // its place, is read.
        found = ReadSkinAside(previous, FileExists(PackedFileName()));
        read = true;
    } catch (...) {
        failure = ReadFailureText();
    }
    // The applied flag and the loading flag come back on every path, the failed read included.
    SkinData->Active = wasActive;
    SkinLoadInProgress = false;
    if (!read) {
        // The skin changed on disk since it was loaded and no longer reads
        // (or memory ran out): shown as a skin change shows it, while the
        // skin in use stays applied as it was.
        ShowErrorBox(failure);
        return false;
    }
    // Neither its folder or pack nor a stored skin is there any more: the
    // skin in use stays whole and applied.
    if (!found) return false;
    // ReadSkinFolder renames the skin when it falls back to the first stored skin, so a changed
    // name means a different skin is now loaded.
    if (FSkinName != name) {
        // A stored skin took the place of the folder that went: another
        // skin, which the windows are given as a skin change gives it.
        if (!NonAutoUpdate) SendNewSkin(true);
        return true;
    }
    // The same skin, read again, only needs the forms repainted, and not while the component is
    // loading.
    if (repaint && !HasState(csLoading)) RepaintForms(true);
    return true;
}

void TsSkinManager::SetExtendedBorders(bool value) {
    if (value == FExtendedBorders) return;
    FExtendedBorders = value;
    if (!SkinData->Active) return;
    // The shadows are worked out for the new value first, then the skin is read again. A failed
    // read does not take the new value back.
    CheckShadows();
    ReloadAfterOptionChange(true);
}

// Glowing is kept by the effects object. These two methods only pass the value through.
bool TsSkinManager::AllowGlowing() const { return FEffects->AllowGlowing(); }
void TsSkinManager::SetAllowGlowing(bool value) { FEffects->SetAllowGlowing(value); }

void TsSkinManager::SetHueOffset(int value) {
    if (value == FHueOffset) return;
    const int shown = FHueOffset;
    FHueOffset = value;
    // Also a skin read but not yet applied (between BeginUpdate and
    // EndUpdate) is read again with the new value. A skin that could not
    // be read with it shows the value it had, which stays.
    if (FActive && !FSkinName.empty() && !HasState(csLoading) && !ReloadAfterOptionChange(!NonAutoUpdate))
        FHueOffset = shown;
}

void TsSkinManager::SetSaturation(int value) {
    if (value == FSaturation) return;
    const int shown = FSaturation;
    FSaturation = value;
    // As the hue.
    if (FActive && !FSkinName.empty() && !HasState(csLoading) && !ReloadAfterOptionChange(!NonAutoUpdate))
        FSaturation = shown;
}

TacSkinInfo TsSkinManager::SkinInfo() const {
    // "N/A" while no skin is applied. Otherwise the version is shown with a decimal point even
    // where the locale writes a comma, so "7,5" is shown as "7.5".
    if (!SkinData->Active) return L"N/A";
    std::wstring text = FloatToStr(SkinData->Version);
    std::replace(text.begin(), text.end(), L',', L'.');
    return text;
}

// ---- The skin change --------------------------------------------------------------

std::wstring TsSkinManager::PackedFileName() const {
    // For example, with the directory "C:\\Skins" and the name "Blue", the result is
    // "C:\\Skins\\Blue.asz".
    return AddTrailingBackslash(GetFullSkinDirectory()) + FSkinName + L".asz";
}

// Only swaps, so it cannot throw and can run in destructors. parts chooses which groups move, and
// swapping the same parts twice brings everything back.
void TsSkinManager::SwapLoadedSkin(LoadedSkin& other, unsigned parts) noexcept {
    using std::swap;
    if (parts & spMasks) {
        swap(ma, other.masks);
        swap(maskBitmaps_, other.bitmaps);
        swap(MasterBitmap, other.master);
        swap(maskFileBytes_, other.maskFileBytes);
    }
    if (parts & spPatterns) {
        swap(pa, other.patterns);
        swap(patternImages_, other.pictures);
        swap(patternFileBytes_, other.patternFileBytes);
    }
    if (parts & spSections) swap(gd, other.sections);
    if (parts & spValues) {
        // Only the TsSkinValues part is swapped. Any members that TsSkinData adds stay with the
        // manager.
        swap(static_cast<TsSkinValues&>(*SkinData), static_cast<TsSkinValues&>(*other.values));
        swap(SkinIsPacked, other.packed);
    }
    if (parts & spIndexes) swap(ConstData, other.constants);
    if (parts & spShadows) {
        swap(ShdaTemplate, other.activeShadow);
        swap(ShdiTemplate, other.inactiveShadow);
        swap(FormShadowSize, other.shadowSize);
    }
}

// After construction the manager holds fresh tables to read into, and held keeps the skin in use.
// The name is saved so it can be put back.
TsSkinManager::ReadAside::ReadAside(TsSkinManager& manager, LoadedSkin& held, unsigned parts)
    : manager_(manager), held_(held), parts_(parts), name_(manager.FSkinName) {
    // The read starts from empty tables and the present values, indexes
    // and shadow sizes: it replaces what a skin gives.
    if (parts & spValues) {
        held.values = std::make_unique<TsSkinData>();
        // The read starts from a copy of the present values, indexes and shadow size, but from
        // empty shadow pictures. Whatever the skin does not set keeps its present value.
        static_cast<TsSkinValues&>(*held.values) = *manager.SkinData;
        held.packed = manager.SkinIsPacked;
    }
    if (parts & spIndexes) held.constants = manager.ConstData;
    if (parts & spShadows) {
        held.activeShadow = std::make_unique<TPNGGraphic>();
        held.inactiveShadow = std::make_unique<TPNGGraphic>();
        held.shadowSize = manager.FormShadowSize;
    }
    manager.SwapLoadedSkin(held, parts);
}

TsSkinManager::ReadAside::~ReadAside() {
    // After Keep, the newly read tables stay with the manager and held keeps the old skin until
    // its owner frees it.
    if (kept_) return;
    // Without Keep, the old tables come back to the manager and the half-read ones go to held, to
    // be freed with it.
    manager_.SwapLoadedSkin(held_, parts_);
    // A stored skin tried in the name's place leaves no name behind.
    manager_.FSkinName.swap(name_);
}

bool TsSkinManager::ReadSkinAside(LoadedSkin& previous, bool packed) {
    // Returns false when neither the folder nor a stored skin exists. An exception from the read
    // passes through after ~ReadAside has put the old skin back.
    ReadAside aside(*this, previous, spWholeSkin);
    // Set after the tables are swapped aside, so a failed read puts the old packed flag back as
    // well.
    SkinIsPacked = packed;
    if (packed)
        ReadPackedSkinFile();
    else if (!ReadSkinFolder())
        return false;
    aside.Keep();
    return true;
}

void TsSkinManager::ChangeSkin(const std::wstring& newName) {
    const std::wstring oldName = FSkinName;
    // The name is set first, because every read takes the skin's name from FSkinName. When the
    // manager is inactive, only the name changes.
    FSkinName = newName;
    if (FActive) {
        OnBeforeChange(this);
        // Decided before the read: animation needs extended borders, no update in progress and an
        // active skin-changing effect.
        const bool animate = ExtendedBorders() && !NonAutoUpdate && FAnimEffects->SkinChanging()->Active();
        SkinLoadInProgress = true;
        const bool wasActive = SkinData->Active;
        SkinData->Active = false;
        // The packed file and the folder are looked for in the same resolved
        // directory that the listing reads.
        const std::wstring packedName = PackedFileName();
        // For a skin sent by the editor, a folder of that name wins over a packed file with the
        // same name. Otherwise an existing packed file always wins.
        const bool packed = SkinFromEditor ? !DirectoryExists(AddTrailingBackslash(GetFullSkinDirectory()) + newName) &&
                                                 FileExists(packedName)
                                           : FileExists(packedName);
        // The new skin is read aside: only a whole skin takes the place of
        // the one in use, and a skin that cannot be read, for whatever
        // reason, out of memory included, leaves it as it was, its tables,
        // name and windows untouched.
        LoadedSkin previous;
        bool read = false, found = false;
        std::wstring failure;
        try {
            found = ReadSkinAside(previous, packed);
            read = true;
        } catch (...) {
            failure = ReadFailureText();
        }
        if (!read) {
            // ReadAside has already put the old tables back. Here the name and the applied flag
            // return, so the windows keep the skin they show.
            FSkinName = oldName;
            SkinData->Active = wasActive;
            ShowErrorBox(failure);
        } else if (!found) {
            // No skin of the name and no stored skin: skinning goes off.
            FActive = false;
            // The windows drop the skin and the tables are freed.
            SendRemoveSkin();
        } else {
            ApplyChangedSkin(previous, wasActive, animate);
        }
        // Lowered on every path, including after the error box.
        SkinLoadInProgress = false;
        OnAfterChange(this);
    }
    // Runs even when the manager is inactive, since the rules and Active decide the dialog style.
    UpdateCommonDialogs();
}

void TsSkinManager::ApplyChangedSkin(LoadedSkin& previous, bool wasActive, bool animate) {
    bool prepared = true;
    std::wstring failure;
    if (animate) {
        // The forms' present pictures are taken with the skin they show, as
        // it stood before the change began; the new skin goes back in place
        // however that ends.
        SwapLoadedSkin(previous);
        SkinData->Active = wasActive;
        SkinLoadInProgress = false;
        struct NewSkinBack {
            TsSkinManager& manager;
            LoadedSkin& held;
            // Puts the new skin back and raises the loading flag again, even when
            // PrepareSkinChange throws.
            ~NewSkinBack() {
                manager.SwapLoadedSkin(held);
                SkinLoadInProgress = true;
            }
        } back{*this, previous};
        try {
            PrepareSkinChange(this);
        } catch (...) {
            // The change goes on without its pictures: applying the new
            // skin thaws whatever forms the preparation had frozen.
            prepared = false;
            failure = ReadFailureText();
        }
    }
    // Under BeginUpdate the windows are not told here; EndUpdate sends the skin later.
    if (!NonAutoUpdate) SendNewSkin(true);
    // The error is shown only after the new skin has been sent, so the frozen forms have thawed by
    // then.
    if (!prepared) ShowErrorBox(failure);
}

void TsSkinManager::UpdateCommonDialogs() {
    // Only the default manager decides. The newest dialogs are used unless the rules include
    // srStdDialogs and skinning is active.
    if (DefaultSkinManager != this) return;
    UseLatestCommonDialogs = !((FSkinningRules & srStdDialogs) && FActive);
}

namespace {

// As during a skin change, the skin is not applied while the new one is
// read: a window that paints meanwhile (at a box the read shows) paints
// from no half-read table. Applied again as it was when the read ends,
// however it ends.
class NotAppliedWhileRead {
public:
    // The flag is saved and lowered for the whole lifetime of the object, then restored by the
    // destructor.
    explicit NotAppliedWhileRead(TsSkinData& data) : data_(data), applied_(data.Active) { data_.Active = false; }
    ~NotAppliedWhileRead() { data_.Active = applied_; }
    NotAppliedWhileRead(const NotAppliedWhileRead&) = delete;
    NotAppliedWhileRead& operator=(const NotAppliedWhileRead&) = delete;

private:
    TsSkinData& data_;
    bool applied_;
};

}  // namespace

// Read aside as a skin change reads: a skin that cannot be read raises
// while the skin in use stays as it was.
void TsSkinManager::ReloadSkin() {
    if (!FActive) return;
    bool found = false;
    {
        NotAppliedWhileRead reading(*SkinData);
        LoadedSkin previous;
        // Always reads the folder (or a stored skin), never the packed file. Read errors pass to
        // the caller once the skin in use has been restored.
        found = ReadSkinAside(previous, false);
    }
    // Neither the folder nor a stored skin: skinning goes off as setting
    // Active off takes it, from the windows too.
    if (!found) SetActive(false);
}

void TsSkinManager::ReloadPackedSkin() {
    if (!FActive) return;
    NotAppliedWhileRead reading(*SkinData);
    LoadedSkin previous;
    // The result is not looked at: a packed read either succeeds or throws.
    ReadSkinAside(previous, true);
}

bool TsSkinManager::ReadSkinFolder() {
    LoadingStateScope loading;
    // For example, with "C:\\Skins\\" and "Blue", the path becomes "C:\\Skins\\Blue\\".
    SkinData->SkinPath = WithoutTrailingSeparators(GetFullSkinDirectory()) + L"\\" + FSkinName + L"\\";
    const std::wstring options = SkinData->SkinPath + L"Options.dat";
    if (EditorSkinText) {
        // The editor's lines replace the ini object's strings. The object is made only once and is
        // kept while EditorSkinText exists.
        if (!SkinIniFile) SkinIniFile = std::make_unique<TMemIniFile>(options + L"_", TTextEncoding::Ansi, true);
        SkinIniFile->SetStrings(*EditorSkinText);
        CheckSkinOptionsSections(*SkinIniFile);
    } else {
        SkinIniFile.reset();
        // A folder with Options.dat is read as an unpacked skin.
        if (FileExists(options)) {
            SkinIsPacked = false;
            SkinIniFile = SkinOptionsFromFile(options);
        } else {
            // No folder: the stored skins are used, and the path is cleared because no pictures
            // lie on disk. With no stored skins the read reports that nothing was found.
            SkinData->SkinPath.clear();
            int index = FBuiltInSkins->IndexOf(FSkinName);
            if (FBuiltInSkins->Count() == 0) return false;
            // An unknown name falls back to the first stored skin, and the skin takes that skin's
            // name.
            if (index < 0) {
                index = 0;
                FSkinName = FBuiltInSkins->Items(0)->Name();
            }
            TsStoredSkin* stored = FBuiltInSkins->Items(index);
            // A stored skin without data has nothing to read: loading it
            // would keep the previous sections under the new name.
            if (!stored->PackedData || stored->PackedData->Size() == 0)
                throw Exception(L"Stored skin \"" + stored->Name() + L"\" has no data");
            SkinIsPacked = true;
            SkinConvertor = std::make_unique<TacSkinConvertor>();
            // The convertor reads the stored skin's data without owning it. The pointer is cleared
            // as soon as unpacking ends.
            SkinConvertor->BorrowedData = stored->PackedData.get();
            UnpackSkinData(SkinConvertor);
            SkinConvertor->BorrowedData = nullptr;
            SkinIniFile = IniFromStream(*SkinConvertor->Options);
        }
    }
    // Masks and patterns are loaded before the general data, and the constant indexes are worked
    // out last, from the finished tables.
    LoadAllMasks();
    LoadAllPatterns();
    LoadAllGeneralData();
    InitConstantIndexes();
    return true;
}

void TsSkinManager::ReadPackedSkinFile() {
    // Freed before the scope starts. The scope frees them again when the read ends, however it
    // ends.
    SkinIniFile.reset();
    SkinConvertor.reset();
    LoadingStateScope loading;
    LoadPackedSkinFile(PackedFileName(), SkinConvertor, true);
    // A file that unpacks without an options stream is refused with an exception.
    if (!SkinConvertor || !SkinConvertor->Options) throw Exception(kNotPackedSkinText);
    SkinIniFile = IniFromStream(*SkinConvertor->Options);
    // Pictures of a packed skin are looked up in the skin directory itself, not in a folder named
    // after the skin.
    SkinData->SkinPath = WithoutTrailingSeparators(GetFullSkinDirectory()) + L"\\";
    LoadAllMasks();
    LoadAllPatterns();
    LoadAllGeneralData();
    InitConstantIndexes();
}

void TsSkinManager::UpdateSkin(bool repaint) {
    if (FActive) SendNewSkin(repaint);
}

// A plain flag, not a counter: one EndUpdate ends any number of BeginUpdate calls.
void TsSkinManager::BeginUpdate() { NonAutoUpdate = true; }

void TsSkinManager::EndUpdate(bool repaint, bool allowAnimation) {
    NonAutoUpdate = false;
    TacSkinChanging* animation = FAnimEffects->SkinChanging();
    const bool animated = animation->Active();
    // The animation is switched off only for this one send and is put back to its previous setting
    // afterwards.
    if (!allowAnimation) animation->SetActive(false);
    UpdateSkin(repaint);
    animation->SetActive(animated);
}

void TsSkinManager::SendNewSkin(bool repaint) {
    // During loading nothing is sent; Loaded sends the skin afterwards.
    if (HasState(csLoading)) return;
    ClearGlowEffects(false);
    if (repaint) LockForms(this);
    if (FSkinableMenus && SkinnedWindows().resetMenuBorders) SkinnedWindows().resetMenuBorders(FSkinableMenus.get());
    // Windows asked to paint while the indexes are worked out and the forms are told see no
    // applied skin. It is applied again once every form has had the command.
    SkinData->Active = false;
    InitConstantIndexes();
    SendToAppForms(scmSkinChanged, reinterpret_cast<LPARAM>(this));
    SkinData->Active = true;
    // The window-creation hook goes in only for the default manager, and only while the library
    // runs.
    if (DefaultSkinManager == this && !GlobalHookInstalled && libraryRunning) InstallHook();
    if (repaint) {
        RepaintForms(false);
        // The forms frozen above thaw (and AnimationInProgress falls) once
        // they have their new skin.
        UnlockForms(this);
    }
}

void TsSkinManager::SendRemoveSkin() {
    // SkinRemoving is true while the windows drop the skin. The hook comes out before they are
    // told, and the tables are freed after.
    SkinRemoving = true;
    ClearGlowEffects(false);
    UnInstallHook();
    SkinData->Active = false;
    SendToAppForms(scmRemoveSkin, reinterpret_cast<LPARAM>(this));
    FreeAllMasks();
    FreeAllPatterns();
    gd.clear();
    SkinRemoving = false;
}

void TsSkinManager::RepaintForms(bool doLockForms) {
    const LPARAM self = reinterpret_cast<LPARAM>(this);
    // Command 16 goes to every form first, then scmRefresh. Forms are frozen around the refresh
    // only when asked and when not loading.
    SendToAppForms(16, self);
    if (HasState(csLoading)) {
        SendToAppForms(scmRefresh, self);
    } else {
        if (doLockForms) LockForms(this);
        SendToAppForms(scmRefresh, self);
        if (doLockForms) UnlockForms(this);
    }
    // Last the foreign dialogs, which no form's refresh reaches.
    if (SkinnedWindows().redrawDialogs) SkinnedWindows().redrawDialogs();
}

void TsSkinManager::UpdateSkinSection(const std::wstring& sectionName) {
    // Stored in upper case for the forms, which read UpdatedSectionName when the command arrives.
    UpdatedSectionName = UpperCase(sectionName);
    SendToAppForms(scmSectionUpdated, reinterpret_cast<LPARAM>(this));
}

// ---- Directory and names ----------------------------------------------------------

std::wstring TsSkinManager::GetFullSkinDirectory() const { return ResolveSkinDirectory(FSkinDirectory, GetAppPath()); }

std::wstring TsSkinManager::ListSkins(TStrings& sl, TacSkinTypes skinType, bool withStored) {
    std::wstring result;
    TStringList names;
    // Stored skins come first. The first of them becomes the result, before any skin found on
    // disk.
    if (withStored)
        for (int i = 0; i < FBuiltInSkins->Count(); ++i) {
            names.Add(FBuiltInSkins->Items(i)->Name());
            if (i == 0) result = FBuiltInSkins->Items(i)->Name();
        }
    const std::wstring dir = AddTrailingBackslash(GetFullSkinDirectory());
    if (DirectoryExists(dir)) {
        WIN32_FIND_DATAW found;
        const HANDLE find = FindFirstFileW((dir + L"*.*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                // Leaves out "." and "..", together with any other name that starts with a dot.
                if (name.empty() || name[0] == L'.') continue;
                std::wstring add;
                if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    // A folder counts as a skin only when it holds Options.dat. stPacked leaves
                    // out folders, and stUnpacked leaves out .asz files.
                    if (skinType != stPacked && FileExists(dir + name + L"\\Options.dat")) add = name;
                } else if (skinType != stUnpacked && name.size() > 4 &&
                           name.compare(name.size() - 4, 4, L".asz") == 0) {
                    // Only the extension goes: "My.Skin.asz" is the skin "My.Skin".
                    add = name.substr(0, name.size() - 4);
                }
                if (add.empty()) continue;
                names.Add(add);
                // Without stored skins, the result is the first skin found on disk in the order
                // the search returns, not the first one after sorting.
                if (result.empty()) result = add;
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
    }
    names.Sort();
    sl.Clear();
    sl.AddStrings(names);
    return result;
}

std::wstring TsSkinManager::GetSkinNames(TStrings& sl, TacSkinTypes skinType) { return ListSkins(sl, skinType, true); }

std::wstring TsSkinManager::GetExternalSkinNames(TStrings& sl, TacSkinTypes skinType) {
    return ListSkins(sl, skinType, false);
}

std::wstring TsSkinManager::GetRandomSkin() {
    TStringList names;
    GetSkinNames(names, stAllSkins);
    Randomize();
    // The generator is reseeded on every call. An empty list gives an empty name.
    return names.Count() > 0 ? names[Random(names.Count())] : std::wstring();
}

void TsSkinManager::GetSkinSections(TStrings& sl) {
    sl.Clear();
    // Section names are listed only while a skin is applied.
    if (!SkinData->Active) return;
    for (const TsGeneralData& g : gd) sl.Add(g.ClassName);
}

// ---- Look-ups ---------------------------------------------------------------------

// Every look-up goes through the hashed index of the tables. An answer the
// tables no longer bear out (an entry changed in place since) makes it again.
TSkinLookups& TsSkinManager::Lookups(bool renew) const {
    // The index is built again when asked, when none exists, or when it no longer matches the
    // tables' present contents.
    if (renew || !lookups_ || !lookups_->Describes(gd, ma, pa)) lookups_ = std::make_unique<TSkinLookups>(gd, ma, pa);
    return *lookups_;
}

int TsSkinManager::GetSkinIndex(const std::wstring& skinSection) const {
    const int i = Lookups().Section(skinSection);
    // A found index whose section no longer carries the name means the index is stale; it is
    // rebuilt and the search is tried once more. -1 is returned as it is.
    if (i < 0 || gd[static_cast<size_t>(i)].ClassName == skinSection) return i;
    return Lookups(true).Section(skinSection);
}

int TsSkinManager::GetMaskIndex(int skinIndex, const std::wstring& skinSection, const std::wstring& mask) const {
    const int i = Lookups().Mask(skinIndex, skinSection, mask);
    if (i < 0 || ma[static_cast<size_t>(i)].PropertyName == mask) return i;
    return Lookups(true).Mask(skinIndex, skinSection, mask);
}

int TsSkinManager::GetMaskIndex(const std::wstring& skinSection, const std::wstring& mask) const {
    const int i = Lookups().Own(skinSection, mask);
    // Both the section and the mask name have to match before the answer is taken without a
    // rebuild.
    if (i < 0 ||
        (ma[static_cast<size_t>(i)].ClassName == skinSection && ma[static_cast<size_t>(i)].PropertyName == mask))
        return i;
    return Lookups(true).Own(skinSection, mask);
}

int TsSkinManager::GetPatternIndex(int skinIndex, const std::wstring& skinSection, const std::wstring& pattern) const {
    // Without patterns, -1 is returned without building the index.
    if (pa.empty()) return -1;
    const int i = Lookups().Pattern(skinIndex, skinSection, pattern);
    if (i < 0 || pa[static_cast<size_t>(i)].PropertyName == pattern) return i;
    return Lookups(true).Pattern(skinIndex, skinSection, pattern);
}

int TsSkinManager::GetTextureIndex(int skinIndex, const std::wstring& skinSection, const std::wstring& propName) const {
    if (ma.empty()) return -1;
    const int i = Lookups().Texture(skinIndex, skinSection, propName);
    // A texture answer also has to point to an entry whose type is a texture.
    if (i < 0 ||
        (ma[static_cast<size_t>(i)].PropertyName == propName && ma[static_cast<size_t>(i)].ImgType == itisaTexture))
        return i;
    return Lookups(true).Texture(skinIndex, skinSection, propName);
}

bool TsSkinManager::IsValidImgIndex(int imageIndex) const {
    return imageIndex >= 0 && imageIndex < static_cast<int>(ma.size());
}

bool TsSkinManager::IsValidSkinIndex(int skinIndex) const {
    return SkinData && skinIndex >= 0 && skinIndex < static_cast<int>(gd.size());
}

// ---- Colours ----------------------------------------------------------------------

TColor TsSkinManager::GetGlobalColor() const {
    const int i = ConstData.IndexGLobalInfo;
    // Without a valid global section, the colours fall back to the system's, and the global font
    // colour falls back to clFuchsia.
    return IsValidSkinIndex(i) ? ColorToRGB(gd[static_cast<size_t>(i)].Color) : ColorToRGB(clBtnFace);
}

TColor TsSkinManager::GetGlobalFontColor() const {
    const int i = ConstData.IndexGLobalInfo;
    return IsValidSkinIndex(i) ? ColorToRGB(gd[static_cast<size_t>(i)].FontColor.Color) : clFuchsia;
}

TColor TsSkinManager::GetActiveEditColor() const {
    const int i = ConstData.IndexGLobalInfo;
    return IsValidSkinIndex(i) ? ColorToRGB(gd[static_cast<size_t>(i)].HotColor) : ColorToRGB(clWindow);
}

TColor TsSkinManager::GetActiveEditFontColor() const {
    const int i = GetSkinIndex(L"EDIT");
    // Uses the font colour of the EDIT section's first state.
    return i >= 0 ? ColorToRGB(gd[static_cast<size_t>(i)].Props[0].FontColor.Color) : clWindowText;
}

TColor TsSkinManager::GetHighLightColor(bool focused) const {
    const int s = GetSkinIndex(L"SELECTION");
    if (s >= 0) {
        const TsGeneralData& g = gd[static_cast<size_t>(s)];
        // The second state is used only when focused and when the section has at least two states.
        // -1 and clFuchsia both mean "no colour", and the next source is tried.
        const TColor c = focused && g.States > 1 ? g.Props[1].Color : g.Props[0].Color;
        if (c != -1 && c != clFuchsia) return ColorToRGB(c);
    }
    const int m = GetSkinIndex(L"MENUITEM");
    if (m >= 0) {
        const TColor c = gd[static_cast<size_t>(m)].HotColor;
        // The menu item's hot colour is also passed over when it is white.
        if (c != clFuchsia && c != clWhite && c != -1) return ColorToRGB(c);
    }
    return clHighlight;
}

TColor TsSkinManager::GetHighLightFontColor(bool focused) const {
    const int s = GetSkinIndex(L"SELECTION");
    if (s >= 0) {
        const TsGeneralData& g = gd[static_cast<size_t>(s)];
        const TColor c = focused && g.States > 1 ? g.Props[1].FontColor.Color : g.Props[0].FontColor.Color;
        // The selection's font colour is returned as stored, without ColorToRGB, unlike the menu
        // item's.
        if (c != -1 && c != clFuchsia) return c;
    }
    const int m = GetSkinIndex(L"MENUITEM");
    if (m >= 0) {
        const TColor c = gd[static_cast<size_t>(m)].HotFontColor.Color;
        if (c != -1 && c != clFuchsia) return ColorToRGB(c);
    }
    return clHighlightText;
}

// ---- Hue and saturation -----------------------------------------------------------

namespace {

void ChangeColors(TsGeneralData& g, TColor (*change)(TColor, int), int value) {
    // all changes every colour. set leaves -1 ("no colour") unchanged.
    auto all = [&](TColor& c) { c = change(c, value); };
    auto set = [&](TColor& c) {
        if (c != -1) c = change(c, value);
    };
    auto font = [&](TsFontColor& f) {
        set(f.Color);
        set(f.Left);
        set(f.Top);
        set(f.Right);
        set(f.Bottom);
    };
    all(g.Color);
    all(g.HotColor);
    all(g.GlowColor);
    all(g.HotGlowColor);
    font(g.FontColor);
    font(g.HotFontColor);
    for (TsGenState& p : g.Props) {
        set(p.Color);
        set(p.GlowColor);
        font(p.FontColor);
    }
    // The steps are changed in place: the states share them.
    const size_t normal = std::min(g.GradientArray->size(), SplitWords(g.GradientData, L";").size() / 5);
    for (size_t i = 0; i < normal; ++i) {
        all((*g.GradientArray)[i].Color1);
        all((*g.GradientArray)[i].Color2);
    }
    // A hot array shared with the normal one was already changed above, so it is not changed a
    // second time.
    if (g.HotGradientArray != g.GradientArray)
        for (TsGradPie& step : *g.HotGradientArray) {
            all(step.Color1);
            all(step.Color2);
        }
}

// The two colour routines take their arguments in opposite orders, and these wrappers give them
// one signature.
TColor HueOf(TColor c, int value) { return ChangeColorHue(value, c); }
TColor SaturationOf(TColor c, int value) { return ChangeColorSaturation(c, value); }

}  // namespace

namespace {
// Each picture of the mask table once, however many keys share it.
std::vector<TBitmap*> DistinctMaskBitmaps(const TsMaskArray& masks) {
    std::vector<TBitmap*> out;
    std::set<TBitmap*> seen;
    for (const TsMaskData& m : masks)
        if (m.Bmp && seen.insert(m.Bmp).second) out.push_back(m.Bmp);
    return out;
}
}  // namespace

void TsSkinManager::ChangeSkinHue(int value) {
    // An offset of 0 changes nothing.
    if (value == 0) return;
    std::set<TBitmap*> keep;
    std::set<size_t> keptEntries;
    std::map<TBitmap*, std::wstring> keptNames;  // a key that keeps each picture
    struct Saved {
        RECT r;
        std::unique_ptr<TBitmap> copy;
    };
    std::vector<Saved> saved;
    const int global = GetSkinIndex(L"GLOBALINFO");
    // A nonzero BIKeepHUE keeps the close icons' hue. A value of 1 also keeps the other caption
    // icons, and each icon's GLOW0 picture is kept as well.
    if (SkinData->BIKeepHUE != 0 && global >= 0) {
        std::vector<std::wstring> kept = {L"BICONCLOSE", L"SICONCLOSE"};
        if (SkinData->BIKeepHUE == 1)
            kept.insert(kept.end(),
                        {L"BICONMAX", L"BICONMIN", L"BICONNORM", L"BICONHELP", L"SICONMAX", L"SICONMIN", L"SICONNORM"});
        for (const std::wstring& name : kept) {
            const int i = GetMaskIndex(L"GLOBALINFO", name);
            if (i >= 0) {
                TsMaskData& m = ma[static_cast<size_t>(i)];
                if (m.Bmp) {
                    keep.insert(m.Bmp);
                    keptEntries.insert(static_cast<size_t>(i));
                    // A picture of its own is kept by leaving it out of the hue change.
                    keptNames.emplace(m.Bmp, name);
                } else if (MasterBitmap && !MasterBitmap->Empty() && m.R.left >= 0 && m.R.top >= 0 &&
                           m.R.left < m.R.right && m.R.top < m.R.bottom && m.R.right <= MasterBitmap->Width() &&
                           m.R.bottom <= MasterBitmap->Height()) {
                    // Only a rectangle that lies inside the master bitmap can be kept.
                    Saved s{m.R, std::make_unique<TBitmap>(m.R.right - m.R.left, m.R.bottom - m.R.top, pf32bit)};
                    for (int y = 0; y < s.copy->Height(); ++y)
                        memcpy(s.copy->ScanLine(y),
                               static_cast<uint32_t*>(MasterBitmap->ScanLine(m.R.top + y)) + m.R.left,
                               static_cast<size_t>(s.copy->Width()) * 4);
                    // A part of the master bitmap is saved now and copied back after the whole
                    // master bitmap has been changed.
                    saved.push_back(std::move(s));
                }
            }
            const int glow = GetMaskIndex(L"GLOBALINFO", name + L"GLOW0");
            if (glow >= 0 && ma[static_cast<size_t>(glow)].Bmp) {
                keep.insert(ma[static_cast<size_t>(glow)].Bmp);
                keptEntries.insert(static_cast<size_t>(glow));
                keptNames.emplace(ma[static_cast<size_t>(glow)].Bmp, name + L"GLOW0");
            }
        }
    }
    // Keys that name one file share its picture: a kept key's picture that
    // another key shares is copied for the others, which change. The copies
    // count with the skin's pictures, before anything changes.
    std::set<TBitmap*> copied;
    int64_t copyBytes = 0;
    std::wstring firstCopied;
    for (size_t i = 0; i < ma.size(); ++i) {
        const TsMaskData& m = ma[i];
        // Counts each shared picture once, and only when a key that is not kept also uses it.
        if (!m.Bmp || !keep.count(m.Bmp) || keptEntries.count(i) || !copied.insert(m.Bmp).second) continue;
        copyBytes += int64_t{m.Bmp->Width()} * m.Bmp->Height() * 4;
        if (firstCopied.empty()) firstCopied = keptNames[m.Bmp];
    }
    // The extra bytes are checked before anything changes.
    if (copyBytes > 0) AdmitPictureBytes(copyBytes, L"a hue-changed copy of \"" + firstCopied + L"\"");
    if (MasterBitmap && !MasterBitmap->Empty()) ChangeBitmapHue(MasterBitmap.get(), value);
    for (Saved& s : saved)
        for (int y = 0; y < s.copy->Height(); ++y)
            memcpy(static_cast<uint32_t*>(MasterBitmap->ScanLine(s.r.top + y)) + s.r.left, s.copy->ScanLine(y),
                   static_cast<size_t>(s.copy->Width()) * 4);
    std::map<TBitmap*, TBitmap*> changedCopies;
    for (size_t i = 0; i < ma.size(); ++i) {
        TsMaskData& m = ma[i];
        if (!m.Bmp || !keep.count(m.Bmp) || keptEntries.count(i)) continue;
        // One copy is made per shared picture, however many keys use it. KeepBitmap takes
        // ownership and returns the pointer that is stored.
        TBitmap*& copy = changedCopies[m.Bmp];
        if (!copy) {
            auto own = std::make_unique<TBitmap>();
            own->Assign(m.Bmp);
            own->Canvas()->Handle();
            own->Canvas()->Lock();
            copy = KeepBitmap(std::move(own));
        }
        // The other keys now point to the copy. It is not in keep, so the loop below changes its
        // hue while the kept picture stays as it was.
        m.Bmp = copy;
    }
    for (TBitmap* bmp : DistinctMaskBitmaps(ma))
        if (!keep.count(bmp)) ChangeBitmapHue(bmp, value);
    for (TsGeneralData& g : gd) ChangeColors(g, HueOf, value);
    SkinData->Shadow1Color = ChangeColorHue(value, SkinData->Shadow1Color);
    SkinData->BorderColor = ChangeColorHue(value, SkinData->BorderColor);
}

void TsSkinManager::ChangeSkinSaturation(int value) {
    if (value == 0) return;
    // Brought into -100..100 by the remainder: 150 becomes 49 and -150 becomes -49. No icons are
    // kept from the saturation change.
    const int amount = value % 101;
    if (MasterBitmap && !MasterBitmap->Empty()) ChangeBitmapSaturation(MasterBitmap.get(), amount);
    for (TBitmap* bmp : DistinctMaskBitmaps(ma)) ChangeBitmapSaturation(bmp, amount);
    for (TsGeneralData& g : gd) ChangeColors(g, SaturationOf, amount);
    SkinData->Shadow1Color = ChangeColorSaturation(SkinData->Shadow1Color, amount);
    SkinData->BorderColor = ChangeColorSaturation(SkinData->BorderColor, amount);
}

// ---- Hooks, shadows and the version check -----------------------------------------

// The window-creation hook itself is the foreign dialogs' (skin/dialogs).
void TsSkinManager::InstallHook() {
    if (SkinnedWindows().installHook) SkinnedWindows().installHook(this);
}

void TsSkinManager::UnInstallHook() {
    if (SkinnedWindows().uninstallHook) SkinnedWindows().uninstallHook(this);
}

void TsSkinManager::LibraryStarted() {
    // Managers made before the library started get their menus here, and the default one gets its
    // hook if its skin is applied.
    libraryRunning = true;
    for (TsSkinManager* manager = firstLiveManager; manager; manager = manager->nextLive_)
        if (!manager->FSkinableMenus && SkinnedWindows().makeMenus)
            manager->FSkinableMenus.reset(SkinnedWindows().makeMenus(manager));
    if (DefaultSkinManager && DefaultSkinManager->SkinData->Active && !DefaultSkinManager->GlobalHookInstalled)
        DefaultSkinManager->InstallHook();
}

void TsSkinManager::LibraryStopping() {
    libraryRunning = false;
    if (DefaultSkinManager) DefaultSkinManager->UnInstallHook();
}

void TsSkinManager::CheckShadows() {
    // Without an active skin and extended borders, the sizes become zero and the templates are
    // left as they are.
    if (!FActive || !ExtendedBorders()) {
        FormShadowSize = {0, 0, 0, 0};
        return;
    }
    ShdaTemplate = std::make_unique<TPNGGraphic>();
    ShdiTemplate = std::make_unique<TPNGGraphic>();
    const int ex = ConstData.ExBorder;
    if (ex >= 0 && IsValidImgIndex(ex)) {
        const TsMaskData& m = ma[static_cast<size_t>(ex)];
        const int offs = SkinData->ExContentOffs;
        // With a nonzero draw mode, every side is ExContentOffs. Otherwise each side is the mask's
        // margin minus it, for example WL 20 with an offset of 5 gives 15.
        if (SkinData->ExDrawMode != 0)
            FormShadowSize = {offs, offs, offs, offs};
        else
            FormShadowSize = {m.WL - offs, m.WT - offs, m.WR - offs, m.WB - offs};
        // A rectangle of the master bitmap is copied from there.
        TBitmap* source = m.Bmp ? m.Bmp : MasterBitmap.get();
        const POINT origin = m.Bmp ? POINT{0, 0} : POINT{m.R.left, m.R.top};
        const int w = MaskStateWidth(m), h = MaskStateHeight(m);
        auto copyState = [&](TBitmap& dst, int state) {
            dst.SetPixelFormat(pf32bit);
            dst.SetSize(std::max(w, 0), std::max(h, 0));
            if (!source || w <= 0 || h <= 0) return;
            // States lie side by side, each w pixels wide. Pixels that fall outside the source are
            // skipped.
            const int x0 = origin.x + state * w;
            for (int y = 0; y < h; ++y) {
                const int sy = origin.y + y;
                if (sy < 0 || sy >= source->Height()) continue;
                const auto* src = static_cast<const uint32_t*>(source->ScanLine(sy));
                auto* dstRow = static_cast<uint32_t*>(dst.ScanLine(y));
                for (int x = 0; x < w; ++x) {
                    const int sx = x0 + x;
                    if (sx >= 0 && sx < source->Width()) dstRow[x] = src[sx];
                }
            }
        };
        copyState(*ShdiTemplate, 0);
        // The active template takes the second state when the mask has more than one image, and
        // the first otherwise.
        copyState(*ShdaTemplate, m.ImageCount > 1 ? 1 : 0);
    } else if (ShadowActivePng && ShadowInactivePng) {
        FormShadowSize = {11, 10, 11, 12};
        ShdaTemplate->Assign(ShadowActivePng.get());
        ShdiTemplate->Assign(ShadowInactivePng.get());
        // Each side grows by one pixel while desktop composition is on.
        if (IsDwmCompositionOn()) {
            ++FormShadowSize.left;
            ++FormShadowSize.top;
            ++FormShadowSize.right;
            ++FormShadowSize.bottom;
        }
    }
    // Only non-empty templates are processed.
    if (!ShdaTemplate->Empty()) ZeroTransparentWhite(ShdaTemplate.get());
    if (!ShdiTemplate->Empty()) ZeroTransparentWhite(ShdiTemplate.get());
}

void TsSkinManager::CheckVersion() {
    const double version = SkinData->Version;
    // Versions above 7.99 always get the notice. Versions below 7 get one only when the program
    // runs with /actest.
    if (version > 7.99) {
        LibMessageDlg(
            L"This version of the skin have not complete support by used skin library release.\n"
            L"Components must be updated up to latest version for using this skin.",
            2, TMsgDlgButtons{mbOK}, 0);
    } else if (version < 7 && CommandLineHasTest()) {
        LibMessageDlg(L"You are using an old version of the \"" + FSkinName +
                          L"\" skin. Please, update a skins to latest or contact the skin library support for "
                          L"upgrading of existing skin.\n\nThis notification occurs in design-time only for your "
                          L"information and will not occur in real-time.",
                      2, TMsgDlgButtons{mbOK}, 0);
    }
}

// Each entry joins a property's name with its reader and writer.
static const TPropInfo skinManagerProps[] = {
    OrdProp<&TsSkinManager::ExtendedBorders, &TsSkinManager::SetExtendedBorders>(L"ExtendedBorders"),
    OrdProp<&TsSkinManager::SkinnedPopups, &TsSkinManager::SetSkinnedPopups>(L"SkinnedPopups"),
    OrdProp<&TsSkinManager::IsDefault, &TsSkinManager::SetIsDefault>(L"IsDefault"),
    OrdProp<&TsSkinManager::Active, &TsSkinManager::SetActive>(L"Active"),
    OrdProp<&TsSkinManager::Saturation, &TsSkinManager::SetSaturation>(L"Saturation"),
    OrdProp<&TsSkinManager::HueOffset, &TsSkinManager::SetHueOffset>(L"HueOffset"),
    StrProp<&TsSkinManager::SkinDirectory, &TsSkinManager::SetSkinDirectory>(L"SkinDirectory"),
    StrProp<&TsSkinManager::SkinName, &TsSkinManager::SetSkinName>(L"SkinName"),
    StrProp<&TsSkinManager::SkinInfo, &TsSkinManager::SetSkinInfo>(L"SkinInfo"),
    OrdProp<&TsSkinManager::SkinningRules, &TsSkinManager::SetSkinningRules>(L"SkinningRules"),
    StrProp<&TsSkinManager::Version, &TsSkinManager::SetVersion>(L"Version"),
};
// The table chains to TComponent's, so the inherited properties are found through it.
const TPropTable TsSkinManager::ClassProps = {&TComponent::ClassProps, skinManagerProps};
