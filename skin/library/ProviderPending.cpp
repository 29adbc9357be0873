// The simplest bodies of the provider's members whose full behaviour comes
// with the MDI object. Each goes from here
// when its real body is written.
#include <windows.h>

#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"

// The MDI object: the main form's provider is remembered; the object that
// hooks the MDI client comes later.
void TsSkinProvider::HookMDI(bool Active) {
    if (Active) {
        if (!MDIForm) MDISkinProvider = this;
    } else {
        MDIForm.reset();
    }
}

void TsSkinProvider::ConnectMDIForm() {}
