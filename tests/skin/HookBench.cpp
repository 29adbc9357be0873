// The control hooks' cost, run by hand (CTest runs it once on a short list
// so that it keeps working):
//   skin_hook_bench [ROWS [RUNS [STEPS]]]
// (2000 rows, 5 menu runs; STEPS caps the number of each kind of scroll
// step for a quick run, none by default)
// Scrolling a list view in report view (ROWS rows, 5 columns, 600 x 400)
// hooked with the generated skin against the same list unhooked: 200 line
// scrolls, 50 page scrolls and a thumb drag over the whole range, each step
// followed by UpdateWindow. Then the first show of a 30-item popup menu
// with skinned popups against an unskinned one, from the call until the
// menu loop first goes idle (the items measured, the background prepared,
// every item drawn). Prints "NAME UNHOOKED_MS HOOKED_MS RATIO" per scroll
// step and per menu. Targets: a scroll step at most 2x unhooked and at most
// 16 ms; the skinned menu at most 50 ms.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>

#include "imaging/LibMessageBox.h"
#include "imaging/LibraryStartup.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/ListHooks.h"
#include "skin/hooks/MenuWindowHook.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/startup/SkinLibraryStartup.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "toolkit/core/Component.h"
#include "toolkit/windows/Menus.h"

namespace {

// The hook the benchmark puts on the list view.
using TListHook = TacListViewWnd;

constexpr int kListWidth = 600, kListHeight = 400, kColumns = 5;
constexpr int kMenuItems = 30;
int lineScrolls = 200, pageScrolls = 50, maxDragSteps = 1 << 30;

double Now() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return 1000.0 * static_cast<double>(c.QuadPart) / frequency;
}

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

int failedBoxes = 0;
int CatchBox(const MSGBOXPARAMSW*) {
    ++failedBoxes;
    return IDOK;
}

LRESULT CALLBACK HostProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

HWND MakeHost() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VxHookBenchHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassW(&wc);
    RECT r{0, 0, kListWidth + 20, kListHeight + 20};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND host = CreateWindowExW(0, wc.lpszClassName, L"Hook bench", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 20, 20,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(host, SW_SHOW);
    SetForegroundWindow(host);
    UpdateWindow(host);
    return host;
}

HWND MakeList(HWND host, int rows) {
    HWND lv = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 10, 10,
                              kListWidth, kListHeight, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    for (int c = 0; c < kColumns; ++c) {
        std::wstring title = L"Column " + std::to_wstring(c + 1);
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.cx = 116;
        col.pszText = title.data();
        col.iSubItem = c;
        SendMessageW(lv, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&col));
    }
    SendMessageW(lv, LVM_SETITEMCOUNT, rows, 0);
    for (int r = 0; r < rows; ++r) {
        std::wstring text = L"Row " + std::to_wstring(r);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = r;
        item.pszText = text.data();
        SendMessageW(lv, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        for (int c = 1; c < kColumns; ++c) {
            std::wstring cell = L"Cell " + std::to_wstring(r) + L"." + std::to_wstring(c);
            item.iSubItem = c;
            item.pszText = cell.data();
            SendMessageW(lv, LVM_SETITEMTEXTW, r, reinterpret_cast<LPARAM>(&item));
        }
    }
    return lv;
}

struct ScrollTimes {
    double line = 0, page = 0, drag = 0;  // per step
    int dragSteps = 0;
    int dragTop = 0;  // the top row after the drag
};

double PerStep(int steps, const std::function<void(int)>& step) {
    const double start = Now();
    for (int i = 0; i < steps; ++i) step(i);
    return steps > 0 ? (Now() - start) / steps : 0;
}

