// The form timers: their step arithmetic as tables.
#include <gtest/gtest.h>

#include "skin/library/FormTimers.h"

namespace {

TEST(FormTimerSteps, MoveBlendStepRoundsHalvesToEven) {
    struct Row {
        int blendValue, time, step;
    };
    const Row rows[] = {
        {0, 60, 51},                   // 255 / 5
        {170, 12, 85},                 // below 13 ms: straight to the target
        {170, 1000, 1},                // 85 / 83.3
        {255, 1000, 0}, {75, 24, 90},  // 180 / 2
        {0, 24, 128},                  // 127.5: to even
        {2, 24, 126},                  // 126.5: to even
    };
    for (const Row& row : rows)
        EXPECT_EQ(MoveBlendStep(row.blendValue, row.time), row.step) << row.blendValue << " over " << row.time;
}

TEST(FormTimerSteps, MinimizeStepCountIsAtLeastOne) {
    EXPECT_EQ(MinimizeStepCount(10, 15), 1);
    EXPECT_EQ(MinimizeStepCount(200, 15), 13);
    EXPECT_EQ(MinimizeStepCount(0, 15), 1);
}

}  // namespace
