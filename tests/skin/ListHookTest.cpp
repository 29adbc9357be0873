// The list view, grid and tree view hooks on real common controls.
#include <gtest/gtest.h>

#include "skin/library/ListHooks.h"
#include "tests/skin/HookFixture.h"
