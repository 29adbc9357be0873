// Vantrelix.exe as the start-up test builds it: the program itself, linked
// the same way, with the start-up waits finding the desktop and the
// notification area at once (the test display has no shell). When it first
// looks for the desktop, the libraries' units have run: it then writes the
// sizes of the built-in shadow pictures to the file the test names in
// VX_SKIN_STARTUP_REPORT, one line each ("acSHDA 48 48").
//
// Run with "--skinned-exit DIR" it is instead a program that ends with a
// skinned form and its skin manager still alive: both belong to the
// application and go at the exit, after the libraries stopped. It runs under
// the watch over freed memory to its very end (FreedMemory.h): a write into
// freed memory during the exit is written to the report file and ends the
// process with the watch's exit code. Run with "--freed-write-at-exit" it
// makes such a write on purpose, as the application's objects go.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/LibraryStartup.h"
#include "imaging/acPNG.h"
#include "skin/data/sSkinManager.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/startup/SkinLibraryStartup.h"
#include "tests/skin/DemoSkin.h"
#include "tests/skin/FreedMemory.h"
#include "tests/support/Pump.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Component.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/Forms.h"
#include "ui/VantrelixMain.h"
#include "ui/app/UiPlatform.h"

namespace {

void ReportPictures() {
    static bool reported = false;
    if (reported) return;
    reported = true;
    wchar_t path[1024] = {};
    if (!GetEnvironmentVariableW(L"VX_SKIN_STARTUP_REPORT", path, 1024) || !path[0]) return;
    std::ofstream report{std::filesystem::path(path)};
    auto line = [&](const char* name, const TPNGGraphic* picture) {
        report << name << ' ' << (picture ? picture->Width() : -1) << ' ' << (picture ? picture->Height() : -1) << '\n';
    };
    line("acSHDA", ShadowActivePng.get());
    line("acSHDI", ShadowInactivePng.get());
}

HWND FindShellWindow(const wchar_t*, const wchar_t*) {
    ReportPictures();
    return GetDesktopWindow();
}

HWND FindShellChild(HWND, HWND, const wchar_t*, const wchar_t*) { return GetDesktopWindow(); }

// The report file the test names; empty when run by hand.
std::wstring ReportPath() {
    wchar_t path[1024] = {};
    GetEnvironmentVariableW(L"VX_SKIN_STARTUP_REPORT", path, 1024);
    return path;
}

// The demonstration skin written into dir and applied by the default
// manager; a shown form with its provider and one the creation hook
// skins; then the libraries stop as the program's do on its way out. The
// exit code tells how far it got: 0 the whole way, and the process's own
// when the exit faults.
int SkinnedExit(const std::wstring& dir) {
    freedmem::WatchToTheEnd(ReportPath().c_str());
    StartImagingLibrary();
    StartSkinLibrary();
    if (!skingen::WriteDemoSkin(skingen::DemoSkin(), dir, true)) return 2;
    auto* manager = new TsSkinManager(Application);  // the application owns it
    // Shown before the skin, without a provider: at the exit it is activated
    // again once the forms above it go.
    TForm* plain = TCustomForm::New<TForm>(Application);
    plain->SetBounds(30, 30, 400, 300);
    plain->Show();
    Pump(100);
    manager->SetSkinDirectory(dir);
    manager->SetSkinName(skingen::kDemoSkinName);
    if (!manager->SkinData->Active || !manager->GlobalHookInstalled) return 3;
    TForm* form = TCustomForm::New<TForm>(Application);
    new TsSkinProvider(form);  // the form owns it
    form->SetBounds(60, 60, 320, 200);
    form->Show();
    TForm* other = TCustomForm::New<TForm>(Application);
    other->SetBounds(120, 120, 240, 160);
    other->Show();
    Pump(300);
    StopSkinLibrary();
    StopImagingLibrary();
    return 0;
}

// A component of the application that writes into a block freed before,
// when it goes with the application after main returned.
class WritesIntoFreedBlock : public TComponent {
public:
    using TComponent::TComponent;
    ~WritesIntoFreedBlock() override {
        if (freed) *freed = 1;
    }
    volatile char* freed = nullptr;
};

int FreedWriteAtExit() {
    freedmem::WatchToTheEnd(ReportPath().c_str());
    auto* writer = new WritesIntoFreedBlock(Application);  // the application owns it
    auto* block = new char[64];
    writer->freed = block;
    delete[] block;  // kept filled by the watch
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    if (ParamCount() >= 2 && ParamStr(1) == L"--skinned-exit") return SkinnedExit(ParamStr(2));
    if (ParamCount() >= 1 && ParamStr(1) == L"--freed-write-at-exit") return FreedWriteAtExit();
    UiPlatform().findWindow = &FindShellWindow;
    UiPlatform().findWindowEx = &FindShellChild;
    std::vector<std::wstring> args;
    for (int i = 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
    return VantrelixMain(args);
}
