// The tool bar and status bar hooks: dialog tool bars painted button by
// button into a work copy of the bar's cache, toolkit-style tool bars
// through their custom-draw events, status bars with their panels.
#include "skin/hooks/ToolBarHooks.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "imaging/AlphaComposition.h"
#include "imaging/ColorAdjustment.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/TextPainting.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/ControlPartPainting.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "toolkit/core/Collection.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/WinControl.h"

namespace {

// Only the BTNS_WHOLEDROPDOWN bit of a button's style is tested, in DrawBtn, to decide whether
// room is made for an arrow glyph beside the icon.
constexpr UINT kWholeDropDown = 0x80;  // BTNS_WHOLEDROPDOWN
// The tool bar's notice that a button's drop-down menu closed.
constexpr UINT kDropDownClosed = 0x1400;
// TBN_DELETINGBUTTON and TBN_DROPDOWN arrive as negative NMHDR codes inside CN_NOTIFY. They are
// compared as int after a cast from the unsigned code.
constexpr int kDeletingButton = -715;  // TBN_DELETINGBUTTON
constexpr int kDropDown = -710;        // TBN_DROPDOWN

// Both are plain differences, so a rect whose right is left of its left gives a negative size.
// Callers test for w or h <= 0 before they make a bitmap.
int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// A null control never matches, so callers can pass an owner that may be missing. The class name
// must match exactly.
bool IsClass(const TControl* control, const wchar_t* name) { return control && control->ClassName() == name; }

// The window's font (the system's GUI font when it has none) on Canvas.
void UseWindowFont(TCanvas* Canvas, HWND Wnd) {
    // WM_GETFONT returns null for a window that uses the system font, which is why the stock GUI
    // font is the fallback.
    auto font = reinterpret_cast<HFONT>(SendMessageW(Wnd, WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    LOGFONTW lf{};
    // The font is taken only when GetObjectW fills a whole LOGFONTW. Otherwise the canvas keeps
    // the font it had.
    if (GetObjectW(font, sizeof(lf), &lf) == sizeof(lf)) Canvas->Font()->SetLogFont(lf);
}

// Copies a block of Src at (SrcX, SrcY) to (0, 0) of Dst.
void CopyFrom(TBitmap* Dst, TBitmap* Src, int SrcX, int SrcY) {
    // The block copied is always Dst's full size, so Src must hold Dst->Width() by Dst->Height()
    // pixels starting at (SrcX, SrcY).
    BitBlt(Dst->Canvas()->Handle(), 0, 0, Dst->Width(), Dst->Height(), Src->Canvas()->Handle(), SrcX, SrcY, SRCCOPY);
}

// Callers test the returned pointer instead of the index. An index the manager rejects, or a
// missing manager, gives null.
const TsMaskData* ValidMask(TsSkinManager* manager, int index) {
    if (!manager || !manager->IsValidImgIndex(index)) return nullptr;
    return &manager->ma[static_cast<size_t>(index)];
}

// The section's border mask ("BORDERSMASK"), null when it has none.
const TsMaskData* SectionBorder(TsSkinManager* manager, int skinIndex) {
    // Both the section index and its BorderIndex are checked. A section that IsValidSkinIndex
    // rejects therefore yields null rather than an indexing of gd.
    if (!manager || !manager->IsValidSkinIndex(skinIndex)) return nullptr;
    return ValidMask(manager, manager->gd[static_cast<size_t>(skinIndex)].BorderIndex);
}

// Skinned painting needs the data, its manager, an active manager and the data's own Skinned flag.
// The hooks here pass messages to the base procedure when this is false.
bool SkinActive(const TsCommonData* data) {
    TsSkinManager* manager = data ? data->SkinManager() : nullptr;
    return manager && manager->Active() && data->Skinned();
}

// Splits on single spaces and keeps empty words: "a  b" gives "a", "", "b". An empty string gives
// one empty word, so the result is never empty.
std::vector<std::wstring> SplitWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    size_t start = 0;
    for (;;) {
        const size_t space = text.find(L' ', start);
        words.push_back(text.substr(start, space == std::wstring::npos ? std::wstring::npos : space - start));
        if (space == std::wstring::npos) break;
        start = space + 1;
    }
    return words;
}

// Joins words[from, to) with single spaces. from == to gives an empty string, and to must not
// exceed words.size().
std::wstring JoinWords(const std::vector<std::wstring>& words, size_t from, size_t to) {
    std::wstring text;
    for (size_t i = from; i < to; ++i) {
        if (i > from) text += L' ';
        text += words[i];
    }
    return text;
}

}  // namespace

// ---- The two-line caption rule ------------------------------------------------------

TToolBarCaptionLines SplitToolBarCaption(const std::wstring& Caption, int Width,
                                         const std::function<int(const std::wstring&)>& TextWidth) {
    // At least one word always comes back, so count is at least 1 and the loop below always
    // returns by its last pass.
    const std::vector<std::wstring> words = SplitWords(Caption);
    const size_t count = words.size();
    // Words counted from 1: at the first N whose preceding text is too wide,
    // or at the last word, line 1 is the text before word N - 1.
    for (size_t n = 1; n <= count; ++n) {
        // Example with "Open recent files" (3 words) where "Open" fits but "Open recent" does not:
        // n=1 tests "", n=2 tests "Open", and n=3 tests "Open recent", which is too wide. If
        // nothing overflows, n == count ends the loop at the same step.
        if (TextWidth(JoinWords(words, 0, n - 1)) > Width || n == count) {
            const size_t split = n >= 2 ? n - 2 : 0;
            TToolBarCaptionLines lines{JoinWords(words, 0, split), JoinWords(words, split, count)};
            // A split that TwoLines rejects becomes the empty result, so callers need only test
            // TwoLines.
            if (!lines.TwoLines()) return {};
            return lines;
        }
    }
    return {};
}

// ---- TacToolBarWnd ----------------------------------------------------------------

void TacToolBarWnd::acWndProc(TMessage& Message) {
    // With no active skin the hook is transparent: every message goes straight to the base
    // procedure.
    if (!SkinActive(SkinData)) {
        TacMainWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
        case WM_SIZE:
        case WM_WINDOWPOSCHANGED:
            // A resize or move marks the cached background stale. The base handler runs, then the
            // frame is repainted, and AC_WMNCPaint rebuilds the cache through PrepareCache because
            // BGChanged is set.
            SkinData->BGChanged = true;
            TacMainWnd::acWndProc(Message);
            SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
            return;
        case WM_PAINT:
            // A hidden bar's paint takes the base procedure instead of the skinned path.
            if (IsWindowVisible(CtrlHandle)) {
                AC_WMPaint(Message);
                return;
            }
            break;
        // Erasing is reported done without drawing, because the paint path copies the client area
        // from a bitmap that already holds the background.
        case WM_ERASEBKGND: Message.Result = 1; return;
        case WM_NCPAINT: AC_WMNCPaint(Message); return;
        case WM_PRINT: AC_WMPrint(Message); return;
        default:
            // The stop-updating command redraws frame and children at once only when this hook had
            // marked itself updating. Any other case falls through to the base procedure.
            if (Message.Msg == SM_SKINCMD && HIWORD(Message.WParam) == scmStopUpdating && SkinData->FUpdating) {
                SkinData->FUpdating = false;
                RedrawWindow(CtrlHandle, nullptr, nullptr,
                             RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_INVALIDATE);
                return;
            }
            break;
    }
    TacMainWnd::acWndProc(Message);
}

bool TacToolBarWnd::CheckUpdating() {
    // The result is stored in FUpdating as well as returned. acWndProc relies on that flag to know
    // a full redraw is due when updating stops.
    SkinData->FUpdating = SkinCommandAnswered(GetParent(CtrlHandle), scmGetUpdating) || SkinData->Updating();
    return SkinData->FUpdating;
}

// Separators count as buttons, so DrawButtons visits every index and DrawBtn chooses how each is
// painted.
int TacToolBarWnd::Count() { return static_cast<int>(SendMessageW(CtrlHandle, TB_BUTTONCOUNT, 0, 0)); }

RECT TacToolBarWnd::ButtonRect(int Index) {
    RECT r{};
    // The rect is in client coordinates. If TB_GETITEMRECT fails, the zero rect stays, and DrawBtn
    // then skips the button by its size check.
    SendMessageW(CtrlHandle, TB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
    return r;
}

RECT TacToolBarWnd::GetButtonRect(int Index) {
    RECT r = ButtonRect(Index);
    // Moves client coordinates into the cache's window coordinates, assuming one equal border all
    // round. With BorderWidth 2, a button at (0, 0) is drawn at (2, 2).
    OffsetRect(&r, BorderWidth, BorderWidth);
    return r;
}

void TacToolBarWnd::PrepareCache() {
    // Geometry is refreshed on every call, because DrawBtn's hot test offsets by WndRect. The
    // cache itself is rebuilt only while BGChanged is set.
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    if (!SkinData->BGChanged) return;
    GetClientRect(CtrlHandle, &ClientRect);
    PrepareHookCache(SkinData, CtrlHandle, false);
    FillTransparentCorners(SkinData, 0, this);
    // Half the height difference: a 30-pixel window with a 26-pixel client gives 2. The same value
    // is used for the horizontal offset.
    BorderWidth = (WndSize.cy - Height(ClientRect)) / 2;
    SkinData->BGChanged = false;
}

void TacToolBarWnd::AC_WMNCPaint(TMessage& Message) {
    Message.Result = 0;
    // Only a bar with a client edge has a frame to paint here. Nothing is painted while the bar or
    // its parent reports updating.
    if ((GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) == 0 || CheckUpdating()) return;
    PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    RECT client{};
    GetClientRect(CtrlHandle, &client);
    // The frame width is half the width difference: a 104-wide window with a 100-wide client
    // copies a 2-pixel band from the cache's edges.
    const int band = (WndSize.cx - Width(client)) / 2;
    WindowFrameDc dc(CtrlHandle);
    if (dc.get()) BitBltBorder(dc.get(), 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), 0, 0, band);
}

void TacToolBarWnd::AC_WMPaint(TMessage& Message) {
    PAINTSTRUCT ps{};
    const HDC paintDc = BeginPaint(CtrlHandle, &ps);
    if (!CheckUpdating()) {
        // A WM_PAINT that carries a DC paints into it; otherwise the BeginPaint DC becomes the
        // WM_PRINT target. EndPaint always runs, so the region is validated even while updating.
        TMessage print{WM_PRINT, Message.WParam ? Message.WParam : reinterpret_cast<WPARAM>(paintDc), 0, 0};
        AC_WMPrint(print);
    }
    EndPaint(CtrlHandle, &ps);
    Message.Result = 0;
}

void TacToolBarWnd::AC_WMPrint(TMessage& Message) {
    Message.Result = 0;
    PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp.get();
    // A missing or empty cache paints nothing and leaves the window content as it was.
    if (!cache || cache->Width() <= 0 || cache->Height() <= 0) return;
    // Buttons are drawn into a fresh copy so the cache keeps the bare bar background. DrawBtn
    // reads that background for each button and for the disabled blend.
    auto work = CreateBmp32(cache->Width(), cache->Height());
    DrawButtons(work.get());
    // The copy includes the frame, but only the client part goes to the target at (0, 0). A 104x30
    // cache with BorderWidth 2 sends 100x26 starting at (2, 2).
    const int w = cache->Width() - 2 * BorderWidth, h = cache->Height() - 2 * BorderWidth;
    if (auto dc = reinterpret_cast<HDC>(Message.WParam)) {
        BitBlt(dc, 0, 0, w, h, work->Canvas()->Handle(), BorderWidth, BorderWidth, SRCCOPY);
    } else {
        // With no DC in WParam, the window's own DC is the target.
        WindowDc client(CtrlHandle);
        BitBlt(client.get(), 0, 0, w, h, work->Canvas()->Handle(), BorderWidth, BorderWidth, SRCCOPY);
    }
}

void TacToolBarWnd::DrawButtons(TBitmap* Bmp) {
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!Bmp || !cache) return;
    // The whole cache is copied first, so the gaps between buttons show the bar's background.
    CopyFrom(Bmp, cache, 0, 0);
    const HDC dc = Bmp->Canvas()->Handle();
    for (int i = 0, n = Count(); i < n; ++i) DrawBtn(i, GetButtonRect(i), dc);
}

