// The combo box hooks: the box with its button and text, its list, and the
// other library's combo-like control with a list-box child.
#include "skin/hooks/ComboBoxHooks.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "imaging/CacheInfo.h"
#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/SkinQueries.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/ItemPainting.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/ComboBox.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/WinControl.h"

bool ComboDroppedDown = false;

namespace {

// The list-box messages a combo box sends its list when it starts and ends
// tracking the mouse.
constexpr UINT kListTrackStart = 0x1AE;
constexpr UINT kListTrackEnd = 0x1AF;
// The toolkit's reflected WM_COMMAND.
constexpr UINT kReflectedCommand = CN_BASE + WM_COMMAND;

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// Size of the whole window from GetWindowRect, frame included; if the call fails the rectangle
// stays zero, giving a 0 x 0 size.
SIZE WindowSize(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    return SIZE{Width(r), Height(r)};
}

// True only when lParam carries this hook's own skin manager pointer; null data gives false.
// scmRemoveSkin uses it so that a remove command from another manager falls through to the base
// handler.
bool IsOwnManager(const TsCommonData* data, LPARAM lParam) {
    return data && lParam == reinterpret_cast<LPARAM>(data->SkinManager());
}

LONG StyleOf(HWND wnd) { return GetWindowLongW(wnd, GWL_STYLE); }
bool RtlReading(HWND wnd) { return (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0; }

// Whether the style bits name this kind (CBS_SIMPLE 1, CBS_DROPDOWN 2,
// CBS_DROPDOWNLIST 3).
bool ComboKind(HWND wnd, LONG kind) { return (StyleOf(wnd) & 3) == kind; }

// Falls back to clFuchsia when there is no default manager or skin data. PrepareSimple reads
// fuchsia as "no border colour" and paints the skinned item instead.
TColor BorderColorOfDefault() {
    return DefaultSkinManager && DefaultSkinManager->SkinData ? DefaultSkinManager->SkinData->BorderColor : clFuchsia;
}

// The cache bitmap sized to W x H.
TBitmap* SizedCache(TsCommonData* data, int w, int h) {
    // SizeCacheBmp runs first so the cache exists. Negative sizes are clamped to 0, and the bitmap
    // is resized only when a dimension differs. Example: PrepareSimple with an item height of 16
    // asks for width x 24.
    data->SizeCacheBmp();
    TBitmap* cache = data->FCacheBmp.get();
    if (!cache) return nullptr;
    w = std::max(w, 0);
    h = std::max(h, 0);
    if (cache->Width() != w || cache->Height() != h) cache->SetSize(w, h);
    return cache;
}

// Draws a one-pixel frame on the bitmap's outer edge; the brush is released when UniqueBrush
// leaves scope.
void FrameWith(TBitmap* bmp, COLORREF color) {
    const RECT all{0, 0, bmp->Width(), bmp->Height()};
    const UniqueBrush brush(CreateSolidBrush(color));
    FrameRect(bmp->Canvas()->Handle(), &all, brush.get());
}

}  // namespace

// ---- TacComboBoxWnd -----------------------------------------------------------------

void TacComboBoxWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                            const std::wstring& SkinSection, bool Repaint) {
    // The edit hook sets up first; LBSkinData then gets skin data with no control behind it.
    TacEditWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    LBoxOpening = false;
    LBSkinData = std::make_unique<TsCommonData>(nullptr, true);
}

TacComboBoxWnd::~TacComboBoxWnd() {
    LBSkinData.reset();
    // The list's scroll hook is removed through ListSW, and the stale list handle is cleared.
    if (ListSW) {
        UnhookScrollWindow(FListHandle, true, false, ListSW);
        FListHandle = nullptr;
    }
}

// The rectangle is in window coordinates, inset 2 pixels from the top, bottom and outer side, and
// sits on the left for right-to-left reading. Example: a 120 x 22 window with W 17 gives (101, 2,
// 118, 20); with RTL reading it gives (2, 2, 19, 20).
RECT TacComboBoxWnd::ButtonRectOfWidth(int W) const {
    const SIZE size = WindowSize(CtrlHandle);
    RECT r{};
    r.left = RtlReading(CtrlHandle) ? 2 : size.cx - W - 2;
    r.top = 2;
    r.right = r.left + W;
    r.bottom = size.cy - 2;
    return r;
}

