/*
 * Keeps a table of hash descriptors indexed by algorithm number and checks each one's signature,
 * size and version before use. It also runs a descriptor's init, update and final functions for a
 * one-shot digest. One mutex guards the table.
 */
#include "zip/crypto/ZipHashDesc.h"

#include <cstring>
#include <mutex>

#include "zip/crypto/ZipSha1.h"

namespace zc {

namespace {

struct THashRegistry {
    std::mutex lock;
    const THashDesc* slots[kMaxHashAlgId + 1] = {};
};

// SHA-1 is number 3 from the start.
THashRegistry& Registry() {
    // The table is built once, on first use, with SHA-1 already in its slot; C++ runs this first
    // initialisation only once, even with several threads.
    static THashRegistry* registry = [] {
        static THashRegistry r;
        r.slots[kHashAlgSha1] = &Sha1Desc();
        return &r;
    }();
    return *registry;
}

}  // namespace

bool IsValidHashDesc(const THashDesc* desc) {
    return desc && desc->HSig == kHashDescSig && desc->HDSize == kHashDescSize && desc->HDVersion == kHashDescVersion;
}

void RegisterHashDesc(int algId, const THashDesc* desc) {
    // A number out of range, a malformed descriptor or a mismatched number is ignored without any
    // error.
    if (algId < 0 || algId > kMaxHashAlgId || !IsValidHashDesc(desc) || desc->HAlgNum != static_cast<uint32_t>(algId))
        return;
    THashRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    r.slots[algId] = desc;
}

const THashDesc* FindHashById(int algId) {
    if (algId < 0 || algId > kMaxHashAlgId) return nullptr;
    THashRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    const THashDesc* d = r.slots[algId];
    // A slot is returned only while it still carries the signature and its own number.
    return d && d->HSig == kHashDescSig && d->HAlgNum == static_cast<uint32_t>(algId) ? d : nullptr;
}

const THashDesc* FindHashByName(const std::string& name) {
    auto upper = [](std::string s) {
        if (s.size() > 19) s.resize(19);
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    const std::string wanted = upper(name);
    THashRegistry& r = Registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (int id = 0; id <= kMaxHashAlgId; ++id) {
        const THashDesc* d = r.slots[id];
        if (d && d->HSig == kHashDescSig && d->HAlgNum == static_cast<uint32_t>(id) &&
            upper(std::string(d->HName, strnlen(d->HName, sizeof d->HName))) == wanted)
            return d;
    }
    return nullptr;
}

void HashBuffer(const THashDesc* desc, uint8_t* digest, const void* data, size_t length) {
    if (!IsValidHashDesc(desc)) return;
    THashContext context;
    desc->HInit(context);
    desc->HUpdateXL(context, data, length);
    desc->HFinal(context, digest);
}

}  // namespace zc
