// The one shape of the form controls' plain property setters.
#pragma once

#include <utility>

// Stores v in field and then runs changed(), only when the value differs:
//   void TFcCustomPanel::SetGridColor(TColor v) {
//       SetAndNotify(gridColor_, v, [this] { Invalidate(); });
//   }
template <class T, class V, class Changed>
void SetAndNotify(T& field, V&& v, Changed&& changed) {
    if (field == v) return;
    field = std::forward<V>(v);
    changed();
}
