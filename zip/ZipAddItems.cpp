// Adding items from memory and from streams: the directory gets a new or
// replaced entry inside an update, and the commit writes its data.
#include <windows.h>

#include <algorithm>

#include "toolkit/core/UpdateScope.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipStreamIO.h"
#include "zip/ZipUpdateScope.h"

namespace zc {

namespace {

// A zero date-time means "now"; any other value goes through DateTimeToFileDate, giving the DOS
// date in the high 16 bits and the time in the low 16.
uint32_t DosStamp(TDateTime dateTime) {
    if (dateTime == 0) return DosDateTimeNow();
    return static_cast<uint32_t>(DateTimeToFileDate(dateTime));
}

}  // namespace

int TZcBaseArchiver::AddStreamItem(const std::wstring& fileName, TDateTime dateTime, int32_t attr) {
    // Trailing backslashes are dropped and the rest become forward slashes, so L"docs\\sub\\" is
    // stored as "docs/sub"; a folder gets its '/' back further down.
    std::wstring stored = fileName;
    while (!stored.empty() && stored.back() == L'\\') stored.pop_back();
    std::replace(stored.begin(), stored.end(), L'\\', L'/');
    int fileAttr = attr;
    std::string comment;
    // The store event may rename the item, change its attributes or give it a comment; the stamp
    // is taken after it.
    TriggerStoreFile(stored, fileAttr, comment, fileName);
    const uint32_t stamp = DosStamp(dateTime);

    TZcDirArray& dir = *DMHandle->CDir;
    int index = -1;
    TZcProcessOperation operation = poAdd;
    if (dir.FileExists(stored, index)) {
        const TDirItem& old = *dir.ItemPtr(index);
        // Packed like DosStamp (date high, time low), so the overwrite modes compare the two as
        // plain unsigned numbers.
        const uint32_t oldStamp =
            (static_cast<uint32_t>(old.CentralDir.lastModDate) << 16) | old.CentralDir.lastModTime;
        // Starts true, so omAlways replaces and an overwrite handler that leaves the flag alone
        // also replaces.
        bool replace = true;
        switch (FOptions->OverwriteMode) {
            case omPrompt: {
                std::wstring dest = stored;
                TriggerConfirmOverwrite(fileName, dest, replace);
                break;
            }
            case omAlways: break;
            case omNever: replace = false; break;
            case omIfNewer: replace = stamp > oldStamp; break;
            case omIfOlder: replace = stamp < oldStamp; break;
        }
        // Nothing in the directory has changed yet; callers take -1 as "not added".
        if (!replace) return -1;
        operation = poUpdate;
    } else {
        // A new entry gets the slot after the last one, e.g. index 5 in a directory of 5.
        index = dir.Count();
        dir.SetCount(index + 1);
    }

    // A fresh item is built and set whole, so a replaced entry keeps nothing of the old one.
    TDirItem item;
    item.Modified = true;
    item.Operation = operation;
    item.Password = FPassword;
    const bool folder = (fileAttr & kAttrDirectory) != 0;
    FillNewEntry(item, folder, stamp, fileAttr);
    TZcZipCentralDir& cd = item.CentralDir;
    // The central directory keeps the comment length in 16 bits, so the comment is cut to 65535
    // bytes.
    cd.commentLength = static_cast<uint16_t>(std::min<size_t>(comment.size(), 0xFFFF));
    item.Comment = comment.substr(0, cd.commentLength);
    if (folder && (stored.empty() || stored.back() != L'/')) stored += L'/';
    item.Name = stored;
    dir.SetItem(index, item);
    return index;
}

void TZcBaseArchiver::AddFromStream(const std::wstring& fileName, TStream* stream, bool copyToBuffer, int64_t position,
                                    int64_t count, int32_t attr, TDateTime dateTime) {
    CheckActive();
    CheckModifiable();
    if (!stream) throw EZcException(kZcNilPointer, this);
    FProgressEnabled = false;
    // The item and its sizes are set inside an update that End closes after the sizes are known.
    TZcUpdateScope update(*this);
    int index = AddStreamItem(fileName, dateTime, attr);
    if (index >= 0) {
        TDirItem& item = *DMHandle->CDir->ItemPtr(index);
        // Count bytes from Position are the item, whether copied or not; a
        // Count of 0 means the rest of the stream.
        const int64_t size = StreamSize(*stream);
        // Example: size 100, position 30, count 0 gives count 70; a count of 500 is also cut to
        // 70; a position of 150 is clamped to 100, which gives count 0.
        position = std::clamp<int64_t>(position, 0, size);
        if (count <= 0 || count > size - position) count = size - position;
        if (copyToBuffer) {
            auto copy = std::make_shared<TMemoryStream>();
            // The caller's stream is read at the item's range and then put back where it was.
            const int64_t saved = StreamPosition(*stream);
            copy->SetSize(count);
            StreamSeek(*stream, position);
            StreamReadBuffer(*stream, copy->Memory(), static_cast<size_t>(count));
            StreamSeek(*stream, saved);
            item.OwnedStream = copy;
            item.Stream = copy.get();
            item.bDestroyStream = true;
            item.Position = 0;
        } else {
            // Uncopied, only the caller's stream pointer is kept, so that stream is read again
            // when the commit writes the data.
            item.OwnedStream.reset();
            item.Stream = stream;
            item.bDestroyStream = false;
            item.Position = position;
        }
        const uint64_t n = static_cast<uint64_t>(count);
        // Sizes at or above kSaturated32, or zmAlways, mark the item huge and leave kSaturated32
        // in the 32-bit field; the real size always goes to the zip64 info.
        if (n >= kSaturated32 || FZip64Mode == zmAlways) {
            item.bHugeFile = true;
            item.CentralDir.unCompSize = kSaturated32;
        } else {
            item.CentralDir.unCompSize = static_cast<uint32_t>(n);
        }
        item.Zip64ExtInfo.uncompSize = n;
    }
    update.End();
}

void TZcBaseArchiver::AddFromBuffer(const std::wstring& fileName, const void* buffer, int32_t count, int32_t attr,
                                    TDateTime dateTime) {
    TMemoryStream data;
    // A count of zero or less writes nothing, which gives an empty item.
    if (count > 0) StreamWriteBuffer(data, buffer, static_cast<size_t>(count));
    AddFromStream(fileName, &data, true, 0, count, attr, dateTime);
}

void TZcBaseArchiver::AddFromString(const std::wstring& fileName, const std::string& text, int32_t attr,
                                    TDateTime dateTime) {
    TStringStream data(text);
    AddFromStream(fileName, &data, true, 0, static_cast<int64_t>(text.size()), attr, dateTime);
}

}  // namespace zc
