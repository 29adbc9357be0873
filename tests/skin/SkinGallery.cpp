// The skin gallery: the demonstration skin, written as a packed file only,
// loaded by the default skin manager through the whole packed path and
// shown on a toolkit form with its menu line, popup menu and one control
// of each kind, on a message box and on the file dialog. Each is read from
// the test display and written as a PNG into the working folder
// (skin_gallery_*.png) for a person to look at. A skinned window's frame
// and shadow are its border window's: they are composed from the image the
// library hands to UpdateLayeredWindow (through the entry table) over a
// plain ground, with the window's screen image at its place. The checks
// are light: a few 3 x 3 spots against the colours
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
#include <optional>
#include <string>
#include <vector>

#include "imaging/WindowAnimation.h"
#include "skin/data/sSkinManager.h"
#include "skin/dialogs/DialogSkinning.h"
#include "skin/dialogs/DialogWindowHook.h"
#include "skin/forms/sSkinProvider.h"
#include "skin/hooks/ControlHooks.h"
#include "skin/hooks/TabHooks.h"
#include "tests/skin/BarTestSupport.h"
#include "tests/skin/ButtonTestControls.h"
#include "tests/skin/DemoSkin.h"
#include "tests/skin/ManagerFixture.h"
#include "tests/skin/SkinGenerator.h"
#include "tests/skin/SnapshotSupport.h"
#include "tests/skin/WholeForm.h"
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
    // Into the working folder the program started in (the file dialog
    // changes the current folder while it is open).
    bool Write(const std::wstring& name) const {
        return pngwrite::Write(Folder() + name, pixels.data(), width, height);
    }
    static const std::wstring& Folder() {
        static const std::wstring folder = [] {
            wchar_t path[MAX_PATH] = L"";
            GetCurrentDirectoryW(MAX_PATH, path);
            return std::wstring(path) + L"\\";
        }();
        return folder;
    }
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
                worst = std::max(worst,
                                 std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)));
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
    // The window's border window: a shown layered window it owns, with a
    // kept image of its size, that holds the window's whole rectangle; null
    // when none.
    static HWND BorderOf(HWND wnd) {
        RECT target{};
        GetWindowRect(wnd, &target);
        HWND best = nullptr;
        long bestArea = 0;
        for (const auto& [candidate, image] : Images()) {
            if (candidate == wnd || !IsWindow(candidate) || !IsWindowVisible(candidate) ||
                GetWindow(candidate, GW_OWNER) != wnd)
                continue;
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
        if (auto pixels = snaptest::LayeredSourcePixels(source, sourcePoint, size)) {
            Image image;
            image.size = *size;
            image.pixels = std::move(*pixels);
            Images()[wnd] = std::move(image);
        }
        return Saved() ? Saved()(wnd, dst, pos, size, source, sourcePoint, key, blend, flags) : TRUE;
    }

    TLayeredWindowEntries saved_;
};

// What the window looks like with its border window: a plain background,
// the border window's last image (premultiplied alpha) inside the border
// window's region, and the window's picture inside its own region (which
// is the part the border window's region leaves out).
Picture ComposeWithBorder(HWND wnd, const Picture& shown, HWND border, uint32_t background) {
    RECT outer{}, inner{};
    GetWindowRect(border, &outer);
    GetWindowRect(wnd, &inner);
    const LayeredRecorder::Image& image = LayeredRecorder::Images().at(border);
    Picture out(image.size.cx, image.size.cy, background);
    UniqueGdiObject<HRGN> borderRegion(CreateRectRgn(0, 0, 0, 0));
    const bool borderHasRegion = GetWindowRgn(border, borderRegion.get()) != ERROR;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            if (borderHasRegion && !PtInRegion(borderRegion.get(), x, y)) continue;
            const uint32_t p = image.pixels[static_cast<size_t>(y) * out.width + x];
            const uint32_t keep = 255 - (p >> 24), under = out.At(x, y);
            uint32_t v = 0;
            for (int s = 0; s <= 16; s += 8) {
                const uint32_t c = ((p >> s) & 0xFF) + ((under >> s) & 0xFF) * keep / 255;
                v |= std::min<uint32_t>(c, 255) << s;
            }
            out.At(x, y) = v;
        }
    UniqueGdiObject<HRGN> region(CreateRectRgn(0, 0, 0, 0));
    const bool hasRegion = GetWindowRgn(wnd, region.get()) != ERROR;
    const POINT at{inner.left - outer.left, inner.top - outer.top};
    for (int y = 0; y < inner.bottom - inner.top; ++y)
        for (int x = 0; x < inner.right - inner.left; ++x) {
            if (hasRegion && !PtInRegion(region.get(), x, y)) continue;
            const int ox = at.x + x, oy = at.y + y;
            if (ox >= 0 && oy >= 0 && ox < out.width && oy < out.height && x < shown.width && y < shown.height)
                out.At(ox, oy) = shown.At(x, y);
        }
    return out;
}

