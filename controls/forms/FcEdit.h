// The edit unit: the framed edit and the numeric edit.
#pragma once

#include "controls/forms/FcCustomEdit.h"
#include "controls/forms/FcNumericEdit.h"