RECT TacComboBoxWnd::ButtonRect() {
    // The CBS_DROPDOWN bit is set for both drop-down kinds (2 and 3) and clear for CBS_SIMPLE (1),
    // so a simple box gets a zero-width button.
    return ButtonRectOfWidth((StyleOf(CtrlHandle) & CBS_DROPDOWN) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
}

// The height is 16 when there is no manager or the combo glyph index is invalid; otherwise it is
// the per-state height of that mask.
int TacComboBoxWnd::ButtonHeight() {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (!manager) return 16;
    const int glyph = manager->ConstData.ComboGlyph;
    if (glyph < 0 || !manager->IsValidImgIndex(glyph)) return 16;
    const TsMaskData& mask = manager->ma[static_cast<size_t>(glyph)];
    return MaskStateHeight(mask);
}

void TacComboBoxWnd::Invalidate() {
    // Only toolkit-owned combos are invalidated; UpdateWindow then paints at once instead of
    // waiting for the queue.
    if (!SkinData || !SkinData->FOwnerControl) return;
    InvalidateRect(CtrlHandle, nullptr, TRUE);
    UpdateWindow(CtrlHandle);
}

// Paints on a copy of the cache, so the cache itself keeps the button area unpainted. State 2
// means the list is visible, 1 means active or the default manager's active control, else 0. It
// returns early without a manager, a cache, a DC or a non-empty rectangle.
void TacComboBoxWnd::PaintButton(HDC DC) {
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!manager || !cache || !DC || cache->Width() <= 0 || cache->Height() <= 0) return;
    int state = 0;
    if (FListHandle && IsWindowVisible(FListHandle))
        state = 2;
    else if (SkinData->IsActiveState() || (DefaultSkinManager && DefaultSkinManager->ActiveControl() == CtrlHandle))
        state = 1;
    const RECT r = ButtonRect();
    if (Width(r) <= 0 || Height(r) <= 0) return;
    TBitmap work(cache->Width(), cache->Height(), cache->PixelFormat());
    BitBlt(work.Canvas()->Handle(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
    TCacheInfo self;
    self.Bmp = &work;
    self.Ready = true;
    const TConstantSkinData& c = manager->ConstData;
    // A negative ComboBtnIndex means the skin has no button section, so only the arrow glyph is
    // drawn.
    if (c.ComboBtnIndex >= 0)
        PaintItemToBitmap(c.ComboBtnIndex, L"COMBOBTN", self, state, r, POINT{r.left, r.top}, &work, manager,
                          c.ComboBtnBG, c.ComboBtnBGHot);
    if (c.ComboGlyph >= 0 && manager->IsValidImgIndex(c.ComboGlyph)) {
        const TsMaskData& mask = manager->ma[static_cast<size_t>(c.ComboGlyph)];
        // One glyph's width is the mask width divided by its image count. x centres the glyph in
        // the button, and y centres it over the whole window height. Example: a button spanning
        // 101..118 with a 9-pixel glyph gives x 105; a 22-pixel window with a 16-pixel glyph gives
        // y 3.
        const int gw = mask.ImageCount > 0 ? Width(mask.R) / mask.ImageCount : 0;
        const int x = r.left + (Width(r) - gw) / 2;
        const int y = (WindowSize(CtrlHandle).cy - ButtonHeight()) / 2;
        // The state is clamped to the last image. A mask with 2 images shows image 1 for state 2.
        PaintMaskGlyph(&work, POINT{x, y}, std::min(state, std::max(mask.ImageCount - 1, 0)), 0, mask, self);
    }
    // Only the button rectangle is copied, so the rest of the DC keeps what the caller painted.
    BitBlt(DC, r.left, r.top, Width(r), Height(r), work.Canvas()->Handle(), r.left, r.top, SRCCOPY);
}

void TacComboBoxWnd::RepaintButton() {
    // Paints straight into the window's DC, outside any WM_PAINT cycle.
    WindowFrameDc dc(CtrlHandle);
    if (dc.get()) PaintButton(dc.get());
}

void TacComboBoxWnd::PaintText() {
    TBitmap* cache = SkinData ? SkinData->FCacheBmp.get() : nullptr;
    if (!cache) return;
    const HDC dc = cache->Canvas()->Handle();
    // A toolkit control's font, else the font the window was given.
    HFONT font = nullptr;
    if (TControl* owner = SkinData->FOwnerControl)
        font = owner->Font()->Handle();
    else
        font = reinterpret_cast<HFONT>(SendMessageW(CtrlHandle, WM_GETFONT, 0, 0));
    const RECT button = ButtonRect();
    // The text area lies between a 3-pixel margin and the button. Under RTL reading it runs from
    // the button's right edge to 3 pixels before the window's right edge.
    RECT r{3, 3, button.left, WndSize.cy - 3};
    if (RtlReading(CtrlHandle)) {
        r.left = button.right;
        r.right = WndSize.cx - 3;
    }
    std::wstring text;
    // With no selection CB_GETCURSEL returns CB_ERR (-1), and the window text is drawn instead.
    const LRESULT index = SendMessageW(CtrlHandle, CB_GETCURSEL, 0, 0);
    if (index >= 0) {
        // The buffer fits the item (a fixed buffer would overflow on a long
        // one); a failed read (CB_ERR) leaves the text empty.
        const LRESULT got = SendMessageW(CtrlHandle, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
        if (got >= 0) {
            std::vector<wchar_t> buffer(static_cast<size_t>(got) + 1, L'\0');
            const LRESULT copied = SendMessageW(CtrlHandle, CB_GETLBTEXT, static_cast<WPARAM>(index),
                                                reinterpret_cast<LPARAM>(buffer.data()));
            if (copied > 0) text.assign(buffer.data(), static_cast<size_t>(copied));
        }
    } else {
        text = GetWndText(CtrlHandle);
    }
    // Only a drop-down list with focus gets the highlight fill, highlight text and focus
    // rectangle. Its text is also shifted 1 pixel right and down.
    const bool list = ComboKind(CtrlHandle, CBS_DROPDOWNLIST);
    const bool focused = list && GetFocus() == CtrlHandle;
    TColor color = clWindowText;
    TsSkinManager* manager = SkinData->SkinManager();
    // Text colour comes from the toolkit control's font, else the skin section's font colour, else
    // clWindowText.
    if (SkinData->FOwnerControl)
        color = SkinData->FOwnerControl->Font()->Color();
    else if (manager && manager->IsValidSkinIndex(SkinData->SkinIndex))
        color = manager->gd[static_cast<size_t>(SkinData->SkinIndex)].FontColor.Color;
    if (focused) {
        FillRect32(cache, r, ColorToRGB(clHighlight));
        color = clHighlightText;
    }
    const SavedDcState saved(dc);
    if (font) SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(color)));
    const int shift = list ? 1 : 0;
    ExtTextOutW(dc, r.left + shift, r.top + shift, ETO_CLIPPED, &r, text.c_str(), static_cast<UINT>(text.size()),
                nullptr);
    if (focused) {
        // DrawFocusRect draws by XOR, and its dotted pattern depends on the text and background
        // colours; black on white gives the usual dots.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &r);
    }
}

void TacComboBoxWnd::PrepareSimple() {
    // The simple box's cache is only the edit strip: full width by item height + 8, so a 16-pixel
    // item gives a 24-pixel strip. A negative reply counts as 0.
    const LRESULT item = SendMessageW(CtrlHandle, CB_GETITEMHEIGHT, 0, 0);
    TBitmap* cache = SizedCache(SkinData, WndSize.cx, static_cast<int>(std::max<LRESULT>(item, 0)) + 8);
    if (!cache) return;
    const TColor border = BorderColorOfDefault();
    // In dialog mode with a real border colour, the strip is a window-coloured fill with a border
    // frame. Otherwise the skinned control item is painted over the parent's background, in state
    // 1 when active.
    if (DlgMode && (border & 0xFFFFFF) != clFuchsia) {
        FillRect32(cache, RECT{0, 0, cache->Width(), cache->Height()}, ColorToRGB(clWindow));
        FrameWith(cache, static_cast<COLORREF>(ColorToRGB(border)));
    } else {
        TCacheInfo ci;
        ParentCacheInfoOfWnd(CtrlHandle, ci);
        PaintControlItem(SkinData, ci, SkinData->IsActiveState() ? 1 : 0, RECT{0, 0, cache->Width(), cache->Height()},
                         WndPos, cache, true);
    }
    // The strip is ready: the window-sized preparation that follows in
    // printing must not paint over it.
    SkinData->BGChanged = false;
}

// One brush is kept and remade only when the colour changes. The handle stays owned by the hook
// and valid until the next colour change or scmSkinChanged, since it is returned as a
// WM_CTLCOLORLISTBOX result.
HBRUSH TacComboBoxWnd::ListBrushOf(TColor Color) {
    const auto rgb = static_cast<COLORREF>(ColorToRGB(Color));
    if (!listBrush_ || listBrushColor_ != rgb) {
        listBrush_.reset(CreateSolidBrush(rgb));
        listBrushColor_ = rgb;
    }
    return listBrush_.get();
}

void TacComboBoxWnd::ListColors(TMessage& Message) {
    // A nested WM_CTLCOLORLISTBOX arriving while one is being handled returns here without any
    // processing.
    if (LBoxOpening) return;
    LBoxOpening = true;
    TacEditWnd::acWndProc(Message);
    // The base handler can end the hook; the guard is cleared and nothing else runs.
    if (Destroyed) {
        LBoxOpening = false;
        return;
    }
    // The first colour request's lParam is the list's handle. The list is hooked once as an "EDIT"
    // section, told to repaint when the combo already has items, and marked simple for CBS_SIMPLE.
    // For non-toolkit combos, HookingDialogControls mirrors DlgMode around the creation and is
    // reset to false afterwards.
    if (!FListHandle) {
        FListHandle = reinterpret_cast<HWND>(Message.LParam);
        if (!ListSW && FListHandle) {
            const bool foreign = !SkinData->FOwnerControl;
            if (foreign) HookingDialogControls = DlgMode;
            ListSW.reset(new TacComboListWnd());
            ListSW->CreateEx(FListHandle, nullptr, SkinData->SkinManager(), L"EDIT",
                             SendMessageW(CtrlHandle, CB_GETCOUNT, 0, 0) > 0, ComboKind(CtrlHandle, CBS_SIMPLE));
            if (foreign) HookingDialogControls = false;
        }
    }
    // The index stays -1 if the list doesn't answer. Colours and the brush are set only for a
    // valid section outside dialog mode; otherwise the base handler's result stands.
    int index = -1;
    if (FListHandle) SendSkinCommand(FListHandle, scmGetSkinIndex, reinterpret_cast<LPARAM>(&index));
    TsSkinManager* manager = SkinData->SkinManager();
    if (index >= 0 && !DlgMode && manager && manager->IsValidSkinIndex(index)) {
        const TsGeneralData& section = manager->gd[static_cast<size_t>(index)];
        const HDC dc = reinterpret_cast<HDC>(Message.WParam);
        // A negative font colour leaves the DC's text colour as it was.
        if (section.FontColor.Color >= 0) SetTextColor(dc, static_cast<COLORREF>(ColorToRGB(section.FontColor.Color)));
        SetBkColor(dc, static_cast<COLORREF>(ColorToRGB(section.Color)));
        Message.Result = reinterpret_cast<LRESULT>(ListBrushOf(section.Color));
    }
    LBoxOpening = false;
}

void TacComboBoxWnd::PaintWindow(TMessage& Message) {
    // The previous window procedure paints first, then the skinned cache is drawn over its output.
    // Without a DC in WParam, a window DC is made and held until the function returns.
    if (!ParamsChanged) SetSkinParams();
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    CallPrevWndProc(Message);
    std::optional<WindowFrameDc> own;
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (!dc) {
        own.emplace(CtrlHandle);
        dc = own->get();
    }
    if (!dc || !SkinData) return;
    if (ComboKind(CtrlHandle, CBS_SIMPLE)) {
        PrepareSimple();
    } else {
        SkinData->BGChanged = true;
        SendSkinCommand(CtrlHandle, scmPrepareCache);
    }
    TBitmap* cache = SkinData->FCacheBmp.get();
    if (!cache) return;
    BitBltBorder(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, 3);
    if (!ComboKind(CtrlHandle, CBS_SIMPLE)) PaintButton(dc);
}

// FUpdating is held true only while SetSkinParams runs. The full image is then built in order:
// background, hook cache, text, transparent corners. It is copied to the DC whole, with the button
// painted last.
void TacComboBoxWnd::PrintWindow(TMessage& Message) {
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    SkinData->FUpdating = true;
    if (!ParamsChanged) SetSkinParams();
    if (Destroyed || !SkinData) {
        // The skin data outlives this hook: it is not left updating.
        if (SkinData) SkinData->FUpdating = false;
        return;
    }
    SkinData->FUpdating = false;
    SkinData->BGChanged = true;
    if (ComboKind(CtrlHandle, CBS_SIMPLE))
        PrepareSimple();
    else
        SendSkinCommand(CtrlHandle, scmPrepareCache);
    PrepareHookCache(SkinData, CtrlHandle, DlgMode);
    PaintText();
    FillTransparentCorners(SkinData, 0, this);
    TBitmap* cache = SkinData->FCacheBmp.get();
    const HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (!cache || !dc) return;
    BitBlt(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, SRCCOPY);
    PaintButton(dc);
    Message.Result = 0;
}

void TacComboBoxWnd::acWndProc(TMessage& Message) {
    // A destroyed hook or an unskinned control gets the edit hook's plain handling.
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::acWndProc(Message);
        return;
    }
    const UINT msg = Message.Msg;
    if (msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            case scmRemoveSkin:
                if (IsOwnManager(SkinData, Message.LParam)) {
                    // The list handle is read before the base handler runs. Afterwards the list
                    // loses its thick frame for a plain border and its scroll hook is removed.
                    // Commands from another manager break out to the base handler instead.
                    const HWND list = FListHandle;
                    TacEditWnd::acWndProc(Message);
                    if (list) {
                        const LONG style = GetWindowLongW(list, GWL_STYLE);
                        SetWindowLongW(list, GWL_STYLE, (style & ~WS_THICKFRAME) | WS_BORDER);
                        UnhookScrollWindow(list, true, true, ListSW);
                        ListSW.reset();
                        FListHandle = nullptr;
                    }
                    return;
                }
                break;
            case scmSkinChanged:
                // The list's brush is made again with the new skin's colour.
                listBrush_.reset();
                break;
            case scmMouseEnter:
            // The base handler updates the hover state first, so the button is redrawn in its new
            // state.
            case scmMouseLeave:
                TacEditWnd::acWndProc(Message);
                if (!Destroyed) RepaintButton();
                return;
            default: break;
        }
        TacEditWnd::acWndProc(Message);
        return;
    }
    switch (msg) {
        // Focus changes and button releases redraw the button at once, so its focused or open
        // state shows.
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_LBUTTONUP:
            TacEditWnd::acWndProc(Message);
            if (!Destroyed) RepaintButton();
            return;
        case WM_PAINT: PaintWindow(Message); return;
        // Swallowed: the paint covers the whole window from the cache, so erasing would only
        // flicker.
        case WM_ERASEBKGND: return;
        case WM_DRAWITEM:
            // The previous procedure draws the owner-drawn item, then a toolkit combo is repainted
            // in full.
            CallPrevWndProc(Message);
            Invalidate();
            return;
        case WM_NCCALCSIZE:
            TacEditWnd::acWndProc(Message);
            cxLeftEdge = 3;
            return;
        case WM_COMMAND:
        case kReflectedCommand:
            // A reflected command is always read. A plain WM_COMMAND is read only when style bit 0
            // is clear, which excludes CBS_SIMPLE (1) and CBS_DROPDOWNLIST (3). Both then fall
            // through to the base handler.
            if (msg == kReflectedCommand || (StyleOf(CtrlHandle) & 1) == 0) {
                switch (HIWORD(Message.WParam)) {
                    case CBN_CLOSEUP:
                        SkinData->BGChanged = true;
                        ComboDroppedDown = false;
                        RepaintButton();
                        break;
                    case CBN_DROPDOWN: ComboDroppedDown = true; break;
                    default: break;
                }
            }
            break;
        case WM_CTLCOLORLISTBOX: ListColors(Message); return;
        case WM_PRINT: PrintWindow(Message); return;
        // Toolkit hover messages set FMouseAbove and mark the background changed before the
        // repaint.
        case CM_MOUSEENTER:
        case CM_MOUSELEAVE:
            SkinData->FMouseAbove = msg == CM_MOUSEENTER;
            SkinData->BGChanged = true;
            TacEditWnd::acWndProc(Message);
            Invalidate();
            return;
        default: break;
    }
    TacEditWnd::acWndProc(Message);
}

