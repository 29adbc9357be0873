// The graphics half of the toolkit in one include.
#pragma once

#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/DrawHelpers.h"
#include "toolkit/graphics/Graphic.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/graphics/GraphicsTypes.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/graphics/Picture.h"
#include "toolkit/graphics/Screen.h"
#include "toolkit/graphics/Themes.h"
