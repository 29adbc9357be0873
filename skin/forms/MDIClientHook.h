// The hook of an MDI main form's MDI client window: paints the MDI area and
// its border from the form's frame cache, skins its scroll bars and keeps
// the provider's menu line and system menu in step with tiling, cascading
// and menu changes.
#pragma once

#include <windows.h>

#include "skin/hooks/EditHooks.h"

class TForm;
class TsCommonData;
class TsSkinProvider;

class TacMDIWnd : public TacBaseWnd {
public:
    TacMDIWnd() = default;
    // Clears MDISkinData and SkinProvider before the scroll hook goes.
    ~TacMDIWnd() override;

    TForm* FForm = nullptr;
    // The provider's skin data, not owned.
    TsCommonData* MDISkinData = nullptr;
    // The form's provider, not owned.
    TsSkinProvider* SkinProvider = nullptr;

    void acWndProc(TMessage& Message) override;
    // The bars show what the MDI area shows: the form's frame cache at the
    // client's place in it, or the form's colour.
    void BarBackground(HWND Wnd, TCacheInfo& CI) override;
    // With a maximized active child: the form paints its background under
    // each of its graphic controls.
    void UpdateGraphControls();

private:
    // The active MDI child is maximized.
    bool ActiveChildMaximized() const;
    // The MDI client's rectangle inside the form's frame cache.
    RECT AreaRect() const;
    // The MDI area is taken from the form's frame cache: the skin has an
    // "MDIAREA" item or the form paints over its parent; else it is filled
    // with the form's colour.
    bool AreaFromCache() const;
    void PaintArea(HDC DC, bool Printing);
    void PaintBorder(HDC DC);
};
