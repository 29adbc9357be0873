/*
 * Implements the streams. TStream derives size, whole-buffer transfers and copying from the Read,
 * Write and Seek that each subclass supplies. The handle streams map these onto Win32 file calls.
 * The memory streams share memory_, size_ and position_: TMemoryStream backs them with a growable
 * vector, and TResourceStream points them at module data.
 */
#include "toolkit/core/Streams.h"

#include <algorithm>
#include <cstring>

#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"

// ---- TStream ------------------------------------------------------------------

int64_t TStream::Size() {
    // Seeking to the end returns the size; the saved position is then restored.
    int64_t position = Seek(0, soCurrent);
    int64_t size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(int64_t) { throw EStreamError(ClassName() + L" cannot change its size"); }

void TStream::ReadBuffer(void* buffer, int32_t count) {
    // A count of 0 never calls Read; any shorter transfer raises.
    if (count != 0 && Read(buffer, count) != count) throw EReadError(L"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError(L"Stream write error");
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    // A count of 0 rewinds the source, so the whole source is copied whatever its position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t total = count;
    // Copies in chunks of at most 0xF000 bytes: a count of 100000 goes as 61440, then 38560.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 0xF000)) + 1);
    while (count > 0) {
        int32_t n = static_cast<int32_t>(std::min<int64_t>(count, 0xF000));
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        count -= n;
    }
    return total;
}

// ---- THandleStream --------------------------------------------------------------

int32_t THandleStream::Read(void* buffer, int32_t count) {
    DWORD done = 0;
    // A count of 0 or less returns 0 without calling ReadFile; at the end of a file fewer bytes
    // come back.
    if (count <= 0 || !ReadFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
    return static_cast<int32_t>(done);
}

int32_t THandleStream::Write(const void* buffer, int32_t count) {
    DWORD done = 0;
    if (count <= 0 || !WriteFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr)) return 0;
    return static_cast<int32_t>(done);
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
    // Indexed by TSeekOrigin, whose order matches these methods; a failed move returns -1.
    static const DWORD methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    LARGE_INTEGER distance, result;
    distance.QuadPart = offset;
    if (!SetFilePointerEx(handle_, distance, &result, methods[origin])) return -1;
    return result.QuadPart;
}

int64_t THandleStream::Size() {
    LARGE_INTEGER size;
    if (GetFileSizeEx(handle_, &size)) return size.QuadPart;
    return TStream::Size();
}

void THandleStream::SetSize(int64_t size) {
    // SetEndOfFile cuts or extends the file at the file pointer, so the pointer goes to size
    // first. It moves back only if the old position lies inside the new size: at 100, SetSize(40)
    // leaves it at 40.
    int64_t position = Position();
    Seek(size, soBeginning);
    if (!SetEndOfFile(handle_)) RaiseLastOSError();
    if (position < size) Seek(position, soBeginning);
}

// ---- TFileStream ------------------------------------------------------------------

static DWORD ShareMode(unsigned mode) {
    // The share mode sits in bits 4 to 7; compatible, exclusive and unknown values deny all
    // sharing.
    switch (mode & 0xF0) {
        case fmShareDenyWrite: return FILE_SHARE_READ;
        case fmShareDenyRead: return FILE_SHARE_WRITE;
        case fmShareDenyNone: return FILE_SHARE_READ | FILE_SHARE_WRITE;
        default:  // compatible and exclusive
            return 0;
    }
}

TFileStream::TFileStream(const std::wstring& fileName, unsigned mode)
    : THandleStream(INVALID_HANDLE_VALUE), fileName_(fileName) {
    // Every bit of fmCreate (0xFF00) must be set; CREATE_ALWAYS truncates an existing file.
    if ((mode & fmCreate) == fmCreate) {
        file_.reset(CreateFileW(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, ShareMode(mode), nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        handle_ = file_.get();
        if (!file_)
            throw EFCreateError(L"Cannot create file \"" + ExpandFileName(fileName) + L"\". " +
                                SysErrorMessage(GetLastError()));
        return;
    }
    static const DWORD access[] = {GENERIC_READ, GENERIC_WRITE, GENERIC_READ | GENERIC_WRITE};
    // Access comes from the low two bits, with 3 clamped to 2: fmOpenReadWrite | fmShareDenyNone
    // (0x42) opens for reading and writing, shared both ways.
    file_.reset(CreateFileW(fileName.c_str(), access[std::min(mode & 3u, 2u)], ShareMode(mode), nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    handle_ = file_.get();
    if (!file_)
        throw EFOpenError(L"Cannot open file \"" + ExpandFileName(fileName) + L"\". " +
                          SysErrorMessage(GetLastError()));
}

TFileStream::~TFileStream() = default;

// ---- Memory streams ------------------------------------------------------------------

void TCustomMemoryStream::SetPointer(void* memory, int64_t size) {
    memory_ = memory;
    size_ = size;
}

int32_t TCustomMemoryStream::Read(void* buffer, int32_t count) {
    // Reading at or past the end gives 0 bytes, as Seek may leave the position beyond size_.
    if (count <= 0 || position_ >= size_) return 0;
    int64_t n = std::min<int64_t>(count, size_ - position_);
    std::memcpy(buffer, static_cast<uint8_t*>(memory_) + position_, static_cast<size_t>(n));
    position_ += n;
    return static_cast<int32_t>(n);
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    switch (origin) {
        case soBeginning: position_ = offset; break;
        case soCurrent: position_ += offset; break;
        case soEnd: position_ = size_ + offset; break;
    }
    // Only 0 bounds the position; past size_ it stays, and a later Write zero-fills the gap.
    if (position_ < 0) position_ = 0;
    return position_;
}

void TCustomMemoryStream::SaveToStream(TStream& stream) {
    int64_t left = size_;
    const uint8_t* p = static_cast<const uint8_t*>(memory_);
    while (left > 0) {
        // Writes pieces of at most 0x40000000 bytes, since WriteBuffer takes an int32_t count.
        int32_t n = static_cast<int32_t>(std::min<int64_t>(left, 0x40000000));
        stream.WriteBuffer(p, n);
        p += n;
        left -= n;
    }
}

void TCustomMemoryStream::SaveToFile(const std::wstring& fileName) {
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

void TMemoryStream::Grow(int64_t size) {
    if (size > static_cast<int64_t>(buffer_.size())) {
        // Grows by at least a quarter, rounded up to a multiple of 0x2000: with 8192 bytes,
        // Grow(9000) takes 10240 and rounds it to 16384.
        size_t capacity = std::max<size_t>(static_cast<size_t>(size), buffer_.size() + buffer_.size() / 4);
        capacity = (capacity + 0x1FFF) & ~static_cast<size_t>(0x1FFF);
        buffer_.resize(capacity);
    }
    // Refreshed on every call because resize may move the data; the buffer never shrinks here.
    memory_ = buffer_.data();
}

int32_t TMemoryStream::Write(const void* buffer, int32_t count) {
    if (count <= 0) return 0;
    int64_t end = position_ + count;
    if (end > size_) {
        Grow(end);
        // A write past the end leaves a gap: zeros, as growing by SetSize does.
        if (position_ > size_) std::memset(buffer_.data() + size_, 0, static_cast<size_t>(position_ - size_));
        size_ = end;
    }
    std::memcpy(buffer_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

void TMemoryStream::SetSize(int64_t size) {
    // Negative sizes become 0; new bytes are zeroed and the position is pulled back to the new
    // end.
    if (size < 0) size = 0;
    Grow(size);
    if (size > size_) std::memset(buffer_.data() + size_, 0, static_cast<size_t>(size - size_));
    size_ = size;
    if (position_ > size_) position_ = size_;
}

void TMemoryStream::Clear() {
    // Swapping with an empty vector frees the capacity, which clear() would keep.
    std::vector<uint8_t>().swap(buffer_);
    memory_ = nullptr;
    size_ = position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
    // Loads the whole source from its start and leaves this stream at position 0.
    stream.SetPosition(0);
    int64_t count = stream.Size();
    SetSize(count);
    if (count > 0) stream.ReadBuffer(memory_, static_cast<int32_t>(count));
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::wstring& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

TStringStream::TStringStream(const std::string& bytes) {
    WriteString(bytes);
    // Rewound so that reading starts at the first byte written.
    position_ = 0;
}

std::string TStringStream::DataString() const {
    return size_ ? std::string(static_cast<const char*>(memory_), static_cast<size_t>(size_)) : std::string();
}

void TStringStream::WriteString(const std::string& bytes) {
    WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string TStringStream::ReadString(int32_t count) {
    // Negative counts give an empty string; the result is cut to what Read returned, so asking for
    // 10 with 4 left gives 4 bytes.
    std::string bytes(static_cast<size_t>(std::max(count, 0)), '\0');
    bytes.resize(static_cast<size_t>(Read(bytes.data(), count)));
    return bytes;
}

// ---- TResourceStream ---------------------------------------------------------------------

TResourceStream::TResourceStream(HINSTANCE instance, const wchar_t* name, const wchar_t* type) {
    Initialize(instance, name, type);
}

TResourceStream::TResourceStream(HINSTANCE instance, int id, const wchar_t* type) {
    Initialize(instance, MAKEINTRESOURCEW(id), type);
}

void TResourceStream::Initialize(HINSTANCE instance, const wchar_t* name, const wchar_t* type) {
    HRSRC info = FindResourceW(instance, name, type);
    HGLOBAL data = info ? LoadResource(instance, info) : nullptr;
    if (!data) {
        // Integer ids show as # and the number: 101 gives Resource #101 not found.
        std::wstring text = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name)) : name;
        throw EResNotFound(L"Resource " + text + L" not found");
    }
    // The resource data is read in place, neither copied nor freed.
    SetPointer(LockResource(data), SizeofResource(instance, info));
}

int32_t TResourceStream::Write(const void*, int32_t) {
    // Every write raises, so WriteBuffer and CopyFrom into this stream fail too.
    throw EStreamError(L"Can't write to a read-only resource stream");
}