// What the screen shows of a window with a border window. The border
// window is owned by the window, so it lies above it; Wine does not cut a
// layered window by its window region, so while the screen is read it is
// hidden and the window painted again where it uncovers it.
Picture WindowUnderBorder(HWND wnd, HWND border) {
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;
    SetWindowPos(border, nullptr, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW);
    PumpUntil([&] { return !IsWindowVisible(border); });
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const Picture shown = WindowPicture(wnd);
    SetWindowPos(border, nullptr, 0, 0, 0, 0, kKeep | SWP_SHOWWINDOW);
    return shown;
}

// A window's picture: what the screen shows of it, composed with its
// border window when it has one.
Picture ScreenComposed(HWND wnd, uint32_t background) {
    const HWND border = LayeredRecorder::BorderOf(wnd);
    return border ? ComposeWithBorder(wnd, WindowUnderBorder(wnd, border), border, background) : WindowPicture(wnd);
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

// ---- The gallery ------------------------------------------------------------------------------

constexpr uint32_t kBackground = 0xE8ECF0;  // the plain ground under the composed shadows

// A spot of a picture against the colour the generator says it painted.
void ExpectSpot(const Picture& picture, POINT at, const std::optional<skingen::ColorProbe>& probe, const char* where) {
    ASSERT_TRUE(probe) << where << ": the generator cannot tell this point";
    EXPECT_LE(SpotDistance(picture, at.x, at.y, probe->color), probe->tolerance + 2)
        << where << " at " << at.x << "," << at.y << " (" << probe->what << "): expected 0x" << std::hex
        << Rgb(probe->color) << ", found 0x" << picture.At(at.x, at.y);
}

// Shown top-level windows of this thread.
int ShownThreadWindows() {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND wnd, LPARAM p) -> BOOL {
            if (IsWindowVisible(wnd)) ++*reinterpret_cast<int*>(p);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

class SkinGallery : public testing::Test {
protected:
    void SetUp() override {
        Picture::Folder();
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
    }
    void TearDown() override {
        whole.reset();
        manager.reset();
    }

    // The whole form (with a provider when a skin is there), its caption
    // and a checked check box; shown, active and painted.
    void ShowWholeForm(bool provider) {
        wholeform::WholeFormOptions options;
        options.left = options.top = 40;
        options.provider = provider;
        whole = std::make_unique<wholeform::WholeForm>(options);
        form = whole->Form();
        form->SetCaption(L"Vantrelix skin gallery");
        SendMessageW(whole->CheckBox()->Handle(), BM_SETCHECK, BST_CHECKED, 0);
        form->Show();
        SetForegroundWindow(form->Handle());
        ASSERT_TRUE(PumpUntil([&] { return ReadyForPicture(form->Handle()); }));
    }

    // Step 1: the skin as a packed file only, and the default manager that
    // loads it by name with extended borders on.
    void LoadPackedSkin() {
        ASSERT_TRUE(skingen::WriteDemoSkin(skin, dir.path(), true));
        ASSERT_EQ(GetFileAttributesW((dir / skingen::kDemoSkinName).c_str()), INVALID_FILE_ATTRIBUTES)
            << "the packed file only";
        manager = std::make_unique<TsSkinManager>();
        manager->SetExtendedBorders(true);
        manager->SetSkinDirectory(dir.path());
        manager->SetSkinName(skingen::kDemoSkinName);
        ASSERT_TRUE(boxes.Texts().empty()) << "the library reported a problem with the skin";
        ASSERT_EQ(DefaultSkinManager, manager.get());
        ASSERT_TRUE(manager->SkinData->Active);
        ASSERT_TRUE(manager->SkinIsPacked);
        ASSERT_TRUE(manager->ExtendedBorders());
        ASSERT_TRUE(manager->GlobalHookInstalled) << "the applied skin installs the window-creation hook";
    }

    ScratchDir dir{L"gallery"};
    mgrtest::CaughtBoxes boxes;
    skingen::SkinGenerator skin = skingen::DemoSkin();
    std::unique_ptr<TsSkinManager> manager;
    std::unique_ptr<wholeform::WholeForm> whole;
    TForm* form = nullptr;
};

TEST_F(SkinGallery, FormMenuMessageBoxAndFileDialog) {
    // Step 2a: the form before any skin.
    ShowWholeForm(false);
    ASSERT_TRUE(WindowPicture(form->Handle()).Write(L"skin_gallery_unskinned.png"));
    whole.reset();

    LoadPackedSkin();
    LayeredRecorder recorder;

    // Step 2b: the same form with its provider, skinned.
    ShowWholeForm(true);
    TsSkinProvider* provider = whole->Provider();
    ASSERT_TRUE(provider && provider->FCommonData->Skinned());
    const HWND border = LayeredRecorder::BorderOf(form->Handle());
    ASSERT_TRUE(border) << "the form's border window with its shadow";
    const Picture composed =
        ComposeWithBorder(form->Handle(), WindowUnderBorder(form->Handle(), border), border, kBackground);
    ASSERT_TRUE(composed.Write(L"skin_gallery_form.png"));
    RECT outer{}, inner{};
    GetWindowRect(border, &outer);
    GetWindowRect(form->Handle(), &inner);
    {
        SCOPED_TRACE("the form");
        // The title band, left of the caption buttons and right of the text.
        RECT shadow{};
        provider->ShadowSize(shadow);
        const SIZE band{outer.right - outer.left - shadow.left - shadow.right, provider->CaptionHeight(true)};
        const POINT inBand{band.cx * 3 / 5, band.cy / 2};
        ExpectSpot(composed, POINT{shadow.left + inBand.x, shadow.top + inBand.y},
                   skingen::ItemColorAt(skin, "FORMTITLE", 1, band, inBand, Rgb(kBackground)), "title band");
        // A push button's face, beside its caption.
        HWND button = whole->Button()->Handle();
        RECT b{};
        GetWindowRect(button, &b);
        const SIZE size{b.right - b.left, b.bottom - b.top};
        const POINT onFace{6, size.cy / 2};
        ExpectSpot(composed, POINT{b.left - outer.left + onFace.x, b.top - outer.top + onFace.y},
                   skingen::ItemColorAt(skin, "BUTTON", 0, size, onFace, form->Color()), "button face");
        // A speed button's face above its caption, where the face's gradient
        // is lighter than the form: the skin has no speed-button section, so
        // its face is the button's.
        TControl* speed = whole->SpeedButton();
        POINT speedAt{speed->Left(), speed->Top()};
        ClientToScreen(form->Handle(), &speedAt);
        const SIZE speedSize{speed->Width(), speed->Height()};
        const POINT onSpeedFace{speedSize.cx - 8, speedSize.cy / 5};
        ExpectSpot(composed, POINT{speedAt.x - outer.left + onSpeedFace.x, speedAt.y - outer.top + onSpeedFace.y},
                   skingen::ItemColorAt(skin, "BUTTON", 0, speedSize, onSpeedFace, form->Color()), "speed button face");
        // The grids' cells and fixed column, in the edit's colour and the
        // skin's global colour.
        using wholeform::TWholeGrid;
        const RECT cell = TWholeGrid::CellRect(1, 2), fixed = TWholeGrid::CellRect(0, 3);
        for (TWinControl* grid :
             {static_cast<TWinControl*>(whole->Grid()), static_cast<TWinControl*>(whole->GridEh())}) {
            const auto spot = [&](const RECT& r, const char* section) {
                POINT at{r.right - 5, (r.top + r.bottom) / 2};
                const skingen::ColorProbe probe{at, skin.Color(section, "COLOR"), 0, std::string(section) + " colour"};
                ClientToScreen(grid->Handle(), &at);
                ExpectSpot(composed, POINT{at.x - outer.left, at.y - outer.top}, probe, "grid");
            };
            spot(cell, "EDIT");
            spot(fixed, "GLOBALINFO");
        }
        // The check box's mark.
        HWND check = whole->CheckBox()->Handle();
        const int glyph = manager->GetMaskIndex(L"GLOBALINFO", L"BOXCHECKED");
        ASSERT_TRUE(manager->IsValidImgIndex(glyph));
        const TsMaskData& mark = manager->ma[static_cast<size_t>(glyph)];
        RECT c{};
        GetWindowRect(check, &c);
        const int markHeight = (mark.R.bottom - mark.R.top) / (mark.MaskType + 1);
        const POINT onMark = skingen::DemoCheckMarkPoint();
        ExpectSpot(
            composed,
            POINT{c.left - outer.left + onMark.x, c.top - outer.top + (c.bottom - c.top - markHeight) / 2 + onMark.y},
            skingen::PictureColorAt(skin, "GLOBALINFO", "BOXCHECKED", 0, onMark), "check mark");
    }

    // Step 3a: the form's popup menu over the form, its first item
    // highlighted by the keyboard.
    {
        HWND menuWnd = nullptr;
        RECT around{}, item{};
        Picture menuPicture;
        int step = 0;
        bool highlighted = false;
        const HMENU menu = whole->PopupMenu()->Handle();
        ModalProbe probe([] { return ShownWindowOfClass(L"#32768"); },
                         [&](HWND wnd) {
                             if (!ReadyForPicture(wnd)) return false;
                             menuWnd = wnd;
                             if (step++ == 0) {
                                 PostMessageW(wnd, WM_KEYDOWN, VK_DOWN, 0);
                                 return false;
                             }
                             // Highlighted on one tick, painted by the next.
                             if (!highlighted) {
                                 highlighted = (GetMenuState(menu, 0, MF_BYPOSITION) & MF_HILITE) != 0;
                                 return false;
                             }
                             GetWindowRect(wnd, &around);
                             GetMenuItemRect(nullptr, menu, 0, &item);
                             InflateRect(&around, 8, 8);
                             menuPicture = ScreenPicture(around);
                             return menuPicture.Write(L"skin_gallery_menu.png");
                         },
                         [](HWND wnd) {
                             if (wnd) PostMessageW(wnd, WM_CANCELMODE, 0, 0);
                             EndMenu();
                         });
        RECT r{};
        GetWindowRect(form->Handle(), &r);
        // Over an empty part of the form, so that no caption is cut at the
        // picture's edge.
        whole->PopupMenu()->Popup(r.left + 40, r.top + 380);
        ASSERT_TRUE(probe.done) << "the popup menu showed";
        EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(menuWnd); })) << "the menu closed";
        // The highlighted item's background, right of its caption.
        SCOPED_TRACE("the popup menu");
        const SIZE size{item.right - item.left, item.bottom - item.top};
        const POINT inItem{size.cx * 4 / 5, size.cy / 2};
        ExpectSpot(menuPicture, POINT{item.left - around.left + inItem.x, item.top - around.top + inItem.y},
                   skingen::ItemColorAt(skin, "MENUITEM", 1, size, inItem, Rgb(kBackground)), "menu item");
    }

    // Step 3b: a message box with two buttons, skinned by the creation hook.
    {
        HWND box = nullptr;
        Picture boxPicture;
        HWND boxBorder = nullptr;
        RECT boxShadow{};
        int boxCaption = 0;
        ModalProbe probe([] { return ShownWindowOfClass(L"#32770"); },
                         [&](HWND wnd) {
                             if (!FindDialogProvider(wnd) || !ReadyForPicture(wnd)) return false;
                             box = wnd;
                             boxBorder = LayeredRecorder::BorderOf(wnd);
                             if (auto* hook = dynamic_cast<TacDialogWnd*>(FindHook(wnd))) {
                                 hook->ShadowSize(boxShadow);
                                 boxCaption = hook->CaptionHeight(true);
                             }
                             boxPicture = ScreenComposed(wnd, kBackground);
                             return boxPicture.Write(L"skin_gallery_message_box.png");
                         },
                         [](HWND wnd) {
                             if (wnd) PostMessageW(wnd, WM_COMMAND, IDCANCEL, 0);
                         });
        const int answer = MessageBoxW(form->Handle(), L"The demonstration skin paints this message box too.",
                                       L"Skin gallery", MB_OKCANCEL | MB_ICONINFORMATION);
        ASSERT_TRUE(probe.done) << "the message box was skinned and pictured";
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_FALSE(IsWindow(box));
        // Its title band, right of the title and left of the close button.
        SCOPED_TRACE("the message box");
        ASSERT_TRUE(boxBorder) << "its border window";
        const SIZE band{boxPicture.width - boxShadow.left - boxShadow.right, boxCaption};
        const POINT inBand{band.cx / 2, band.cy / 2};
        ExpectSpot(boxPicture, POINT{boxShadow.left + inBand.x, boxShadow.top + inBand.y},
                   skingen::ItemColorAt(skin, "FORMTITLE", 1, band, inBand, Rgb(kBackground)), "title band");
    }

    // Step 3c: the file dialog, opened on the skin directory.
    {
        HWND dialog = nullptr;
        ModalProbe probe([] { return ShownWindowOfClass(L"#32770"); },
                         [&](HWND wnd) {
                             if (!FindDialogProvider(wnd) || !ReadyForPicture(wnd)) return false;
                             dialog = wnd;
                             return ScreenComposed(wnd, kBackground).Write(L"skin_gallery_file_dialog.png");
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
        ofn.Flags = OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_TRUE(probe.done) << "the file dialog was skinned and pictured";
        EXPECT_FALSE(IsWindow(dialog));
    }

    // Step 5: removing the skin leaves nothing of it behind, and every
    // window opened is closed.
    const std::vector<HWND> tree = WindowTree(form->Handle());
    manager->SetActive(false);
    EXPECT_EQ(CBTHookHandle, nullptr);
    EXPECT_FALSE(manager->GlobalHookInstalled);
    EXPECT_TRUE(DialogProviderList.empty());
    EXPECT_FALSE(provider->FCommonData->Skinned());
    // A page control's pages keep their page hooks until the library ends
    // (they only pass messages on without a skin); no other window keeps one.
    for (HWND wnd : tree) {
        if (!GetPropW(wnd, kHookProp)) continue;
        wchar_t cls[64] = L"";
        GetClassNameW(wnd, cls, 64);
        EXPECT_NE(dynamic_cast<TacPageWnd*>(FindHook(wnd)), nullptr)
            << "still hooked: a window of class " << testing::PrintToString(std::wstring(cls));
    }
    whole.reset();
    EXPECT_TRUE(PumpUntil([] { return ShownThreadWindows() == 0; })) << ShownThreadWindows() << " still shown";
}

}  // namespace
