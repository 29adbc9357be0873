/*
 * Holds the one global record, each field at its declared default.
 */
#include "ui/app/GlobalParams.h"

TGlobalparams Globalparams;
