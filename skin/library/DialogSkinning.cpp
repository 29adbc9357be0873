/*
 * Out-of-line constructor and destructors of the dialog hook and provider.
 */
#include "skin/library/DialogSkinning.h"

TacDialogWnd::~TacDialogWnd() = default;

TacProvider::TacProvider(TComponent* owner) : TComponent(owner) {}

TacProvider::~TacProvider() = default;
