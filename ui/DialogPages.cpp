/*
 * Defines the global DialogPages object, constructed during static initialization.
 */
#include "ui/DialogPages.h"

TDialogPages DialogPages;
