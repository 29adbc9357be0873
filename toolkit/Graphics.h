// The graphics half of the toolkit in one include.
#pragma once

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/DrawHelpers.h"
#include "toolkit/Graphic.h"
#include "toolkit/GraphicsObjects.h"
#include "toolkit/GraphicsTypes.h"
#include "toolkit/Icon.h"
#include "toolkit/ImageList.h"
#include "toolkit/Picture.h"
#include "toolkit/Screen.h"
#include "toolkit/Themes.h"
