// The mouse position as the skin code reads it, on the test display: the
// cursor is moved to known places and put back where it was.
#include <gtest/gtest.h>

#include <windows.h>

#include "imaging/SkinCommands.h"

namespace {

// Screen coordinates wherever the cursor is, also over no window of ours.
TEST(CursorPoint, IsTheScreenPositionOfTheMouse) {
    POINT before{};
    ASSERT_TRUE(GetCursorPos(&before));
    const POINT places[] = {{37, 41}, {600, 500}, {0, 0}};
    for (const POINT& place : places) {
        ASSERT_TRUE(SetCursorPos(place.x, place.y));
        POINT got{-1, -1};
        GetCursorPoint(got);
        EXPECT_EQ(place.x, got.x);
        EXPECT_EQ(place.y, got.y);
    }
    SetCursorPos(before.x, before.y);
}

}  // namespace
