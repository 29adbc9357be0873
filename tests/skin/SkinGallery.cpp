// The skin gallery: the demonstration skin, written as a packed file only,
// loaded by the default skin manager through the whole packed path and
// shown on a toolkit form with its menu line, popup menu and one control
// of each kind, on a message box and on the file dialog. Each is read from
// the test display and written as a PNG into the working folder
// (skin_gallery_*.png) for a person to look at; the form's shadow is
// composed from the border window's own image, as the display has no
// compositor. The checks are light: a few 3 x 3 spots against the colours
// the generator says it painted, every window closed, and nothing of the
// skin left behind once it is removed.
#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/library/ControlHooks.h"
#include "skin/library/DialogSkinning.h"
#include "skin/library/sSkinManager.h"
#include "skin/library/sSkinProvider.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/support/Scratch.h"
#include "tests/toolkit/WindowTestSupport.h"
#include "tests/ui/PngWrite.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/LayeredWindows.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/Menus.h"

namespace {

// ---- Pictures ---------------------------------------------------------------------------

// A picture in memory: 0x00RRGGBB values, rows top down.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    uint32_t& At(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool Write(const std::wstring& file) const { return pngwrite::Write(file, pixels.data(), width, height); }
};

uint32_t Rgb(TColor c) {
    const auto v = static_cast<uint32_t>(c);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// What the display shows in a rectangle of the screen.
Picture ScreenPicture(const RECT& place) {
    const int w = place.right - place.left, h = place.bottom - place.top;
    if (w <= 0 || h <= 0) return {};
    TestDib dib(w, h, RGB(1, 2, 3));
    {
        WindowDc screen;
        BitBlt(dib.dc, 0, 0, w, h, screen.get(), place.left, place.top, SRCCOPY);
    }
    GdiFlush();
    Picture p(w, h);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = dib.bits[i] & 0xFFFFFF;
    return p;
}

Picture WindowPicture(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    return ScreenPicture(r);
}

// The largest channel difference between the colour and each pixel of the
// 3 x 3 spot centred at (x, y) of the picture; 256 outside the picture.
int SpotDistance(const Picture& p, int x, int y, TColor expected) {
    const uint32_t want = Rgb(expected);
    int worst = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = x + dx, py = y + dy;
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) return 256;
            const uint32_t got = p.At(px, py);
            for (int s = 0; s <= 16; s += 8)
                worst = std::max(worst, std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)));
        }
    return worst;
}

// ---- The border window's image --------------------------------------------------------------

// Keeps the last image each window was handed through the layered-window
// entries and passes the call on, so the display still gets it.
class LayeredRecorder {
public:
    struct Image {
        SIZE size{};
        std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, rows top down
    };
    LayeredRecorder() : saved_(LayeredWindowEntries()) {
        Saved() = saved_.UpdateLayeredWindow;
        Images().clear();
        LayeredWindowEntries().UpdateLayeredWindow = &Update;
    }
    ~LayeredRecorder() {
        LayeredWindowEntries() = saved_;
        Images().clear();
    }
    LayeredRecorder(const LayeredRecorder&) = delete;
    LayeredRecorder& operator=(const LayeredRecorder&) = delete;

    static std::map<HWND, Image>& Images() {
        static std::map<HWND, Image> images;
        return images;
    }
    // The shown layered window with a kept image that holds the window's
    // whole rectangle (its border window); null when none.
    static HWND BorderOf(HWND wnd) {
        RECT target{};
        GetWindowRect(wnd, &target);
        HWND best = nullptr;
        long bestArea = 0;
        for (const auto& [candidate, image] : Images()) {
            if (candidate == wnd || !IsWindow(candidate) || !IsWindowVisible(candidate)) continue;
            RECT r{};
            GetWindowRect(candidate, &r);
            RECT both{};
            UnionRect(&both, &r, &target);
            if (!EqualRect(&both, &r) || image.size.cx != r.right - r.left || image.size.cy != r.bottom - r.top)
                continue;
            const long area = static_cast<long>(r.right - r.left) * (r.bottom - r.top);
            if (!best || area < bestArea) best = candidate, bestArea = area;
        }
        return best;
    }

private:
    static TUpdateLayeredWindowProc& Saved() {
        static TUpdateLayeredWindowProc saved = nullptr;
        return saved;
    }
    static BOOL WINAPI Update(HWND wnd, HDC dst, POINT* pos, SIZE* size, HDC source, POINT* sourcePoint, COLORREF key,
                             BLENDFUNCTION* blend, DWORD flags) {
        DIBSECTION dib{};
        HGDIOBJ bitmap = source ? GetCurrentObject(source, OBJ_BITMAP) : nullptr;
        if (size && bitmap && GetObjectW(bitmap, sizeof(dib), &dib) == sizeof(dib) && dib.dsBm.bmBitsPixel == 32 &&
            dib.dsBm.bmBits) {
            GdiFlush();
            Image image;
            image.size = *size;
            const POINT from = sourcePoint ? *sourcePoint : POINT{};
            const int height = dib.dsBm.bmHeight, width = dib.dsBm.bmWidth;
            const bool bottomUp = dib.dsBmih.biHeight > 0;
            for (int y = from.y; y < from.y + size->cy; ++y) {
                const int row = bottomUp ? height - 1 - y : y;
                const auto* bits = static_cast<const uint32_t*>(dib.dsBm.bmBits) +
                                   static_cast<size_t>(row) * (dib.dsBm.bmWidthBytes / 4);
                for (int x = from.x; x < from.x + size->cx; ++x)
                    image.pixels.push_back(y < height && x < width ? bits[x] : 0);
            }
            Images()[wnd] = std::move(image);
        }
        return Saved() ? Saved()(wnd, dst, pos, size, source, sourcePoint, key, blend, flags) : TRUE;
    }

