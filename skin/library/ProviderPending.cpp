// The simplest bodies of the provider's members whose full behaviour comes
// later. Each goes from here when its real body is written; none is left.
#include <windows.h>

#include "skin/library/sSkinProvider.h"
