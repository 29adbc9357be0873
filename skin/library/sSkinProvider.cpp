#include "skin/library/sSkinProvider.h"

TsSkinProvider* MDISkinProvider = nullptr;

TsSkinProvider::TsSkinProvider(TComponent* owner) : TComponent(owner) {}

TsSkinProvider::~TsSkinProvider() {
    if (MDISkinProvider == this) MDISkinProvider = nullptr;
}

void TsSkinProvider::DsgnWndProc(TMessage&) {}

TacBorderForm::~TacBorderForm() = default;
