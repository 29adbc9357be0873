// The skin test programs start the image library and then the skin library
// the way the program does, and stop them in reverse after the tests.
#include <gtest/gtest.h>

#include "imaging/LibraryStartup.h"
#include "skin/library/SkinLibraryStartup.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    StartImagingLibrary();
    StartSkinLibrary();
    const int result = RUN_ALL_TESTS();
    StopSkinLibrary();
    StopImagingLibrary();
    return result;
}
