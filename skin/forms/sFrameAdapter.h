// The frame adapter: a component placed on a frame (a reusable panel-like
// container) that takes the frame's window procedure over, paints the
// frame's background from its skin section ("GROUPBOX" unless set), skins
// its scroll bars, passes the library's commands on to the frame's children
// and hands the children to the form's control adapter.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "skin/hooks/ControlHooks.h"
#include "toolkit/core/Component.h"
#include "toolkit/core/Messages.h"
#include "toolkit/core/UtilWindow.h"
#include "toolkit/windows/Forms.h"

class TsCommonData;
class TacScrollWnd;

class TsFrameAdapter : public TComponent {
public:
    // The owner must be a frame; otherwise "TsFrameAdapter adapter must be
    // placed on the handled frame" is raised. Takes the frame's window
    // procedure over.
    explicit TsFrameAdapter(TComponent* AOwner);
    ~TsFrameAdapter() override;
    // Gives the frame its procedure back while the frame is still whole.
    void Destroying() override;

    // Fields in their fixed order.
    std::unique_ptr<TsCommonData> FCommonData;
    TCustomFrame* Frame = nullptr;
    TWndMethod OldWndProc;
    THookOwner<TacScrollWnd> ListSW;

    TsCommonData* SkinData() const { return FCommonData.get(); }

    void AfterConstruction();
    void NewWndProc(TMessage& Message);
    // The frame's background into DC (Part of WM_ERASEBKGND and WM_PRINT).
    void PaintFrame(HDC DC);
    void WMPaint(HDC DC);
    void PrepareCache();

protected:
    void Loaded() override;

private:
    bool Designing() const { return HasState(csDesigning); }
    // The frame's part of destruction (once).
    void Detach();
    // A designed frame's parent takes that colour.
    void ColorDesignedParent(TColor Color);
    void HookPopupMenus();
    // Recomputes the skin data's updating state; true while updating.
    bool RecomputeUpdating();
    void HandleSkinnedMessage(TMessage& Message);
    bool attached_ = false;
};

// The control adapter's maker of frame adapters (MakeFrameAdapter): a new
// adapter owned by the frame with that section.
TComponent* MakeTsFrameAdapter(TCustomFrame* Frame, const std::wstring& SkinSection);
