/*
 * Skins a frame by taking over its window procedure. The constructor saves the frame's WindowProc
 * and installs NewWndProc, and Detach restores it once, from either Destroying or the destructor.
 * NewWndProc first handles library commands sent by the adapter's own manager and answers queries.
 * It falls back to the old procedure while the adapter or frame is being destroyed, while the
 * frame is unskinned, or while the manager is inactive. Otherwise HandleSkinnedMessage paints the
 * background through PaintFrame and PrepareCache and relays commands to the children. The common
 * data holds the state those methods share: the cache bitmap, BGChanged, HalfVisible and
 * FUpdating. Each of these methods reads and resets parts of it.
 */
#include "skin/forms/sFrameAdapter.h"

#include <windows.h>

#include <optional>

#include "imaging/ParentBackground.h"
#include "imaging/SkinCommands.h"
#include "imaging/WindowAnimation.h"
#include "imaging/sMessages.h"
#include "skin/data/sCommonData.h"
#include "skin/data/sSkinManager.h"
#include "skin/hooks/ScrollBarHook.h"
#include "skin/hooks/sSkinMenus.h"
#include "skin/painting/ControlPartPainting.h"
#include "skin/painting/ItemPainting.h"
#include "toolkit/core/Application.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ControlMessages.h"
#include "toolkit/windows/Menus.h"

namespace {

constexpr wchar_t kFramesOnly[] = L"TsFrameAdapter adapter must be placed on the handled frame";
// The button face as a system colour.
constexpr TColor kBtnFace = static_cast<TColor>(0xFF00000F);

constexpr UINT kRedrawAll = RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW;

// Commands carry their sender's manager in LParam; only commands from this adapter's own manager
// are acted on.
bool OwnManager(const TsCommonData* data, LPARAM lParam) {
    return lParam == reinterpret_cast<LPARAM>(data->SkinManager());
}

void Broadcast(TWinControl* control, const TMessage& message) {
    // The children get a copy, so anything they write into it does not alter the caller's message.
    TMessage copy = message;
    BroadcastToChildren(control, copy);
}

TMessage SkinMessage(WORD command, WORD argument, LPARAM lParam) {
    TMessage m{};
    m.Msg = SM_SKINCMD;
    // The command goes in the high word, as the switches read it with HIWORD, and the argument in
    // the low word.
    m.WParam = SkinCommand(command, argument);
    m.LParam = lParam;
    return m;
}

}  // namespace

TsFrameAdapter::TsFrameAdapter(TComponent* AOwner) : TComponent(AOwner) {
    Frame = dynamic_cast<TCustomFrame*>(AOwner);
    // The exception is thrown before anything is allocated or the procedure is replaced, so a
    // failed construction leaves the frame untouched.
    if (!Frame) throw EAbort(kFramesOnly);
    FCommonData = std::make_unique<TsCommonData>(this, true);
    // The section defaults to "GROUPBOX" unless it was set to something other than the class name.
    if (FCommonData->SkinSection().empty() || FCommonData->SkinSection() == L"TsFrameAdapter")
        FCommonData->SetSkinSection(L"GROUPBOX");
    FCommonData->COC = kCocFrameAdapter;
    FCommonData->FOwnerControl = Frame;
    // The old procedure must be saved before the new one is installed. attached_ records that
    // Detach still has to restore it.
    OldWndProc = Frame->WindowProc;
    Frame->WindowProc = TWndMethod::Of<&TsFrameAdapter::NewWndProc>(this);
    attached_ = true;
    AfterConstruction();
}

TsFrameAdapter::~TsFrameAdapter() {
    Detach();
    ListSW.reset();
    FCommonData.reset();
}

void TsFrameAdapter::Destroying() {
    TComponent::Destroying();
    Detach();
}

void TsFrameAdapter::Detach() {
    // While the frame goes, its components (the scroll hook's relay among
    // them) are being walked: the hook is freed with the adapter then.
    if (Frame && !Frame->HasState(csDestroying)) ListSW.reset();
    // attached_ makes the restore happen only once, although both Destroying and the destructor
    // call Detach.
    if (attached_ && Frame) Frame->WindowProc = OldWndProc;
    attached_ = false;
}

void TsFrameAdapter::AfterConstruction() {
    // The indexes are updated when no handle exists yet, or when the frame's window answers that
    // it is skinned.
    if (!Frame->HandleAllocated() || SkinCommandAnswered(Frame->Handle(), scmIsSkinned)) FCommonData->UpdateIndexes();
}