void TacToolBarWnd::DrawBtn(int Index, const RECT& R, HDC DC) {
    TBBUTTON button{};
    // An index for which TB_GETBUTTON fails is skipped and leaves the background untouched.
    if (!SendMessageW(CtrlHandle, TB_GETBUTTON, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&button))) return;
    TsSkinManager* manager = SkinData->SkinManager();
    TBitmap* cache = SkinData->FCacheBmp.get();
    const int w = Width(R), h = Height(R);
    if (!manager || !cache || w <= 0 || h <= 0) return;
    // Each button is composed in its own bitmap of its size. The at point lines the skin item up
    // with the bar's cache at the button's place.
    auto work = CreateBmp32(w, h);
    // The bar's background under the button; what is painted goes over it.
    CopyFrom(work.get(), cache, R.left, R.top);
    TCacheInfo cacheInfo;
    cacheInfo.Bmp = cache;
    cacheInfo.Ready = true;
    const POINT at{R.left, R.top};

    // A separator gets a 4-pixel-wide divider centred on it and 2 pixels clear of top and bottom.
    // It is drawn only when the DIVIDER section has a border mask.
    if ((button.fsStyle & BTNS_SEP) != 0) {
        const int divider = manager->GetSkinIndex(L"DIVIDER");
        if (SectionBorder(manager, divider))
            PaintItemToBitmap(divider, L"DIVIDER", cacheInfo, 0, RECT{w / 2 - 1, 2, w / 2 + 3, h - 2}, at, work.get(),
                              manager);
    } else {
        // state selects the TOOLBUTTON item state: 0 for disabled or idle, 1 under the cursor, 2
        // pressed. p shifts the icon and caption 1 pixel right and down while pressed.
        int state = 0, p = 0;
        if ((button.fsState & TBSTATE_ENABLED) == 0) {
            state = 0;
        } else if ((button.fsState & TBSTATE_PRESSED) != 0) {
            state = 2;
            p = 1;
        } else {
            // The cursor is compared in screen coordinates. R is in window coordinates, so it is
            // shifted by the top-left of WndRect.
            POINT cursor{};
            GetCursorPos(&cursor);
            RECT screen = R;
            OffsetRect(&screen, WndRect.left, WndRect.top);
            state = PtInRect(&screen, cursor) ? 1 : 0;
        }
        const int toolButton = manager->GetSkinIndex(L"TOOLBUTTON");
        PaintItemToBitmap(toolButton, L"TOOLBUTTON", cacheInfo, state, RECT{0, 0, w, h}, at, work.get(), manager);

        int iconHeight = 0;
        // Every index from 0 up names an image of the bar's list; only the
        // negative ones (I_IMAGENONE, I_IMAGECALLBACK) mean none.
        const auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(CtrlHandle, TB_GETIMAGELIST, 0, 0));
        if (button.iBitmap >= 0 && images && button.iBitmap < ImageList_GetImageCount(images)) {
            // Setting CLR_NONE lets the images draw over the skinned button without a fill. This
            // changes the bar's list itself, not a copy.
            ImageList_SetBkColor(images, CLR_NONE);
            int iconWidth = 0;
            ImageList_GetIconSize(images, &iconWidth, &iconHeight);
            // The icon sits 4 pixels from the top and is centred across the button. A 24-wide
            // button with a 16-wide icon puts it at x 4, or x 5 when pressed.
            const int y = p + 4;
            int x = p + (w - iconWidth) / 2;
            const TsMaskData* arrow = nullptr;
            // The arrow is used only for whole-drop-down buttons, and only when the skin has a
            // bottom scroll button whose glyph mask is valid.
            if ((button.fsStyle & kWholeDropDown) != 0 && manager->ConstData.IndexScrollBottom >= 0)
                arrow = ValidMask(manager, manager->GetMaskIndex(manager->ConstData.IndexScrollBottom,
                                                                 L"SCROLLBTNBOTTOM", L"GLYPHMASK"));
            if (arrow) {
                const int gw = MaskStateWidth(*arrow), gh = MaskStateHeight(*arrow);
                TCacheInfo self;
                self.Bmp = work.get();
                self.Ready = true;
                // The arrow sits 2 pixels from the right edge and is centred vertically. Its state
                // is clamped to the mask's image count, so a one-image mask always uses image 0.
                PaintMaskGlyph(work.get(), POINT{w + p - gw - 2, p + (h - gh) / 2},
                               std::min(state, std::max(arrow->ImageCount - 1, 0)), 0, *arrow, self);
                // With an arrow, icon and arrow are centred as one block: w 36, icon 16 and arrow
                // 8 give x = 6.
                x = p + (w - (iconWidth + gw)) / 2;
            }
            ImageList_Draw(images, button.iBitmap, work->Canvas()->Handle(), x, y, ILD_NORMAL);
            GdiFlush();
            // The list draws through GDI, which leaves alpha 0 behind.
            FillAlphaRect(work.get(), RECT{x, y, x + iconWidth, y + iconHeight}, 0xFF);
        } else {
            iconHeight = 0;
        }

        std::wstring caption;
        // Buttons with command id -1 are not asked for text.
        if (button.idCommand != -1) {
            const LRESULT length =
                SendMessageW(CtrlHandle, TB_GETBUTTONTEXTW, static_cast<WPARAM>(button.idCommand), 0);
            if (length > 0) {
                // The returned length excludes the terminator, so one more zeroed slot is
                // allocated.
                std::vector<wchar_t> buffer(static_cast<size_t>(length) + 1, L'\0');
                SendMessageW(CtrlHandle, TB_GETBUTTONTEXTW, static_cast<WPARAM>(button.idCommand),
                             reinterpret_cast<LPARAM>(buffer.data()));
                caption.assign(buffer.data());
            }
        }
        if (!caption.empty()) {
            TCanvas* canvas = work->Canvas();
            UseWindowFont(canvas, CtrlHandle);
            canvas->Brush()->SetStyle(bsClear);
            // The text area starts 2 pixels below the icon, or 2 from the top without one. It
            // keeps 2-pixel margins and moves with p when pressed.
            const RECT t{p + 2, (iconHeight > 0 ? iconHeight + 2 : 0) + p + 2, w + p - 2, p + h - 2};
            int fontIndex = toolButton;
            // Idle buttons take the bar's own section font when that section sets GiveOwnFont. Hot
            // and pressed buttons always use TOOLBUTTON's font.
            if (state == 0 && manager->IsValidSkinIndex(SkinData->SkinIndex) &&
                manager->gd[static_cast<size_t>(SkinData->SkinIndex)].GiveOwnFont)
                fontIndex = SkinData->SkinIndex;
            // The font state is either idle or active, so hot and pressed captions share the same
            // colours.
            const int fontState = state != 0 ? 1 : 0;
            const TToolBarCaptionLines lines =
                SplitToolBarCaption(caption, w, [canvas](const std::wstring& s) { return canvas->TextWidth(s); });
            // In two-line mode the first line gets one line height, measured from "Wy", and the
            // second gets the rest and is ellipsized. Otherwise the caption wraps and is centred
            // within t.
            if (lines.TwoLines()) {
                const int lineHeight = canvas->TextHeight(L"Wy");
                const RECT first{t.left, t.top, t.right, t.top + lineHeight};
                const RECT second{t.left, t.top + lineHeight, t.right, t.bottom};
                WriteSectionText(canvas, lines.Line1, true, first, DT_CENTER, fontIndex, fontState, manager);
                WriteSectionText(canvas, lines.Line2, true, second, DT_CENTER | DT_END_ELLIPSIS, fontIndex, fontState,
                                 manager);
            } else {
                WriteSectionText(canvas, caption, true, t, DT_END_ELLIPSIS | DT_WORDBREAK | DT_VCENTER | DT_CENTER,
                                 fontIndex, fontState, manager);
            }
            GdiFlush();
        }
        // A disabled button is mixed at factor 0.4 with the untouched bar background at R from the
        // cache, keyed on kKeyPixel.
        if ((button.fsState & TBSTATE_ENABLED) == 0) BlendBitmapKeyed(work.get(), 0, 0, cache, R, 0.4, kKeyPixel);
    }
    // Only the button's rect of the target is overwritten.
    BitBlt(DC, R.left, R.top, w, h, work->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// ---- TacToolBarVCLWnd ---------------------------------------------------------------

TacToolBarVCLWnd::~TacToolBarVCLWnd() {
    // The events go with the hook: a bar that outlives it never calls it.
    if (ToolBar) SetEvents(false);
}

void TacToolBarVCLWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                              const std::wstring& SkinSection, bool Repaint) {
    // No button is hot at first; -1 is the hook's value for no hot button throughout.
    HotButtonIndex = -1;
    TControl* owner = ASkinData ? ASkinData->FOwnerControl : nullptr;
    // Without a TToolBar owner, ToolBar stays null. The custom-draw, hot-tracking and drop-down
    // paths all test it and are then skipped.
    ToolBar = IsClass(owner, L"TToolBar") ? static_cast<TWinControl*>(owner) : nullptr;
    // An empty section becomes TOOLBAR only for a TToolBar owner; other owners keep the name
    // given, even if it is empty.
    const std::wstring section = ToolBar && SkinSection.empty() ? std::wstring(L"TOOLBAR") : SkinSection;
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, section, Repaint);
    // The events are installed after the base Create has run.
    if (ToolBar) SetEvents(true);
}

