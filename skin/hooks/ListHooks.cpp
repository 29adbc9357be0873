// The list view, grid and tree view hooks.
#include "skin/hooks/ListHooks.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "imaging/ColorAdjustment.h"
#include "imaging/SkinCommands.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "toolkit/core/Application.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/core/Subclass.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Canvas.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/graphics/ImageList.h"
#include "toolkit/windows/WinControl.h"

namespace {

// The property under which a list view hook subclasses its header.
constexpr wchar_t kHeaderHookProp[] = L"ACSBSCHDR";
// Header items of a header painted as an empty button.
constexpr int kEmptyColumn = -2;
// Caption layout for header columns: one line, centred vertically, tabs expanded, and cut short
// with an ellipsis when wider than its rectangle.
constexpr UINT kColumnTextFlags = DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_END_ELLIPSIS;

// Skin commands carry the sending skin manager in lParam. Only a command from the manager of this
// hook's own skin data counts, and null data never matches.
bool IsOwnManager(const TsCommonData* data, LPARAM lParam) {
    return data && lParam == reinterpret_cast<LPARAM>(data->SkinManager());
}

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

// The class name goes into a zeroed 96-character buffer, so a failed call yields an empty string
// and a longer name comes back truncated.
std::wstring ClassNameOf(HWND wnd) {
    wchar_t buffer[96] = {};
    GetClassNameW(wnd, buffer, 96);
    return buffer;
}

// A published "Color" property takes precedence over the control's plain Color(), so a descendant
// that republishes it is read through the property.
TColor ReadOwnerColor(const TControl* control) {
    return PropExists(control, L"Color") ? static_cast<TColor>(ReadOrdProp(control, L"Color")) : control->Color();
}

bool OwnerDestroying(const TControl* control) { return control->HasState(csDestroying); }

// Matches exact class names only, so descendants with other names are not recognised. A null
// control never matches.
bool ClassNameIn(const TControl* control, std::initializer_list<const wchar_t*> names) {
    if (!control) return false;
    const std::wstring name = control->ClassName();
    for (const wchar_t* n : names)
        if (name == n) return true;
    return false;
}

// A printing context moved to the client area's origin inside the hook's
// frame and clipped to the client less the skinned bars.
void ClipPrintToClient(TacScrollWnd* hook, HDC dc) {
    // The edge width shifts the origin on both axes. Example: cxLeftEdge 2, a 200x100 window and a
    // visible 17-pixel vertical bar clip the context to 0,0 to 179,96.
    POINT org{};
    GetWindowOrgEx(dc, &org);
    SetWindowOrgEx(dc, org.x - hook->cxLeftEdge, org.y - hook->cxLeftEdge, nullptr);
    const int vbar =
        hook->sBarVert && hook->sBarVert->fScrollVisible ? ScrollBarMetric(hook->sBarVert.get(), true, true) : 0;
    const int hbar =
        hook->sBarHorz && hook->sBarHorz->fScrollVisible ? ScrollBarMetric(hook->sBarHorz.get(), true, true) : 0;
    RECT wr{};
    GetWindowRect(hook->CtrlHandle, &wr);
    IntersectClipRect(dc, 0, 0, RectWidth(wr) - 2 * hook->cxLeftEdge - vbar,
                      RectHeight(wr) - 2 * hook->cxLeftEdge - hbar);
}

}  // namespace

// List views, tree views and grids are recognised only by these exact toolkit class names.
bool IsToolkitListView(const TControl* Control) { return ClassNameIn(Control, {L"TCustomListView", L"TListView"}); }
bool IsToolkitTreeView(const TControl* Control) { return ClassNameIn(Control, {L"TCustomTreeView", L"TTreeView"}); }
bool IsToolkitGrid(const TControl* Control) {
    return ClassNameIn(Control, {L"TCustomGrid", L"TDrawGrid", L"TStringGrid", L"TCustomDrawGrid"});
}

// ---- TacListViewWnd -------------------------------------------------------------------

TacListViewWnd::~TacListViewWnd() { UnhookHeader(); }

// Hover and pressed columns start at -1 (none). headerProcMade_ allows HookHeader again after a
// RestoreStdParams had barred it.
void TacListViewWnd::Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager,
                            const std::wstring& SkinSection, bool Repaint) {
    HoverColIndex = -1;
    FPressedColumn = -1;
    headerProcMade_ = true;
    TacEditWnd::Create(AHandle, ASkinData, ASkinManager, SkinSection, Repaint);
    // A header that does not exist yet, for example before a switch to report view, is hooked
    // later when WM_PARENTNOTIFY reports its creation.
    if (!AHandle) return;
    if (!FhWndHeader)
        if (HWND header = FindWindowExW(AHandle, nullptr, L"SysHeader32", nullptr)) HookHeader(header);
}

// Refuses a null header, a hook that RestoreStdParams has barred, or a second hook. The previous
// procedure is read before attaching, so FhDefHeaderProc holds the one the subclass replaces.
void TacListViewWnd::HookHeader(HWND Header) {
    if (!Header || !headerProcMade_ || FhWndHeader) return;
    FhDefHeaderProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Header, GWLP_WNDPROC));
    // The subclass procedure finds the hook through the window property on every message and
    // passes the message on when the property is gone. The detach callback clears all three header
    // fields, so no stale handle is kept.
    const bool attached = AttachSubclass(
        Header, kHeaderHookProp, this,
        [](HWND wnd, TMessage& msg) {
            if (auto* hook = static_cast<TacListViewWnd*>(GetPropW(wnd, kHeaderHookProp)))
                hook->HeaderWndProc(msg);
            else
                CallPrevious(wnd, msg);
        },
        [this](void*) {
            FhWndHeader = nullptr;
            FhDefHeaderProc = nullptr;
            FhHeaderProc = nullptr;
        });
    if (!attached) {
        FhDefHeaderProc = nullptr;
        return;
    }
    FhWndHeader = Header;
    // Records the procedure that is installed once the subclass is in place.
    FhHeaderProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Header, GWLP_WNDPROC));
}