void TsFrameAdapter::Loaded() {
    TComponent::Loaded();
    TsSkinManager* manager = FCommonData->SkinManager();
    // Nothing is done unless there is a manager and the frame's existing window answers that it is
    // skinned.
    if (!manager || !Frame->HandleAllocated() || !SkinCommandAnswered(Frame->Handle(), scmIsSkinned)) return;
    FCommonData->UpdateIndexes();
    if (!manager->Active() || Designing()) return;
    ColorDesignedParent(manager->GetGlobalColor());
    HookPopupMenus();
    if (FCommonData->Skinned() && (manager->SkinningRules() & srThirdParty) != 0) NotifyFormOfControl(Frame);
}

void TsFrameAdapter::ColorDesignedParent(TColor Color) {
    // Only a frame that is itself being designed colours its parent; there
    // is no designer, so this never happens at run time.
    if (!Frame->HasState(csDesigning) || !Frame->Parent()) return;
    if (Frame->Parent()->ClassName() != L"TWinControlForm") Frame->Parent()->SetColor(Color);
}

void TsFrameAdapter::HookPopupMenus() {
    TsSkinManager* manager = FCommonData->SkinManager();
    if (!manager || !manager->SkinnedPopups() || !manager->SkinableMenus()) return;
    for (int i = 0; i < Frame->ComponentCount(); ++i)
        if (auto* popup = dynamic_cast<TPopupMenu*>(Frame->Components(i)))
            manager->SkinableMenus()->HookPopupMenu(popup, true);
}

bool TsFrameAdapter::RecomputeUpdating() {
    FCommonData->FUpdating = FCommonData->Updating();
    return FCommonData->FUpdating;
}

