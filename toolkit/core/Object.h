// The root of the toolkit's class tree and the exception family every library
// raises.
#pragma once

#include <windows.h>

#include <exception>
#include <string>

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;

    // The class's own name ("TStringList"), taken from the run-time type.
    // Window classes and error texts are named after it; a class may report
    // another name by overriding this.
    virtual std::wstring ClassName() const;

    // True when this object is of the class or derives from it.
    template <class T>
    bool InheritsFrom() const {
        return dynamic_cast<const T*>(this) != nullptr;
    }
};

// The class name of any polymorphic object, without namespaces.
std::wstring ClassNameOf(const std::type_info& type);

// Base of every exception the toolkit and the libraries raise.
class Exception : public TObject, public std::exception {
public:
    explicit Exception(std::wstring message = {});
    const std::wstring& Message() const { return message_; }
    void SetMessage(std::wstring message);
    // The message in UTF-8.
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    std::wstring message_;
    std::string utf8_;
};

#define VX_DECLARE_EXCEPTION(Name, Base) \
    class Name : public Base {           \
    public:                              \
        using Base::Base;                \
    }

VX_DECLARE_EXCEPTION(EAbort, Exception);
VX_DECLARE_EXCEPTION(ERangeError, Exception);
VX_DECLARE_EXCEPTION(EConvertError, Exception);
VX_DECLARE_EXCEPTION(EInvalidGraphic, Exception);
VX_DECLARE_EXCEPTION(EStreamError, Exception);
VX_DECLARE_EXCEPTION(EReadError, EStreamError);
VX_DECLARE_EXCEPTION(EWriteError, EStreamError);
VX_DECLARE_EXCEPTION(EFOpenError, EStreamError);
VX_DECLARE_EXCEPTION(EFCreateError, EStreamError);
VX_DECLARE_EXCEPTION(EAbstractError, Exception);
VX_DECLARE_EXCEPTION(EListError, Exception);
VX_DECLARE_EXCEPTION(EInvalidOperation, Exception);
VX_DECLARE_EXCEPTION(EResNotFound, Exception);
VX_DECLARE_EXCEPTION(EOleError, Exception);
VX_DECLARE_EXCEPTION(EAssertionFailed, Exception);
VX_DECLARE_EXCEPTION(ERegistryException, Exception);
VX_DECLARE_EXCEPTION(EThread, Exception);
VX_DECLARE_EXCEPTION(EComponentError, Exception);
VX_DECLARE_EXCEPTION(EOutOfResources, Exception);

// A failed system call: the Windows error code and its system text.
class EOSError : public Exception {
public:
    explicit EOSError(DWORD code);
    EOSError(DWORD code, const std::wstring& message) : Exception(message), code_(code) {}
    DWORD ErrorCode() const { return code_; }

private:
    DWORD code_;
};

// The system's text for an error code, without the trailing line break.
std::wstring SysErrorMessage(DWORD code);

// Raises EAbort: ends an operation without an error message.
[[noreturn]] void Abort();
// Raises EAssertionFailed with the message when the condition is false.
void Assert(bool condition, const std::wstring& message = L"Assertion failed");

// Raises EOSError for GetLastError().
[[noreturn]] void RaiseLastOSError();
[[noreturn]] void RaiseLastOSError(DWORD code);
