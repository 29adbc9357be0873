// Skin item painting on 32-bit DIB sections, from the real manager with
// generated skins.
#include <windows.h>

#include <gtest/gtest.h>

#include "skin/library/ItemPainting.h"
