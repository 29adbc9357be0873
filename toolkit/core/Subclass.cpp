#include "toolkit/core/Subclass.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/core/Boundary.h"

namespace {

// Where a window's chain record is kept.
const wchar_t kChainProp[] = L"VxSubclassChain";

struct TLink {
    std::wstring prop;
    void* object = nullptr;
    TSubclassBody body;
    TSubclassDetached detached;
    bool removed = false;
};

// The subclasses of one window, the one in front first. Links taken out
// while a message runs through the chain stay (marked) until it is idle, so
// that the calls on the stack can still find their place.
struct TChain {
    WNDPROC original = nullptr;
    std::vector<std::shared_ptr<TLink>> links;
    int running = 0;         // messages of the window inside the chain now
    bool destroyed = false;  // WM_NCDESTROY went through
};

// The calls of bodies on this thread's stack, innermost first: where
// CallPreviousProc goes on from.
struct TFrame {
    HWND wnd;
    TChain* chain;
    TLink* link;
    TFrame* outer;
};
thread_local TFrame* innermost = nullptr;

TChain* ChainOf(HWND wnd) { return static_cast<TChain*>(GetPropW(wnd, kChainProp)); }

LRESULT CALLBACK ChainProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

std::shared_ptr<TLink> FindLink(TChain* chain, const wchar_t* prop) {
    if (!chain) return nullptr;
    for (auto& link : chain->links)
        if (!link->removed && link->prop == prop) return link;
    return nullptr;
}

// Drops the marked links and, when none is left and the chain's procedure
// is still the window's, gives the window its procedure back. With another
// subclasser in front the chain stays as a pass-through.
void Tidy(HWND wnd, TChain* chain) {
    if (chain->running > 0) return;
    std::erase_if(chain->links, [](const auto& link) { return link->removed; });
    if (!chain->links.empty()) return;
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)) != &ChainProc) return;
    SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->original));
    RemovePropW(wnd, kChainProp);
    const std::unique_ptr<TChain> owned(chain);  // its property held it
}

void Unlink(HWND wnd, TLink& link) {
    link.removed = true;
    if (GetPropW(wnd, link.prop.c_str()) == link.object) RemovePropW(wnd, link.prop.c_str());
    if (link.detached) {
        const auto detached = std::move(link.detached);
        GuardedCall(nullptr, [&] { detached(link.object); });
    }
}

// Runs the chain from the first live link after `after` (from the front
// when null); past the last link the window's original procedure answers.
LRESULT RunFrom(HWND wnd, TChain* chain, TLink* after, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto at = chain->links.begin();
    if (after) {
        at = std::find_if(chain->links.begin(), chain->links.end(), [&](const auto& l) { return l.get() == after; });
        if (at != chain->links.end()) ++at;
    }
    while (at != chain->links.end() && (*at)->removed) ++at;
    if (at == chain->links.end()) return CallWindowProcW(chain->original, wnd, msg, wParam, lParam);
    const std::shared_ptr<TLink> link = *at;
    TFrame frame{wnd, chain, link.get(), innermost};
    innermost = &frame;
    const LRESULT result = DispatchWindowMessage(
        wnd, msg, wParam, lParam, [&] { return link.get(); },
        [wnd](TLink& l, TMessage& m) {
            if (l.body) l.body(wnd, m);
        });
    innermost = frame.outer;
    return result;
}

LRESULT CALLBACK ChainProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    TChain* chain = ChainOf(wnd);
    if (!chain) return DefWindowProcW(wnd, msg, wParam, lParam);
    ++chain->running;
    const LRESULT result = RunFrom(wnd, chain, nullptr, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) chain->destroyed = true;
    if (--chain->running > 0) return result;
    if (chain->destroyed) {
        // The window is gone: every subclass detaches, and the chain with
        // them (its property held it).
        const std::unique_ptr<TChain> owned(chain);
        for (auto& link : chain->links)
            if (!link->removed) Unlink(wnd, *link);
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)) == &ChainProc)
            SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(chain->original));
        RemovePropW(wnd, kChainProp);
        return result;
    }
    Tidy(wnd, chain);
    return result;
}

}  // namespace

bool AttachSubclass(HWND wnd, const wchar_t* prop, void* object, TSubclassBody body, TSubclassDetached detached) {
    if (!wnd || !IsWindow(wnd) || !prop || !*prop) return false;
    TChain* chain = ChainOf(wnd);
    if (FindLink(chain, prop)) return false;
    if (object && !SetPropW(wnd, prop, object)) return false;
    if (!chain) {
        auto made = std::make_unique<TChain>();
        if (!SetPropW(wnd, kChainProp, made.get())) {
            if (object) RemovePropW(wnd, prop);
            return false;
        }
        chain = made.release();
    }
    if (!chain->original) {
        // A new chain goes in front of whatever the window has now.
        chain->original =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChainProc)));
    }
    auto link = std::make_shared<TLink>();
    link->prop = prop;
    link->object = object;
    link->body = std::move(body);
    link->detached = std::move(detached);
    chain->links.insert(chain->links.begin(), std::move(link));
    return true;
}

bool DetachSubclass(HWND wnd, const wchar_t* prop) {
    if (!wnd || !prop) return false;
    TChain* chain = ChainOf(wnd);
    const std::shared_ptr<TLink> link = FindLink(chain, prop);
    if (!link) return false;
    Unlink(wnd, *link);
    Tidy(wnd, chain);
    return true;
}

bool IsSubclassed(HWND wnd, const wchar_t* prop) { return wnd && prop && FindLink(ChainOf(wnd), prop) != nullptr; }

LRESULT CallPreviousProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    for (TFrame* f = innermost; f; f = f->outer)
        if (f->wnd == wnd) return RunFrom(wnd, f->chain, f->link, msg, wParam, lParam);
    return CallWindowProcW(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(wnd, GWLP_WNDPROC)), wnd, msg, wParam, lParam);
}

// ---- TWindowSubclass ----------------------------------------------------------------

TWindowSubclass::~TWindowSubclass() { Detach(); }

bool TWindowSubclass::Attach(HWND wnd) {
    Detach();
    const bool attached = AttachSubclass(
        wnd, prop_, this, [this](HWND, TMessage& msg) { WndProc(msg); },
        [this](void*) {
            // Detach clears the handle first: here only when the window went.
            if (!handle_) return;
            handle_ = nullptr;
            Detached();
        });
    if (attached) handle_ = wnd;
    return attached;
}

void TWindowSubclass::Detach() {
    HWND wnd = std::exchange(handle_, nullptr);
    if (wnd) DetachSubclass(wnd, prop_);
}
