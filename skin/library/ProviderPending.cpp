// The simplest bodies of the provider's members whose full behaviour comes
// with the MDI object. Each goes from here
// when its real body is written.
#include <windows.h>

#include "skin/library/sCommonData.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"

<<<<<<< HEAD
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
=======
// Caption buttons: no button animates yet.
void TsSkinProvider::FreeButtonAnimations() {}
>>>>>>> 6c78bba5266e89a117144257e2fd7ef195171380
