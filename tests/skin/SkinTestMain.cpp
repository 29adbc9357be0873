// The skin test programs start the image library and then the skin library
// the way the program does, and stop them in reverse after the tests. Every
// test runs under the watch over freed memory (FreedMemory.h); a write into
// freed memory during the libraries' stop fails the program. Run
// with "--old-skin-child DIR" the program is instead the child of the
// version-check test: it loads the skin "Older" from DIR and exits with the
// number of boxes the library would have shown.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "imaging/LibraryStartup.h"
#include "skin/data/sSkinManager.h"
#include "skin/startup/SkinLibraryStartup.h"
#include "tests/skin/FreedMemory.h"
#include "tests/skin/ManagerFixture.h"

namespace {

// Tests that run with the quarantine emptied and off, each with its reason:
// memory needed back at once, or a time limit that the fill would eat.
const std::vector<freedmem::OptOut> kQuarantineOptOuts = {
    {"HostileLoad.LongChainsManySectionsAndLongLinesLoadOrAreRefusedPromptly",
     "it times hostile loads against a limit; the fill and check of each of their many small freed blocks "
     "would be timed with them"},
};

int OldSkinChild(const char* dir) {
    mgrtest::CaughtBoxes boxes;
    TsSkinManager manager;
    const std::string d = dir;
    manager.SetSkinDirectory(std::wstring(d.begin(), d.end()));
    manager.SetSkinName(L"Older");
    return static_cast<int>(boxes.Texts().size());
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    freedmem::WatchEveryTest(kQuarantineOptOuts);
    StartImagingLibrary();
    StartSkinLibrary();
    int result = 0;
    if (argc >= 3 && std::strcmp(argv[1], "--old-skin-child") == 0)
        result = OldSkinChild(argv[2]);
    else
        result = RUN_ALL_TESTS();
    StopSkinLibrary();
    StopImagingLibrary();
    return freedmem::CheckAfterTheTests(result);
}
