// Tells the user interface to quit: it ends once it sees the kill-request
// mutex exist, and it looks once a second.
#pragma once

#include "installer/MorvexPlatform.h"

// How long the mutex is held.
inline constexpr ULONGLONG kKillUIHoldMs = 3000;

// Creates the kill-request mutex, holds it for kKillUIHoldMs and closes it;
// the mutex ends with its last handle.
void SignalKillUI(const MorvexPlatform& p = {});
