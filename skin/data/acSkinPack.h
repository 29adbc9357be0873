// Packed skins: one ".asz" file holding "Options.dat" and the skin's image
// files, each compressed with zlib, and its reader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/core/Persistent.h"
#include "toolkit/core/Streams.h"

// One packed file.
struct TacImageItem {
    std::wstring FileName;
    bool IsBitmap = false;  // the upper-cased extension is ".BMP"
    std::unique_ptr<TMemoryStream> FileStream;
};
using TacImageItems = std::vector<TacImageItem>;

class TacSkinConvertor : public TPersistent {
public:
    TacSkinConvertor() = default;
    ~TacSkinConvertor() override;

    // Frees the file streams (last first), the options and the packed data.
    void Clear();

    int ImageCount = 0;  // N - 1
    TacImageItems Files;
    std::unique_ptr<TMemoryStream> Options;     // the "Options.dat" content
    std::unique_ptr<TMemoryStream> PackedData;  // the whole packed file
    // A stored skin's data read in place: PackedData stays empty and this
    // points at the stored stream, which the convertor never frees.
    TMemoryStream* BorrowedData = nullptr;

    // The packed bytes being read: the borrowed stream when there is one.
    TMemoryStream* Source() const { return BorrowedData ? BorrowedData : PackedData.get(); }

    // The first of the skin's packed files (the first ImageCount) called
    // name, compared without regard to case as a skin folder on disk
    // compares names; null when there is none. Found by hash.
    const TacImageItem* FindFile(const std::wstring& name) const;

private:
    mutable std::unordered_map<std::wstring, size_t> fileIndex_;  // upper-cased name -> its item
    mutable size_t indexedFiles_ = 0;                             // items the index was made from
    mutable bool indexed_ = false;
};

// What no real skin comes near: the bytes all the entries of a packed skin
// unpack to (each entry counts what it states, before anything is made).
constexpr int64_t kMaxUnpackedSkinBytes = 64 * 1024 * 1024;
// Nor the file itself: such entries stored without compression, with room
// to spare for their names and counts. A larger file (or stored data) is
// refused before a byte of it is read.
constexpr int64_t kMaxPackedSkinBytes = kMaxUnpackedSkinBytes + 16 * 1024 * 1024;

// Reads a packed file. Nothing when the file does not exist (convertor left
// as it was); otherwise the convertor is cleared (made when null), receives
// the file and is unpacked; with freePackedData the packed bytes are freed
// afterwards. Raises Exception on data that is not a whole packed skin.
void LoadPackedSkinFile(const std::wstring& fileName, std::unique_ptr<TacSkinConvertor>& convertor,
                        bool freePackedData);

// Fills ImageCount, Files and Options from the packed data. On bad data the
// convertor is freed (convertor null) and Exception is raised.
void UnpackSkinData(std::unique_ptr<TacSkinConvertor>& convertor);

// The message of data that does not start as a packed skin.
extern const wchar_t* const kNotPackedSkinText;
