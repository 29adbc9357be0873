// One process of a program that counts traffic, for the tests of several
// processes of one program counting at once:
//   CountProbe <registry path under HKCU> <threads> <flushes per thread> <bytes per flush>
// Attaches the filter's process state over that store, counts and flushes,
// and ends once every count reached the store (exit code 0) or could not
// (exit code 1).
#include <windows.h>

#include <cwchar>
#include <thread>
#include <vector>

#include "filter/FilterPlatform.h"
#include "filter/ProcessState.h"
#include "filter/Recording.h"

namespace {

std::wstring ProgramPath() { return L"C:\\Program Files\\Tools\\client.exe"; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 5) return 2;
    FilterPlatform p = DefaultFilterPlatform();
    p.hostExePath = ProgramPath;
    p.log = nullptr;
    p.registryHive = HKEY_CURRENT_USER;
    p.registryPath = argv[1];
    p.flushIntervalMs = 0;
    if (!AttachProcess(p)) return 3;
    ProcessState& st = *CurrentState();
    int threads = _wtoi(argv[2]), flushes = _wtoi(argv[3]), bytes = _wtoi(argv[4]);
    std::vector<std::thread> counters;
    for (int t = 0; t < threads; ++t)
        counters.emplace_back([&] {
            for (int i = 0; i < flushes; ++i) {
                st.sentBytes.fetch_add(bytes);
                st.receivedBytes.fetch_add(1);
                FlushTraffic(st);
            }
        });
    for (auto& t : counters) t.join();
    // What a flush left for the next one goes now.
    for (int i = 0; i < 100 && (st.sentBytes.load() || st.receivedBytes.load()); ++i) {
        Sleep(10);
        FlushTraffic(st);
    }
    bool done = st.sentBytes.load() == 0 && st.receivedBytes.load() == 0;
    DetachProcess(false);
    return done ? 0 : 1;
}
