// The simplest bodies of the provider's members whose full behaviour comes
// with the caption-button fading and the MDI object. Each goes from here
// when its real body is written.
#include <windows.h>

#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"

// Caption buttons: no button animates yet.
void TsSkinProvider::FreeButtonAnimations() {}
