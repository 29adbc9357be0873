// The subclassing helper: chains with a raw subclasser, comes off in any
// order, keeps its object in the caller's property, stops exceptions and
// detaches with the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "toolkit/core/Application.h"
#include "toolkit/core/Subclass.h"

namespace {

constexpr UINT kProbe = WM_USER + 7;
const wchar_t kPropA[] = L"VxTestSubclassA";
const wchar_t kPropB[] = L"VxTestSubclassB";

// Who saw the probe, in the order it went down the chain.
std::vector<std::wstring> trail;

LRESULT CALLBACK BaseProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kProbe) {
        trail.push_back(L"base");
        return 100;
    }
    return DefWindowProcW(wnd, msg, wParam, lParam);
}

// A subclasser of the old kind: it swaps the window procedure and keeps the
// one it replaced.
WNDPROC rawPrevious = nullptr;
LRESULT CALLBACK RawProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kProbe) trail.push_back(L"raw");
    return CallWindowProcW(rawPrevious, wnd, msg, wParam, lParam);
}

struct Layer {
    std::wstring name;
    int detached = 0;
};

// The body of a helper layer: records, passes on, adds one to the answer.
TSubclassBody Recording(Layer& layer) {
    return [&layer](HWND wnd, TMessage& msg) {
        if (msg.Msg == kProbe) trail.push_back(layer.name);
        CallPrevious(wnd, msg);
        if (msg.Msg == kProbe) ++msg.Result;
    };
}

HWND MakeWindow() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &BaseProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VxSubclassProbe";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, HWND_MESSAGE, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

std::vector<std::wstring> Probe(HWND wnd, LRESULT& result) {
    trail.clear();
    result = SendMessageW(wnd, kProbe, 0, 0);
    return trail;
}

// The window still does its ordinary work.
bool StillWorks(HWND wnd) {
    SetWindowTextW(wnd, L"still here");
    wchar_t text[32] = {};
    GetWindowTextW(wnd, text, 32);
    return std::wstring(text) == L"still here";
}

}  // namespace

TEST(Subclass, TwoHelpersAndARawSubclasserComeOffInEveryOrder) {
    enum Who { kA, kRaw, kB };
    std::array<Who, 3> order{kA, kRaw, kB};
    do {
        SCOPED_TRACE(testing::Message() << "removed in order " << order[0] << order[1] << order[2]);
        HWND wnd = MakeWindow();
        ASSERT_TRUE(IsWindow(wnd));
        Layer a{L"A"}, b{L"B"};
        ASSERT_TRUE(AttachSubclass(wnd, kPropA, &a, Recording(a), [](void* o) { ++static_cast<Layer*>(o)->detached; }));
        rawPrevious =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RawProc)));
        ASSERT_TRUE(AttachSubclass(wnd, kPropB, &b, Recording(b), [](void* o) { ++static_cast<Layer*>(o)->detached; }));
        EXPECT_EQ(&a, SubclassObject<Layer>(wnd, kPropA));
        EXPECT_EQ(&b, GetPropW(wnd, kPropB));  // the caller's property holds the object

        bool in[3] = {true, true, true};
        for (size_t step = 0; step <= order.size(); ++step) {
            // Every layer still in sees the probe once, the window's own
            // procedure answers it, and each helper's answer goes back up.
            LRESULT result = 0;
            const auto seen = Probe(wnd, result);
            std::vector<std::wstring> expected;
            if (in[kRaw]) expected.push_back(L"raw");
            if (in[kB]) expected.push_back(L"B");
            if (in[kA]) expected.push_back(L"A");
            expected.push_back(L"base");
            EXPECT_EQ(expected, seen) << "after " << step << " removals";
            EXPECT_EQ(100 + (in[kA] ? 1 : 0) + (in[kB] ? 1 : 0), result);
            EXPECT_TRUE(StillWorks(wnd));
            EXPECT_EQ(in[kA], IsSubclassed(wnd, kPropA));
            EXPECT_EQ(in[kB], IsSubclassed(wnd, kPropB));
            if (step == order.size()) break;

            const Who who = order[step];
            in[who] = false;
            if (who == kRaw) {
                // A raw subclasser can only leave from the front, where it is.
                ASSERT_EQ(&RawProc, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)));
                SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(rawPrevious));
            } else {
                EXPECT_TRUE(DetachSubclass(wnd, who == kA ? kPropA : kPropB));
                EXPECT_FALSE(DetachSubclass(wnd, who == kA ? kPropA : kPropB));
                EXPECT_EQ(nullptr, GetPropW(wnd, who == kA ? kPropA : kPropB));
            }
        }
        // With everything gone the window has its own procedure back.
        EXPECT_EQ(&BaseProc, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)));
        EXPECT_EQ(1, a.detached);
        EXPECT_EQ(1, b.detached);
        DestroyWindow(wnd);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Subclass, DetachesEveryLayerWhenTheWindowGoes) {
    HWND wnd = MakeWindow();
    Layer a{L"A"}, b{L"B"};
    std::vector<UINT> lastSeen;
    auto countDetach = [](void* o) { ++static_cast<Layer*>(o)->detached; };
    ASSERT_TRUE(AttachSubclass(
        wnd, kPropA, &a,
        [&](HWND w, TMessage& m) {
            lastSeen.push_back(m.Msg);
            CallPrevious(w, m);
        },
        countDetach));
    rawPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RawProc)));
    ASSERT_TRUE(AttachSubclass(wnd, kPropB, &b, Recording(b), countDetach));
    EXPECT_FALSE(AttachSubclass(wnd, kPropB, &b, Recording(b)));  // one per window and property
    DestroyWindow(wnd);
    EXPECT_EQ(1, a.detached);
    EXPECT_EQ(1, b.detached);
    ASSERT_FALSE(lastSeen.empty());
    EXPECT_EQ(static_cast<UINT>(WM_NCDESTROY), lastSeen.back());
    EXPECT_FALSE(AttachSubclass(wnd, kPropA, &a, Recording(a)));
}

