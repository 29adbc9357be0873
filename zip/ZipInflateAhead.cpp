#include "zip/ZipInflateAhead.h"

#include <algorithm>
#include <cwchar>
#include <new>
#include <system_error>

#include "zip/ZipCrypto.h"
#include "zip/ZipRecords.h"
#include "zip/ZipZlib.h"

namespace zc {

namespace {
// A worker reads, inflates and writes in pieces of this size, and looks
// between them whether it was stopped.
constexpr size_t kPiece = 0x100000;
}  // namespace

TZcInflateAhead::TZcInflateAhead(HANDLE archive, std::vector<TZcAheadJob> jobs, uint64_t budget, int workers,
                                 std::wstring tempFolder)
    : tempFolder_(std::move(tempFolder)), budget_(budget) {
    for (TZcAheadJob& job : jobs) {
        // An item of more than the budget, or with sizes that cannot be
        // right, is left to the extraction.
        if (job.UncompressedSize > budget || job.UncompressedSize == 0) continue;
        Slot s;
        s.job = job;
        slots_.push_back(std::move(s));
    }
    if (slots_.empty() || workers <= 0) return;
    // A handle of the workers' own: the extraction's reads move its handle's
    // position, which the workers must neither follow nor disturb.
    file_.reset(ReOpenFile(archive, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
    LARGE_INTEGER size;
    if (!file_ || !GetFileSizeEx(file_.get(), &size)) return;
    fileSize_ = size.QuadPart;
    workers = std::min<int>(workers, static_cast<int>(slots_.size()));
    for (int i = 0; i < workers; ++i) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            ++live_;
        }
        try {
            workers_.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> hold(lock_);
            --live_;
            break;  // fewer workers; with none the extraction does every item itself
        }
    }
}

TZcInflateAhead::~TZcInflateAhead() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void TZcInflateAhead::PassLocked(int index) {
    for (Slot& s : slots_) {
        if (s.job.Index >= index) break;
        switch (s.state) {
            case State::Waiting: s.state = State::Gone; break;
            case State::Running: s.passed = true; break;
            case State::Done:
                inUse_ -= s.result->Size;
                s.result.reset();
                s.state = State::Gone;
                break;
            case State::Gone: break;
        }
    }
}

void TZcInflateAhead::Reach(int index) {
    if (workers_.empty()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        PassLocked(index);
    }
    changed_.notify_all();
}

std::unique_ptr<TZcInflated> TZcInflateAhead::Take(int index) {
    if (workers_.empty()) return nullptr;
    std::unique_ptr<TZcInflated> result;
    {
        std::unique_lock<std::mutex> hold(lock_);
        PassLocked(index);
        auto at =
            std::lower_bound(slots_.begin(), slots_.end(), index, [](const Slot& s, int i) { return s.job.Index < i; });
        if (at != slots_.end() && at->job.Index == index) {
            Slot& s = *at;
            if (s.state == State::Waiting) s.state = State::Gone;  // the extraction does it itself
            changed_.wait(hold, [&s] { return s.state != State::Running; });
            if (s.state == State::Done) {
                inUse_ -= s.result->Size;
                result = std::move(s.result);
                s.state = State::Gone;
            }
        }
    }
    changed_.notify_all();
    return result;
}

bool TZcInflateAhead::IdleLocked() const {
    if (live_ == 0) return true;
    size_t waiting = slots_.size();
    for (size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i].state == State::Running) return false;
        if (slots_[i].state == State::Waiting && waiting == slots_.size()) waiting = i;
    }
    return waiting == slots_.size() || (inUse_ > 0 && inUse_ + slots_[waiting].job.UncompressedSize > budget_);
}

void TZcInflateAhead::WaitIdle() {
    if (workers_.empty()) return;
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return IdleLocked(); });
}

