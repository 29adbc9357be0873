// The skin's tables as the loader fills them.
#include <gtest/gtest.h>

#include "skin/library/sSkinManager.h"

namespace {

TEST(SkinDataTest, FreshManagerHasNoSkin) {
    TsSkinManager manager;
    EXPECT_FALSE(manager.SkinData->Active);
    EXPECT_TRUE(manager.ma.empty());
    EXPECT_EQ(manager.SkinInfo(), L"N/A");
}

}  // namespace