namespace {
std::vector<TObject*> reported;
void Report(TObject* sender, const std::exception&) { reported.push_back(sender); }
}  // namespace

TEST(Subclass, ABodyThatThrowsIsReportedAndABodyMayDetachItself) {
    HWND wnd = MakeWindow();
    Layer a{L"A"};
    ASSERT_TRUE(AttachSubclass(wnd, kPropA, &a, [](HWND w, TMessage& m) {
        if (m.Msg == kProbe) {
            m.Result = 9;
            throw EConvertError(L"bad");
        }
        CallPrevious(w, m);
    }));
    Application->OnException = TExceptionEvent::Fn<&Report>();
    reported.clear();
    LRESULT result = 0;
    EXPECT_NO_THROW(Probe(wnd, result));
    Application->OnException = nullptr;
    EXPECT_EQ(9, result);  // what the body had set before it threw
    EXPECT_EQ(1u, reported.size());
    EXPECT_TRUE(StillWorks(wnd));
    ASSERT_TRUE(DetachSubclass(wnd, kPropA));

    // A body that takes itself off while answering: the message still goes
    // on down, the next one no longer sees it.
    Layer b{L"B"};
    ASSERT_TRUE(AttachSubclass(wnd, kPropB, &b, [&b](HWND w, TMessage& m) {
        if (m.Msg == kProbe) {
            trail.push_back(b.name);
            DetachSubclass(w, kPropB);
        }
        CallPrevious(w, m);
    }));
    EXPECT_EQ((std::vector<std::wstring>{L"B", L"base"}), Probe(wnd, result));
    EXPECT_EQ(100, result);
    EXPECT_EQ((std::vector<std::wstring>{L"base"}), Probe(wnd, result));
    EXPECT_EQ(&BaseProc, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)));
    DestroyWindow(wnd);
}

namespace {
class TCountingSubclass : public TWindowSubclass {
public:
    TCountingSubclass() : TWindowSubclass(L"VxTestSubclassObject") {}
    int probes = 0;
    int detached = 0;

protected:
    void WndProc(TMessage& msg) override {
        if (msg.Msg == kProbe) ++probes;
        CallPrevious(msg);
    }
    void Detached() override { ++detached; }
};
}  // namespace

TEST(Subclass, AnObjectSubclassFollowsItsWindow) {
    HWND first = MakeWindow(), second = MakeWindow();
    TCountingSubclass hook;
    ASSERT_TRUE(hook.Attach(first));
    EXPECT_EQ(&hook, TWindowSubclass::Find(first, hook.PropName()));
    LRESULT result = 0;
    Probe(first, result);
    EXPECT_EQ(100, result);
    ASSERT_TRUE(hook.Attach(second));  // leaves the first window
    EXPECT_EQ(nullptr, TWindowSubclass::Find(first, hook.PropName()));
    EXPECT_EQ(&BaseProc, reinterpret_cast<WNDPROC>(GetWindowLongPtrW(first, GWLP_WNDPROC)));
    Probe(second, result);
    EXPECT_EQ(2, hook.probes);
    EXPECT_EQ(0, hook.detached);
    DestroyWindow(second);
    EXPECT_EQ(1, hook.detached);
    EXPECT_FALSE(hook.Attached());
    DestroyWindow(first);
}
