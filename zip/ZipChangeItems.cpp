// Deleting, renaming, changing attributes and comments, and testing: the
// changes edit the directory inside an update and the commit writes them.
#include <algorithm>
#include <set>

#include "zip/ZipArchiver.h"
#include "zip/ZipUpdateScope.h"
#include "zip/ZipNullStream.h"
#include "zip/ZipUnicodeName.h"

namespace zc {

namespace {

std::wstring ForwardSlashes(std::wstring s) {
    std::replace(s.begin(), s.end(), L'\\', L'/');
    while (!s.empty() && s.back() == L'/') s.pop_back();
    return s;
}

// name with every whole run of parts equal to oldPart (ignoring case)
// replaced by newPart: a match starts at the beginning or after a "/" and
// ends at the end or at a "/", so renaming a/ never touches a/banana/.
std::wstring ReplaceParts(const std::wstring& name, const std::wstring& oldPart, const std::wstring& newPart) {
    if (oldPart.empty()) return name;
    const std::wstring lowerName = ZcLowerCase(name), lowerOld = ZcLowerCase(oldPart);
    std::wstring out;
    size_t pos = 0;
    while (pos <= name.size()) {
        const bool atStart = pos == 0 || name[pos - 1] == L'/';
        const size_t end = pos + oldPart.size();
        if (atStart && lowerName.compare(pos, oldPart.size(), lowerOld) == 0 &&
            (end == name.size() || name[end] == L'/')) {
            out += newPart;
            pos = end;
            continue;
        }
        if (pos == name.size()) break;
        out += name[pos++];
    }
    return out;
}

}  // namespace

void TZcBaseArchiver::DeleteItemAt(int index) {
    if (index < 0 || index >= DMHandle->CDir->Count()) throw EZcException(kZcDeleteIndex, this);
    if (!InUpdate()) throw EZcException(kZcDeleteOutsideUpdate, this);
    DMHandle->CDir->DeleteItem(index);
}

void TZcBaseArchiver::TestItem(int index) {
    if (DMHandle->CDir->ItemPtr(index)->IsFolder()) return;
    TNullStream sink;
    ExtractItemToStream(index, &sink, 0, 0);
}

void TZcBaseArchiver::DeleteFiles() {
    CheckActive();
    CheckModifiable();
    TagAllItems();
    TZcUpdateScope update(*this);
    ProcessTaggedItems(poDelete, -1);
    if (InUpdate()) update.End();
}

void TZcBaseArchiver::DeleteFiles(const std::wstring& fileMask, int32_t searchAttr, const std::wstring& exclusionMask) {
    CheckActive();
    CheckModifiable();
    TagMatchingItems(fileMask, searchAttr, exclusionMask);
    TZcUpdateScope update(*this);
    ProcessTaggedItems(poDelete, -1);
    if (InUpdate()) update.End();
}

void TZcBaseArchiver::TestFiles() {
    CheckActive();
    CheckNotInUpdate();
    TagAllItems();
    ProcessTaggedItems(poTest, -1);
}

void TZcBaseArchiver::TestFiles(const std::wstring& fileMask, int32_t searchAttr, const std::wstring& exclusionMask) {
    CheckActive();
    CheckNotInUpdate();
    TagMatchingItems(fileMask, searchAttr, exclusionMask);
    ProcessTaggedItems(poTest, -1);
}

void TZcBaseArchiver::RenameFile(const std::wstring& oldName, const std::wstring& newName) {
    CheckActive();
    int index = -1;
    if (!FindItemByName(oldName, index)) throw EZcException(kZcRenameNotFound, this, {oldName});
    TZcDirArray& dir = *DMHandle->CDir;
    // The item found names what is renamed: itself, and for a folder every
    // item below it.
    const std::wstring found = ForwardSlashes(dir.ItemPtr(index)->Name);
    const std::wstring target = ForwardSlashes(newName);
    const bool folder = dir.ItemPtr(index)->IsFolder();
    std::vector<std::pair<int, std::wstring>> renames;
    for (int i = 0; i < dir.Count(); ++i) {
        const std::wstring& name = dir.ItemPtr(i)->Name;
        const std::wstring bare = ForwardSlashes(name);
        const bool below = folder && ZcLowerCase(bare).rfind(ZcLowerCase(found) + L"/", 0) == 0;
        if (i != index && !below) continue;
        // The found item's own path is replaced at the start; below it the
        // same part is replaced wherever it stands as whole parts.
        std::wstring renamed = target + bare.substr(found.size());
        if (below) renamed = target + L"/" + ReplaceParts(bare.substr(found.size() + 1), found, target);
        if (!name.empty() && name.back() == L'/') renamed += L'/';
        renames.emplace_back(i, renamed);
    }
    // Every new name is checked before anything changes.
    std::set<std::wstring> taken;
    std::set<int> moving;
    for (const auto& r : renames) moving.insert(r.first);
    for (const auto& r : renames) {
        int other = -1;
        const std::wstring key = ZcLowerCase(r.second);
        if ((dir.FileExists(r.second, other) && !moving.count(other)) || !taken.insert(key).second)
            throw EZcException(kZcDuplicateName, this);
    }
    TZcUpdateScope update(*this);
    // Names are set in two passes so that swapping names inside the set never
    // meets a name that is still in use.
    for (const auto& r : renames) {
        TDirItem& item = *dir.ItemPtr(r.first);
        if (!(item.Modified && item.Operation == poRename)) item.OldName = item.Name;
        dir.SetItemName(r.first, L"\x01" + std::to_wstring(r.first));
    }
    for (const auto& r : renames) {
        TDirItem& item = *dir.ItemPtr(r.first);
        dir.SetItemName(r.first, r.second);
        item.StoredName.clear();
        if (!item.Modified || item.Operation == poChangeAttr || item.Operation == poChangeComment) {
            item.Modified = true;
            item.Operation = poRename;
        }
        for (auto& b : item.ExtraFields) {
            if (b.headerID != kExtraUnicodeName) continue;
            TUnicodeExtendedInfo u;
            u.SetName(r.second);
            b.data = u.Save();
        }
    }
    update.End();
}

bool TZcBaseArchiver::IsFilePasswordValid(const std::wstring& fileName, const std::string& password) {
    CheckActive();
    int index = -1;
    if (!FindItemByName(fileName, index)) throw EZcException(kZcPasswordItemNotFound, this, {fileName});
    const TDirItem& item = *DMHandle->CDir->ItemPtr(index);
    if (!(item.CentralDir.genPurposeFlag & kFlagEncrypted)) return true;
    // The method of the data (an AES entry says 99 and keeps it in its block).
    if (item.CompressionMethod != kMethodStored && item.CompressionMethod != kMethodDeflate) return false;
    // An AES item's verifier turns most wrong passwords away without reading
    // the data.
    if (IsAesItem(item) && !AesPasswordFits(index, password)) return false;
    // The whole item is tested with the password, without asking anyone for
    // another one; the archiver's own password and setting come back after.
    struct Restore {
        TZcBaseArchiver& arc;
        std::string password;
        bool suppress;
        ~Restore() {
            arc.SetPassword(password);
            arc.SetSuppressPasswordEvent(suppress);
        }
    } restore{*this, FPassword, FSuppressPasswordEvent};
    SetPassword(password);
    FSuppressPasswordEvent = true;
    try {
        TestItem(index);
        return true;
    } catch (const EZcException&) {
        return false;
    }
}

void TZcBaseArchiver::ChangeMatchingItems(const std::wstring& fileMask, int nativeError,
                                          const std::function<void(TDirItem&)>& change) {
    CheckActive();
    TZcArchiveItem f;
    if (!FindFirst(fileMask, f, kDefaultSearchAttr, L"")) throw EZcException(nativeError, this, {fileMask});
    TZcUpdateScope update(*this);
    do {
        change(*DMHandle->CDir->ItemPtr(f.Handle.ItemNo));
    } while (FindNext(f));
    update.End();
}

void TZcBaseArchiver::ChangeFilesAttr(const std::wstring& fileMask, uint32_t newAttr) {
    ChangeMatchingItems(fileMask, kZcChangeNotFound, [newAttr](TDirItem& item) {
        item.CentralDir.externalAttr = newAttr | (item.CentralDir.externalAttr & kAttrDirectory);
        if (!item.Modified) {
            item.Modified = true;
            item.Operation = poChangeAttr;
        }
    });
}

void TZcBaseArchiver::ChangeFilesIntAttr(const std::wstring& fileMask, uint32_t newAttr) {
    ChangeMatchingItems(fileMask, kZcChangeIntAttrNotFound, [newAttr](TDirItem& item) {
        item.CentralDir.internalAttr = static_cast<uint16_t>(newAttr);
        if (!item.Modified) {
            item.Modified = true;
            item.Operation = poChangeAttr;
        }
    });
}

void TZcBaseArchiver::ChangeFilesComment(const std::wstring& fileMask, const std::string& newComment) {
    ChangeMatchingItems(fileMask, kZcChangeNotFound, [&newComment](TDirItem& item) {
        item.Comment = newComment.substr(0, 0xFFFF);
        item.CentralDir.commentLength = static_cast<uint16_t>(item.Comment.size());
        if (!item.Modified) {
            item.Modified = true;
            item.Operation = poChangeComment;
        }
    });
}

}  // namespace zc