void TacToolBarVCLWnd::SetEvents(bool Own) {
    if (!ToolBar) return;
    // Both handlers are bound to this object. Comparing a stored property with them later tells
    // whether the bar still holds this hook's handlers.
    const TMethod draw = TMethod::From(TTBAdvancedCustomDrawEvent::Of<&TacToolBarVCLWnd::OurAdvancedCustomDraw>(this));
    const TMethod drawButton =
        TMethod::From(TTBAdvancedCustomDrawBtnEvent::Of<&TacToolBarVCLWnd::OurAdvancedCustomDrawButton>(this));
    if (Own) {
        WriteMethodProp(ToolBar, L"OnAdvancedCustomDraw", draw);
        WriteMethodProp(ToolBar, L"OnAdvancedCustomDrawButton", drawButton);
        return;
    }
    // On release, a property is cleared only while it still holds this hook's handler, so a
    // handler set by others since then stays.
    if (ReadMethodProp(ToolBar, L"OnAdvancedCustomDraw") == draw)
        WriteMethodProp(ToolBar, L"OnAdvancedCustomDraw", TMethod{});
    if (ReadMethodProp(ToolBar, L"OnAdvancedCustomDrawButton") == drawButton)
        WriteMethodProp(ToolBar, L"OnAdvancedCustomDrawButton", TMethod{});
}

