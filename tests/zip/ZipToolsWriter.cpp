// The Wine side of the writing exchange: makes or changes the archives the
// jobs file describes, from source files the driver wrote, so the driver can
// check them with the real tools.
//
//   zip_tools_writer SOURCES ARCHIVES JOBS RESULTS
//
// A job line is "archive<TAB>options<TAB>entries". Options, separated by
// ",": "open" (change an existing archive instead of creating one),
// "mode=N", "zip64=always", "unicode", "ansi" (names in the ANSI code page),
// "comment=TEXT", "password=TEXT" (traditional encryption), and changes made after the entries, in their order:
// "delete=MASK", "rename=OLD>NEW", "attr=MASK:HEX", "note=MASK:TEXT" (an
// item comment). Entries, separated by "|": "stored=source" adds a source
// file, "stored/" adds a folder, "stored=" adds an empty item. Result lines:
// "archive<TAB>OK" or "archive<TAB>FAIL<TAB>message".
#include <windows.h>

#include <string>
#include <vector>

#include "common/Text.h"
#include "tests/zip/ToolJobs.h"
#include "zip/ZipArchiver.h"

using namespace zc;

namespace {

std::wstring Wide(const std::string& s) { return CodePageToWide(s, CP_UTF8); }

// Options of files on disk and of self-extractors: before opening,
// "stub=FILE" (a source file put in front of a new archive); after the
// other changes, in their order, "addfiles=MASK", "move=MASK" and
// "update=MASK" (masks below the sources folder), "merge=ARCHIVE" (another
// archive of the archives folder) and "sfx=OUTPUT:STUB" (MakeSFX into the
// archives folder with a stub from the sources).
void ApplyStubOption(TZipArchiver& arc, const std::wstring& sources, const std::string& options) {
    arc.SetBaseDir(sources);
    for (const std::string& option : tooljobs::Split(options, ','))
        if (option.rfind("stub=", 0) == 0) arc.SetSFXStub(sources + Wide(option.substr(5)));
}

void ApplyDiskOptions(TZipArchiver& arc, const std::wstring& sources, const std::wstring& archives,
                      const std::string& options) {
    for (const std::string& option : tooljobs::Split(options, ',')) {
        const size_t eq = option.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = option.substr(0, eq);
        const std::wstring value = Wide(option.substr(eq + 1));
        if (key == "addfiles") arc.AddFiles(value);
        if (key == "move") arc.MoveFiles(value);
        if (key == "update") arc.UpdateFiles(value);
        if (key == "merge") arc.MergeWith(archives + value);
        if (key == "sfx") {
            const size_t colon = value.find(L':');
            arc.SetSFXStub(sources + value.substr(colon + 1));
            arc.MakeSFX(archives + value.substr(0, colon));
        }
    }
}

void RunJob(const std::wstring& sources, const std::wstring& archives, const std::vector<std::string>& job) {
    TZipArchiver arc;
    TZcScriptedDialogs dialogs;
    arc.Dialogs = &dialogs;
    arc.SetFileName(archives + Wide(job[0]));
    bool open = false;
    std::string comment;
    bool hasComment = false;
    for (const std::string& option : tooljobs::Split(job[1], ',')) {
        if (option == "open") open = true;
        if (option.rfind("mode=", 0) == 0) arc.SetCompressionMode(std::stoi(option.substr(5)));
        if (option == "zip64=always") arc.SetZip64Mode(zmAlways);
        if (option == "zip64=auto") arc.SetZip64Mode(zmAuto);
        if (option == "unicode") arc.SetUnicodeFilenames(true);
        if (option == "ansi") arc.Options()->OEMFileNames = false;
        if (option.rfind("password=", 0) == 0) arc.SetPassword(option.substr(9));
        if (option.rfind("comment=", 0) == 0) {
            comment = option.substr(8);
            hasComment = true;
        }
    }
    ApplyStubOption(arc, sources, job[1]);
    if (open)
        arc.OpenArchive(kOpenReadWrite);
    else
        arc.OpenArchive(kOpenCreate);
    arc.BeginUpdate();
    for (const std::string& entry : tooljobs::Split(job[2], '|')) {
        if (entry.empty()) continue;
        size_t eq = entry.find('=');
        if (eq == std::string::npos) {  // a folder
            arc.AddFromString(Wide(entry), "", kAttrDirectory);
            continue;
        }
        std::string source = entry.substr(eq + 1);
        if (source.empty()) {
            arc.AddFromString(Wide(entry.substr(0, eq)), "");
            continue;
        }
        TFileStream file(sources + Wide(source), fmOpenRead | fmShareDenyNone);
        arc.AddFromStream(Wide(entry.substr(0, eq)), &file, true);
    }
    if (hasComment) arc.SetComment(comment);
    arc.EndUpdate();
    for (const std::string& option : tooljobs::Split(job[1], ',')) {
        size_t colon = option.find(':');
        if (option.rfind("delete=", 0) == 0) arc.DeleteFiles(Wide(option.substr(7)));
        if (option.rfind("rename=", 0) == 0) {
            size_t arrow = option.find('>');
            arc.RenameFile(Wide(option.substr(7, arrow - 7)), Wide(option.substr(arrow + 1)));
        }
        if (option.rfind("attr=", 0) == 0)
            arc.ChangeFilesAttr(Wide(option.substr(5, colon - 5)), std::stoul(option.substr(colon + 1), nullptr, 16));
        if (option.rfind("note=", 0) == 0)
            arc.ChangeFilesComment(Wide(option.substr(5, colon - 5)), option.substr(colon + 1));
    }
    ApplyDiskOptions(arc, sources, archives, job[1]);
    if (!arc.CloseArchive()) throw Exception(arc.LastCloseError());
}

}  // namespace

int main() {
    return tooljobs::RunJobs("zip_tools_writer SOURCES ARCHIVES JOBS RESULTS",
                             [](const std::wstring& sources, const std::wstring& archives,
                                const std::vector<std::string>& job, std::string& results) {
                                 try {
                                     RunJob(sources, archives, job);
                                     results += job[0] + "\tOK\n";
                                 } catch (const Exception& e) {
                                     results += job[0] + "\tFAIL\t" + WideToCodePage(e.Message(), CP_UTF8) + "\n";
                                 }
                             });
}
