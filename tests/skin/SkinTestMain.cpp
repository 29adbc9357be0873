// The skin test programs start the image library the way the program does,
// and stop it after the tests.
#include <gtest/gtest.h>

#include "imaging/LibraryStartup.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    StartImagingLibrary();
    const int result = RUN_ALL_TESTS();
    StopImagingLibrary();
    return result;
}
