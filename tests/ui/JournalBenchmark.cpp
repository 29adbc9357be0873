// Measures the journal and rule list loads and a large sort, and prints the
// figures: a 2 MiB journal of about 9000 lines from 50 programs with 200
// pending records, 2000 rules (or as many as the first argument says: read,
// then filled again with nothing changed), 100000 rows sorted by a text
// column, and scrolling a 20000-row journal a page at a time.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "common/Constants.h"
#include "common/RegistryStore.h"
#include "tests/support/Pump.h"
#include "tests/support/Scratch.h"
#include "tests/ui/UiTestSupport.h"
#include "toolkit/core/Lists.h"
#include "toolkit/windows/VirtualTrees.h"
#include "ui/app/uLang.h"
#include "ui/lists/JournalRows.h"
#include "ui/lists/RuleGrid.h"
#include "ui/lists/uFrmEvents.h"
#include "ui/lists/uFrmRulesTrust.h"
#include "ui/main/uFrmSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds since start as a double, taken from the steady clock so a change of the wall
// clock cannot skew a figure.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Only i % 50 enters the path, so i = 73 and i = 23 both give "Vendor 23\...\app23.exe"; that is
// how 9000 lines come from 50 programs.
std::wstring ProgramPath(int i) {
    return L"C:\\Program Files\\Vendor " + std::to_wstring(i % 50) + L"\\Product Suite\\bin\\app" +
           std::to_wstring(i % 50) + L".exe";
}

std::wstring EventData(int i) {
    return L"0_0_0_6_1_10." + std::to_wstring(i % 200) + L"." + std::to_wstring(i % 7) + L"." +
           std::to_wstring(i % 250) + L"_" + std::to_wstring(1000 + i % 60000) + L"_123456789_" +
           std::to_wstring(1700000000 + i);
}

