/*
 * Defines the global Globalparams object, constructed during static initialization.
 */
#include "ui/GlobalParams.h"

TGlobalparams Globalparams;
