// Where exceptions stop: window procedures, hooks, callbacks and thread
// entries call into toolkit code through GuardedCall, which reports anything
// thrown to the application's handler and never lets it through.
#pragma once

#include "toolkit/core/Application.h"

// Runs f(). Returns false when it threw; the exception was reported and is
// gone.
template <class F>
bool GuardedCall(TObject* sender, F&& f) noexcept {
    try {
        f();
        return true;
    } catch (...) {
        try {
            ApplicationHandleException(sender);
        } catch (...) {
            // A handler that throws is not allowed to take the boundary with it.
        }
        return false;
    }
}