void TsFrameAdapter::NewWndProc(TMessage& Message) {
    // While designing, every message goes straight to the frame's own procedure.
    if (Designing()) {
        OldWndProc(Message);
        return;
    }
    TsCommonData* data = FCommonData.get();
    if (Message.Msg == SM_SKINCMD) {
        // These commands are handled before the skinned check, so they work even while the frame
        // is unskinned. A break falls through to the general handling below.
        switch (HIWORD(Message.WParam)) {
            case scmSkinChanged:
                if (!OwnManager(data, Message.LParam)) break;
                // On a skin change the children are told first, and then the frame's own data is
                // updated.
                Broadcast(Frame, Message);
                HandleCommonMessage(Message, data);
                HookPopupMenus();
                if (TsSkinManager* manager = data->SkinManager()) ColorDesignedParent(manager->GetGlobalColor());
                return;
            case scmRemoveSkin:
                if (!OwnManager(data, Message.LParam)) break;
                // Removing the skin frees the scroll-bar hook first. Afterwards SWP_FRAMECHANGED
                // makes the window recompute its frame before the full redraw.
                ListSW.reset();
                HandleCommonMessage(Message, data);
                ColorDesignedParent(kBtnFace);
                Broadcast(Frame, Message);
                if (Frame->HandleAllocated()) {
                    SetWindowPos(Frame->Handle(), nullptr, 0, 0, 0, 0,
                                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                    RedrawWindow(Frame->Handle(), nullptr, nullptr, kRedrawAll);
                }
                return;
            case scmRefresh:
                if (!OwnManager(data, Message.LParam)) break;
                HandleCommonMessage(Message, data);
                data->UpdateIndexes();
                if (TsSkinManager* manager = data->SkinManager()) {
                    ColorDesignedParent(manager->GetGlobalColor());
                    Broadcast(Frame, Message);
                    if (Frame->HandleAllocated()) RedrawWindow(Frame->Handle(), nullptr, nullptr, kRedrawAll);
                    UpdateScrollHook(data, ListSW);
                }
                return;
            case scmIsSkinned: Message.Result = 1; return;
            // The command is passed on to the children and also continues to the frame's own
            // handling.
            case scmPassToChildren: Broadcast(Frame, Message); break;
            case scmGetSkinIndex:
                if (Message.LParam) *reinterpret_cast<int*>(Message.LParam) = data->SkinIndex;
                return;
            case scmBeginScroll:
                // Redraw is suspended for a scroll only when moving changes the look. scmEndScroll
                // resumes it under the same condition and repaints everything.
                if (data->ParentRepaintsOnMove() || data->RepaintIfMoved()) Frame->Perform(WM_SETREDRAW, FALSE, 0);
                break;
            case scmEndScroll:
                if ((data->ParentRepaintsOnMove() || data->RepaintIfMoved()) && Frame->HandleAllocated()) {
                    Frame->Perform(WM_SETREDRAW, TRUE, 0);
                    RedrawWindow(Frame->Handle(), nullptr, nullptr,
                                 RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
                }
                break;
            case scmGetApplication: Message.Result = reinterpret_cast<LRESULT>(Application); return;
            default: break;
        }
    }
    TsSkinManager* manager = data->SkinManager();
    const bool live = manager && manager->Active();
    if (HasState(csDestroying) || Frame->HasState(csDestroying) || !data->Skinned() || !live) {
        // Even unskinned, a visibility change under an active manager re-reads the indexes and
        // tells the children with argument 1.
        if ((Message.Msg == CM_VISIBLECHANGED || Message.Msg == CM_SHOWINGCHANGED) && live &&
            Frame->HandleAllocated()) {
            data->UpdateIndexes();
            Broadcast(Frame, SkinMessage(scmSkinChanged, 1, reinterpret_cast<LPARAM>(manager)));
        }
        OldWndProc(Message);
        return;
    }
    HandleSkinnedMessage(Message);
}

void TsFrameAdapter::HandleSkinnedMessage(TMessage& Message) {
    TsCommonData* data = FCommonData.get();
    switch (Message.Msg) {
        case WM_MOVE:
        case WM_SIZE:
            // BGChanged stays set until PrepareCache clears it. A size change always sets it; a
            // move sets it only when RepaintIfMoved is true.
            data->BGChanged = data->BGChanged || Message.Msg == WM_SIZE || data->RepaintIfMoved();
            if (data->BGChanged) {
                const TMessage changed = SkinMessage(scmBgChanged, 1, 0);
                for (int i = 0; i < Frame->ControlCount(); ++i) {
                    TMessage m = changed;
                    // Each child's procedure gets its own copy of the message.
                    Frame->Controls(i)->WindowProc(m);
                }
            }
            if (Message.Msg == WM_SIZE && Frame->HandleAllocated()) InvalidateRect(Frame->Handle(), nullptr, TRUE);
            OldWndProc(Message);
            return;
        case WM_PAINT:
            if (Frame->HasState(csDesigning) || !Frame->Parent() || HasState(csDestroying)) {
                OldWndProc(Message);
                return;
            }
            // WParam may hold a context to paint into; with zero, WMPaint opens its own.
            WMPaint(reinterpret_cast<HDC>(Message.WParam));
            Message.Result = 0;
            return;
        case WM_ERASEBKGND:
            if (Frame->HasState(csDesigning) || !Frame->Showing()) {
                OldWndProc(Message);
                return;
            }
            // Erase painting is skipped during an animation or while updating. It is also skipped
            // when the frame paints over its parent and its background has changed. Result 1 is
            // returned either way, so the default erase never runs.
            if (!AnimationInProgress && !RecomputeUpdating() && (!data->PaintsOverParent() || !data->BGChanged))
                PaintFrame(reinterpret_cast<HDC>(Message.WParam));
            Message.Result = 1;
            return;
        case WM_NCPAINT:
            if (Frame->HasState(csDesigning)) {
                OldWndProc(Message);
                return;
            }
            // The frame is never painted here; only the updating state is recomputed.
            RecomputeUpdating();
            Message.Result = 0;
            return;
        case WM_PARENTNOTIFY: {
            const WORD event = LOWORD(Message.WParam);
            // Only children created or destroyed after loading count, not those made while the
            // frame itself is being created. A new child gets a skin change with argument 0 and
            // the form is notified. The scroll bars are refreshed after the default handling.
            if ((event == WM_CREATE || event == WM_DESTROY) && !HasState(csLoading) &&
                !Frame->ControlState().Contains(csCreating)) {
                if (event == WM_CREATE && Frame->HandleAllocated()) {
                    data->UpdateIndexes();
                    Broadcast(Frame, SkinMessage(scmSkinChanged, 0, reinterpret_cast<LPARAM>(data->SkinManager())));
                    // The manager is not null here, because NewWndProc reaches this handler only
                    // with an active manager.
                    if ((data->SkinManager()->SkinningRules() & srThirdParty) != 0) NotifyFormOfControl(Frame);
                }
                OldWndProc(Message);
                if (ListSW) RefreshScrollBars(ListSW.get(), false);
                return;
            }
            OldWndProc(Message);
            return;
        }
        case WM_PRINT:
            // The updating flag is cleared first, so PaintFrame draws into the print context
            // instead of returning early.
            data->FUpdating = false;
            if (ControlIsReady(Frame)) {
                HDC dc = reinterpret_cast<HDC>(Message.WParam);
                PaintFrame(dc);
                if (ListSW && Frame->HandleAllocated()) PaintScrollBars(ListSW.get(), Frame->Handle(), dc);
            }
            return;
        default: break;
    }
    if (Message.Msg == CM_VISIBLECHANGED) {
        data->BGChanged = true;
        OldWndProc(Message);
        TMessage refresh = SkinMessage(scmRefresh, 0, reinterpret_cast<LPARAM>(data->SkinManager()));
        // The refresh goes through the frame's own WindowProc, which is NewWndProc, so it takes
        // the scmRefresh path above.
        Frame->WindowProc(refresh);
        return;
    }
    if (Message.Msg == CM_MOUSEENTER) {
        OldWndProc(Message);
        if (DefaultSkinManager && Frame->HandleAllocated()) DefaultSkinManager->SetActiveControl(Frame->Handle());
        return;
    }
    if (Message.Msg == CM_SHOWINGCHANGED) {
        OldWndProc(Message);
        UpdateScrollHook(data, ListSW);
        if ((data->SkinManager()->SkinningRules() & srThirdParty) != 0) NotifyFormOfControl(Frame);
        return;
    }
    if (Message.Msg != SM_SKINCMD) {
        OldWndProc(Message);
        return;
    }
    switch (HIWORD(Message.WParam)) {
        case scmStopUpdating:
            // The updating state is left as it is while the frame is being recreated or aligned.
            if (data->Updating() && !Frame->ControlState().Contains(csRecreating) &&
                !Frame->ControlState().Contains(csAligning)) {
                data->FUpdating = false;
                if (Frame->HandleAllocated())
                    RedrawWindow(Frame->Handle(), nullptr, nullptr,
                                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            }
            return;
        case scmSetUpdating: {
            // A low word of 1 turns updating on and any other value turns it off. The message is
            // then forwarded to each direct child.
            data->FUpdating = LOWORD(Message.WParam) == 1;
            for (int i = 0; i < Frame->ControlCount(); ++i) {
                TMessage m = Message;
                Frame->Controls(i)->WindowProc(m);
            }
            return;
        }
        case scmGetUpdating:
            Message.Result = ((data->CtrlSkinState & kStatePlainBg) == 0 && data->Updating()) ? 1 : 0;
            return;
        case scmNeedsRepaintOnMove: {
            TsSkinManager* manager = data->SkinManager();
            LRESULT answer = 0;
            // For example, a section with GradientPercent 0 and ImagePercent 40 answers 1. The
            // answer goes in both LParam and Result.
            if (data->SkinIndex >= 0 && manager && manager->IsValidSkinIndex(data->SkinIndex)) {
                const auto& section = manager->gd[static_cast<size_t>(data->SkinIndex)];
                answer = (section.GradientPercent + section.ImagePercent > 0 || data->RepaintIfMoved()) ? 1 : 0;
            }
            Message.LParam = answer;
            Message.Result = answer;
            return;
        }
        case scmGetBgColor:
            // A frame that paints over its parent answers with this fixed colour instead of using
            // the common handler.
            if (data->PaintsOverParent()) {
                Message.Result = 0xFF00FF;
                return;
            }
            HandleCommonMessage(Message, data);
            return;
        default: HandleCommonMessage(Message, data); return;
    }
}

void TsFrameAdapter::WMPaint(HDC DC) {
    TsCommonData* data = FCommonData.get();
    if (!Frame->HandleAllocated()) return;
    HWND wnd = Frame->Handle();
    // Frames that do not paint over their parent are painted on erase. For them, WMPaint
    // invalidates the whole client without erasing, so that BeginPaint validates all of it in one
    // go.
    if (!HasState(csDestroying) && Frame->Parent() && !data->PaintsOverParent()) InvalidateRect(wnd, nullptr, FALSE);
    PAINTSTRUCT ps{};
    BeginPaint(wnd, &ps);
    {
        std::optional<WindowDc> own;
        HDC dc = DC;
        // With no context given, a window context is opened and released when the optional leaves
        // scope.
        if (!dc) {
            own.emplace(wnd);
            dc = own->get();
        }
        if (dc && data->PaintsOverParent()) {
            const SavedDcState saved(dc);
            if (!RecomputeUpdating()) PaintFrame(dc);
        }
    }
    EndPaint(wnd, &ps);
}

void TsFrameAdapter::PaintFrame(HDC DC) {
    TsCommonData* data = FCommonData.get();
    // During an animation only the print context is painted into.
    if (!DC || (AnimationInProgress && DC != data->PrintDC) || !Frame->HandleAllocated()) return;
    const int width = Frame->Width(), height = Frame->Height();
    if (data->PaintsOverParent()) {
        if (RecomputeUpdating()) return;
        // A frame that was half visible last time is treated as having a changed background.
        data->BGChanged = data->BGChanged || data->HalfVisible;
        if (data->RepaintIfMoved() && Frame->Parent()) {
            const RECT parent = Frame->Parent()->ClientRect();
            // The frame's corners, one pixel inside its edges, are tested against the parent's
            // client area. For example, with a parent client of (0, 0, 300, 200) and a frame at
            // Left 250 that is 100 wide, b.x is 349, which lies outside, so HalfVisible becomes
            // true.
            const POINT a{Frame->Left() + 1, Frame->Top() + 1};
            const POINT b{Frame->Left() + width - 1, Frame->Top() + height - 1};
            data->HalfVisible = !(PtInRect(&parent, a) && PtInRect(&parent, b));
        } else {
            data->HalfVisible = false;
        }
        // The cache is rebuilt only when the background has changed and painting is not urgent.
        // Without a cache nothing is drawn.
        if (data->BGChanged && !data->UrgentPainting) PrepareCache();
        if (!data->FCacheBmp) return;
        PaintCacheExceptControls(Frame, data, RECT{0, 0, width, height}, RECT{0, 0, width, height}, DC, true);
        PaintGraphicControls(DC, Frame, 0, POINT{0, 0});
        NotifyChildrenEndUpdate(Frame);
        return;
    }
    data->FUpdating = false;
    const int w = data->MaxBorderWidth();
    std::optional<WindowDc> own;
    HDC dc = DC;
    // Any context other than the print context is replaced by the frame's own window context.
    if (DC != data->PrintDC) {
        own.emplace(Frame->Handle());
        dc = own->get();
    }
    if (!dc) return;
    const SavedDcState saved(dc);
    // Graphic controls are clipped out so the fill does not cover them, and they are painted on
    // top afterwards.
    ExcludeGraphicControlsClip(dc, Frame, 0, 0, 0);
    RECT inner{0, 0, width, height};
    if (w > 0) {
        if (!data->FCacheBmp) data->FCacheBmp = std::make_unique<TBitmap>();
        data->FCacheBmp->SetPixelFormat(pf32bit);
        data->FCacheBmp->SetSize(width, height);
        RECT client{};
        PaintControlBorder(data->FCacheBmp->Canvas()->Handle(), RECT{0, 0, width, height}, w, data, 0, client);
        // For example, with a size of 100x80 and w = 2, the fill covers (2, 2, 98, 78) and the
        // border is copied over the rest.
        InflateRect(&inner, -w, -w);
    }
    const UniqueBrush brush(CreateSolidBrush(ColorToRGB(data->StateBgColor(0, Frame->Handle()))));
    FillRect(dc, &inner, brush.get());
    if (w > 0) {
        BitBltBorder(dc, 0, 0, width, height, data->FCacheBmp->Canvas()->Handle(), 0, 0, w);
    }
    PaintGraphicControls(dc, Frame, 0, POINT{0, 0});
    // In this branch the cache exists only for the length of one paint.
    data->FCacheBmp.reset();
}

void TsFrameAdapter::PrepareCache() {
    TsCommonData* data = FCommonData.get();
    // Only a frame that paints over its parent builds a cache, but BGChanged is cleared either
    // way.
    if (data->PaintsOverParent()) {
        data->SizeCacheBmp();
        if (TBitmap* cache = data->FCacheBmp.get()) {
            cache->Canvas()->SetFont(Frame->Font());
            TCacheInfo ci;
            data->ParentCacheInfo(ci);
            PaintControlItem(data, ci, 0, RECT{0, 0, Frame->Width(), Frame->Height()},
                             POINT{Frame->Left(), Frame->Top()}, cache, true);
        }
    }
    data->BGChanged = false;
}

TComponent* MakeTsFrameAdapter(TCustomFrame* Frame, const std::wstring& SkinSection) {
    auto* adapter = new TsFrameAdapter(Frame);  // the frame owns it
    // The section set here replaces the default the constructor chose.
    adapter->SkinData()->SetSkinSection(SkinSection);
    return adapter;
}
