// The Wine side of the tool exchange: extracts every archive that the jobs
// file names into its own folder and writes what it found and what failed.
//
//   zip_tools_reader FIXTURES OUTDIR JOBS RESULTS
//
// A job line is "archive<TAB>password<TAB>names" (names separated by "|";
// none: everything). Result lines: "archive<TAB>OPEN", "archive<TAB>COUNT<TAB>n",
// "archive<TAB>FAIL<TAB>item<TAB>native error", "archive<TAB>OPENFAIL<TAB>native error".
#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/Text.h"
#include "tests/zip/ToolJobs.h"
#include "zip/ZipArchiver.h"

using namespace zc;

namespace {

struct Recorder {
    std::string archive;
    std::string* out;
    void OnFailure(TObject*, const std::wstring& name, TZcProcessOperation, int native, int, const std::wstring&,
                   TZcAction& action) {
        *out += archive + "\tFAIL\t" + WideToCodePage(name, CP_UTF8) + "\t" + std::to_string(native) + "\n";
        action = fxaIgnore;
    }
};

// One archive: open, count, extract, and what went wrong on the way.
void ExtractJob(const std::wstring& fixtures, const std::wstring& outDir, const std::vector<std::string>& job,
                std::string& results) {
    std::wstring archive = CodePageToWide(job[0], CP_UTF8);
    std::wstring target = outDir + archive + L"\\";
    ForceDirs(target);

    TZipArchiver arc;
    TZcScriptedDialogs dialogs;  // nobody answers: a missing password skips the item
    arc.Dialogs = &dialogs;
    Recorder rec{job[0], &results};
    arc.OnProcessFileFailure = TZcProcessFileFailureEvent::Of<&Recorder::OnFailure>(&rec);
    arc.SetFileName(fixtures + archive);
    try {
        arc.OpenArchive();
    } catch (const EZcException& e) {
        results += job[0] + "\tOPENFAIL\t" + std::to_string(e.NativeError) + "\n";
        return;
    } catch (const Exception& e) {
        results += job[0] + "\tOPENFAIL\t-1\n";
        return;
    }
    results += job[0] + "\tOPEN\n";
    int count = 0;
    TZcArchiveItem item;
    for (bool found = arc.FindFirst(L"*.*", item, 511, L""); found; found = arc.FindNext(item)) ++count;
    results += job[0] + "\tCOUNT\t" + std::to_string(count) + "\n";
    arc.SetPassword(job[1]);
    arc.SetBaseDir(target);
    arc.Options()->CreateDirs = true;
    arc.Options()->OverwriteMode = omAlways;
    try {
        if (job[2].empty()) {
            arc.ExtractFiles(L"*.*", 511, L"");
        } else {
            for (const std::string& name : tooljobs::Split(job[2], '|'))
                arc.ExtractFiles(CodePageToWide(name, CP_UTF8), 511, L"");
        }
    } catch (const Exception& e) {
        results += job[0] + "\tFAIL\t*\t-1\n";
    }
    arc.CloseArchive();
}

}  // namespace

int main() { return tooljobs::RunJobs("zip_tools_reader FIXTURES OUTDIR JOBS RESULTS", ExtractJob); }