    TLayeredWindowEntries saved_;
};

// The border window's last image over a plain background, with the
// window's screen image pasted at its place (inside its window region).
Picture ComposeWithBorder(HWND wnd, HWND border, uint32_t background) {
    RECT outer{}, inner{};
    GetWindowRect(border, &outer);
    GetWindowRect(wnd, &inner);
    const LayeredRecorder::Image& image = LayeredRecorder::Images().at(border);
    Picture out(image.size.cx, image.size.cy);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        const uint32_t keep = 255 - (p >> 24);
        uint32_t v = 0;
        for (int s = 0; s <= 16; s += 8) {
            const uint32_t c = ((p >> s) & 0xFF) + ((background >> s) & 0xFF) * keep / 255;
            v |= std::min<uint32_t>(c, 255) << s;
        }
        out.pixels[i] = v;
    }
    const Picture shown = WindowPicture(wnd);
    UniqueGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    const bool hasRegion = GetWindowRgn(wnd, region.get()) != ERROR;
    for (int y = 0; y < shown.height; ++y)
        for (int x = 0; x < shown.width; ++x) {
            if (hasRegion && !PtInRegion(region.get(), x, y)) continue;
            const int ox = inner.left - outer.left + x, oy = inner.top - outer.top + y;
            if (ox >= 0 && oy >= 0 && ox < out.width && oy < out.height) out.At(ox, oy) = shown.At(x, y);
        }
    return out;
}

// ---- Modal loops ------------------------------------------------------------------------------

// Runs `look` on each tick of a thread timer while a modal loop (a menu, a
// message box, a dialog) runs; when it answers true the loop is ended by
// `close`. The tick count is limited: a loop that never showed what was
// waited for is closed anyway (EndMenu, and `close` with a null window).
class ModalProbe {
public:
    ModalProbe(std::function<HWND()> find, std::function<bool(HWND)> look, std::function<void(HWND)> close)
        : find_(std::move(find)), look_(std::move(look)), close_(std::move(close)) {
        Current() = this;
        timer_ = SetTimer(nullptr, 0, 20, &ModalProbe::Tick);
    }
    ~ModalProbe() {
        KillTimer(nullptr, timer_);
        Current() = nullptr;
    }
    ModalProbe(const ModalProbe&) = delete;
    ModalProbe& operator=(const ModalProbe&) = delete;
    HWND seen = nullptr;
    bool done = false;

private:
    static ModalProbe*& Current() {
        static ModalProbe* current = nullptr;
        return current;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        ModalProbe* p = Current();
        if (!p || p->closing_) return;
        const HWND wnd = p->find_();
        if (wnd) {
            p->seen = wnd;
            if (!p->done) p->done = p->look_(wnd);
        }
        // About 20 s: a loaded machine gets there late, not never.
        if (p->done || ++p->ticks_ > 1000) {
            p->closing_ = true;
            p->close_(wnd);
        }
    }
    std::function<HWND()> find_;
    std::function<bool(HWND)> look_;
    std::function<void(HWND)> close_;
    UINT_PTR timer_ = 0;
    int ticks_ = 0;
    bool closing_ = false;
};

