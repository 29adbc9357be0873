/*
 * Creates the kill-request mutex, then keeps its handle open by sleeping in 100 ms steps until
 * kKillUIHoldMs has passed on the platform clock; the handle closes on return.
 */
#include "installer/QuitSignal.h"

#include "common/Constants.h"
#include "common/Handles.h"

void SignalKillUI(const MorvexPlatform& p) {
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kKillRequestMutexName));
    if (!mutex) return;
    const ULONGLONG start = p.tickCount();
    while (p.tickCount() - start <= kKillUIHoldMs) p.sleep(100);
}
