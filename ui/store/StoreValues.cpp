/*
 * Reads string and DWORD values out of a key the caller has already opened, so a list loader can
 * open each record once and read several values from it. Neither routine closes the key or raises:
 * a missing value, a failed read or a value of another type gives "" or false.
 */
#include "ui/store/StoreValues.h"

std::wstring ReadKeyString(HKEY key, const wchar_t* name) {
    // Most values fit a small buffer: one call instead of two.
    wchar_t small[264];
    DWORD type = 0, size = sizeof small - sizeof(wchar_t);
    const LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(small), &size);
    if (status == ERROR_SUCCESS) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
        std::wstring value(small, size / sizeof(wchar_t));
        while (!value.empty() && value.back() == L'\0') value.pop_back();
        return value;
    }
    // On ERROR_MORE_DATA, size holds the bytes the value needs, and one spare character is
    // allocated. For example, a 600-byte string gets a buffer of 301 wchar_t, and the result is
    // then cut to the bytes actually returned, minus trailing terminators.
    if (status != ERROR_MORE_DATA || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) != ERROR_SUCCESS)
        return {};
    value.resize(bytes / sizeof(wchar_t));
    while (!value.empty() && value.back() == L'\0') value.pop_back();
    return value;
}

bool ReadKeyDword(HKEY key, const wchar_t* name, DWORD& value) {
    DWORD type = 0, data = 0, size = sizeof data;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        return false;
    value = data;
    return true;
}
