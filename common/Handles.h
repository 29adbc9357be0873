// Owning wrappers for the kernel and registry handles the deliverables hold.
#pragma once

#include <windows.h>

#include <utility>

// Owns one handle and closes it through Traits::Close when destroyed or replaced. Traits::Invalid
// marks "no handle", and move-only ownership passes the handle between wrappers.
template <class Traits>
class UniqueHandleT {
public:
    using Type = typename Traits::Type;

    UniqueHandleT() = default;
    explicit UniqueHandleT(Type h) : h_(h) {}
    ~UniqueHandleT() { reset(); }
    UniqueHandleT(UniqueHandleT&& o) noexcept : h_(o.release()) {}
    UniqueHandleT& operator=(UniqueHandleT&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    UniqueHandleT(const UniqueHandleT&) = delete;
    UniqueHandleT& operator=(const UniqueHandleT&) = delete;

    Type get() const { return h_; }
    // True for any value other than the traits' invalid one, so a null handle held in a UniqueFile
    // tests true.
    explicit operator bool() const { return h_ != Traits::Invalid(); }

    // For APIs that return the handle through a pointer.
    Type* put() {
        // Any held handle is closed first, so writing through the returned pointer does not leak
        // it.
        reset();
        return &h_;
    }
    // Gives up ownership without closing; the wrapper then holds the invalid value.
    Type release() { return std::exchange(h_, Traits::Invalid()); }
    void reset(Type h = Traits::Invalid()) {
        // The new value is stored before the old one is closed, so the wrapper never holds a
        // closed handle even while Close runs.
        Type old = std::exchange(h_, h);
        if (old != Traits::Invalid()) Traits::Close(old);
    }

private:
    Type h_ = Traits::Invalid();
};

struct HKeyTraits {
    using Type = HKEY;
    static HKEY Invalid() { return nullptr; }
    static void Close(HKEY h) { RegCloseKey(h); }
};

// Events, mutexes, threads, processes: "no handle" is null.
struct KernelHandleTraits {
    using Type = HANDLE;
    static HANDLE Invalid() { return nullptr; }
    static void Close(HANDLE h) { CloseHandle(h); }
};

// CreateFileW and FindFirstFileW style: "no handle" is INVALID_HANDLE_VALUE.
struct FileHandleTraits {
    using Type = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};

// Search handles from FindFirstFileW are closed with FindClose, not CloseHandle.
struct FindHandleTraits {
    using Type = HANDLE;
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { FindClose(h); }
};

// Closing a module wrapper calls FreeLibrary, dropping one load reference.
struct ModuleTraits {
    using Type = HMODULE;
    static HMODULE Invalid() { return nullptr; }
    static void Close(HMODULE h) { FreeLibrary(h); }
};

using UniqueHKey = UniqueHandleT<HKeyTraits>;
using UniqueHandle = UniqueHandleT<KernelHandleTraits>;
using UniqueFile = UniqueHandleT<FileHandleTraits>;
using UniqueFind = UniqueHandleT<FindHandleTraits>;
using UniqueModule = UniqueHandleT<ModuleTraits>;
