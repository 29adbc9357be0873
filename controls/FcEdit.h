// The edit unit: the framed edit and the numeric edit.
#pragma once

#include "controls/FcCustomEdit.h"
#include "controls/FcNumericEdit.h"