// Flat bars get no hot tracking from this hook. WM_MOUSEMOVE, CM_MOUSELEAVE and the button draw
// skip HotButtonIndex for them.
bool TacToolBarVCLWnd::Flat() const { return ToolBar && ReadOrdProp(ToolBar, L"Flat", 0) != 0; }

int TacToolBarVCLWnd::BarBorderWidth() const {
    return ToolBar ? static_cast<int>(ReadOrdProp(ToolBar, L"BorderWidth", 0)) : 0;
}

void TacToolBarVCLWnd::acWndProc(TMessage& Message) {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (Message.Msg == SM_SKINCMD && manager) {
        // own means the command names this hook's manager. Removal and refresh act only on their
        // own manager's commands, while a skin change from any manager reinstalls the events.
        const bool own = Message.LParam == reinterpret_cast<LPARAM>(manager);
        switch (HIWORD(Message.WParam)) {
            case scmSkinChanged: SetEvents(true); break;
            case scmRemoveSkin:
                if (own) {
                    SetEvents(false);
                    // The dropped button is forgotten, so no pointer to it remains once the skin
                    // is removed.
                    DroppedButton = nullptr;
                }
                break;
            case scmRefresh:
                if (own) DroppedButton = nullptr;
                break;
            // A background request is answered from this hook's cache, with offsets moved by the
            // display rect so the requester works relative to the client area.
            case scmGetBgInfo:
                if (Message.LParam) {
                    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
                    auto& info = *reinterpret_cast<TBackgroundInfo*>(Message.LParam);
                    SkinData->FillBackgroundInfo(info, 0, CtrlHandle);
                    const RECT display = DisplayRect();
                    info.OffsetX += display.left;
                    info.OffsetY += display.top;
                    return;
                }
                break;
            default: break;
        }
    }
    if (Message.Msg == WM_DESTROY && ToolBar) {
        // The bar's window goes, and with it this hook: the events go first.
        SetEvents(false);
        // Cleared so that later messages, including those after destruction, skip event and button
        // work.
        ToolBar = nullptr;
    }
    const bool skinned = SkinActive(SkinData);
    if (skinned) {
        switch (Message.Msg) {
            case WM_ERASEBKGND: Message.Result = 1; return;
            case WM_NCPAINT:
                // During window animation the frame is not painted, but the message is still
                // reported handled.
                if (!AnimationInProgress) WMNCPaint(nullptr);
                Message.Result = 0;
                return;
            case WM_PRINT:
                // Printing with a DC paints the frame from the cache outside the client. It then
                // sends WM_PAINT with that DC, whose origin is moved to the client's top-left and
                // clipped to the client size.
                if (auto dc = reinterpret_cast<HDC>(Message.WParam)) {
                    if (SkinData->BGChanged) PrepareCache();
                    RECT client{};
                    GetClientRectInWindow(CtrlHandle, client);
                    if (TBitmap* cache = SkinData->FCacheBmp.get()) {
                        // Each SavedDcState restores the DC at the end of its scope. The first
                        // undoes the client exclusion before the client itself is painted.
                        const SavedDcState saved(dc);
                        ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
                        BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
                    }
                    const SavedDcState saved(dc);
                    SetWindowOrgEx(dc, -client.left, -client.top, nullptr);
                    IntersectClipRect(dc, 0, 0, Width(client), Height(client));
                    SendMessageW(CtrlHandle, WM_PAINT, reinterpret_cast<WPARAM>(dc), 0);
                    return;
                }
                break;
            case CN_NOTIFY:
                if (auto* header = reinterpret_cast<NMHDR*>(Message.LParam)) {
                    // When a button is being deleted, a hot index at or past the current button
                    // count is dropped.
                    if (static_cast<int>(header->code) == kDeletingButton) {
                        if (HotButtonIndex >= static_cast<int>(SendMessageW(CtrlHandle, TB_BUTTONCOUNT, 0, 0)))
                            HotButtonIndex = -1;
                    } else if (static_cast<int>(header->code) == kDropDown && ToolBar) {
                        // The notice names the button by command id. It becomes the index among
                        // ToolBar's controls, and DroppedButton keeps that control until the
                        // menu-closed notice.
                        const auto* notice = reinterpret_cast<NMTOOLBARW*>(Message.LParam);
                        const LRESULT index =
                            SendMessageW(CtrlHandle, TB_COMMANDTOINDEX, static_cast<WPARAM>(notice->iItem), 0);
                        TBBUTTON button{};
                        if (index >= 0 && index < ToolBar->ControlCount() &&
                            SendMessageW(CtrlHandle, TB_GETBUTTON, static_cast<WPARAM>(index),
                                         reinterpret_cast<LPARAM>(&button))) {
                            DroppedButton = ToolBar->Controls(static_cast<int>(index));
                            RepaintButton(static_cast<int>(index));
                        }
                    }
                }
                break;
            default: break;
        }
        // A message handled by HandleCommonMessage ends here, and the base procedure does not see
        // it.
        if (HandleCommonMessage(Message, SkinData)) return;
    }
    TacMainWnd::acWndProc(Message);
    // The follow-up steps run only if skinning was active before the base procedure and still is
    // after it.
    if (!skinned || !SkinActive(SkinData)) return;
    switch (Message.Msg) {
        case WM_SIZE: InvalidateRect(CtrlHandle, nullptr, TRUE); break;
        case WM_MOUSEMOVE:
            if (ToolBar && !Flat()) {
                // Nothing changes while the mouse stays on the same button or moves onto a
                // disabled one. A button whose Down is set is not repainted, since it already
                // shows pressed.
                const int index = IndexByMouse(POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
                if (index == HotButtonIndex) break;
                if (index >= 0 && !ToolBar->Controls(index)->Enabled()) break;
                const int previous = HotButtonIndex;
                HotButtonIndex = index;
                const auto down = [this](int i) {
                    return i >= 0 && ReadOrdProp(ToolBar->Controls(i), L"Down", 0) != 0;
                };
                if (previous >= 0 && !down(previous)) RepaintButton(previous);
                if (index >= 0 && !down(index)) RepaintButton(index);
            }
            break;
        case CM_MOUSELEAVE:
            if (ToolBar && !Flat()) {
                const int previous = HotButtonIndex;
                // Leaving the bar clears the hot index and repaints only the previous button, and
                // only if it still exists and is not down.
                HotButtonIndex = -1;
                if (previous >= 0 && previous < ToolBar->ControlCount() &&
                    ReadOrdProp(ToolBar->Controls(previous), L"Down", 0) == 0)
                    RepaintButton(previous);
            }
            break;
        default:
            // On the menu-closed notice, the button that dropped is found by identity among the
            // bar's controls and repainted, and no button stays hot.
            if (Message.Msg == kDropDownClosed && DroppedButton && ToolBar) {
                HotButtonIndex = -1;
                // DroppedButton is cleared before the repaint, so the drop part draws pressed only
                // if the button is Down.
                TControl* button = std::exchange(DroppedButton, nullptr);
                for (int i = 0; i < ToolBar->ControlCount(); ++i)
                    if (ToolBar->Controls(i) == button) RepaintButton(i);
            }
            break;
    }
}

RECT TacToolBarVCLWnd::DisplayRect() {
    RECT r{};
    GetClientRect(CtrlHandle, &r);
    RECT window{}, client{};
    GetWindowRect(CtrlHandle, &window);
    GetClientRectInWindow(CtrlHandle, client);
    // When the window is larger than the client, the client rect is moved into window coordinates.
    // With a 2-pixel border it starts at (2, 2); a borderless bar keeps (0, 0).
    if (Width(window) != Width(r) || Height(window) != Height(r)) OffsetRect(&r, client.left, client.top);
    return r;
}

RECT TacToolBarVCLWnd::GetButtonRect(int Index) {
    RECT r{};
    SendMessageW(CtrlHandle, TB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
    return r;
}

// The first button rect containing the point decides the result. If a separator-style or
// non-TToolButton control is there, the result is -1 without looking further.
int TacToolBarVCLWnd::IndexByMouse(POINT MousePos) {
    const int count = static_cast<int>(SendMessageW(CtrlHandle, TB_BUTTONCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const RECT r = GetButtonRect(i);
        if (!PtInRect(&r, MousePos)) continue;
        TControl* button = ToolBar && i < ToolBar->ControlCount() ? ToolBar->Controls(i) : nullptr;
        if (IsClass(button, L"TToolButton") && ReadOrdProp(button, L"Style", 0) < tbsSeparator) return i;
        return -1;
    }
    return -1;
}

void TacToolBarVCLWnd::PrepareCache() {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    // BGChanged is forced, so each call rebuilds the cache. The callers check BGChanged themselves
    // before calling.
    SkinData->BGChanged = true;
    PrepareHookCache(SkinData, CtrlHandle, false);
    SkinData->BGChanged = false;
}

void TacToolBarVCLWnd::WMNCPaint(HDC aDC) {
    RECT client{};
    GetClientRectInWindow(CtrlHandle, client);
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    // A window whose client fills it entirely has no frame to paint.
    if (client.left == 0 && client.top == 0 && client.right == WndSize.cx && client.bottom == WndSize.cy) return;
    if (SkinData->BGChanged) PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    // The cache is copied with the client excluded, so the bar's client content is not overdrawn.
    const auto paint = [&](HDC dc) {
        const SavedDcState saved(dc);
        ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
        BitBlt(dc, 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), 0, 0, SRCCOPY);
    };
    if (aDC) {
        paint(aDC);
    } else {
        WindowFrameDc dc(CtrlHandle);
        if (dc.get()) paint(dc.get());
    }
}

void TacToolBarVCLWnd::OurAdvancedCustomDraw(TPersistent*, const RECT& ARect, TCustomDrawStage Stage,
                                             bool& DefaultDraw) {
    // With no skin, or when Skinned(true) is false, the bar paints itself by default.
    if (!SkinActive(SkinData) || !SkinData->Skinned(true)) {
        DefaultDraw = true;
        return;
    }
    SkinData->FUpdating = SkinData->Updating();
    DefaultDraw = false;
    // Only the pre-paint stage paints. Other stages and the updating state return with default
    // drawing already turned off.
    if (Stage != cdPrePaint || SkinData->FUpdating || !ToolBar) return;
    if (SkinData->BGChanged) PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    // The cache canvas takes the bar's font before the corners are painted.
    cache->Canvas()->Font()->Assign(ToolBar->Font());
    SkinData->PaintCorners(0);
    auto* canvas = dynamic_cast<TCanvas*>(ReadObjectProp(ToolBar, L"Canvas"));
    if (!canvas) return;
    const HDC dc = canvas->Handle();
    const SavedDcState saved(dc);
    IntersectClipRect(dc, ARect.left, ARect.top, ARect.right, ARect.bottom);
    // Visible children overlapping ARect are clipped out if they are opaque or not windowed.
    // Windowed, non-opaque children stay inside the clip.
    for (int i = 0; i < ToolBar->ControlCount(); ++i) {
        TControl* child = ToolBar->Controls(i);
        if (!child->Visible()) continue;
        RECT bounds = child->BoundsRect(), overlap{};
        if (!IntersectRect(&overlap, &bounds, &ARect)) continue;
        if (child->ControlStyle().Contains(csOpaque) || !dynamic_cast<TWinControl*>(child))
            ExcludeClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
    const RECT display = DisplayRect();
    // The part of the cache at the display rect lands at (0, 0) of the bar's canvas. Graphic
    // controls are painted over it, and the children are then told the update has ended.
    BitBlt(dc, 0, 0, Width(display), Height(display), cache->Canvas()->Handle(), display.left, display.top, SRCCOPY);
    PaintGraphicControls(dc, ToolBar, 0, POINT{0, 0});
    NotifyChildrenEndUpdate(ToolBar);
    RECT client{};
    GetClientRect(CtrlHandle, &client);
    // A client smaller than the window means there is a frame, which is repainted as well.
    if (Width(client) != WndSize.cx || Height(client) != WndSize.cy) SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
}

void TacToolBarVCLWnd::OurAdvancedCustomDrawButton(TPersistent*, TControl* Button, TCustomDrawState State,
                                                   TCustomDrawStage Stage, TTBCustomDrawFlags& Flags,
                                                   bool& DefaultDraw) {
    if (!SkinActive(SkinData) || !SkinData->Skinned(true)) {
        DefaultDraw = true;
        return;
    }
    DefaultDraw = false;
    if (Stage != cdPrePaint || !ToolBar || !Button) return;
    TsSkinManager* manager = SkinData->SkinManager();
    int index = -1;
    // The index is found by identity among the bar's controls. The last match wins, and -1 means
    // the button is not one of them.
    for (int i = 0; i < ToolBar->ControlCount(); ++i)
        if (ToolBar->Controls(i) == Button) index = i;
    if (!Flat() && index >= 0 && index == HotButtonIndex) State |= cdsHot;
    // Native edges and etching are turned off because the whole button is painted here.
    Flags |= tbNoEdges | tbNoEtchedEffect;
    const int w = Button->Width(), h = Button->Height();
    if (w <= 0 || h <= 0) return;
    auto bmp = CreateBmp32(w, h);
    bmp->Canvas()->Font()->Assign(ToolBar->Font());
    const bool marked = ReadOrdProp(Button, L"Marked", 0) != 0;
    const bool indeterminate = ReadOrdProp(Button, L"Indeterminate", 0) != 0;
    // State 2 for selected, checked, marked or indeterminate. State 1 for any other non-zero state
    // except exactly cdsDisabled, so disabled plus hot still counts as 1.
    int state = 0;
    if ((State & (cdsSelected | cdsChecked)) != 0 || marked || indeterminate)
        state = 2;
    else if (State != 0 && State != cdsDisabled)
        state = 1;

    if (SkinData->BGChanged) PrepareCache();
    TCacheInfo cacheInfo;
    cacheInfo.Bmp = SkinData->FCacheBmp.get();
    cacheInfo.Ready = cacheInfo.Bmp != nullptr;
    // The cache holds the whole bar: the button's place moves by the
    // bar's borders and edges.
    const int edges =
        (ReadOrdProp(ToolBar, L"EdgeInner", 0) != 0 ? 1 : 0) + (ReadOrdProp(ToolBar, L"EdgeOuter", 0) != 0 ? 1 : 0);
    const int edgeBorders = static_cast<int>(ReadOrdProp(ToolBar, L"EdgeBorders", 0));
    // Example: BarBorderWidth 1, both edges set and EdgeBorders 1 give shiftX = 2 + 2 = 4 and
    // shiftY = 2.
    const int shiftX = 2 * BarBorderWidth() + ((edgeBorders & 1) != 0 ? edges : 0);
    const int shiftY = 2 * BarBorderWidth() + ((edgeBorders & 2) != 0 ? edges : 0);
    const POINT at{Button->Left() + shiftX, Button->Top() + shiftY};
    const int toolButton = manager->GetSkinIndex(L"TOOLBUTTON");
    PaintItemBackground(toolButton, L"TOOLBUTTON", cacheInfo, state, RECT{0, 0, w, h}, at, bmp.get(), manager);
    // The section's border mask is drawn over the background with the cache offsets moved to the
    // button's place in the bar.
    if (const TsMaskData* border = SectionBorder(manager, toolButton)) {
        TCacheInfo moved = cacheInfo;
        moved.X += at.x;
        moved.Y += at.y;
        DrawMaskRect(bmp.get(), RECT{0, 0, w, h}, moved, *border, state, true);
    }

    const int style = static_cast<int>(ReadOrdProp(Button, L"Style", 0));
    // A drop-down button reserves a column at its right of the scroll bar width minus 2, and body
    // is the rest. w 39 with a width of 17 gives a 15-pixel column and a body of 24.
    const int dropWidth = style == tbsDropDown ? GetSystemMetrics(SM_CXVSCROLL) - 2 : 0;
    const int body = w - dropWidth;
    auto* images = dynamic_cast<TCustomImageList*>(ReadObjectProp(ToolBar, L"Images"));
    const int imageIndex = static_cast<int>(ReadOrdProp(Button, L"ImageIndex", -1));
    if (ReadOrdProp(ToolBar, L"ShowCaptions", 0) != 0) {
        const std::wstring caption = Button->Caption();
        TCanvas* canvas = bmp->Canvas();
        RECT r{};
        // In list mode the caption starts right of the image (image width + 6), or 1 pixel in
        // without one. Otherwise it is centred below the image: h 40, image 16 and text 13 give b
        // = 4 and top = 23.
        if (ReadOrdProp(ToolBar, L"List", 0) != 0) {
            r = RECT{!images || imageIndex < 0 ? 1 : images->Width() + 6, 2, body - 2, h - 2};
        } else {
            const int tw = canvas->TextWidth(caption);
            int b = 0, top = 0;
            if (images) {
                b = (h - images->Height() - canvas->TextHeight(L"A") - 3) / 2;
                top = b + images->Height() + 3;
            } else {
                b = (h - canvas->TextHeight(caption)) / 2;
                top = b;
            }
            r = RECT{(body - tw) / 2 - 1, top, body - (body - tw) / 2 + 2, h - b};
        }
        // Pressed captions move 1 pixel right and down.
        if (state == 2) OffsetRect(&r, 1, 1);
        const int fontIndex = FindFontSkinIndex(Button, toolButton, manager);
        WriteSectionText(canvas, caption, true, r, 0x25, fontIndex, state > 0 ? 1 : 0, manager);
        GdiFlush();
    }
    // The image is drawn only when its index lies inside the list.
    if (images && imageIndex >= 0 && imageIndex < images->Count())
        DrawToolButtonImage(ToolBar, Button, State, 0, 0, bmp.get());
    if (style == tbsDropDown && manager->ConstData.MaskArrowBottom >= 0) {
        int dropState = 0;
        const bool hasMenu = ReadObjectProp(Button, L"DropdownMenu") != nullptr;
        // The drop part shows pressed while its menu is dropped or the button is Down. It shows
        // hot when the button is hot.
        if ((Button == DroppedButton && hasMenu) || ReadOrdProp(Button, L"Down", 0) != 0)
            dropState = 2;
        else if ((State & cdsHot) != 0)
            dropState = 1;
        if (const TsMaskData* border = SectionBorder(manager, toolButton)) {
            TCacheInfo self;
            self.Bmp = bmp.get();
            self.Ready = true;
            DrawMaskRect(bmp.get(), RECT{body, 0, w, h}, self, *border, dropState, true);
        }
        if (const TsMaskData* arrow = ValidMask(manager, manager->ConstData.MaskArrowBottom)) {
            const int gw = MaskStateWidth(*arrow), gh = MaskStateHeight(*arrow);
            const int buttonHeight = static_cast<int>(ReadOrdProp(ToolBar, L"ButtonHeight", h));
            TCacheInfo self;
            self.Bmp = bmp.get();
            self.Ready = true;
            // The arrow is centred in the drop column and in ButtonHeight, which falls back to the
            // button's own height.
            PaintMaskGlyph(bmp.get(), POINT{body + 2 + (dropWidth - (gw + 3)) / 2, (buttonHeight - gh) / 2},
                           std::min(dropState, std::max(arrow->ImageCount - 1, 0)), 0, *arrow, self);
        }
    }
    // Disabled or indeterminate buttons are blended toward the parent's background at the button's
    // place in the parent.
    if (!Button->Enabled() || indeterminate) {
        TCacheInfo parent;
        SkinData->ParentCacheInfo(parent);
        BlendToBackground(bmp.get(), 1, ToolBar->Parent(), parent,
                          POINT{ToolBar->Left() + Button->Left(), ToolBar->Top() + Button->Top()});
    }
    // The finished button is copied to the bar's canvas at the button's position. Without a canvas
    // it is never shown.
    if (auto* canvas = dynamic_cast<TCanvas*>(ReadObjectProp(ToolBar, L"Canvas")))
        BitBlt(canvas->Handle(), Button->Left(), Button->Top(), w, h, bmp->Canvas()->Handle(), 0, 0, SRCCOPY);
}

// Paints one button outside a paint cycle. The bar's canvas is pointed at the window DC with its
// origin at the client, the button handler runs as at pre-paint, and the canvas is detached again.
void TacToolBarVCLWnd::RepaintButton(int Index) {
    if (!ToolBar || Index < 0 || Index >= ToolBar->ControlCount()) return;
    TControl* button = ToolBar->Controls(Index);
    auto* canvas = dynamic_cast<TCanvas*>(ReadObjectProp(ToolBar, L"Canvas"));
    if (!button->Visible() || !canvas) return;
    WindowFrameDc dc(CtrlHandle);
    if (!dc.get()) return;
    RECT client{};
    GetClientRectInWindow(CtrlHandle, client);
    const SavedDcState saved(dc.get());
    SetWindowOrgEx(dc.get(), -client.left, -client.top, nullptr);
    canvas->SetHandle(dc.get());
    TTBCustomDrawFlags flags = 0x11;
    bool defaultDraw = false;
    OurAdvancedCustomDrawButton(ToolBar, button, 0, cdPrePaint, flags, defaultDraw);
    canvas->SetHandle(nullptr);
}

// ---- TacStatusBarWnd ----------------------------------------------------------------

void TacStatusBarWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                             const std::wstring& SkinSection, bool Repaint) {
    // The section defaults to STATUSBAR. StatusBar is set only for a TStatusBar owner and stays
    // null for other bars, whose text is read from the window.
    TacMainWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection.empty() ? L"STATUSBAR" : SkinSection, Repaint);
    TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    StatusBar = IsClass(owner, L"TStatusBar") ? static_cast<TWinControl*>(owner) : nullptr;
}

void TacStatusBarWnd::acWndProc(TMessage& Message) {
    if (SkinActive(SkinData)) {
        switch (Message.Msg) {
            case WM_PAINT:
                // A WM_PAINT that carries a DC is painted into directly.
                if (Message.WParam) {
                    WMPaint(reinterpret_cast<HDC>(Message.WParam));
                } else {
                    // The bar is painted whole from its cache on erase: the
                    // paint only invalidates (with erase) and validates.
                    InvalidateRect(CtrlHandle, nullptr, TRUE);
                    PAINTSTRUCT ps{};
                    BeginPaint(CtrlHandle, &ps);
                    EndPaint(CtrlHandle, &ps);
                }
                Message.Result = 0;
                return;
            case WM_ERASEBKGND:
            case WM_PRINT:
                // Erase and print both copy the whole cached bar, into WParam's DC or, when it is
                // null, the window DC, and report the message handled.
                WMPaint(reinterpret_cast<HDC>(Message.WParam));
                Message.Result = 1;
                return;
            case WM_NCPAINT:
                if (!AnimationInProgress) WMNCPaint(nullptr);
                Message.Result = 0;
                return;
            default: break;
        }
    }
    TacMainWnd::acWndProc(Message);
    // After a resize the whole bar is invalidated with erase, so the panels are drawn again at
    // their new sizes.
    if (Message.Msg == WM_SIZE && SkinActive(SkinData)) InvalidateRect(CtrlHandle, nullptr, TRUE);
}

bool TacStatusBarWnd::SimplePanel() { return SendMessageW(CtrlHandle, SB_ISSIMPLE, 0, 0) != 0; }

int TacStatusBarWnd::PartsCount() { return static_cast<int>(SendMessageW(CtrlHandle, SB_GETPARTS, 0, 0)); }

TPersistent* TacStatusBarWnd::Panel(int Index) {
    if (!StatusBar || Index < 0) return nullptr;
    auto* panels = dynamic_cast<TCollection*>(ReadObjectProp(StatusBar, L"Panels"));
    if (!panels || Index >= panels->Count()) return nullptr;
    return panels->Items(Index);
}

std::wstring TacStatusBarWnd::PartText(int Index) {
    // No parts means no text. A simple bar shows the window text; a toolkit bar without panels
    // shows SimpleText; otherwise the panel's Text is used.
    if (PartsCount() <= 0) return {};
    if (SimplePanel()) return GetWndText(CtrlHandle);
    if (StatusBar) {
        auto* panels = dynamic_cast<TCollection*>(ReadObjectProp(StatusBar, L"Panels"));
        if (!panels || panels->Count() == 0) return ReadStrProp(StatusBar, L"SimpleText");
        TPersistent* panel = Panel(Index);
        return panel ? ReadStrProp(panel, L"Text") : std::wstring();
    }
    // A foreign bar's part keeps its text in the bar.
    const LRESULT length = SendMessageW(CtrlHandle, SB_GETTEXTLENGTHW, static_cast<WPARAM>(Index), 0);
    // The low word of the reply is the length; an empty part gives an empty string.
    if (LOWORD(length) == 0) return {};
    std::vector<wchar_t> buffer(static_cast<size_t>(LOWORD(length)) + 1, L'\0');
    SendMessageW(CtrlHandle, SB_GETTEXTW, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(buffer.data()));
    return buffer.data();
}

RECT TacStatusBarWnd::PartRect(int Index) {
    RECT r{};
    SendMessageW(CtrlHandle, SB_GETRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
    return r;
}

void TacStatusBarWnd::PaintPanels() {
    if (SimplePanel()) {
        // The simple panel spans the window, less 1 pixel at top, right and bottom, and is drawn
        // with index -1.
        InternalDrawPanel(-1, PartText(0), RECT{0, 1, WndSize.cx - 1, WndSize.cy - 1});
        return;
    }
    // Each part's rect comes from the bar, and DrawPanel shrinks it by 1 on each side.
    for (int i = 0, n = PartsCount(); i < n; ++i) DrawPanel(i, PartRect(i));
}

void TacStatusBarWnd::DrawPanel(int Index, const RECT& Rect) {
    RECT r = Rect;
    InflateRect(&r, -1, -1);
    InternalDrawPanel(Index, PartText(Index), r);
}

void TacStatusBarWnd::InternalDrawPanel(int Index, const std::wstring& Text, const RECT& Rect) {
    TsSkinManager* manager = SkinData->SkinManager();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!manager || !cache) return;
    // Index -1, or a bar currently in simple mode, is drawn as simple.
    const bool simple = Index < 0 || SimplePanel();
    TCacheInfo self;
    self.Bmp = cache;
    self.Ready = true;
    const TsMaskData* panelMask = nullptr;
    if (manager->IsValidSkinIndex(SkinData->SkinIndex))
        panelMask =
            ValidMask(manager, manager->GetMaskIndex(SkinData->SkinIndex, SkinData->SkinSection(), L"STATUSPANELMASK"));
    // A panel mask covers the whole cache in simple mode, or the part otherwise. Without a mask, a
    // divider goes at the right of every part except the last.
    if (panelMask) {
        DrawMaskRect(cache, simple ? RECT{0, 0, cache->Width(), cache->Height()} : Rect, self, *panelMask, 0, true);
    } else if (!simple && Index < PartsCount() - 1) {
        const int divider = manager->GetSkinIndex(L"DIVIDER");
        if (const TsMaskData* mask = SectionBorder(manager, divider)) {
            // The strip is the divider mask's width less 1 and the window's height less 2, at the
            // part's right edge from y 1. It is lifted from the cache, painted and copied back.
            const int w = MaskStateWidth(*mask) - 1, h = WndSize.cy - 2;
            if (w > 0 && h > 0) {
                auto strip = CreateBmp32(w, h);
                const int x = Rect.right - w;
                CopyFrom(strip.get(), cache, x, 1);
                PaintItemToBitmap(divider, L"DIVIDER", self, 0, RECT{0, 0, w, h}, POINT{x, 1}, strip.get(), manager);
                BitBlt(cache->Canvas()->Handle(), x, 1, w, h, strip->Canvas()->Handle(), 0, 0, SRCCOPY);
            }
        }
    }

    TPersistent* panel = simple ? nullptr : Panel(Index);
    // An owner-drawn panel is handed to the bar's OnDrawPanel with the bar's canvas pointed at the
    // cache, and no text is drawn for it.
    if (panel && ReadOrdProp(panel, L"Style", psText) == psOwnerDraw && StatusBar) {
        TDrawPanelEvent handler;
        if (ReadMethodProp(StatusBar, L"OnDrawPanel").To(handler) && handler) {
            if (auto* canvas = dynamic_cast<TCanvas*>(ReadObjectProp(StatusBar, L"Canvas"))) {
                canvas->SetHandle(cache->Canvas()->Handle());
                handler(StatusBar, panel, Rect);
                canvas->SetHandle(nullptr);
                return;
            }
        }
    }
    TCanvas* canvas = cache->Canvas();
    if (StatusBar)
        canvas->Font()->Assign(StatusBar->Font());
    else
        UseWindowFont(canvas, CtrlHandle);
    RECT r = Rect;
    InflateRect(&r, -1, -1);
    std::wstring text;
    // The text is shortened to the part's inner width. Then the margins are applied: 2 on the
    // left, 4 on the right, 1 at the bottom.
    EllipsizeText(canvas, Text, Width(r), text);
    r.left += 2;
    r.right -= 4;
    r.bottom -= 1;
    UINT flags = DT_LEFT | DT_EXPANDTABS;
    // Toolkit panels use their Alignment; other parts are left-aligned with tabs expanded.
    if (panel && StatusBar)
        flags = AlignmentTextFlags(StatusBar, static_cast<TAlignment>(ReadOrdProp(panel, L"Alignment", taLeftJustify)));
    DoDrawText(text, r, flags | DT_VCENTER | DT_SINGLELINE);
}

void TacStatusBarWnd::DoDrawText(const std::wstring& Text, RECT& Rect, UINT Flags) {
    TBitmap* cache = SkinData->FCacheBmp.get();
    // Empty text draws nothing.
    if (!cache || Text.empty()) return;
    TCanvas* canvas = cache->Canvas();
    canvas->Brush()->SetStyle(bsClear);
    // The text colours come from the bar's own section in state 0.
    WriteSectionText(canvas, Text, true, Rect, Flags, SkinData->SkinIndex, 0, SkinData->SkinManager());
    GdiFlush();
}

void TacStatusBarWnd::PrepareCache() {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    SkinData->BGChanged = true;
    PrepareHookCache(SkinData, CtrlHandle, false);
    // Without a cache nothing is drawn and BGChanged stays true, so the next paint tries again.
    if (!SkinData->FCacheBmp) return;
    PaintPanels();
    SkinData->BGChanged = false;
}

void TacStatusBarWnd::WMPaint(HDC aDC) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    // Every paint rebuilds the cache and draws the panels again.
    PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    if (aDC) {
        BitBlt(aDC, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
    } else {
        WindowFrameDc dc(CtrlHandle);
        // Without a DC, the frame DC is used, so the copy covers the window from its top-left
        // corner.
        BitBlt(dc.get(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
    }
}

void TacStatusBarWnd::WMNCPaint(HDC aDC) {
    // Only toolkit bars get a frame here, and its width is the bar's BorderWidth. Zero or less
    // paints nothing.
    if (!StatusBar) return;
    if (SkinData->BGChanged) PrepareCache();
    TBitmap* cache = SkinData->FCacheBmp.get();
    const int band = static_cast<int>(ReadOrdProp(StatusBar, L"BorderWidth", 0));
    if (!cache || band <= 0) return;
    if (aDC) {
        BitBltBorder(aDC, 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), 0, 0, band);
    } else {
        WindowFrameDc dc(CtrlHandle);
        BitBltBorder(dc.get(), 0, 0, WndSize.cx, WndSize.cy, cache->Canvas()->Handle(), 0, 0, band);
    }
}
