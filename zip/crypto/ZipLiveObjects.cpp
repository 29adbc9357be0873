/*
 * Keeps one process-wide table, guarded by a mutex, that maps each registered address to its
 * object and a registration count, so an address can be checked or turned back into its object
 * without being dereferenced.
 */
#include "zip/crypto/ZipLiveObjects.h"

#include <mutex>
#include <unordered_map>

namespace zc {

namespace {

struct TLiveRegistry {
    std::mutex lock;
    // Address as registered -> the object; a repeated registration counts.
    std::unordered_map<const void*, std::pair<const TObject*, int>> objects;
};

TLiveRegistry& Registry() {
    static TLiveRegistry registry;
    return registry;
}

}  // namespace

void RegisterLiveObject(const TObject* object) {
    if (!object) return;
    TLiveRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // operator[] makes a zeroed slot on the first registration; later ones only raise its count.
    auto& slot = r.objects[object];
    slot.first = object;
    ++slot.second;
}

void UnregisterLiveObject(const TObject* object) {
    if (!object) return;
    TLiveRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.objects.find(object);
    // The entry goes only when its count reaches zero, so registering twice needs two
    // unregistrations; an unknown address is ignored.
    if (it != r.objects.end() && --it->second.second <= 0) r.objects.erase(it);
}

const TObject* FindLiveObject(const void* object) {
    if (!object) return nullptr;
    TLiveRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.objects.find(object);
    return it == r.objects.end() ? nullptr : it->second.first;
}

bool IsLiveObject(const void* object) { return FindLiveObject(object) != nullptr; }

}  // namespace zc
