// The Wine side of the volume exchange: writes split sets from source files
// the driver wrote, and reads the sets the driver made with zip -s.
//
//   zip_tools_volumes SOURCES ARCHIVES JOBS RESULTS
//
// Job lines, tab-separated:
//   split   ARCHIVE  OPTIONS   a split set of 64 KiB volumes from every file in
//                             SOURCES ("advanced": numbered names)
//   read    ARCHIVE  FOLDER    every item of SOURCES\ARCHIVE extracted into
//                             ARCHIVES\FOLDER
//   each    ARCHIVE  -         each item of SOURCES\ARCHIVE extracted alone
//   update  ARCHIVE  -         the set SOURCES\ARCHIVE opened and changed in
//                             one update: random2.bin deleted, small.txt
//                             renamed to renamed.txt, added.txt added
// Result lines: "ARCHIVE<TAB>OK[<TAB>details]" or "ARCHIVE<TAB>FAIL<TAB>message"
// (a zip error's message after its native code);
// "each" gives one "ARCHIVE<TAB>ITEM<TAB>native error" line per item.
#include <windows.h>

#include <string>
#include <vector>

#include "common/Text.h"
#include "tests/zip/ToolJobs.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipNames.h"

using namespace zc;

namespace {

// Job fields arrive as UTF-8 text; Wide turns them into the wide names the archiver takes, and
// Utf8 turns item names and messages back for the result lines.
std::wstring Wide(const std::string& s) { return CodePageToWide(s, CP_UTF8); }
std::string Utf8(const std::wstring& s) { return WideToCodePage(s, CP_UTF8); }

// Builds a new split set of 65536-byte custom volumes under ARCHIVES from the plain files of
// SOURCES. Only the exact option "advanced" turns on numbered names; any other text keeps numbered
// extensions.
void Split(const std::wstring& sources, const std::wstring& archives, const std::vector<std::string>& job) {
    TZipArchiver arc;
    TZcScriptedDialogs dialogs;
    arc.Dialogs = &dialogs;
    arc.SetFileName(archives + Wide(job[0]));
    arc.SetSpanningMode(smSplitting);
    arc.SpanningOptions()->SetAdvancedNaming(job[1] == "advanced");
    arc.SpanningOptions()->SetVolumeSize(vsCustom);
    arc.SpanningOptions()->SetCustomVolumeSize(65536);
    arc.SetCompressionMode(6);
    arc.OpenArchive(kOpenCreate);
    arc.BeginUpdate();
    TSearchRec rec;
    std::vector<std::wstring> names;
    // The names are collected first, and entries flagged as directories are skipped, so subfolders
    // of SOURCES never become items.
    for (int r = ZcFindFirst(sources + L"*", kAttrArchive | kAttrReadOnly, rec); r == 0; r = ZcFindNext(rec))
        if (!(rec.Attr & kAttrDirectory)) names.push_back(rec.Name);
    ZcFindClose(rec);
    // Each stream lives in this vector until Split returns, so every stream handed to
    // AddFromStream is still open through EndUpdate and CloseArchive.
    std::vector<std::unique_ptr<TFileStream>> files;
    for (const auto& name : names) {
        files.push_back(std::make_unique<TFileStream>(sources + name, fmOpenRead | fmShareDenyNone));
        arc.AddFromStream(name, files.back().get(), true);
    }
    arc.EndUpdate();
    // CloseArchive reports failure by returning false, not by throwing. The thrown Exception turns
    // that failure into a FAIL line in main's handler.
    if (!arc.CloseArchive()) throw Exception(arc.LastCloseError());
}

// No spanning mode is set before OpenArchive, so the reported mode is whatever the open found in
// the file. For example, a five-item split set returns "split 5".
std::string Read(const std::wstring& sources, const std::wstring& archives, const std::vector<std::string>& job) {
    TZipArchiver arc;
    TZcScriptedDialogs dialogs;
    arc.Dialogs = &dialogs;
    arc.SetFileName(sources + Wide(job[0]));
    arc.OpenArchive();
    const std::string mode = arc.SpanningMode() == smSplitting ? "split" : "single";
    const std::wstring folder = archives + Wide(job[1]) + L"\\";
    ForceDirs(folder);
    arc.SetBaseDir(folder);
    arc.ExtractFiles(L"*.*");
    const int count = arc.FileCount();
    arc.CloseArchive();
    // Any question the scripted dialogs received fails the job with its first question, because a
    // set must read back without prompting.
    if (!dialogs.Asked.empty()) throw Exception(L"asked: " + dialogs.Asked.front());
    return mode + " " + std::to_string(count);
}

// The delete, rename and add all run inside one BeginUpdate/EndUpdate pair, since an opened set
// takes a single update. The returned count is taken after EndUpdate and before CloseArchive.
std::string Update(const std::wstring& sources, const std::vector<std::string>& job) {
    TZipArchiver arc;
    TZcScriptedDialogs dialogs;
    arc.Dialogs = &dialogs;
    arc.SetFileName(sources + Wide(job[0]));
    arc.OpenArchive();
    // A file that opens as a single archive fails here before any change is made.
    if (arc.SpanningMode() != smSplitting) throw Exception(L"not opened as a split set");
    arc.SetCompressionMode(6);
    arc.BeginUpdate();
    arc.DeleteFiles(L"random2.bin");
    arc.RenameFile(L"small.txt", L"renamed.txt");
    arc.AddFromString(L"added.txt", "added to an opened set\n");
    arc.EndUpdate();
    const int count = arc.FileCount();
    if (!arc.CloseArchive()) throw Exception(arc.LastCloseError());
    if (!dialogs.Asked.empty()) throw Exception(L"asked: " + dialogs.Asked.front());
    return std::to_string(count);
}

// Writes one line per central directory item, with 0 when the item extracts to memory and the
// native code when it throws EZcException. Any other exception leaves the loop, and main's handler
// then adds a FAIL line after the item lines already written.
void Each(const std::wstring& sources, const std::vector<std::string>& job, std::string& results) {
    TZipArchiver arc;
    TZcScriptedDialogs dialogs;
    arc.Dialogs = &dialogs;
    arc.SetFileName(sources + Wide(job[0]));
    arc.OpenArchive();
    for (int i = 0; i < arc.DirManager()->CDir->Count(); ++i) {
        const std::wstring name = arc.DirManager()->CDir->ItemPtr(i)->Name;
        int code = 0;
        try {
            std::string text;
            arc.ExtractToString(name, text);
        } catch (const EZcException& e) {
            code = e.NativeError;
        }
        results += job[0] + "\t" + Utf8(name) + "\t" + std::to_string(code) + "\n";
    }
    arc.CloseArchive();
}

}  // namespace

