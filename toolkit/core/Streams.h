// Streams over files, handles, memory and resources.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/Handles.h"
#include "toolkit/core/Object.h"

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

// File open modes: one access mode or'ed with one share mode. fmCreate
// replaces the access mode (it creates or truncates, for reading and writing).
constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmOpenWrite = 0x0001;
constexpr unsigned fmOpenReadWrite = 0x0002;
constexpr unsigned fmShareCompat = 0x0000;
constexpr unsigned fmShareExclusive = 0x0010;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyRead = 0x0030;
constexpr unsigned fmShareDenyNone = 0x0040;
constexpr unsigned fmCreate = 0xFF00;

class TStream : public TObject {
public:
    // Bytes transferred; fewer than asked at the end of the data or on an error.
    virtual int32_t Read(void* buffer, int32_t count) = 0;
    virtual int32_t Write(const void* buffer, int32_t count) = 0;
    // The new position.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, soCurrent); }
    void SetPosition(int64_t position) { Seek(position, soBeginning); }
    virtual int64_t Size();
    // The default cannot resize and raises EStreamError.
    virtual void SetSize(int64_t size);

    // All or an exception: EReadError "Stream read error", EWriteError
    // "Stream write error".
    void ReadBuffer(void* buffer, int32_t count);
    void WriteBuffer(const void* buffer, int32_t count);
    // Copies count bytes from the source's position; a count of 0 copies the
    // whole source from its start. The number of bytes copied.
    virtual int64_t CopyFrom(TStream& source, int64_t count);
};

// A stream over a file handle that someone else owns.
class THandleStream : public TStream {
public:
    explicit THandleStream(HANDLE handle) : handle_(handle) {}
    HANDLE Handle() const { return handle_; }
    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    // A file's size is asked of the system in one call; other handles
    // (pipes) fall back to seeking.
    int64_t Size() override;
    // Raises EOSError on failure.
    void SetSize(int64_t size) override;

protected:
    HANDLE handle_;
};

// A stream over a file it opens and closes. EFCreateError / EFOpenError with
// the file name and the system's reason when the file cannot be opened.
class TFileStream : public THandleStream {
public:
    TFileStream(const std::wstring& fileName, unsigned mode);
    ~TFileStream() override;
    const std::wstring& FileName() const { return fileName_; }

private:
    std::wstring fileName_;
    UniqueFile file_;  // owns what the base's handle_ refers to
};

// A stream over a block of memory.
class TCustomMemoryStream : public TStream {
public:
    void* Memory() const { return memory_; }
    int32_t Read(void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return size_; }
    void SaveToStream(TStream& stream);
    void SaveToFile(const std::wstring& fileName);

protected:
    void SetPointer(void* memory, int64_t size);
    void* memory_ = nullptr;
    int64_t size_ = 0;
    int64_t position_ = 0;
};

// A growable stream in memory.
class TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    int32_t Write(const void* buffer, int32_t count) override;
    void SetSize(int64_t size) override;
    void Clear();
    void LoadFromStream(TStream& stream);
    void LoadFromFile(const std::wstring& fileName);
    int64_t Capacity() const { return static_cast<int64_t>(buffer_.size()); }

private:
    void Grow(int64_t size);
    std::vector<uint8_t> buffer_;
};

// A memory stream whose bytes are read and written as an 8-bit string.
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(const std::string& bytes = {});
    std::string DataString() const;
    void WriteString(const std::string& bytes);
    // Up to count bytes from the position.
    std::string ReadString(int32_t count);
};

// A read-only stream over a resource of a module (RT_RCDATA and others).
// EResNotFound "Resource X not found" when the module lacks it.
class TResourceStream : public TCustomMemoryStream {
public:
    TResourceStream(HINSTANCE instance, const wchar_t* name, const wchar_t* type);
    TResourceStream(HINSTANCE instance, int id, const wchar_t* type);
    int32_t Write(const void* buffer, int32_t count) override;

private:
    void Initialize(HINSTANCE instance, const wchar_t* name, const wchar_t* type);
};