// Detaches only while the header is still subclassed under this hook's property, but always
// forgets the handle. The destructor, RestoreStdParams and a second header creation all call it.
void TacListViewWnd::UnhookHeader() {
    if (FhWndHeader && IsSubclassed(FhWndHeader, kHeaderHookProp)) DetachSubclass(FhWndHeader, kHeaderHookProp);
    FhWndHeader = nullptr;
    FhDefHeaderProc = nullptr;
}

void TacListViewWnd::SaveStdParams() {
    TacEditWnd::SaveStdParams();
    if (!CtrlHandle) return;
    // The window's colours are kept apart: written over StdColor and
    // StdFontColor they would become the toolkit control's colours when the
    // skin goes (a text colour of CLR_DEFAULT read as a TColor is
    // clScrollBar).
    stdBkColor_ = static_cast<COLORREF>(SendMessageW(CtrlHandle, LVM_GETBKCOLOR, 0, 0));
    stdTextBkColor_ = static_cast<COLORREF>(SendMessageW(CtrlHandle, LVM_GETTEXTBKCOLOR, 0, 0));
    // Set only when a window existed to read the colours from, so RestoreStdParams never writes
    // unread values.
    stdSaved_ = true;
}

void TacListViewWnd::RestoreStdParams() {
    if (CtrlHandle && IsWindow(CtrlHandle)) {
        // The text colour goes back to clWindowText rather than to a saved value.
        SendMessageW(CtrlHandle, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(clWindowText)));
        // The list view's own background colours back (a foreign list view
        // has no owner control to keep them).
        if (stdSaved_) {
            SendMessageW(CtrlHandle, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(stdBkColor_));
            SendMessageW(CtrlHandle, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(stdTextBkColor_));
        }
    }
    // After this, HookHeader refuses headers until the next Create sets headerProcMade_ again. The
    // base restore runs last.
    UnhookHeader();
    FhHeaderProc = nullptr;
    headerProcMade_ = false;
    TacEditWnd::RestoreStdParams();
}

void TacListViewWnd::SetSkinParams() {
    TacEditWnd::SetSkinParams();
    if (!CtrlHandle || Destroyed) return;
    // In dialog mode the system window colours are used instead of the section's.
    if (DlgMode) {
        SendMessageW(CtrlHandle, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(clWindow)));
        SendMessageW(CtrlHandle, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(clWindow)));
        SendMessageW(CtrlHandle, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(clWindowText)));
        return;
    }
    // Colours come from the default manager's section at this hook's skin index. Nothing changes
    // when there is no default manager or the index is invalid.
    TsSkinManager* manager = DefaultSkinManager;
    if (!manager || !SkinData || !manager->IsValidSkinIndex(SkinData->SkinIndex)) return;
    const TsGeneralData& section = manager->gd[static_cast<size_t>(SkinData->SkinIndex)];
    SendMessageW(CtrlHandle, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(section.Color)));
    SendMessageW(CtrlHandle, LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(section.Color)));
    SendMessageW(CtrlHandle, LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(ColorToRGB(section.FontColor.Color)));
}

TViewStyle TacListViewWnd::ViewStyle() const {
    const TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    // The published value is clamped into vsIcon..vsReport, so an out-of-range ordinal still gives
    // a valid style.
    if (owner && PropExists(owner, L"ViewStyle"))
        return static_cast<TViewStyle>(std::clamp<int64_t>(ReadOrdProp(owner, L"ViewStyle"), vsIcon, vsReport));
    // Without the property, the window's own view is asked. List, tile and any unknown view all
    // map to vsList.
    switch (SendMessageW(CtrlHandle, LVM_GETVIEW, 0, 0)) {
        case LV_VIEW_ICON: return vsIcon;
        case LV_VIEW_DETAILS: return vsReport;
        case LV_VIEW_SMALLICON: return vsSmallIcon;
        default: return vsList;
    }
}

// Returns 0 when there is no owner control or window, so a foreign list view always reports 0.
int TacListViewWnd::AllColWidth() const {
    const TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    if (!owner || !CtrlHandle) return 0;
    // The column count comes from the published ColumnCount, else from the hooked header's item
    // count, else stays 0.
    int64_t count = 0;
    if (PropExists(owner, L"ColumnCount"))
        count = ReadOrdProp(owner, L"ColumnCount");
    else if (FhWndHeader)
        count = SendMessageW(FhWndHeader, HDM_GETITEMCOUNT, 0, 0);
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        const int w = static_cast<int>(SendMessageW(CtrlHandle, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0));
        // The first width of magnitude above 999999 ends the sum, leaving that column and all
        // later ones out.
        if (std::abs(w) > 999999) break;
        sum += w;
    }
    return sum;
}