void TZcInflateAhead::Work() noexcept {
    // Each worker's buffers, made once: every item goes through them.
    std::unique_ptr<uint8_t[]> in, made;
    try {
        in = std::make_unique_for_overwrite<uint8_t[]>(kPiece);
        made = std::make_unique_for_overwrite<uint8_t[]>(kPiece);
    } catch (const std::bad_alloc&) {
        made.reset();  // this worker ends; the extraction does the items itself
    }
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        while (next_ < slots_.size() && slots_[next_].state != State::Waiting) ++next_;
        if (stop_ || next_ == slots_.size() || !made) {
            --live_;
            changed_.notify_all();
            return;
        }
        Slot& s = slots_[next_];
        const uint64_t need = s.job.UncompressedSize;
        // Within the budget; an item alone is always let through, so that a
        // worker never waits for itself.
        if (inUse_ > 0 && inUse_ + need > budget_) {
            changed_.wait(hold);
            continue;
        }
        s.state = State::Running;
        inUse_ += need;
        hold.unlock();
        auto result = std::make_unique<TZcInflated>();
        bool whole = false;
        try {
            whole = Inflate(s.job, *result, in.get(), made.get());
        } catch (const std::bad_alloc&) {
            whole = false;  // no room now: the extraction does the item itself
        }
        hold.lock();
        if (whole && !s.passed && !stop_) {
            s.result = std::move(result);
            s.state = State::Done;
        } else {
            inUse_ -= need;
            s.state = State::Gone;
        }
        changed_.notify_all();
    }
}

bool TZcInflateAhead::ReadAt(uint64_t at, void* buffer, size_t count) const {
    auto* p = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // A read that names its offset: the workers share the handle, and no
        // position of it is relied on.
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const DWORD want = static_cast<DWORD>(std::min<size_t>(count, 0x40000000));
        DWORD got = 0;
        if (!ReadFile(file_.get(), p, want, &got, &where) || got == 0) return false;
        p += got;
        at += got;
        count -= got;
    }
    return true;
}

UniqueFile TZcInflateAhead::NewTempFile() const {
    static std::atomic<uint32_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[32];
        swprintf(name, 32, L"FI%04X%04X.tmp", GetCurrentProcessId() & 0xFFFF, (counter++ + GetTickCount()) & 0xFFFF);
        std::wstring path = tempFolder_;
        if (!path.empty() && path.back() != L'\\' && path.back() != L'/') path += L'\\';
        path += name;
        UniqueFile f(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (f) return f;
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    return UniqueFile();
}

bool TZcInflateAhead::Inflate(const TZcAheadJob& job, TZcInflated& out, uint8_t* in, uint8_t* made) const {
    // The local header, read as the extraction reads it.
    TZcZipLocalHeader local;
    if (job.HeaderOffset > static_cast<uint64_t>(fileSize_) || !ReadAt(job.HeaderOffset, &local, 30) ||
        (local.signature != kLocalHeaderSig && local.signature != kAltLocalHeaderSig))
        return false;
    const int64_t dataStart = static_cast<int64_t>(job.HeaderOffset) + 30 + local.nameLength + local.extraLength;
    const int64_t end = job.CentralDirOffset > dataStart ? job.CentralDirOffset : fileSize_;
    const uint64_t room = end > dataStart ? static_cast<uint64_t>(end - dataStart) : 0;
    const uint64_t compSize = std::min(job.CompressedSize, room);
    out.DataStart = dataStart;
    out.CompressedSize = compSize;
    out.File = NewTempFile();
    if (!out.File) return false;

    InflateStream zs;
    if (!zs.Init()) return false;
    z_stream& z = zs.z();
    uint64_t read = 0;
    uint64_t produced = 0;
    uint32_t crc = 0xFFFFFFFF;
    for (;;) {
        if (stop_) return false;
        if (z.avail_in == 0 && read < compSize) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(kPiece, compSize - read));
            if (!ReadAt(static_cast<uint64_t>(dataStart) + read, in, want)) return false;
            z.next_in = in;
            z.avail_in = static_cast<uInt>(want);
            read += want;
        }
        z.next_out = made;
        z.avail_out = static_cast<uInt>(kPiece);
        const int r = inflate(&z, Z_NO_FLUSH);
        const size_t have = kPiece - z.avail_out;
        // Never more than the directory declares.
        if (have > job.UncompressedSize - produced) return false;
        if (have) {
            crc = CRC32Update(crc, made, have);
            DWORD put = 0;
            if (!WriteFile(out.File.get(), made, static_cast<DWORD>(have), &put, nullptr) || put != have) return false;
            produced += have;
        }
        if (r == Z_STREAM_END) break;
        // Z_BUF_ERROR: no progress, the input ran out before the end of the
        // stream. Such an item is left to the extraction, which says what it
        // is.
        if (r != Z_OK) return false;
    }
    if (produced != job.UncompressedSize) return false;
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(out.File.get(), start, nullptr, FILE_BEGIN)) return false;
    out.Size = produced;
    out.Crc = crc;
    return true;
}

}  // namespace zc
