// The program carries every picture its windows load by name, in the form
// and at the size its layouts are made for.
#include <gtest/gtest.h>

#include <string>

#include "imaging/PngImage.h"
#include "toolkit/core/Streams.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/windows/AnimatedImage.h"
#include "toolkit/windows/Forms.h"

namespace {

struct ProgramModule {
    // The executable is loaded as a data file only, so its resources can be read without running
    // it. The L"" prefix joined to the macro's string literal makes it a wide string, and module
    // stays null if the load fails.
    HMODULE module = LoadLibraryExW(L"" VANTRELIX_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ~ProgramModule() {
        if (module) FreeLibrary(module);
    }
};

// This holds one expected resource: its name, its pixel size, and whether the decoded PNG must
// carry alpha.
struct Png {
    const wchar_t* name;
    int width, height;
    bool alpha;
};

// The names the windows load, with the sizes their layouts give.
const Png kPngs[] = {
    {L"RoundGray", 18, 18, true},      {L"RoundGreen", 18, 18, true},
    {L"RoundGreen3", 18, 18, true},    {L"RoundRed", 18, 18, true},
    {L"RoundGreen2", 18, 18, false},   {L"RoundRed2", 18, 18, false},
    {L"BtnBlockMode1", 138, 32, true}, {L"BtnBlockMode2", 138, 32, true},
    {L"BtnBlockMode3", 138, 32, true}, {L"BtnBlockMode4", 138, 32, true},
    {L"BtnUpdate", 106, 31, true},     {L"BtnDlgBlue", 184, 26, true},
    {L"BtnDlgGreen", 184, 26, true},   {L"BtnDlgRed", 184, 26, true},
    {L"BtnDlgGray", 80, 26, true},     {L"BtnDlgSilver", 80, 26, true},
    {L"BtnHelp", 19, 19, true},        {L"BtnHelpInv", 19, 19, true},
    {L"BtnBack_k", 7, 19, true},       {L"Edit", 149, 21, true},
    {L"CB_bevel", 149, 21, true},      {L"Edit2", 287, 34, true},
    {L"CB_btn", 27, 22, false},        {L"pagestrip", 731, 21, true},
    {L"shadow", 30, 30, true},         {L"guardsquare", 138, 114, true},
    {L"guardstamp", 22, 22, true},     {L"guarddoc", 76, 101, true},
    {L"maintop", 731, 81, true},       {L"mainlogo", 190, 65, false},
    {L"mainstrip", 731, 21, true},     {L"mainniz", 731, 73, true},
    {L"advert1", 48, 48, true},        {L"advert2", 48, 48, true},
    {L"btnclose", 16, 16, true},       {L"btnclose_k", 16, 16, true},
    {L"btnmin", 16, 16, true},         {L"btnmin_k", 16, 16, true},
    {L"BtnTools1", 23, 23, true},      {L"BtnTools2", 23, 23, true},
    {L"BtnTools3", 23, 23, true},      {L"BtnTools4", 23, 23, true},
    {L"ImgBlockMode1", 16, 16, true},  {L"ImgBlockMode2", 16, 16, true},
    {L"ImgBlockMode3", 16, 16, true},  {L"ImgBlockMode4", 16, 16, true},
    {L"PopupArrow", 16, 16, true},     {L"PopupArrow_sel", 16, 16, true},
    {L"PopupCheck", 16, 16, true},     {L"PopupCheck_sel", 16, 16, true},
    {L"DlgBodyStrip", 600, 21, true},  {L"SetBlockAllowed2", 202, 190, true},
    {L"SetSignAllowed", 32, 32, true}, {L"SetSignBlocked", 32, 32, true},
    {L"SetGuardImg", 15, 15, true},    {L"SetGuardImgOff", 15, 15, true},
    {L"ImgFind", 16, 16, true},        {L"trayanim1_1", 16, 16, true},
    {L"trayanim1_2", 16, 16, true},    {L"trayanim1_3", 16, 16, true},
    {L"trayanim1_4", 16, 16, true},    {L"trayanim2_1", 16, 16, true},
    {L"trayanim2_2", 16, 16, true},    {L"trayanim2_3", 16, 16, true},
    {L"trayanim2_4", 16, 16, true},
};

// Each name is loaded as a PNG resource from the executable and checked against the size and alpha
// the layouts expect.
TEST(ArtResources, ProgramCarriesEveryPngAtItsLayoutSize) {
    ProgramModule program;
    ASSERT_NE(program.module, nullptr);
    for (const Png& p : kPngs) {
        TPngImage png;
        // ASSERT stops at the first name that fails to load and prints that name, copied wchar_t
        // by wchar_t into a narrow string, which is enough for these ASCII names.
        ASSERT_NO_THROW(png.LoadFromResourceName(program.module, p.name))
            << std::string(p.name, p.name + wcslen(p.name));
        // On a width mismatch the actual width is printed as well.
        EXPECT_EQ(png.Width(), p.width) << png.Width();
        EXPECT_EQ(png.Height(), p.height);
        EXPECT_EQ(png.HasAlpha(), p.alpha);
    }
}

TEST(ArtResources, ProgramCarriesTheTrayIconsAndTheLoader) {
    ProgramModule program;
    ASSERT_NE(program.module, nullptr);
    for (const wchar_t* name : {L"trayicon1", L"trayicon2"}) {
        // The tray icons are stored as RT_RCDATA, so they are read through a resource stream
        // rather than as icon resources.
        TResourceStream stream(program.module, name, reinterpret_cast<const wchar_t*>(RT_RCDATA));
        TIcon icon;
        // The width and height are set to 16 before the load, and the test then expects the loaded
        // icon to report a width of 16.
        icon.SetWidth(16);
        icon.SetHeight(16);
        icon.LoadFromStream(stream);
        EXPECT_NE(icon.Handle(), nullptr);
        EXPECT_EQ(icon.Width(), 16);
    }
    TAnimatedImage loader(nullptr);
    // The loader animation must load from its resource, have more than one frame and be 16 pixels
    // wide.
    ASSERT_TRUE(loader.LoadFromResource(program.module, L"loadergif"));
    EXPECT_GT(loader.FrameCount(), 1);
    EXPECT_EQ(loader.PictureWidth(), 16);
}

}  // namespace
