// A small service program for the tests: it starts, runs until it is told
// to stop, and then stops the way its command line says:
//   -stopsteps N   reports N stop-pending steps, 200 ms apart, then stops
//   -stuck         reports one stop-pending step and makes no progress for
//                  8 s before it stops
// Built with TEST_SERVICE_MARKER, it writes that text to "<its program>.marker"
// before it reports running, so a test can tell which build of it runs.
#include <windows.h>

#include <cwchar>

namespace {

SERVICE_STATUS_HANDLE g_handle = nullptr;
SERVICE_STATUS g_status = {};
HANDLE g_stopRequested = nullptr;
int g_stopSteps = 0;
bool g_stuck = false;

void Report(DWORD state, DWORD checkPoint, DWORD waitHint) {
    g_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    g_status.dwCurrentState = state;
    g_status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    g_status.dwWin32ExitCode = NO_ERROR;
    g_status.dwCheckPoint = checkPoint;
    g_status.dwWaitHint = waitHint;
    SetServiceStatus(g_handle, &g_status);
}

DWORD WINAPI Handler(DWORD control, DWORD, void*, void*) {
    if (control == SERVICE_CONTROL_STOP) {
        Report(SERVICE_STOP_PENDING, 1, g_stuck ? 1500 : 2000);
        SetEvent(g_stopRequested);
    }
    return NO_ERROR;
}

void WriteMarker() {
#ifdef TEST_SERVICE_MARKER
    wchar_t path[MAX_PATH + 8] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    wcscat(path, L".marker");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const char marker[] = TEST_SERVICE_MARKER;
    DWORD written = 0;
    WriteFile(file, marker, sizeof marker - 1, &written, nullptr);
    CloseHandle(file);
#endif
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
    g_handle = RegisterServiceCtrlHandlerExW(L"", Handler, nullptr);
    if (!g_handle) return;
    Report(SERVICE_START_PENDING, 1, 3000);
    Sleep(300);
    WriteMarker();
    Report(SERVICE_RUNNING, 0, 0);

    WaitForSingleObject(g_stopRequested, 60000);
    if (g_stuck) {
        Sleep(8000);
    } else {
        for (int step = 0; step < g_stopSteps; ++step) {
            Sleep(200);
            Report(SERVICE_STOP_PENDING, 2 + step, 2000);
        }
    }
    Report(SERVICE_STOPPED, 0, 0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        if (wcscmp(argv[i], L"-stopsteps") == 0 && i + 1 < argc) g_stopSteps = _wtoi(argv[++i]);
        if (wcscmp(argv[i], L"-stuck") == 0) g_stuck = true;
    }
    g_stopRequested = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    wchar_t name[] = L"";
    SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
