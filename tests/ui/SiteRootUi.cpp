// Vantrelix.exe as the out-of-process tests build it: the program itself,
// with the maker's site replaced by the test server's address, which the
// test names in VX_TEST_SITE_ROOT. The product's own build has no such way;
// the update's checks are the same in both.
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/core/SysUtils.h"
#include "ui/VantrelixMain.h"
#include "ui/app/UiPlatform.h"

namespace {

std::wstring& TestSiteRoot() {
    static std::wstring root;
    return root;
}

std::wstring SiteRoot() { return TestSiteRoot(); }

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    wchar_t root[1024] = {};
    if (GetEnvironmentVariableW(L"VX_TEST_SITE_ROOT", root, 1024) && root[0]) {
        TestSiteRoot() = root;
        UiPlatform().siteRoot = &SiteRoot;
    }
    std::vector<std::wstring> args;
    for (int i = 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
    return VantrelixMain(args);
}
