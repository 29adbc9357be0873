// Edit, label and combo box: the edit and the combo box superclass the
// system EDIT and COMBOBOX classes; the label has no window.
#pragma once

#include "toolkit/windows/ComboBox.h"
#include "toolkit/windows/Edit.h"
#include "toolkit/windows/Label.h"
