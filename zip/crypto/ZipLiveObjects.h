// Which objects are alive: a coder asks here before it follows a pointer it
// does not own (the next coder of a chain, a progress owner), so a freed
// object is recognised by its address alone and never read.
#pragma once

#include "toolkit/core/Object.h"

namespace zc {

void RegisterLiveObject(const TObject* object);
void UnregisterLiveObject(const TObject* object);
// True while the object is registered; the address is only compared.
bool IsLiveObject(const void* object);
// The registered object at that address, or null.
const TObject* FindLiveObject(const void* object);

// True when object is a live object of class T (or derived from it).
template <class T>
bool IsObjectOfClass(const void* object) {
    const TObject* live = FindLiveObject(object);
    return live != nullptr && dynamic_cast<const T*>(live) != nullptr;
}

// Registers its owner for the owner's lifetime; a member placed first in a
// class keeps the whole object registered while any of it is alive.
class TLiveObjectMark {
public:
    explicit TLiveObjectMark(const TObject* owner) : owner_(owner) { RegisterLiveObject(owner_); }
    ~TLiveObjectMark() { UnregisterLiveObject(owner_); }
    TLiveObjectMark(const TLiveObjectMark&) = delete;
    TLiveObjectMark& operator=(const TLiveObjectMark&) = delete;

private:
    const TObject* owner_;
};

}  // namespace zc
