// The test skin generator writes what it says it writes.
#include <gtest/gtest.h>

#include "tests/skin/SkinGenerator.h"

namespace {

using namespace skingen;

TEST(SkinGenerator, StandardSkinHasEverySection) {
    const SkinGenerator skin;
    EXPECT_EQ(SkinGenerator::StandardSections(), skin.Options().SectionNames());
}

}  // namespace
