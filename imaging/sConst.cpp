#include "imaging/sConst.h"

#include <windows.h>

TCacheInfo EmptyCacheInfo{nullptr, -99, -99, clFuchsia, false};
TColor TransparentKeyColor = clFuchsia;
int SysScrollArrowSize = 0;
std::wstring TextRestore, TextMove, TextSize, TextMinimize, TextMaximize, TextClose;
std::wstring TextAvailableSkins, TextInternal, TextFrameAdapterMisplaced;

std::wstring LoadResourceText(unsigned id) {
    const wchar_t* text = nullptr;
    const int length = LoadStringW(GetModuleHandleW(nullptr), id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

void InitializeSConst() {
    EmptyCacheInfo = TCacheInfo{nullptr, -99, -99, clFuchsia, false};
    TransparentKeyColor = clFuchsia;
    SysScrollArrowSize = GetSystemMetrics(SM_CXHSCROLL);
    TextRestore = LoadResourceText(kIdTextRestore);
    TextMove = LoadResourceText(kIdTextMove);
    TextSize = LoadResourceText(kIdTextSize);
    TextMinimize = LoadResourceText(kIdTextMinimize);
    TextMaximize = LoadResourceText(kIdTextMaximize);
    TextClose = LoadResourceText(kIdTextClose);
    TextAvailableSkins = LoadResourceText(kIdTextAvailableSkins);
    TextInternal = LoadResourceText(kIdTextInternal);
    TextFrameAdapterMisplaced = LoadResourceText(kIdTextFrameAdapterMisplaced);
}
