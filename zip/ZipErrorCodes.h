// The engine's native error codes by name. The numbers are part of the
// component's interface (failure handlers receive them), so they never change;
// ZipErrorTexts.cpp maps each to its message text.
#pragma once

namespace zc {

constexpr int kZcUnknownError = 0;
constexpr int kZcSetItemIndex = 1;     // TZcDirArray::SetItem
constexpr int kZcGetItemIndex = 2;     // TZcDirArray::GetItem
constexpr int kZcItemPtrIndex = 3;     // TZcDirArray::ItemPtr
constexpr int kZcDeleteItemIndex = 4;  // TZcDirArray::DeleteItem
constexpr int kZcBadCompressionMode = 5;
constexpr int kZcNilPointer = 6;
constexpr int kZcNoOldEntry = 7;             // commit: a changed item without its old entry
constexpr int kZcBadSizeOrChecksum = 8;      // also an unsupported method or encryption
constexpr int kZcBlankArchiveName = 9;       // OpenArchive()
constexpr int kZcBlankArchiveNameMode = 10;  // OpenArchive(mode)
constexpr int kZcNotFound11 = 11;            // in the table, raised by nothing
constexpr int kZcArchiveNotFound = 12;
constexpr int kZcNotActive = 13;
constexpr int kZcNotActive14 = 14;   // in the table, raised by nothing
constexpr int kZcItemNotFound = 15;  // extraction to a stream, buffer or string
constexpr int kZcExtractIndex = 16;
constexpr int kZcNoSfxStub = 17;
constexpr int kZcSfxStubNotFound = 18;
constexpr int kZcCannotCreateFile = 19;
constexpr int kZcCannotCreateFolder = 20;
constexpr int kZcDeleteIndex = 21;
constexpr int kZcDeleteOutsideUpdate = 22;
constexpr int kZcCannotCreateFile23 = 23;  // in the table, raised by nothing
constexpr int kZcUpdateIndex = 24;
constexpr int kZcUpdateOutsideUpdate = 25;
constexpr int kZcInUpdate = 26;
constexpr int kZcCannotDeleteFile = 27;
constexpr int kZcInMemoryCreateOnly = 28;
constexpr int kZcBlankFileNameInMemory = 29;
constexpr int kZcRenameNotFound = 30;
constexpr int kZcChangeNotFound = 31;
constexpr int kZcReadOnly = 32;
constexpr int kZcCannotOpenFile = 33;
constexpr int kZcBadCompressedSize = 34;
constexpr int kZcInvalidArchive = 35;  // no local header at all
constexpr int kZcOutputLocked = 36;
constexpr int kZcArchiveIsOpen = 37;
constexpr int kZcChangeIntAttrNotFound = 38;
constexpr int kZcUnableToCreateFolder = 39;  // in the table, raised by nothing
constexpr int kZcNoZip64EndRecord = 40;
constexpr int kZcZip64Disabled = 41;
constexpr int kZcPasswordItemNotFound = 42;
constexpr int kZcZip64DisabledHuge = 43;
constexpr int kZcMultiVolumeDamaged = 44;  // end record missing in a set of volumes
constexpr int kZcOpenAborted = 45;
constexpr int kZcStreamWrite = 46;
constexpr int kZcStubTooLarge = 47;
constexpr int kZcArchiveDamaged = 48;
constexpr int kZcSfxOnVolumes = 49;
constexpr int kZcHasSfxStub = 50;
constexpr int kZcMultiVolumeCustomStream = 51;
constexpr int kZcMultiVolumeModify = 52;
constexpr int kZcNotFound53 = 53;  // in the table, raised by nothing
constexpr int kZcNotFound54 = 54;  // in the table, raised by nothing
constexpr int kZcDeflate64 = 55;
constexpr int kZcMakeSfx = 56;
constexpr int kZcSizesBeyondArchive = 57;
constexpr int kZcNameListBehind = 58;
constexpr int kZcDuplicateName = 59;
constexpr int kZcCannotDeleteFolder = 60;
constexpr int kZcNameTooLong = 61;
constexpr int kZcMultipleTransactions = 62;
constexpr int kZcInitVector63 = 63;  // in the table, raised by nothing
constexpr int kZcInitVector64 = 64;  // in the table, raised by nothing
constexpr int kZcDiskFull = 65;
constexpr int kZcDiskFull66 = 66;       // in the table, raised by nothing
constexpr int kZcInvalidPassword = 67;  // in the table, raised by nothing

}  // namespace zc