std::string Ansi(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// Builds the whole file in memory and writes it once, replacing any earlier journal; kinds cycle
// block, quest, allow, and each five-letter kind is widened by copying exactly five chars.
void WriteJournal(const std::wstring& file, int lines) {
    std::string bytes;
    const char* kinds[] = {"block", "quest", "allow"};
    // The long fixed tail of the debug text sets each line's length; the size printed below is
    // measured from the file, not assumed.
    for (int i = 0; i < lines; ++i)
        bytes +=
            Ansi(EventLineText(std::wstring(kinds[i % 3], kinds[i % 3] + 5), EventData(i), ProgramPath(i),
                               L"socket " + std::to_wstring(i % 4000) +
                                   L" of the connection, traced by the provider's watcher thread for this process")) +
            "\r\n";
    WriteFileBytes(file, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for a non-number and std::max raises anything below 1 to 1, so "abc" or "-5"
    // measure one rule and no argument measures 2000.
    const int rules = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    ScratchRegistry store{L"journalbench"};
    ScratchDir dir{L"uijbench"};
    PlatformScope platform;
    // The lambda captures nothing and reaches the path through this static, which lives until the
    // program ends.
    static std::wstring folder;
    folder = dir.path();
    platform->dataFolder = [] { return folder; };
    CurrentLanguage = 0;
    StoreCreateKey(kKeyEvents);
    StoreCreateKey(kKeyRules);

    WriteJournal(dir / L"events.log", 9000);
    std::printf("journal: %lld bytes, 9000 lines, 50 programs\n",
                static_cast<long long>(ReadFileBytes(dir / L"events.log").size()));
    for (int i = 0; i < 200; ++i) {
        const std::wstring sub =
            StorePath(kKeyEvents, std::to_wstring(1700010000 + i) + L"_ABC_1_" + std::to_wstring(i));
        StoreWriteString(sub, L"path", ProgramPath(i));
        StoreWriteString(sub, L"debug", L"");
        StoreWriteString(sub, L"block", EventData(i));
    }

    TfrmEvents* events = TCustomForm::New<TfrmEvents>(nullptr);
    frmEvents = events;
    events->Show();
    Pump(50);
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        events->FillGridEvents();
        best = std::min(best, Since(start));
    }
    std::printf("FillGridEvents, 2 MiB journal + 200 pending records: %.3f s (%d rows)\n", best,
                events->VSTEvents->RootNodeCount());

    // Odd indices get a path, even ones an empty path; only multiples of 3 carry a port (i = 3
    // gives 8003, the rest 0); ptype is 1 on even indices; each rule's time is a minute after the
    // previous one.
    for (int i = 0; i < rules; ++i) {
        const std::wstring sub = StorePath(kKeyRules, L"RULE" + std::to_wstring(i));
        StoreWriteString(sub, L"path", i % 2 ? L"C:\\Apps\\Tool " + std::to_wstring(i) + L"\\tool.exe" : L"");
        StoreWriteString(sub, L"ip", L"10.1." + std::to_wstring(i % 250) + L".1");
        StoreWriteDword(sub, L"port", static_cast<DWORD>(i % 3 ? 0 : 8000 + i));
        StoreWriteDword(sub, L"ptype", static_cast<DWORD>(i % 2 ? 0 : 1));
        StoreWriteString(sub, L"text", L"");
        StoreWriteString(sub, L"datetime", std::to_wstring(1700000000 + i * 60));
        StoreWriteString(sub, L"enable", L"1");
    }
    frmSettings = TCustomForm::New<TfrmSettings>(nullptr);
    // The page's first fill reads the tree (a long one on a worker thread,
    // which the fill then waits for here); a list opened again with nothing
    // written since fills from what was read.
    auto start = Clock::now();
    frmRulesTrust = TCustomForm::New<TFrmRulesTrust>(nullptr);
    // The wait keeps the first figure whole: creating the page, the read and the first fill all
    // fall inside it.
    PumpUntil([] { return !RuleRecordsBeingRead(); }, 600000);
    frmSettings->FillRuleGrid(frmRulesTrust->VSTRules1, L"1", L"", frmRulesTrust->ImgListApp);
    const double first = Since(start);
    best = 1e9;
    for (int round = 0; round < 3; ++round) {
        start = Clock::now();
        frmSettings->FillRuleGrid(frmRulesTrust->VSTRules1, L"1", L"", frmRulesTrust->ImgListApp);
        best = std::min(best, Since(start));
    }
    std::printf("FillRuleGrid, %d rules: %.3f s reading them, %.3f s again with nothing changed (%d rows)\n", rules,
                first, best, frmRulesTrust->VSTRules1->RootNodeCount());
    start = Clock::now();
    // Times the read alone, so the printout separates reading the store from building the grid
    // rows.
    const TRuleRecords records = ReadRuleRecords();
    std::printf("  reading %d rules alone: %.3f s\n", static_cast<int>(records.size()), Since(start));

    {
        // A model with no window, so the figure is comparing and reordering only, without
        // painting.
        TVirtualTreeModel<TNodeDataEv> model;
        model.OnCompareNodes = TVTCompareEvent::Fn<&CompareEventNodes>();
        // A linear congruential step from a fixed seed, so every run sorts the same sequence; the
        // unsigned arithmetic wraps modulo 2^32.
        unsigned seed = 12345;
        for (int i = 0; i < 100000; ++i) {
            seed = seed * 1103515245u + 12345u;
            TNodeDataEv* row = model.GetNodeData(model.AddChild(nullptr));
            // seed >> 8 picks one of the 50 long paths and seed % 9973 is appended, so many
            // comparisons run through a long shared prefix before the digits decide.
            row->apppath = ProgramPath(static_cast<int>(seed >> 8)) + std::to_wstring(seed % 9973);
            row->SortIndex = i + 1;
        }
        const auto start = Clock::now();
        model.SortTree(1, sdAscending);
        std::printf("SortTree, 100000 rows by the application column: %.3f s\n", Since(start));
    }

    {
        WriteJournal(dir / L"events.log", 20000);
        events->FillGridEvents();
        TVirtualStringTree* tree = events->VSTEvents;
        const auto start = Clock::now();
        int pages = 0;
        for (; pages < 200; ++pages) {
            // SendMessageW handles the page-down before it returns and UpdateWindow paints the
            // newly shown rows at once, so each page's painting falls inside the timing.
            SendMessageW(tree->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
            UpdateWindow(tree->Handle());
        }
        std::printf("scrolling 20000 rows: %.2f ms per page (%d pages)\n", Since(start) * 1000.0 / pages, pages);
    }

    // Frees the forms and clears the globals that point at them, so no global is left referring to
    // a freed form.
    frmRulesTrust->Free();
    frmSettings->Free();
    events->Free();
    frmRulesTrust = nullptr;
    frmSettings = nullptr;
    frmEvents = nullptr;
    return 0;
}
