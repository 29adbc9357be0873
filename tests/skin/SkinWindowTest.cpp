// Skin tests that show or activate windows.
#include <gtest/gtest.h>

#include "skin/data/sSkinManager.h"

namespace {

TEST(SkinWindowTest, ManagerVersion) {
    TsSkinManager manager;
    EXPECT_EQ(manager.Version(), L"7.33");
}

}  // namespace