// A shown top-level window of this thread of the class, else null.
HWND ShownWindowOfClass(const wchar_t* cls) {
    struct Search {
        const wchar_t* cls;
        HWND found;
    } search{cls, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND wnd, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            wchar_t name[64]{};
            GetClassNameW(wnd, name, 64);
            if (_wcsicmp(name, s->cls) != 0 || !IsWindowVisible(wnd)) return TRUE;
            s->found = wnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A window is ready for its picture once it shows, its show animation has
// ended and it holds no paint it owes.
bool ReadyForPicture(HWND wnd) {
    if (!IsWindowVisible(wnd) || AnimationInProgress) return false;
    if ((GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0) {
        BYTE alpha = 255;
        DWORD flags = 0;
        if (GetLayeredWindowAttributes(wnd, nullptr, &alpha, &flags) && (flags & LWA_ALPHA) && alpha < 255)
            return false;
    }
    RedrawWindow(wnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    return true;
}

// Every window of the tree (the window and its descendants).
std::vector<HWND> WindowTree(HWND root) {
    std::vector<HWND> all{root};
    EnumChildWindows(
        root,
        [](HWND wnd, LPARAM p) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(wnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

}  // namespace

namespace {

// ---- The gallery ------------------------------------------------------------------------------

// Until the shared whole form lands: a form with a menu line, a popup
// menu and a few controls.
class TNamedControl : public TWinControl {
public:
    TNamedControl(TComponent* owner, std::wstring name, std::wstring windowClass, DWORD style = 0)
        : TWinControl(owner), name_(std::move(name)), windowClass_(std::move(windowClass)), style_(style) {}
    std::wstring ClassName() const override { return name_; }

protected:
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        p.SubClassName = windowClass_;
        p.Style |= style_;
    }

private:
    std::wstring name_, windowClass_;
    DWORD style_;
};

TOwnedComponent<TForm> MakeGalleryForm(bool provider) {
    TOwnedComponent<TForm> form(TCustomForm::New<TForm>(nullptr));
    form->SetBorderStyle(bsSizeable);
    form->SetCaption(L"Skin gallery");
    form->SetBounds(40, 40, 640, 420);
    auto* menu = new TMainMenu(form.get());
    for (const wchar_t* caption : {L"&File", L"&Edit", L"&View", L"&Help"}) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    form->SetMenu(menu);
    auto* popup = new TPopupMenu(form.get());
    for (const wchar_t* caption : {L"Allow", L"Block", L"Ask every time"}) {
        auto* item = new TMenuItem(popup);
        item->SetCaption(caption);
        popup->Items()->Add(item);
    }
    form->SetPopupMenu(popup);
    auto* button = new TNamedControl(form.get(), L"TButton", L"BUTTON", BS_PUSHBUTTON);
    button->SetParent(form.get());
    button->SetBounds(20, 20, 100, 28);
    button->SetCaption(L"Apply");
    auto* check = new TNamedControl(form.get(), L"TCheckBox", L"BUTTON", BS_AUTOCHECKBOX);
    check->SetParent(form.get());
    check->SetBounds(20, 60, 160, 24);
    check->SetCaption(L"Guard on");
    if (provider) new TsSkinProvider(form.get());  // owned by the form
    form->HandleNeeded();
    SendMessageW(check->Handle(), BM_SETCHECK, BST_CHECKED, 0);
    return form;
}

const wchar_t kSkinName[] = L"Gallery";
constexpr uint32_t kBackground = 0xE8ECF0;  // the plain ground under the composed shadow

class SkinGallery : public testing::Test {
protected:
    void SetUp() override {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
    }
    void TearDown() override {
        form.reset();
        manager.reset();
    }

    // Step 1: the skin as a packed file only, and the default manager that
    // loads it by name with extended borders on.
    void LoadPackedSkin() {
        ASSERT_TRUE(skin.WritePacked(dir / (std::wstring(kSkinName) + L".asz")));
        manager = std::make_unique<TsSkinManager>();
        manager->SetExtendedBorders(true);
        manager->SetSkinDirectory(dir.path());
        manager->SetSkinName(kSkinName);
        ASSERT_TRUE(boxes.Texts().empty()) << "the library reported a problem with the skin";
        ASSERT_EQ(DefaultSkinManager, manager.get());
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_TRUE(manager->SkinIsPacked);
        ASSERT_TRUE(manager->GlobalHookInstalled) << "the applied skin installs the window-creation hook";
    }

    void ShowForm() {
        form->Show();
        SetForegroundWindow(form->Handle());
        ASSERT_TRUE(PumpUntil([&] { return ReadyForPicture(form->Handle()); }));
        Pump(50);
    }

    ScratchDir dir{L"gallery"};
    mgrtest::CaughtBoxes boxes;
    skingen::SkinGenerator skin;
    std::unique_ptr<TsSkinManager> manager;
    TOwnedComponent<TForm> form;
};

TEST_F(SkinGallery, FormMenuMessageBoxAndFileDialog) {
    // Step 2a: the form before any skin.
    form = MakeGalleryForm(false);
    ShowForm();
    ASSERT_TRUE(WindowPicture(form->Handle()).Write(L"skin_gallery_unskinned.png"));
    form.reset();

    LoadPackedSkin();
    LayeredRecorder recorder;

    // Step 2b: the same form with its provider, skinned.
    form = MakeGalleryForm(true);
    ShowForm();
    const HWND border = LayeredRecorder::BorderOf(form->Handle());
    ASSERT_TRUE(border) << "the form's border window with its shadow";
    const Picture composed = ComposeWithBorder(form->Handle(), border, kBackground);
    ASSERT_TRUE(composed.Write(L"skin_gallery_form.png"));

    // Step 3a: the form's popup menu over the form.
    {
        HWND menuWnd = nullptr;
        ModalProbe probe([] { return ShownWindowOfClass(L"#32768"); },
                         [&](HWND wnd) {
                             if (!ReadyForPicture(wnd)) return false;
                             menuWnd = wnd;
                             RECT r{};
                             GetWindowRect(wnd, &r);
                             InflateRect(&r, 24, 24);
                             return ScreenPicture(r).Write(L"skin_gallery_menu.png");
                         },
                         [](HWND wnd) {
                             if (wnd) PostMessageW(wnd, WM_CANCELMODE, 0, 0);
                             EndMenu();
                         });
        RECT r{};
        GetWindowRect(form->Handle(), &r);
        form->PopupMenu()->Popup(r.left + 180, r.top + 120);
        EXPECT_TRUE(probe.done) << "the popup menu showed";
        EXPECT_TRUE(PumpUntil([&] { return !menuWnd || !IsWindowVisible(menuWnd); }));
    }

    // Step 3b: a message box with two buttons, skinned by the creation hook.
    {
        HWND box = nullptr;
        ModalProbe probe([] { return ShownWindowOfClass(L"#32770"); },
                         [&](HWND wnd) {
                             if (!FindDialogProvider(wnd) || !ReadyForPicture(wnd)) return false;
                             box = wnd;
                             return WindowPicture(wnd).Write(L"skin_gallery_message_box.png");
                         },
                         [](HWND wnd) {
                             if (wnd) PostMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
                         });
        const int answer = MessageBoxW(form->Handle(), L"The firewall skin is applied to this message box as well.",
                                       L"Skin gallery", MB_OKCANCEL | MB_ICONINFORMATION);
        EXPECT_TRUE(probe.done) << "the message box was skinned and pictured";
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_FALSE(box && IsWindow(box));
    }

    // Step 3c: the file dialog, opened on the skin directory.
    {
        HWND dialog = nullptr;
        ModalProbe probe([] { return ShownWindowOfClass(L"#32770"); },
                         [&](HWND wnd) {
                             if (!FindDialogProvider(wnd) || !ReadyForPicture(wnd)) return false;
                             dialog = wnd;
                             return WindowPicture(wnd).Write(L"skin_gallery_file_dialog.png");
                         },
                         [](HWND wnd) {
                             if (wnd) PostMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
                         });
        wchar_t file[MAX_PATH] = L"";
        const std::wstring folder = dir.path();
        OPENFILENAMEW ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = form->Handle();
        ofn.lpstrFilter = L"Packed skins (*.asz)\0*.asz\0All files (*.*)\0*.*\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrInitialDir = folder.c_str();
        ofn.lpstrTitle = L"Open a skin";
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_TRUE(probe.done) << "the file dialog was skinned and pictured";
        EXPECT_FALSE(dialog && IsWindow(dialog));
    }

    // Step 5: removing the skin leaves nothing of it behind.
    const std::vector<HWND> tree = WindowTree(form->Handle());
    manager->SetActive(false);
    EXPECT_EQ(CBTHookHandle, nullptr);
    EXPECT_FALSE(manager->GlobalHookInstalled);
    EXPECT_TRUE(DialogProviderList.empty());
    for (HWND wnd : tree) EXPECT_EQ(GetPropW(wnd, kHookProp), nullptr);
}

}  // namespace