// ---- TacComboListWnd ----------------------------------------------------------------

void TacComboListWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                             const std::wstring& SkinSection, bool Repaint) {
    TacEditWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    // WndRect is the list's screen rectangle at hook time, and WndSize its size.
    Showed = false;
    GetWindowRect(AHandle, &WndRect);
    WndSize = SIZE{Width(WndRect), Height(WndRect)};
}

void TacComboListWnd::CreateEx(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                               const std::wstring& SkinSection, bool Repaint, bool Simply) {
    // SimplyBox is set before Create runs. A drop-down list is then widened by one pixel with
    // SWP_FRAMECHANGED, so Windows sends WM_NCCALCSIZE, which this hook answers through the scroll
    // hook.
    SimplyBox = Simply;
    Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    if (!SimplyBox)
        SetWindowPos(
            AHandle, nullptr, 0, 0, WndSize.cx + 1, WndSize.cy,
            SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOCOPYBITS | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
}

TacComboListWnd::~TacComboListWnd() {
    // When the theme function is available and the window still exists, it is called with null
    // names on the list.
    if (SetWindowThemeProc && CtrlHandle && IsWindow(CtrlHandle)) SetWindowThemeProc(CtrlHandle, nullptr, nullptr);
}

void TacComboListWnd::PrepareListCache() {
    // A simple list prepares its cache through its own skin command. A drop-down list refreshes
    // its indexes and parameters, then gets a flat Color fill with a FrameColor frame at the
    // window's size.
    if (SimplyBox) {
        SendSkinCommand(CtrlHandle, scmPrepareCache);
        return;
    }
    SkinData->UpdateIndexes();
    SetSkinParams();
    const SIZE size = WindowSize(CtrlHandle);
    TBitmap* cache = SizedCache(SkinData, size.cx, size.cy);
    if (!cache) return;
    FillRect32(cache, RECT{0, 0, size.cx, size.cy}, ColorToRGB(Color));
    FrameWith(cache, static_cast<COLORREF>(ColorToRGB(FrameColor)));
    SkinData->BGChanged = false;
}

// Fills the gap between the bottom of a simple combo's list and the bottom of the combo window
// with the grandparent's background bitmap. It runs only when that background has kind 2 and a
// bitmap. Example: a combo spanning screen rows 100..200 with its list ending at 190 gives y 90
// and h 10.
void TacComboListWnd::PaintSimpleStrip() {
    const HWND combo = GetParent(CtrlHandle);
    const HWND parent = combo ? GetParent(combo) : nullptr;
    if (!parent) return;
    TBackgroundInfo info;
    GetBgInfoFromWindow(info, parent, false);
    if (info.Kind != 2 || !info.Bitmap) return;
    RECT list{}, box{};
    GetWindowRect(CtrlHandle, &list);
    GetWindowRect(combo, &box);
    POINT boxPos{box.left, box.top};
    ScreenToClient(parent, &boxPos);
    const int x = list.left - box.left, y = list.bottom - box.top;
    const int w = Width(list), h = box.bottom - list.bottom;
    if (w <= 0 || h <= 0) return;
    WindowFrameDc dc(combo);
    if (!dc.get()) return;
    BitBlt(dc.get(), x, y, w, h, info.Bitmap->Canvas()->Handle(), info.OffsetX + boxPos.x + x,
           info.OffsetY + boxPos.y + y, SRCCOPY);
}

void TacComboListWnd::acWndProc(TMessage& Message) {
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::acWndProc(Message);
        return;
    }
    const UINT msg = Message.Msg;
    switch (msg) {
        // These go straight to the previous procedure, bypassing the edit hook.
        case WM_ERASEBKGND:
        case WM_HSCROLL:
        case WM_VSCROLL: CallPrevWndProc(Message); return;
        case WM_NCCALCSIZE:
            Message.Result = ScrollWnd_NCCalcSize(this, CtrlHandle, Message.WParam, Message.LParam);
            return;
        case WM_NCPAINT: {
            // With DontRepaint set, the frame is left to the base handler.
            if (DontRepaint) break;
            GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
            PrepareListCache();
            if (!DlgMode) FillTransparentCorners(SkinData, 0, this);
            {
                WindowFrameDc dc(CtrlHandle);
                if (dc.get()) {
                    const SavedDcState saved(dc.get());
                    if (TBitmap* cache = SkinData->FCacheBmp.get())
                        BitBltBorder(dc.get(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0,
                                     2);
                    PaintScrollBars(this, CtrlHandle, dc.get());
                }
                // The frame is fully drawn here, so the default frame painting is skipped.
                Message.Result = 0;
            }
            if (SimplyBox) PaintSimpleStrip();
            return;
        }
        case WM_NCLBUTTONDOWN:
        // WParam is replaced by the hit-test result. Only scroll-bar hits reach the scroll hook;
        // other hits return with Result unchanged.
        case WM_NCLBUTTONDBLCLK: {
            const LRESULT hit = ScrollWnd_NCHitTest(this, CtrlHandle, 0, Message.LParam);
            Message.WParam = static_cast<WPARAM>(hit);
            if (hit == HTHSCROLL || hit == HTVSCROLL)
                Message.Result = ScrollWnd_NCLButtonDown(this, CtrlHandle, Message.WParam, Message.LParam);
            return;
        }
        case kListTrackStart:
        case kListTrackEnd:
            // Showed is true between the track start and end. The end also marks the background
            // changed, and WM_PRINT skips its skinned frame while Showed is set.
            Showed = msg == kListTrackStart;
            if (!Showed) SkinData->BGChanged = true;
            break;
        case WM_LBUTTONUP: {
            // The hit test takes screen coordinates, so the client-relative point is converted
            // first. A release over a non-client part goes to the scroll hook with the screen
            // point, and a simple list also gives up the mouse capture.
            POINT p{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            ClientToScreen(CtrlHandle, &p);
            const LPARAM screen = MAKELPARAM(p.x, p.y);
            const LRESULT hit = ScrollWnd_NCHitTest(this, CtrlHandle, 0, screen);
            if (hit != HTNOWHERE && hit != HTCLIENT) {
                Message.Result = ScrollWnd_LButtonUp(this, CtrlHandle, Message.WParam, screen);
                if (SimplyBox) ReleaseCapture();
            } else if (PressedPart == kPartNone) {
                // Nothing pressed: the scroll hook hands the message on.
                Message.Result = ScrollWnd_LButtonUp(this, CtrlHandle, Message.WParam, Message.LParam);
            } else if (KeepsCaptureOnRelease()) {
                // The scroll hook swallows a drop-down list's button-up.
                ScrollWnd_LButtonUp(this, CtrlHandle, Message.WParam, Message.LParam);
                CallPrevWndProc(Message);
            } else {
                // A simple list's button-up reaches the list once, through the scroll hook.
                Message.Result = ScrollWnd_LButtonUp(this, CtrlHandle, Message.WParam, Message.LParam);
            }
            return;
        }
        case WM_PRINT:
        case WM_PRINTCLIENT: {
            const HDC dc = reinterpret_cast<HDC>(Message.WParam);
            // Nothing is printed into a null DC or for a hidden list.
            if (!dc || !IsWindowVisible(CtrlHandle)) return;
            PrepareListCache();
            CallPrevWndProc(Message);
            // The skinned frame and scroll bars go over the printed image only for WM_PRINT, a
            // list with items, no pressed scroll part and no mouse tracking in progress.
            if (msg == WM_PRINT && SendMessageW(CtrlHandle, LB_GETCOUNT, 0, 0) > 0 && PressedPart == kPartNone &&
                !Showed) {
                if (TBitmap* cache = SkinData->FCacheBmp.get())
                    BitBltBorder(dc, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, 3);
                PaintScrollBars(this, CtrlHandle, dc);
            }
            return;
        }
        default: break;
    }
    TacEditWnd::acWndProc(Message);
    // After a move or resize, the skinned scroll bars are brought up to date.
    if (msg == WM_WINDOWPOSCHANGED && !Destroyed) RefreshScrollBars(this, true);
}

// ---- TacWWComboBoxWnd ---------------------------------------------------------------

void TacWWComboBoxWnd::Create(TWinControl* aCtrl, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                              const std::wstring& SkinSection, bool Repaint) {
    // The previous list-box state is dropped before the base Create. The button shows for
    // csDropDown and csDropDownList combos, and always for other controls.
    ListBox = nullptr;
    ListBoxSkinData.reset();
    if (auto* combo = dynamic_cast<TCustomComboBox*>(aCtrl))
        FShowButton = combo->Style() == csDropDown || combo->Style() == csDropDownList;
    else
        FShowButton = true;
    TacComboBoxWnd::Create(aCtrl->Handle(), ASkinData, ASkinManager, SkinSection, Repaint);
}

TacWWComboBoxWnd::~TacWWComboBoxWnd() {
    // The list box's hook reads its skin data: it goes first.
    ListBoxSW.reset();
    ListBoxSkinData.reset();
}

// Width comes from FShowButton, not from the window style.
RECT TacWWComboBoxWnd::ButtonRect() { return ButtonRectOfWidth(FShowButton ? GetSystemMetrics(SM_CXVSCROLL) : 0); }

void TacWWComboBoxWnd::acWndProc(TMessage& Message) {
    // List colours go to the previous procedure alone, bypassing ListColors and its list hook.
    if (Message.Msg == WM_CTLCOLORLISTBOX) {
        CallPrevWndProc(Message);
        return;
    }
    TacComboBoxWnd::acWndProc(Message);
    // Only a child-creation notification, after base handling, leads to the list-box scan.
    if (Message.Msg != WM_PARENTNOTIFY || LOWORD(Message.WParam) != WM_CREATE || Destroyed || !SkinData) return;
    auto* owner = dynamic_cast<TWinControl*>(SkinData->FOwnerControl);
    if (!owner) return;
    // Every toolkit list-box child is hooked with an "EDIT" section. New skin data is made only
    // for a different child or when none exists, and the old hook is dropped first since it reads
    // that data. UpdateEditHook then runs for each one found.
    for (int i = 0; i < owner->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(owner->Controls(i));
        if (!child || !IsToolkitListBox(child)) continue;
        if (child != ListBox || !ListBoxSkinData) {
            ListBoxSW.reset();
            ListBox = child;
            ListBoxSkinData = std::make_unique<TsCommonData>(child, true);
            ListBoxSkinData->SetSkinSection(L"EDIT");
        }
        UpdateEditHook(ListBoxSkinData.get(), ListBoxSW);
    }
}

// Builds the hook and runs the control-based Create, which reads the window handle from the
// control; the caller receives ownership.
THookOwner<TacWWComboBoxWnd> MakeWWComboHook(TWinControl* aCtrl, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                                             const std::wstring& SkinSection, bool Repaint) {
    THookOwner<TacWWComboBoxWnd> hook(new TacWWComboBoxWnd());
    hook->Create(aCtrl, ASkinData, ASkinManager, SkinSection, Repaint);
    return hook;
}
