// The test programs start the library's units as the program does.
#include <gtest/gtest.h>

#include "controls/forms/FcCommon.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    FcCommonStartup();
    const int result = RUN_ALL_TESTS();
    FcCommonShutdown();
    return result;
}