// The thumb dragged through the skinned bar: pressed at its centre, moved
// over the track (a pixel a step unless the steps are capped), released.
double HookedDrag(TacScrollWnd* hook, HWND lv, int& steps) {
    TacScrollBar* bar = hook->sBarVert.get();
    if (!bar) return 0;
    RECT r{};
    VertScrollBarRect(hook, lv, r);
    bar->ReadScrollInfo(lv);
    int size = 0, pos = 0;
    GetThumbMetrics(bar, r, size, pos);
    const POINT start{(r.left + r.right) / 2, pos + size / 2};
    const int arrow = ScrollBarMetric(bar, false, true);
    const int travel = std::max(1, static_cast<int>(r.bottom - r.top) - 2 * arrow - size);
    steps = std::min(travel, maxDragSteps);
    SendMessageW(lv, WM_NCLBUTTONDOWN, HTVSCROLL, MAKELPARAM(start.x, start.y));
    const double ms = PerStep(steps, [&](int i) {
        POINT p{start.x, start.y + MulDiv(travel, i + 1, steps)};
        ScreenToClient(lv, &p);
        SendMessageW(lv, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        UpdateWindow(lv);
    });
    POINT p{start.x, start.y + travel};
    ScreenToClient(lv, &p);
    SendMessageW(lv, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    UpdateWindow(lv);
    return ms;
}

// The same positions as the system's own bar sends them while dragged.
double PlainDrag(HWND lv, int steps) {
    SCROLLINFO si{sizeof(si), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(lv, SB_VERT, &si);
    const int range = std::max(0, si.nMax - si.nMin - std::max(static_cast<int>(si.nPage), 1) + 1);
    const double ms = PerStep(steps, [&](int i) {
        const int position = si.nMin + MulDiv(range, i + 1, steps);
        SCROLLINFO p{sizeof(p), SIF_POS, 0, 0, 0, position, 0};
        SetScrollInfo(lv, SB_VERT, &p, TRUE);
        SendMessageW(lv, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, position), 0);
        UpdateWindow(lv);
    });
    SendMessageW(lv, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, si.nMin + range), 0);
    SendMessageW(lv, WM_VSCROLL, SB_ENDSCROLL, 0);
    UpdateWindow(lv);
    return ms;
}

ScrollTimes MeasureScrolling(TsSkinManager& manager, HWND host, int rows, bool hooked, int dragSteps) {
    ScrollTimes t;
    HWND lv = MakeList(host, rows);
    THookOwner<TListHook> hook;
    if (hooked) hook = MakeHook<TListHook>(lv, nullptr, &manager, L"LISTS", true);
    RedrawWindow(lv, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    Pump();
    auto scroll = [lv](WORD code) {
        SendMessageW(lv, WM_VSCROLL, code, 0);
        UpdateWindow(lv);
    };
    t.line = PerStep(lineScrolls, [&](int) { scroll(SB_LINEDOWN); });
    t.page = PerStep(pageScrolls, [&](int) { scroll(SB_PAGEDOWN); });
    scroll(SB_TOP);
    Pump();
    t.dragSteps = dragSteps;
    t.drag = hooked ? HookedDrag(hook.get(), lv, t.dragSteps) : PlainDrag(lv, dragSteps);
    t.dragTop = static_cast<int>(SendMessageW(lv, LVM_GETTOPINDEX, 0, 0));
    Pump();
    hook.reset();
    DestroyWindow(lv);
    Pump();
    return t;
}

// ---- The popup menu's first show ------------------------------------------------------------

double menuShown = 0;
bool menuSkinned = false;
HHOOK callHook = nullptr;

// Sees the menu loop go idle (WM_ENTERIDLE to the menu's owner) and, with
// skinned popups, the menu window made, which it hooks as the window
// creation hook of the skin does.
LRESULT CALLBACK CallWndProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (cwp->message == WM_ENTERIDLE && cwp->wParam == MSGF_MENU && menuShown == 0) {
            menuShown = Now();
            EndMenu();
        } else if (cwp->message == WM_CREATE && menuSkinned) {
            wchar_t cls[16]{};
            GetClassNameW(cwp->hwnd, cls, 16);
            if (std::wcscmp(cls, L"#32768") == 0) HookMenuWindow(cwp->hwnd);
        }
    }
    return CallNextHookEx(callHook, code, wParam, lParam);
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

// The time to the first idle of the menu loop; -1 when it never went idle.
double FirstShow(TsSkinManager& manager, bool skinned) {
    TOwnedComponent<TPopupMenu> menu(new TPopupMenu(nullptr));
    for (int i = 0; i < kMenuItems; ++i) {
        auto* item = new TMenuItem(menu.get());
        item->SetCaption(i % 10 == 9 ? std::wstring(L"-") : L"Menu item " + std::to_wstring(i + 1));
        menu->Items()->Add(item);
    }
    TMenuAnimation none;
    none.Include(maNone);
    menu->SetMenuAnimation(none);
    ClearMenuInfos();
    if (skinned) manager.SkinableMenus()->HookPopupMenu(menu.get(), true);
    menuSkinned = skinned;
    menuShown = 0;
    callHook = SetWindowsHookExW(WH_CALLWNDPROC, &CallWndProc, nullptr, GetCurrentThreadId());
    const UINT_PTR timer = SetTimer(nullptr, 0, 5000, &GiveUp);
    const double start = Now();
    menu->Popup(200, 120);
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(callHook);
    callHook = nullptr;
    FreeMenuHooks();
    ClearMenuInfos();
    SkinnedMenuShowing = false;
    Pump();
    return menuShown > 0 ? menuShown - start : -1;
}

void Report(const wchar_t* name, double plain, double hooked) {
    std::wprintf(L"%ls %.3f %.3f %.2f\n", name, plain, hooked, plain > 0 ? hooked / plain : 0.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rows = argc > 1 ? std::max(1, _wtoi(argv[1])) : 2000;
    const int runs = argc > 2 ? std::max(1, _wtoi(argv[2])) : 5;
    if (argc > 3) {
        const int steps = std::max(1, _wtoi(argv[3]));
        lineScrolls = std::min(lineScrolls, steps);
        pageScrolls = std::min(pageScrolls, steps);
        maxDragSteps = steps;
    }
    StartImagingLibrary();
    StartSkinLibrary();
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&icc);
    auto* savedBox = LibMessageBoxIndirect;
    LibMessageBoxIndirect = &CatchBox;
    int result = 0;
    {
        ScratchDir dir(L"hookbench");
        skingen::SkinGenerator skin;
        for (const char* section : {"ICOLINE", "TOOLBAR", "EXTRALINE"}) {
            skin.Set(section, "COLOR", static_cast<long long>(skin.NextColor()));
            skin.Set(section, "FONTCOLOR", static_cast<long long>(skin.NextColor()));
        }
        TsSkinManager manager;
        if (skin.WriteFolder(dir / L"Gen")) {
            manager.SetSkinDirectory(dir.path());
            manager.SetSkinName(L"Gen");
        }
        if (!manager.SkinData->Active || failedBoxes > 0) {
            std::wprintf(L"the generated skin did not load\n");
            result = 1;
        } else {
            manager.MenuSupport()->SetIcoLineSkin(L"ICOLINE");
            HWND host = MakeHost();
            Pump();
            const ScrollTimes hooked = MeasureScrolling(manager, host, rows, true, 0);
            const ScrollTimes plain = MeasureScrolling(manager, host, rows, false, hooked.dragSteps);
            Report(L"LineScroll", plain.line, hooked.line);
            Report(L"PageScroll", plain.page, hooked.page);
            Report(L"ThumbDrag", plain.drag, hooked.drag);
            std::wprintf(L"(rows %d, drag steps %d, top row after the drag %d unhooked, %d hooked)\n", rows,
                         hooked.dragSteps, plain.dragTop, hooked.dragTop);

            double bestPlain = 1e30, bestSkinned = 1e30;
            for (int run = 0; run < runs; ++run) {
                const double p = FirstShow(manager, false);
                const double s = FirstShow(manager, true);
                if (p < 0 || s < 0) {
                    std::wprintf(L"the menu loop never went idle\n");
                    result = 1;
                    break;
                }
                bestPlain = std::min(bestPlain, p);
                bestSkinned = std::min(bestSkinned, s);
            }
            if (result == 0) Report(L"MenuFirstShow", bestPlain, bestSkinned);
            DestroyWindow(host);
        }
    }
    LibMessageBoxIndirect = savedBox;
    StopSkinLibrary();
    StopImagingLibrary();
    return result;
}
