/*
 * Implements the run-time class names and the exception helpers. A class name comes from the
 * demangled dynamic type with its namespaces dropped. Each exception keeps its wide message beside
 * a UTF-8 copy for what(). The raise functions throw EOSError, EAbort or EAssertionFailed.
 */
#include "toolkit/core/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "common/Text.h"

std::wstring ClassNameOf(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    // When demangling fails, the raw type name is used as it stands.
    std::string text = status == 0 && name ? name.get() : type.name();
    // Drop namespaces; template arguments keep their own.
    size_t end = text.find('<');
    // The search runs back from the first '<', so namespaces inside template arguments stay:
    // "ns::TList<ns::A>" gives end 9, the colon found at 2, and the result "TList<ns::A>". Without
    // '<', end is npos and the whole name is searched.
    size_t colon = text.rfind("::", end);
    if (colon != std::string::npos) text = text.substr(colon + 2);
    return std::wstring(text.begin(), text.end());
}

std::wstring TObject::ClassName() const {
    return ClassNameOf(typeid(*this));
}

Exception::Exception(std::wstring message) {
    SetMessage(std::move(message));
}

void Exception::SetMessage(std::wstring message) {
    message_ = std::move(message);
    // The UTF-8 copy is refreshed together with the message, so what() always matches Message().
    utf8_ = WideToCodePage(message_, CP_UTF8);
}

std::wstring SysErrorMessage(DWORD code) {
    return SystemErrorText(code);
}

static std::wstring OSErrorText(DWORD code) {
    std::wstring text = SysErrorMessage(code);
    // An empty system text gets a generic message that still carries the code.
    if (text.empty()) return L"A call to an OS function failed (error " + std::to_wstring(code) + L")";
    return L"System Error.  Code: " + std::to_wstring(code) + L".\r\n" + text;
}

EOSError::EOSError(DWORD code) : Exception(OSErrorText(code)), code_(code) {}

void RaiseLastOSError() {
    RaiseLastOSError(GetLastError());
}

void RaiseLastOSError(DWORD code) {
    throw EOSError(code);
}

void Abort() {
    throw EAbort(L"Operation aborted");
}

void Assert(bool condition, const std::wstring& message) {
    if (!condition) throw EAssertionFailed(message);
}
