// The virtual tree hook: the edit hook's frame and bars around a control of
// another library, its colours and header events swapped in and out by
// name, and the skinned header parts it paints for the control.
#include "skin/hooks/VirtualTreeHook.h"

#include <cwchar>

#include "imaging/CacheInfo.h"
#include "imaging/ParentBackground.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/painting/ItemPainting.h"
#include "skin/painting/SkinnedText.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/graphics/GraphicsObjects.h"
#include "toolkit/windows/Control.h"

namespace {

// Event properties are taken over by name. A control that does not publish them keeps its header
// painting as it is.
constexpr wchar_t kAdvancedHeaderDraw[] = L"OnAdvancedHeaderDraw";
constexpr wchar_t kHeaderDrawQueryElements[] = L"OnHeaderDrawQueryElements";

// The bit of a set property's element, -1 when the property or the element
// is missing.
int SetElementBit(const TPersistent* obj, const wchar_t* prop, const wchar_t* element) {
    // The bit is the element's position in the property's element-name list, matched without
    // regard to case. An element at index 3 tests mask 8.
    const TPropInfo* info = obj ? obj->FindProp(prop) : nullptr;
    if (!info || info->Kind != TPropKind::Set) return -1;
    for (size_t i = 0; i < info->ElementNames.size(); ++i)
        if (_wcsicmp(info->ElementNames[i], element) == 0) return static_cast<int>(i);
    return -1;
}

// The answer is false for a null object, a missing property or a missing element. The set's value
// is read with 0 as the default.
bool SetHas(const TPersistent* obj, const wchar_t* prop, const wchar_t* element) {
    const int bit = SetElementBit(obj, prop, element);
    return bit >= 0 && ((ReadOrdProp(obj, prop, 0) >> bit) & 1) != 0;
}

// The property is written only when the bit actually changes. Including bit 1 into 5 writes 7,
// while including bit 0 into 5 writes nothing.
void SetInclude(TPersistent* obj, const wchar_t* prop, const wchar_t* element, bool include) {
    const int bit = SetElementBit(obj, prop, element);
    if (bit < 0) return;
    const int64_t value = ReadOrdProp(obj, prop, 0);
    const int64_t changed = include ? value | (int64_t{1} << bit) : value & ~(int64_t{1} << bit);
    if (changed != value) WriteOrdProp(obj, prop, changed);
}

// A null object or an unpublished property is skipped, so one hook serves controls that publish
// only some of these properties.
void WriteIfExists(TPersistent* obj, const wchar_t* prop, int64_t value) {
    if (obj && PropExists(obj, prop)) WriteOrdProp(obj, prop, value);
}

TPersistent* HeaderOf(const TPersistent* control) { return control ? ReadPersistentProp(control, L"Header") : nullptr; }

TPersistent* HeaderFontOf(const TPersistent* control) {
    TPersistent* header = HeaderOf(control);
    return header ? ReadPersistentProp(header, L"Font") : nullptr;
}

}  // namespace

