// GDI+ runs for the whole test program, as it does for the product.
#include <gtest/gtest.h>

#include "controls/menus/StyGDIP.h"

namespace {

class GdiPlusEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(StyGDIPStartup()); }
    void TearDown() override { StyGDIPShutdown(); }
};

const auto* const gdiPlus = ::testing::AddGlobalTestEnvironment(new GdiPlusEnvironment);

}  // namespace