// Index is a display position. With HDS_DRAGDROP, columns can be reordered, so the position is
// mapped to an item through the order array. Example: order {2,0,1} and Index 0 give the rectangle
// of item 2.
RECT TacListViewWnd::GetHeaderColumnRect(int Index) const {
    RECT r{};
    if (!FhWndHeader) return r;
    int item = Index;
    if (GetWindowLongPtrW(FhWndHeader, GWL_STYLE) & HDS_DRAGDROP) {
        const int n = static_cast<int>(SendMessageW(FhWndHeader, HDM_GETITEMCOUNT, 0, 0));
        if (n > 0) {
            std::vector<int> order(static_cast<size_t>(n));
            if (SendMessageW(FhWndHeader, HDM_GETORDERARRAY, static_cast<WPARAM>(n),
                             reinterpret_cast<LPARAM>(order.data())) &&
                Index >= 0 && Index < n)
                item = order[static_cast<size_t>(Index)];
        }
    }
    // For an out-of-range item the request fails and the zeroed rectangle is returned.
    SendMessageW(FhWndHeader, HDM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    return r;
}

// P is in screen coordinates, as WM_NCHITTEST delivers it. It returns the display position of the
// column under it, or kEmptyColumn when there is none or no header.
int TacListViewWnd::HeaderColumnAtPoint(POINT P) const {
    if (!FhWndHeader) return kEmptyColumn;
    RECT wr{};
    GetWindowRect(FhWndHeader, &wr);
    const POINT local{P.x - wr.left, P.y - wr.top};
    const int n = static_cast<int>(SendMessageW(FhWndHeader, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        const RECT r = GetHeaderColumnRect(i);
        if (PtInRect(&r, local)) return i;
    }
    return kEmptyColumn;
}

// Only report view has a visible header. BeginPaint validates the header's update region, but the
// painting goes to DC, or per column to the header's window DC when DC is 0.
void TacListViewWnd::PaintHeader(HDC DC) {
    if (!FhWndHeader || ViewStyle() != vsReport) return;
    PAINTSTRUCT ps{};
    BeginPaint(FhWndHeader, &ps);
    const int n = static_cast<int>(SendMessageW(FhWndHeader, HDM_GETITEMCOUNT, 0, 0));
    int right = 0;
    // With no items, ListLineHeight takes the height of position 0's rectangle, which is empty
    // when the request fails.
    if (n <= 0) {
        ListLineHeight = RectHeight(GetHeaderColumnRect(0));
    } else {
        for (int i = 0; i < n; ++i) {
            const RECT r = GetHeaderColumnRect(i);
            if (IsRectEmpty(&r)) continue;
            ListLineHeight = RectHeight(r);
            // Hover and pressed states are item indices, so each display position is turned back
            // into its item before painting. This keeps captions and highlights on the column that
            // is shown there.
            ColumnSkinPaint(r, static_cast<int>(SendMessageW(FhWndHeader, HDM_ORDERTOINDEX, static_cast<WPARAM>(i), 0)),
                            DC);
            right = std::max<int>(right, r.right);
        }
    }
    // The area right of the last column is painted as an empty button. Because WM_NCHITTEST can
    // store kEmptyColumn as the hover index, that area also shows the hot state.
    RECT client{};
    GetClientRect(FhWndHeader, &client);
    const RECT rest{right, 0, client.right, client.bottom};
    if (!IsRectEmpty(&rest)) ColumnSkinPaint(rest, kEmptyColumn, DC);
    EndPaint(FhWndHeader, &ps);
}

void TacListViewWnd::ColumnSkinPaint(const RECT& ControlRect, int cIndex, HDC DC) {
    const int w = RectWidth(ControlRect), h = RectHeight(ControlRect);
    if (w <= 0 || h <= 0) return;
    TBitmap work(w, h, pf32bit);
    // 2 = pressed, 1 = hot, 0 = normal. While any column is pressed, hover is ignored. Example:
    // pressed 3 and hover 1 paint column 3 pressed and column 1 normal.
    const int state = FPressedColumn >= 0 ? (cIndex == FPressedColumn ? 2 : 0) : (cIndex == HoverColIndex ? 1 : 0);
    const TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    // The owner's colour, or clWindow, is the fill passed to the section painter. Its returned
    // section index later picks the caption colours.
    const TColor fill = owner ? ReadOwnerColor(owner) : clWindow;
    const int index =
        PaintNamedSection(&work, L"COLHEADER", L"BUTTON", state, nullptr, RECT{0, 0, w, h}, ColorToRGB(fill));

    TCanvas* canvas = work.Canvas();
    // A copy of the list view's font: the canvas frees the fonts it holds.
    if (const auto font = reinterpret_cast<HFONT>(SendMessageW(CtrlHandle, WM_GETFONT, 0, 0))) {
        LOGFONTW lf{};
        if (GetObjectW(font, sizeof(lf), &lf) == sizeof(lf)) canvas->Font()->SetLogFont(lf);
    }
    canvas->Brush()->SetStyle(bsClear);
    // The caption rectangle is inset 4 pixels on each side and 1 pixel top and bottom.
    RECT text{4, 1, w - 4, h - 1};

    // Only real columns get a caption, image and sort arrow. The empty area gets the bare button.
    if (cIndex >= 0 && FhWndHeader) {
        wchar_t buffer[129] = {};
        HDITEMW item{};
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_BITMAP | HDI_IMAGE;
        item.pszText = buffer;
        // The buffer is one longer than cchTextMax and starts zeroed, so the caption is always
        // terminated.
        item.cchTextMax = 128;
        if (SendMessageW(FhWndHeader, HDM_GETITEMW, static_cast<WPARAM>(cIndex), reinterpret_cast<LPARAM>(&item))) {
            TCustomImageList* images = nullptr;
            // Column images come from the owner's published SmallImages and are drawn only for
            // items flagged HDF_IMAGE or HDF_OWNERDRAW.
            if (owner && PropExists(owner, L"SmallImages"))
                images = dynamic_cast<TCustomImageList*>(ReadObjectProp(owner, L"SmallImages"));
            const bool withImage = images && (item.fmt & (HDF_IMAGE | HDF_OWNERDRAW));
            const int imageOffset = withImage ? images->Width() + 4 : 0;

            TsSkinManager* manager = DefaultSkinManager;
            // HDF_SORTDOWN wins over HDF_SORTUP. An invalid mask index means no arrow is drawn and
            // no room is kept for one.
            int arrowMask = -1;
            if (manager && (item.fmt & HDF_SORTDOWN))
                arrowMask = manager->ConstData.MaskArrowBottom;
            else if (manager && (item.fmt & HDF_SORTUP))
                arrowMask = manager->ConstData.MaskArrowTop;
            const TsMaskData* arrow =
                manager && manager->IsValidImgIndex(arrowMask) ? &manager->ma[static_cast<size_t>(arrowMask)] : nullptr;
            const int arrowWidth = arrow ? MaskStateWidth(*arrow) + 6 : 0;

            const std::wstring caption = buffer;
            SIZE extent{};
            GetTextExtentPoint32W(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &extent);
            // The caption's measured width plus 5. Example, centred: w=100 gives a 92-wide text
            // area. With textWidth 40, arrow 16 and no image, left=(92-56)/2+4=22 and right=62.
            const int textWidth = extent.cx + 5;
            // Right-justified captions end just before the arrow's space. Left-justified ones
            // start after the image's space.
            switch (item.fmt & HDF_JUSTIFYMASK) {
                case HDF_RIGHT:
                    text.right -= arrowWidth;
                    text.left = text.right - textWidth;
                    break;
                case HDF_CENTER:
                    text.left =
                        (RectWidth(text) - (textWidth + arrowWidth + imageOffset)) / 2 + text.left + imageOffset;
                    text.right = text.left + textWidth;
                    break;
                default:
                    text.left += imageOffset;
                    text.right = text.left + textWidth;
                    break;
            }
            // The arrow sits 6 pixels right of the caption. The work bitmap serves as its own
            // background cache.
            if (arrow) {
                TCacheInfo self;
                self.Bmp = &work;
                self.Ready = true;
                const int arrowHeight = MaskStateHeight(*arrow);
                // The state is clamped to the glyph's image count, so a one-image arrow uses image
                // 0 when hot or pressed.
                const int states = std::max(arrow->ImageCount, 1);
                PaintMaskGlyph(&work, POINT{text.right + 6, (h - arrowHeight) / 2}, std::min(state, states - 1), 0,
                               *arrow, self);
            }
            // When pressed, the caption and the image both move down by one pixel, and the caption
            // also moves right by one.
            if (state == 2) OffsetRect(&text, 1, 1);
            WriteSectionTextCompat(canvas, caption, true, text, kColumnTextFlags, index, state != 0 ? 1 : 0, nullptr);
            // The image is drawn in the space kept left of the caption, greyed when the list view
            // is disabled.
            if (withImage && item.iImage >= 0) {
                const bool enabled = IsWindowEnabled(CtrlHandle) != FALSE;
                images->Draw(canvas, text.left - imageOffset, (h - images->Height()) / 2 + (state == 2 ? 1 : 0),
                             item.iImage, enabled);
            }
        }
    }

    // The finished button is copied either to the given context or straight to the header's
    // window.
    if (DC) {
        BitBlt(DC, ControlRect.left, ControlRect.top, w, h, canvas->Handle(), 0, 0, SRCCOPY);
    } else if (FhWndHeader) {
        const WindowDc dc(FhWndHeader);
        BitBlt(dc.get(), ControlRect.left, ControlRect.top, w, h, canvas->Handle(), 0, 0, SRCCOPY);
    }
}

void TacListViewWnd::HeaderWndProc(TMessage& Message) {
    // The handle is copied first because WM_NCDESTROY clears FhWndHeader while passOn still needs
    // it.
    const HWND header = FhWndHeader;
    const auto passOn = [&] {
        if (header) CallPrevious(header, Message);
    };
    try {
        // Outside report view the header is left entirely to its previous procedure. Exceptions go
        // to the application handler instead of leaving the window procedure.
        if (ViewStyle() != vsReport) {
            passOn();
            return;
        }
        switch (Message.Msg) {
            // The hook paints the whole header itself and never lets the previous procedure paint.
            // Erasing is reported as done because every pixel gets painted anyway.
            case WM_PAINT:
                PaintHeader(0);
                Message.Result = 0;
                return;
            case WM_ERASEBKGND: Message.Result = 1; return;
            // Each header move repaints the list view's frame while the list view is visible.
            case WM_WINDOWPOSCHANGING:
                if (IsWindowVisible(CtrlHandle)) SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
                passOn();
                return;
            // The message goes on first, then the handle is forgotten so nothing is sent to a
            // destroyed header.
            case WM_NCDESTROY:
                passOn();
                FhWndHeader = nullptr;
                FhDefHeaderProc = nullptr;
                return;
            // The previous procedure supplies the hit-test result. The hover index is then tracked
            // by position, turned into an item index, and the header is repainted only when it
            // changes.
            case WM_NCHITTEST: {
                passOn();
                const int c = HeaderColumnAtPoint(POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
                const int index =
                    c >= 0 ? static_cast<int>(SendMessageW(header, HDM_ORDERTOINDEX, static_cast<WPARAM>(c), 0)) : c;
                if (index != HoverColIndex) {
                    HoverColIndex = index;
                    PaintHeader(0);
                }
                return;
            }
            case WM_LBUTTONUP:
                FPressedColumn = -1;
                passOn();
                return;
            default: break;
        }
        passOn();
        // After default handling of a press, a press on a divider (a resize) marks no column
        // pressed. Otherwise the hit item shows pressed until WM_LBUTTONUP.
        if (Message.Msg == WM_LBUTTONDOWN && FhWndHeader) {
            FFlag = true;
            HDHITTESTINFO hit{};
            hit.pt = POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            const int item =
                static_cast<int>(SendMessageW(FhWndHeader, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
            FPressedColumn = (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) ? -1 : item;
            RedrawWindow(FhWndHeader, nullptr, nullptr, RDW_INVALIDATE);
        }
    } catch (...) {
        ApplicationHandleException(nullptr);
    }
}

void TacListViewWnd::ThumbScroll(TMessage& Message, bool Vertical) {
    // The position is taken from lParam when nonzero, else from the 16-bit thumb position in
    // wParam.
    const int p = Message.LParam != 0 ? static_cast<int>(Message.LParam) : static_cast<int>(HIWORD(Message.WParam));
    if (Vertical && p == LastThumbPos) return;
    int delta = p - LastThumbPos;
    // Report view scrolls by pixels (whole items): a position step is an
    // item's height. List view scrolls its horizontal bar by columns, which
    // LVM_SCROLL counts itself: a step moves one item's width as it is.
    if (Vertical && ViewStyle() == vsReport) {
        RECT item{};
        item.left = LVIR_BOUNDS;
        if (SendMessageW(CtrlHandle, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item))) delta *= RectHeight(item);
    }
    // LVM_SCROLL takes the vertical amount in lParam and the horizontal one in wParam. Example,
    // report view: from 10 to 13 with 18-pixel items scrolls 54 pixels.
    if (Vertical)
        SendMessageW(CtrlHandle, LVM_SCROLL, 0, delta);
    else
        SendMessageW(CtrlHandle, LVM_SCROLL, static_cast<WPARAM>(delta), 0);
}

// Unskinned windows go straight to the edit hook. Skin commands are handled before any window
// message.
void TacListViewWnd::acWndProc(TMessage& Message) {
    if (!SkinData || !SkinData->Skinned()) {
        TacEditWnd::acWndProc(Message);
        return;
    }
    const UINT msg = Message.Msg;
    if (msg == SM_SKINCMD) {
        switch (HIWORD(Message.WParam)) {
            // A refresh from this hook's own manager also repaints the header, through a synthetic
            // WM_PAINT to HeaderWndProc. A refresh from another manager only reaches the base.
            case scmRefresh:
                if (IsOwnManager(SkinData, Message.LParam)) {
                    TacEditWnd::acWndProc(Message);
                    if (FhWndHeader && !Destroyed) {
                        TMessage paint{};
                        paint.Msg = WM_PAINT;
                        HeaderWndProc(paint);
                    }
                    return;
                }
                break;
            // Writes the skin index into the int that lParam points to, if there is one.
            case scmGetSkinIndex:
                if (Message.LParam) *reinterpret_cast<int*>(Message.LParam) = SkinData->SkinIndex;
                return;
            case scmBeginScroll: Message.Result = 1; return;
            default: break;
        }
        TacEditWnd::acWndProc(Message);
        return;
    }
    switch (msg) {
        // The list view's colours are reapplied before each paint.
        case WM_PAINT:
            SetSkinParams();
            TacEditWnd::acWndProc(Message);
            return;
        // Moving over the list body clears any header hover or press and repaints the header.
        case WM_NCHITTEST:
            if (HoverColIndex != -1 || FPressedColumn != -1) {
                HoverColIndex = FPressedColumn = -1;
                PaintHeader(0);
            }
            TacEditWnd::acWndProc(Message);
            return;
        case WM_NCPAINT:
            Message.Result = 0;
            TacEditWnd::acWndProc(Message);
            return;
        // Thumb tracking scrolls through LVM_SCROLL. All other horizontal scroll codes go to the
        // previous procedure, bypassing the edit hook.
        case WM_HSCROLL:
            if (LOWORD(Message.WParam) == SB_THUMBTRACK)
                ThumbScroll(Message, false);
            else
                CallPrevWndProc(Message);
            return;
        case WM_VSCROLL:
            if (LOWORD(Message.WParam) == SB_THUMBTRACK) {
                ThumbScroll(Message, true);
            } else {
                // lParam of a scroll message names a scroll-bar control. Zeroing it makes the list
                // view treat the message as coming from its own standard bar.
                Message.LParam = 0;
                CallPrevWndProc(Message);
            }
            return;
        default: break;
    }
    TacEditWnd::acWndProc(Message);
    if (Destroyed) return;
    // These run after the base has handled the message, and only while the hook is not destroyed.
    switch (msg) {
        case WM_STYLECHANGED:
        case LVM_ARRANGE:
        case LVM_INSERTITEMA:
            if (!SkinData->Updating()) RefreshScrollBars(this, true);
            break;
        case WM_LBUTTONUP: ReleaseCapture(); break;
        // A header made later is hooked here. If one is already hooked, this notification only
        // unhooks it and leaves the new one unhooked.
        case WM_PARENTNOTIFY:
            if (LOWORD(Message.WParam) == WM_CREATE) {
                const auto child = reinterpret_cast<HWND>(Message.LParam);
                if (child && ClassNameOf(child) == L"SysHeader32") {
                    if (FhWndHeader)
                        UnhookHeader();
                    else
                        HookHeader(child);
                }
            }
            break;
        case WM_PRINT:
            // In report view, the header is painted into the print context after the body, clipped
            // to the same client area. The DC state is restored when saved goes out of scope.
            if (Message.WParam && ViewStyle() == vsReport) {
                const auto dc = reinterpret_cast<HDC>(Message.WParam);
                const SavedDcState saved(dc);
                ClipPrintToClient(this, dc);
                PaintHeader(dc);
            }
            break;
        default: break;
    }
}

// ---- TacGridWnd ------------------------------------------------------------------------

namespace {

constexpr TColor kClDefault = static_cast<TColor>(0x1FFFFFFF);

// Gives 0 when the property is missing or is not a font. Otherwise gives the font's colour as RGB.
TColor FontColorOf(const TPersistent* control, const wchar_t* name) {
    if (!control || !PropExists(control, name)) return 0;
    auto* font = dynamic_cast<TFont*>(ReadObjectProp(control, name));
    return font ? ColorToRGB(font->Color()) : 0;
}

// Does nothing when the property is missing or is not a font.
void SetFontColor(TPersistent* control, const wchar_t* name, TColor color) {
    if (!control || !PropExists(control, name)) return;
    if (auto* font = dynamic_cast<TFont*>(ReadObjectProp(control, name))) font->SetColor(color);
}

TPersistent* ControlLookOf(const TPersistent* control) {
    return control && PropExists(control, L"ControlLook") ? ReadPersistentProp(control, L"ControlLook") : nullptr;
}

// A colour of the "ControlLook" object; clDefault counts as clBtnFace.
TColor LookColorRGB(const TPersistent* look, const wchar_t* name) {
    if (!look || !PropExists(look, name)) return 0;
    auto c = static_cast<TColor>(ReadOrdProp(look, name));
    if (c == kClDefault) c = clBtnFace;
    return ColorToRGB(c);
}

// The other library's grid that scrolls itself at the end of a drag.
constexpr wchar_t kSelfScrollingGrid[] = L"TwwDBGrid";

}  // namespace

// Every grid colour is saved as RGB. Properties the grid does not publish are read through
// GetColorPropRGB like the rest.
void TacGridWnd::SaveStdParams() {
    TacEditWnd::SaveStdParams();
    TControl* grid = SkinData ? SkinData->FOwnerControl : nullptr;
    if (!grid) return;
    FixedColor = GetColorPropRGB(grid, L"FixedColor");
    if (IsToolkitGrid(grid)) {
        if (PropExists(grid, L"DrawingStyle"))
            DrawingStyle = static_cast<TGridDrawingStyle>(ReadOrdProp(grid, L"DrawingStyle"));
        // A grid that also has a "ControlLook" gets these two gradient values overwritten by the
        // look's. Those look values are then what RestoreStdParams writes back to both places.
        FixedGradientFrom = GetColorPropRGB(grid, L"GradientStartColor");
        FixedGradientTo = GetColorPropRGB(grid, L"GradientEndColor");
    }
    if (PropExists(grid, L"TitleFont")) TitleFontColor = FontColorOf(grid, L"TitleFont");
    // With a "ControlLook", the "FixedFont" colour replaces the "TitleFont" one, and a single
    // TitleFontColor is restored to both fonts.
    if (TPersistent* look = ControlLookOf(grid)) {
        if (PropExists(grid, L"FixedFont")) TitleFontColor = FontColorOf(grid, L"FixedFont");
        GridFixedLineColor = GetColorPropRGB(grid, L"GridFixedLineColor");
        GridLineColor = GetColorPropRGB(grid, L"GridLineColor");
        FixedGradientFrom = LookColorRGB(look, L"FixedGradientFrom");
        FixedGradientTo = LookColorRGB(look, L"FixedGradientTo");
        FixedGradientMirrorFrom = LookColorRGB(look, L"FixedGradientMirrorFrom");
        FixedGradientMirrorTo = LookColorRGB(look, L"FixedGradientMirrorTo");
        SelectionColor = GetColorPropRGB(grid, L"SelectionColor");
        SelectionTextColor = GetColorPropRGB(grid, L"SelectionTextColor");
    }
    FooterColor = GetColorPropRGB(grid, L"FooterColor");
    FooterCellColor = GetColorPropRGB(grid, L"FooterCellColor");
    TitleColor = GetColorPropRGB(grid, L"TitleColor");
    IndColor = GetColorPropRGB(grid, L"IndicatorIconColor");
}

void TacGridWnd::RestoreStdParams() {
    TacEditWnd::RestoreStdParams();
    TControl* grid = SkinData ? SkinData->FOwnerControl : nullptr;
    // Nothing is written back to a grid that is being destroyed. Properties the grid lacks are
    // skipped.
    if (!grid || OwnerDestroying(grid)) return;
    SetPropIfExists(grid, L"FixedColor", FixedColor);
    if (IsToolkitGrid(grid)) {
        SetPropIfExists(grid, L"DrawingStyle", DrawingStyle);
        SetPropIfExists(grid, L"GradientStartColor", FixedGradientFrom);
        SetPropIfExists(grid, L"GradientEndColor", FixedGradientTo);
    }
    SetFontColor(grid, L"TitleFont", TitleFontColor);
    SetFontColor(grid, L"FixedFont", TitleFontColor);
    // The "ControlLook" colours were saved only when the grid has one: a
    // grid without keeps its own.
    if (TPersistent* look = ControlLookOf(grid)) {
        SetPropIfExists(grid, L"GridFixedLineColor", GridFixedLineColor);
        SetPropIfExists(grid, L"GridLineColor", GridLineColor);
        SetPropIfExists(look, L"FixedGradientFrom", FixedGradientFrom);
        SetPropIfExists(look, L"FixedGradientTo", FixedGradientTo);
        SetPropIfExists(look, L"FixedGradientMirrorFrom", FixedGradientMirrorFrom);
        SetPropIfExists(look, L"FixedGradientMirrorTo", FixedGradientMirrorTo);
        SetPropIfExists(grid, L"SelectionColor", SelectionColor);
        SetPropIfExists(grid, L"SelectionTextColor", SelectionTextColor);
    }
    SetPropIfExists(grid, L"FooterColor", FooterColor);
    SetPropIfExists(grid, L"FooterCellColor", FooterCellColor);
    SetPropIfExists(grid, L"TitleColor", TitleColor);
    SetPropIfExists(grid, L"IndicatorIconColor", IndColor);
}

// g is the skin's global colour and e its active edit colour. The fixed cells take g, and
// gradients run from an even mix of g and e down to g.
void TacGridWnd::SetSkinParams() {
    TacEditWnd::SetSkinParams();
    if (Destroyed) return;
    TControl* grid = SkinData ? SkinData->FOwnerControl : nullptr;
    TsSkinManager* manager = SkinData ? SkinData->SkinManager() : nullptr;
    if (!grid || !manager) return;
    // Grid line colours come from the default manager when one exists, else from this grid's
    // manager.
    TsSkinManager* defaults = DefaultSkinManager ? DefaultSkinManager : manager;
    const TColor g = manager->GetGlobalColor();
    const TColor e = manager->GetActiveEditColor();
    SetPropIfExists(grid, L"FixedColor", g);
    if (IsToolkitGrid(grid)) {
        // A classic grid keeps its drawing style. Any other style is switched to gradient.
        if (DrawingStyle != gdsClassic) SetPropIfExists(grid, L"DrawingStyle", gdsGradient);
        SetPropIfExists(grid, L"GradientStartColor", MixColors(g, e, 0.5));
        SetPropIfExists(grid, L"GradientEndColor", g);
    }
    SetFontColor(grid, L"TitleFont", manager->GetGlobalFontColor());
    SetFontColor(grid, L"FixedFont", manager->GetGlobalFontColor());
    if (TPersistent* look = ControlLookOf(grid)) {
        SetPropIfExists(grid, L"GridFixedLineColor", manager->SkinData->BorderColor);
        // The mirrored gradient mixes g with black and with white at the given weights.
        SetPropIfExists(grid, L"GridLineColor",
                        MixColors(defaults->GetActiveEditColor(), defaults->GetActiveEditFontColor(), 0.7));
        SetPropIfExists(look, L"FixedGradientFrom", MixColors(g, e, 0.5));
        SetPropIfExists(look, L"FixedGradientTo", g);
        SetPropIfExists(look, L"FixedGradientMirrorFrom", MixColors(g, 0, 0.95));
        SetPropIfExists(look, L"FixedGradientMirrorTo", MixColors(g, 0xFFFFFF, 0.9));
        SetPropIfExists(grid, L"SelectionColor", manager->GetHighLightColor(true));
        SetPropIfExists(grid, L"SelectionTextColor", manager->GetHighLightFontColor(true));
    }
    // Footer and title colours come from the global-info section, and only when its index is
    // valid.
    const int global = manager->ConstData.IndexGLobalInfo;
    if (manager->IsValidSkinIndex(global)) {
        const TColor c = manager->gd[static_cast<size_t>(global)].Color;
        SetPropIfExists(grid, L"FooterColor", c);
        SetPropIfExists(grid, L"FooterCellColor", c);
        SetPropIfExists(grid, L"TitleColor", c);
    }
    if (manager->IsValidSkinIndex(SkinData->SkinIndex))
        SetPropIfExists(grid, L"IndicatorIconColor",
                        manager->gd[static_cast<size_t>(SkinData->SkinIndex)].FontColor.Color);
}

// Unskinned grids go straight to the edit hook.
void TacGridWnd::acWndProc(TMessage& Message) {
    if (!SkinData || !SkinData->Skinned()) {
        TacEditWnd::acWndProc(Message);
        return;
    }
    const UINT msg = Message.Msg;
    TControl* grid = SkinData->FOwnerControl;
    switch (msg) {
        // The cached updating flag is refreshed, and erasing is reported as done without painting
        // anything.
        case WM_ERASEBKGND:
            SkinData->FUpdating = SkinData->Updating();
            Message.Result = 1;
            return;
        case WM_VSCROLL:
            // Only data-aware grids, recognised by a published "DataSource", with a skinned
            // vertical bar are handled. Every code then still continues to the base.
            if (grid && PropExists(grid, L"DataSource") && sBarVert) {
                const int code = LOWORD(Message.WParam);
                SCROLLINFO si = sBarVert->ScrollInfo;
                // While the thumb moves, the system bar's position is set to the track position
                // without redraw, so the grid reads the new value.
                if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK) {
                    si.cbSize = sizeof(si);
                    si.fMask = SIF_ALL;
                    si.nPos = si.nTrackPos;
                    SetScrollInfo(CtrlHandle, SB_VERT, &si, FALSE);
                } else if (code == SB_ENDSCROLL && grid->ClassName() != kSelfScrollingGrid) {
                    SendScrollMessage(CtrlHandle, WM_VSCROLL, SB_THUMBPOSITION, si.nTrackPos);
                }
            }
            break;
        // The base prints the frame. The grid then paints its client area into the same context,
        // clipped inside the frame and bars.
        case WM_PRINT: {
            TacEditWnd::acWndProc(Message);
            const auto dc = reinterpret_cast<HDC>(Message.WParam);
            if (!dc || Destroyed) return;
            const SavedDcState saved(dc);
            ClipPrintToClient(this, dc);
            SendMessageW(CtrlHandle, WM_PAINT, Message.WParam, Message.LParam);
            return;
        }
        default: break;
    }
    // Checked before the base call, since that call handles the removal.
    const bool removeSkin =
        msg == SM_SKINCMD && HIWORD(Message.WParam) == scmRemoveSkin && IsOwnManager(SkinData, Message.LParam);
    TacEditWnd::acWndProc(Message);
    if (removeSkin) {
        // The toolkit grid's window made again, so that it drops what the
        // skin set on it.
        if (grid && IsToolkitGrid(grid) && !OwnerDestroying(grid) && PropExists(grid, L"BorderStyle")) {
            // The border style is written as 0 and then back to its old value.
            const int64_t border = ReadOrdProp(grid, L"BorderStyle");
            WriteOrdProp(grid, L"BorderStyle", 0);
            WriteOrdProp(grid, L"BorderStyle", border);
        }
        return;
    }
    if (Destroyed) return;
    switch (msg) {
        // Skinned bars are refreshed after every paint. After a move, the frame is repainted while
        // the grid is visible.
        case WM_PAINT: RefreshScrollBars(this, true); break;
        case WM_WINDOWPOSCHANGED:
            if (IsWindowVisible(CtrlHandle)) SendMessageW(CtrlHandle, WM_NCPAINT, 0, 0);
            break;
        default: break;
    }
}

// ---- TacTreeViewWnd --------------------------------------------------------------------

void TacTreeViewWnd::acWndProc(TMessage& Message) {
    // Without skin data everything goes to the edit hook. Only erasing is handled here, and
    // capture is released after each button release.
    if (!SkinData) {
        TacEditWnd::acWndProc(Message);
        return;
    }
    if (Message.Msg != WM_ERASEBKGND) {
        TacEditWnd::acWndProc(Message);
        if (Message.Msg == WM_LBUTTONUP) ReleaseCapture();
        return;
    }
    // A toolkit tree view is erased with the section's colour too: the
    // toolkit has no flag for a tree view painting its own background.
    SkinData->FUpdating = SkinData->Updating();
    // During an update nothing is erased and the result is left as it was.
    if (SkinData->FUpdating) return;
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    // The hook's cache is rebuilt only when the background has changed.
    if (SkinData->BGChanged) PrepareHookCache(SkinData, CtrlHandle, DlgMode);
    TsSkinManager* manager = SkinData->SkinManager();
    // clWindow is used in dialog mode or for an invalid section. Otherwise the section's colour is
    // used.
    TColor color = clWindow;
    if (!DlgMode && manager && manager->IsValidSkinIndex(SkinData->SkinIndex))
        color = manager->gd[static_cast<size_t>(SkinData->SkinIndex)].Color;
    // The whole window size is filled, in the given context or else in the window's own DC.
    const RECT r{0, 0, WndSize.cx, WndSize.cy};
    const UniqueBrush brush(CreateSolidBrush(ColorToRGB(color)));
    if (Message.WParam) {
        FillRect(reinterpret_cast<HDC>(Message.WParam), &r, brush.get());
    } else {
        const WindowDc dc(CtrlHandle);
        FillRect(dc.get(), &r, brush.get());
    }
    Message.Result = 0;
}

// ParamsChanged is set even when the method returns early.
void TacTreeViewWnd::SetSkinParams() {
    ParamsChanged = true;
    TColor c = clWindow;
    if (!DlgMode) {
        if (!SkinData) return;
        TsSkinManager* manager = SkinData->SkinManager();
        if (!manager || !manager->IsValidSkinIndex(SkinData->SkinIndex)) return;
        const TsGeneralData& section = manager->gd[static_cast<size_t>(SkinData->SkinIndex)];
        // Hot colours are used only when the section defines more than one state and the control
        // is in its active state.
        const bool hot = section.States > 1 && SkinData->IsActiveState();
        c = hot ? section.HotColor : section.Color;
        if (TControl* owner = SkinData->FOwnerControl) {
            if (!SkinData->CustomFont()) {
                const TColor f = hot ? section.HotFontColor.Color : section.FontColor.Color;
                if (owner->Font()->Color() != f) owner->Font()->SetColor(f);
            }
            // A custom colour, or an owner colour that already matches, means no new background is
            // sent. A foreign tree view without an owner always gets one.
            if (SkinData->CustomColor() || c == ReadOwnerColor(owner)) return;
        }
    }
    // In dialog mode clWindow is always sent.
    if (CtrlHandle) SendMessageW(CtrlHandle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(c)));
}

// The background goes back to clWindow rather than to a saved colour.
void TacTreeViewWnd::RestoreStdParams() {
    TacEditWnd::RestoreStdParams();
    // Hidden tree views get their colour back too, or they would keep the
    // skin's when shown later.
    if (CtrlHandle && IsWindow(CtrlHandle))
        SendMessageW(CtrlHandle, TVM_SETBKCOLOR, 0, static_cast<LPARAM>(ColorToRGB(clWindow)));
}