// Each border style the window has shrinks the result by that border's width, so the result is
// zero or negative. For example, WS_BORDER plus WS_EX_CLIENTEDGE with an edge metric of 2 gives
// {-3, -3}.
SIZE TacVirtualTreeViewWnd::GetBorderDimensions() const {
    SIZE result{0, 0};
    const LONG_PTR style = GetWindowLongPtrW(CtrlHandle, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(CtrlHandle, GWL_EXSTYLE);
    if (style & WS_BORDER) {
        result.cx -= 1;
        result.cy -= 1;
    }
    if (style & WS_THICKFRAME) {
        result.cx -= GetSystemMetrics(SM_CXDLGFRAME);
        result.cy -= GetSystemMetrics(SM_CYDLGFRAME);
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        result.cx -= GetSystemMetrics(SM_CXEDGE);
        result.cy -= GetSystemMetrics(SM_CYEDGE);
    }
    return result;
}

// The control's colours are remembered before skinning so RestoreStdParams can write them back. A
// colour the control does not publish is kept as clNone, and OwnerDraw records whether the header
// was already owner-drawn.
void TacVirtualTreeViewWnd::SaveStdParams() {
    TacEditWnd::SaveStdParams();
    TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    if (!owner) return;
    if (TPersistent* colors = ReadPersistentProp(owner, L"VETColors")) {
        CompressedTextColor = static_cast<TColor>(ReadOrdProp(colors, L"CompressedTextColor", clNone));
        FileTextColor = static_cast<TColor>(ReadOrdProp(colors, L"FileTextColor", clNone));
        FolderTextColor = static_cast<TColor>(ReadOrdProp(colors, L"FolderTextColor", clNone));
    }
    OwnerDraw = SetHas(HeaderOf(owner), L"Options", L"hoOwnerDraw");
}

void TacVirtualTreeViewWnd::SetSkinParams() {
    TacEditWnd::SetSkinParams();
    // The base class call can end in destruction, so this is checked again before any property is
    // touched.
    if (Destroyed || !SkinData) return;
    TControl* owner = SkinData->FOwnerControl;
    if (!owner) return;
    TsSkinManager* manager = SkinData->SkinManager();
    // The three file-list text colours all take the font colour of the control's own skin section,
    // which must be a valid index.
    if (TPersistent* colors = ReadPersistentProp(owner, L"VETColors");
        colors && manager && manager->IsValidSkinIndex(SkinData->SkinIndex)) {
        const TColor font = manager->gd[static_cast<size_t>(SkinData->SkinIndex)].FontColor.Color;
        for (const wchar_t* name : {L"CompressedTextColor", L"FileTextColor", L"FolderTextColor"})
            WriteIfExists(colors, name, font);
    }
    // The header's painting: only when the control has no handler of its own
    // (a handler of another event type is left alone).
    if (IsMethodProp(owner, kAdvancedHeaderDraw) && !ReadMethodProp(owner, kAdvancedHeaderDraw).Assigned() &&
        WriteMethodProp(
            owner, kAdvancedHeaderDraw,
            TMethod::From(TVTAdvancedHeaderPaintEvent::Of<&TacVirtualTreeViewWnd::AdvancedHeaderDraw>(this)))) {
        // The query event is tried only after the draw event was installed. PropInfo ends up
        // describing the last event the hook took over.
        PropInfo = owner->FindProp(kAdvancedHeaderDraw);
        if (IsMethodProp(owner, kHeaderDrawQueryElements) &&
            !ReadMethodProp(owner, kHeaderDrawQueryElements).Assigned() &&
            WriteMethodProp(
                owner, kHeaderDrawQueryElements,
                TMethod::From(
                    TVTHeaderPaintQueryElementsEvent::Of<&TacVirtualTreeViewWnd::HeaderDrawQueryElements>(this))))
            PropInfo = owner->FindProp(kHeaderDrawQueryElements);
        // hoOwnerDraw is set so the control actually calls the advanced header draw that was just
        // installed.
        SetInclude(HeaderOf(owner), L"Options", L"hoOwnerDraw", true);
    }
    // The column and header colours come from the skin manager. Themed is cleared only after the
    // forced frame redraw.
    if (TPersistent* column = ReadPersistentProp(owner, L"PaintInfoColumn")) {
        if (manager) {
            WriteIfExists(column, L"Color", manager->GetGlobalColor());
            WriteIfExists(column, L"Style", 1);
            WriteIfExists(HeaderOf(owner), L"Color", manager->GetActiveEditColor());
            WriteIfExists(HeaderFontOf(owner), L"Color", manager->GetGlobalFontColor());
        }
        RedrawWindow(CtrlHandle, nullptr, nullptr, RDW_FRAME | RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        WriteIfExists(owner, L"Themed", 0);
    }
}

void TacVirtualTreeViewWnd::RestoreStdParams() {
    TacEditWnd::RestoreStdParams();
    TControl* owner = SkinData ? SkinData->FOwnerControl : nullptr;
    // Nothing is written to a control that is already being destroyed.
    if (!owner || owner->HasState(csDestroying)) return;
    if (TPersistent* colors = ReadPersistentProp(owner, L"VETColors")) {
        WriteIfExists(colors, L"CompressedTextColor", CompressedTextColor);
        WriteIfExists(colors, L"FileTextColor", FileTextColor);
        WriteIfExists(colors, L"FolderTextColor", FolderTextColor);
    }
    // Only the hook's own handlers go: a handler the control had before
    // skinning stays.
    const TMethod own =
        TMethod::From(TVTAdvancedHeaderPaintEvent::Of<&TacVirtualTreeViewWnd::AdvancedHeaderDraw>(this));
    // A method built afresh for this instance compares equal only to the hook's own handler. Any
    // other handler stays in place.
    if (ReadMethodProp(owner, kAdvancedHeaderDraw) == own) WriteMethodProp(owner, kAdvancedHeaderDraw, TMethod{});
    const TMethod ownQuery =
        TMethod::From(TVTHeaderPaintQueryElementsEvent::Of<&TacVirtualTreeViewWnd::HeaderDrawQueryElements>(this));
    if (ReadMethodProp(owner, kHeaderDrawQueryElements) == ownQuery)
        WriteMethodProp(owner, kHeaderDrawQueryElements, TMethod{});
    PropInfo = nullptr;
    // hoOwnerDraw goes back to what SaveStdParams saw, not simply off.
    SetInclude(HeaderOf(owner), L"Options", L"hoOwnerDraw", OwnerDraw);
    // Fixed system colours are written back here rather than values saved earlier.
    if (ReadPersistentProp(owner, L"PaintInfoColumn")) {
        WriteIfExists(owner, L"Themed", 1);
        WriteIfExists(ReadPersistentProp(owner, L"PaintInfoColumn"), L"Color", clBtnFace);
        WriteIfExists(HeaderOf(owner), L"Color", clBtnFace);
        WriteIfExists(HeaderFontOf(owner), L"Color", clBtnText);
    }
}

void TacVirtualTreeViewWnd::PrepareCache(bool Dialog) {
    // Skin params are reapplied when the background changed and they are not marked changed. That
    // can destroy the hook, so Destroyed is checked before building the cache.
    if (SkinData->BGChanged && !ParamsChanged) SetSkinParams();
    if (Destroyed) return;
    PrepareHookCache(SkinData, CtrlHandle, Dialog);
}

// Only a border of width cxLeftEdge is copied from the cache, which leaves the client area
// untouched.
void TacVirtualTreeViewWnd::PaintFrameAndBars(HDC DC) {
    if (TBitmap* cache = SkinData->FCacheBmp.get())
        BitBltBorder(DC, 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, cxLeftEdge);
    PaintScrollBars(this, CtrlHandle, DC);
}

void TacVirtualTreeViewWnd::PaintNonClient(TMessage& Message) {
    // Geometry is refreshed first because the cache and the border blit depend on the window's
    // current size.
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    SkinData->FUpdating = SkinData->Updating();
    // While the skin data is updating, nothing is painted at all.
    if (SkinData->FUpdating) return;
    if (SkinData->BGChanged) {
        PrepareCache(DlgMode);
        if (Destroyed) return;
    }
    FillTransparentCorners(SkinData, 0, this);
    WindowFrameDc dc(CtrlHandle);
    if (!dc.get()) return;
    const SavedDcState saved(dc.get());
    if (TBitmap* cache = SkinData->FCacheBmp.get())
        BitBltBorder(dc.get(), 0, 0, cache->Width(), cache->Height(), cache->Canvas()->Handle(), 0, 0, cxLeftEdge);
    // The control draws its header into the window's DC.
    CallPrevWndProc(CtrlHandle, WM_PRINT, reinterpret_cast<WPARAM>(dc.get()), 0);
    // Scroll bars are painted after the header print so they end up on top.
    PaintScrollBars(this, CtrlHandle, dc.get());
    Message.Result = 0;
}

void TacVirtualTreeViewWnd::PrintWindow(TMessage& Message) {
    const HDC dc = reinterpret_cast<HDC>(Message.WParam);
    // The updating flag is cleared so a print always draws.
    SkinData->FUpdating = false;
    GetWindowGeometry(CtrlHandle, ParentWnd, WndRect, WndPos, WndSize, ParentRect);
    PrepareCache(false);
    if (Destroyed || !dc) return;
    {
        const SavedDcState saved(dc);
        // The client is printed shifted past the frame and a visible header. With cxLeftEdge 2 and
        // a header height of 20, the origin moves so client drawing starts at (2, 22).
        int top = cxLeftEdge;
        TControl* owner = SkinData->FOwnerControl;
        if (TPersistent* header = HeaderOf(owner); header && SetHas(header, L"Options", L"hoVisible"))
            top += static_cast<int>(ReadOrdProp(header, L"Height", 0));
        POINT org{};
        GetWindowOrgEx(dc, &org);
        SetWindowOrgEx(dc, org.x - cxLeftEdge, org.y - top, nullptr);
        CallPrevWndProc(CtrlHandle, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), 0);
    }
    // The previous procedure then handles WM_PRINT itself. The frame and bars are painted last,
    // over its output.
    CallPrevWndProc(Message);
    FillTransparentCorners(SkinData, 0, this);
    PaintFrameAndBars(dc);
    Message.Result = 0;
}

void TacVirtualTreeViewWnd::acWndProc(TMessage& Message) {
    // When the hook is destroyed or the control is unskinned, the edit hook handles everything.
    if (Destroyed || !SkinData || !SkinData->Skinned()) {
        TacEditWnd::acWndProc(Message);
        return;
    }
    switch (Message.Msg) {
        // Erasing is swallowed because skinned painting covers the background.
        case WM_ERASEBKGND: return;
        case WM_NCPAINT:
            // A hidden window falls through to the edit hook.
            if (IsWindowVisible(CtrlHandle)) {
                PaintNonClient(Message);
                return;
            }
            break;
        case WM_HSCROLL:
        case WM_VSCROLL:
            // While the thumb is dragged, the track position becomes the position and is written
            // to the window without redraw. This keeps the window's scroll info matching the
            // skinned bar.
            if (LOWORD(Message.WParam) == SB_THUMBTRACK) {
                const bool vertical = Message.Msg == WM_VSCROLL;
                if (TacScrollBar* bar = vertical ? sBarVert.get() : sBarHorz.get()) {
                    bar->ScrollInfo.nPos = bar->ScrollInfo.nTrackPos;
                    SCROLLINFO si = bar->ScrollInfo;
                    si.cbSize = sizeof(si);
                    si.fMask = SIF_ALL;
                    SetScrollInfo(CtrlHandle, vertical ? SB_VERT : SB_HORZ, &si, FALSE);
                }
            }
            break;
        case WM_PRINT: PrintWindow(Message); return;
        default: break;
    }
    TacEditWnd::acWndProc(Message);
}

void TacVirtualTreeViewWnd::HeaderDrawQueryElements(TPersistent* Sender, THeaderPaintInfo& PaintInfo,
                                                    THeaderPaintElements& Elements) {
    (void)Sender;
    (void)PaintInfo;
    // The same four elements are requested for every column, so AdvancedHeaderDraw is called for
    // each of them.
    Elements = HeaderElements({hpeBackground, hpeDropMark, hpeSortGlyph, hpeText});
}

void TacVirtualTreeViewWnd::AdvancedHeaderDraw(TPersistent* Sender, THeaderPaintInfo& PaintInfo,
                                               THeaderPaintElements Elements) {
    (void)Sender;
    // DontRepaint, an unskinned state or a missing target canvas leaves the header as the control
    // painted it.
    if (Destroyed || DontRepaint || !SkinData || !SkinData->Skinned() || !PaintInfo.TargetCanvas) return;
    // Item sections and masks come from DefaultSkinManager. The control's own manager is used only
    // for the empty part's colour.
    TsSkinManager* manager = DefaultSkinManager;
    if (!manager) return;
    const RECT& pr = PaintInfo.PaintRectangle;
    const int w = pr.right - pr.left, h = pr.bottom - pr.top;
    if (w <= 0 || h <= 0) return;
    TCanvas* target = PaintInfo.TargetCanvas;
    // Without a column, the area past the last column is filled with the control's skin colour.
    if (!PaintInfo.Column) {
        // The header's empty part.
        TsSkinManager* own = SkinData->SkinManager();
        if (own && own->IsValidSkinIndex(SkinData->SkinIndex)) {
            const UniqueBrush brush(
                CreateSolidBrush(ColorToRGB(own->gd[static_cast<size_t>(SkinData->SkinIndex)].Color)));
            FillRect(target->Handle(), &pr, brush.get());
        }
        return;
    }
    // COLHEADER is used when the skin has it; otherwise the column is painted as BUTTON.
    std::wstring section = L"COLHEADER";
    int index = manager->GetSkinIndex(section);
    if (!manager->IsValidSkinIndex(index)) {
        section = L"BUTTON";
        index = manager->GetSkinIndex(section);
    }
    // Down wins over hover, so a pressed and hovered column gets state 2.
    const int state = PaintInfo.IsDownIndex ? 2 : PaintInfo.IsHoverIndex ? 1 : 0;
    // All drawing goes into a bitmap the size of the rectangle, in local coordinates, and is
    // copied to the target once at the end.
    TBitmap work(w, h, pf32bit);
    TControl* owner = SkinData->FOwnerControl;
    TPersistent* header = HeaderOf(owner);
    // A pass that includes the background paints only the skin item. Other passes start from what
    // the target already shows and draw text and glyph over it.
    if (HasHeaderElement(Elements, hpeBackground)) {
        TCacheInfo ci;
        ci.Bmp = SkinData->FCacheBmp.get();
        ci.Ready = ci.Bmp != nullptr;
        PaintItemToBitmap(index, section, ci, state, RECT{0, 0, w, h}, POINT{pr.left, pr.top}, &work, manager);
    } else {
        BitBlt(work.Canvas()->Handle(), 0, 0, w, h, target->Handle(), pr.left, pr.top, SRCCOPY);
        const std::wstring text = ReadStrProp(PaintInfo.Column, L"Text");
        auto writeText = [&](UINT flags) {
            if (TPersistent* font = HeaderFontOf(owner))
                if (auto* f = dynamic_cast<TFont*>(font)) work.Canvas()->Font()->Assign(f);
            RECT tr = PaintInfo.TextRectangle;
            OffsetRect(&tr, -pr.left, -pr.top);
            WriteSectionTextCompat(work.Canvas(), text, true, tr, flags, index, state != 0 ? 1 : 0, manager);
        };
        // Text is written plainly only when the drop mark is not in the same pass. Otherwise it is
        // written after the sort glyph with ellipsis and the column's wrap flag.
        if (HasHeaderElement(Elements, hpeText) && !HasHeaderElement(Elements, hpeDropMark)) writeText(0);
        if (HasHeaderElement(Elements, hpeSortGlyph) && PaintInfo.ShowSortGlyph) {
            const bool descending = ReadOrdProp(header, L"SortDirection", 0) != 0;
            const int mask = manager->GetMaskIndex(descending ? L"SCROLLBTNTOP" : L"SCROLLBTNBOTTOM", L"GLYPHMASK");
            if (manager->IsValidImgIndex(mask)) {
                const TsMaskData& md = manager->ma[static_cast<size_t>(mask)];
                const int glyphHeight = MaskStateHeight(md);
                TCacheInfo self;
                self.Bmp = &work;
                self.Ready = true;
                // The glyph is centred vertically: with h 20 and a glyph height of 8, y is 6. The
                // state is capped at the mask's last image, so state 2 with two images draws image
                // 1.
                PaintMaskGlyph(&work, POINT{PaintInfo.SortGlyphPos.x - pr.left, (h - glyphHeight) / 2},
                               std::min(state, std::max(md.ImageCount - 1, 0)), 0, md, self);
            }
        }
        if (HasHeaderElement(Elements, hpeDropMark))
            writeText(SetHas(PaintInfo.Column, L"Options", L"coWrapCaption")
                          ? DT_END_ELLIPSIS | DT_VCENTER | DT_WORDBREAK
                          : DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE);
    }
    // The finished item replaces the target's pixels in the paint rectangle.
    BitBlt(target->Handle(), pr.left, pr.top, w, h, work.Canvas()->Handle(), 0, 0, SRCCOPY);
}
