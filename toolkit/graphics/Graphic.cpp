/*
 * Gives pictures change notification for transparency, and file loading and saving that open a
 * file stream and hand it to the subclass's stream methods.
 */
#include "toolkit/graphics/Graphic.h"

#include "toolkit/core/Streams.h"

void TGraphic::SetTransparent(bool value) {
    if (value == transparent_) return;
    transparent_ = value;
    Changed();
}

void TGraphic::Changed() {
    modified_ = true;
    if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const std::wstring& fileName) {
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::wstring& fileName) {
    TFileStream stream(fileName, fmCreate);
    SaveToStream(stream);
}
