/*
 * Defines the one shared page table, with every member null until filled.
 */
#include "ui/dialogs/DialogPages.h"

TDialogPages DialogPages;
