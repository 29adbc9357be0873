// The skin manager unit's start-up and shut-down: the platform flag, the
// border window's built-in shadow pictures and the "/acver" box.
#include <windows.h>

#include <string>

#include "imaging/LibMessageBox.h"
#include "imaging/acPNG.h"
#include "skin/data/sSkinManager.h"
#include "toolkit/core/Streams.h"
#include "toolkit/core/SysUtils.h"

// Counts starts so only the first InitializeSSkinManager call does the work and only the call that
// brings the count back to zero releases it. That first call records whether the reported platform
// is NT, loads the active and inactive shadow PNGs from the executable's RCDATA resources, and
// shows an information box with the version text when any argument equals /acver in any letter
// case.
std::unique_ptr<TPNGGraphic> ShadowActivePng;
std::unique_ptr<TPNGGraphic> ShadowInactivePng;

namespace {

int startCount = 0;

const wchar_t kVersionText[] = L"Skin library v7.33";

std::unique_ptr<TPNGGraphic> ReadShadowPicture(const wchar_t* name) {
    TResourceStream resource(GetModuleHandleW(nullptr), name, RT_RCDATA);
    auto picture = std::make_unique<TPNGGraphic>();
    picture->LoadFromStream(resource);
    return picture;
}

bool IsNT() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);  // 276
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const BOOL known = GetVersionExW(&info);
#pragma GCC diagnostic pop
    return known && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

}  // namespace

void InitializeSSkinManager() {
    // Post-increment: every call raises the count, but only the one that found it at 0 goes on.
    if (startCount++ > 0) return;
    IsNTPlatform = IsNT();
    ShadowActivePng = ReadShadowPicture(L"acSHDA");
    ShadowInactivePng = ReadShadowPicture(L"acSHDI");
    for (int i = 1; i <= ParamCount(); ++i) {
        if (LowerCase(ParamStr(i)) != L"/acver") continue;
        LibMessageBox(std::wstring(), kVersionText, mtInformation, {mbOK}, 0);
        break;
    }
}

void FinalizeSSkinManager() {
    // A call at count zero returns at once, so an unmatched finalize cannot drive the count
    // negative.
    if (startCount == 0 || --startCount > 0) return;
    ShadowActivePng.reset();
    ShadowInactivePng.reset();
}