int main() {
    return tooljobs::RunJobs("zip_tools_volumes SOURCES ARCHIVES JOBS RESULTS",
                             [](const std::wstring& sources, const std::wstring& archives,
                                const std::vector<std::string>& job, std::string& results) {
                                 // Only the first space-separated word of the kind field is
                                 // compared. A kind that matches none of the four writes no line.
                                 const std::vector<std::string> kind = tooljobs::Split(job[0], ' ');
                                 std::vector<std::string> rest(job.begin() + 1, job.end());
                                 // The remaining fields are padded with empty strings or cut to
                                 // three, so rest[1] and rest[2] always exist even on short lines.
                                 rest.resize(3);
                                 try {
                                     if (kind[0] == "split") {
                                         Split(sources, archives, rest);
                                         results += rest[0] + "\tOK\n";
                                     } else if (kind[0] == "read") {
                                         results += rest[0] + "\tOK\t" + Read(sources, archives, rest) + "\n";
                                     } else if (kind[0] == "update") {
                                         results += rest[0] + "\tOK\t" + Update(sources, rest) + "\n";
                                     } else if (kind[0] == "each") {
                                         Each(sources, rest, results);
                                     }
                                 } catch (const EZcException& e) {
                                     // EZcException is caught before Exception so that its native
                                     // code comes first, as in "set.zip\tFAIL\t45 message".
                                     results += rest[0] + "\tFAIL\t" + std::to_string(e.NativeError) + " " +
                                                Utf8(e.Message()) + "\n";
                                 } catch (const Exception& e) {
                                     results += rest[0] + "\tFAIL\t" + Utf8(e.Message()) + "\n";
                                 }
                             });
}
