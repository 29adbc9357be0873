/*
 * Copies a named raw-data resource of the running program into a memory stream.
 */
#include "ui/app/ResourceLoad.h"

#include <windows.h>

#include "toolkit/core/Streams.h"

bool LoadResourceToStream(TMemoryStream& stream, const std::wstring& name) {
    try {
        HMODULE module = GetModuleHandleW(nullptr);
        HRSRC info = FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10));  // RT_RCDATA
        if (!info) return false;
        HGLOBAL loaded = LoadResource(module, info);
        const void* data = loaded ? LockResource(loaded) : nullptr;
        DWORD size = SizeofResource(module, info);
        // A zero-size resource with no data still succeeds and leaves the stream empty.
        if (!data && size) return false;
        stream.SetSize(size);
        stream.SetPosition(0);
        if (size) stream.WriteBuffer(data, static_cast<int32_t>(size));
        // Rewound so the caller reads from the start.
        stream.SetPosition(0);
        return true;
    } catch (...) {
        return false;
    }
}
