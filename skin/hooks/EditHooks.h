// The edit-like hooks: TacBaseWnd, the common message filter of the hooks
// that paint a skinned frame and skinned scroll bars around a client area the
// control paints itself, and TacEditWnd, the hook of edit controls, list
// boxes and the lists of combo boxes (and, through its descendants, of list,
// tree and grid views).
#pragma once

#include <windows.h>

#include <string>

#include "skin/hooks/ControlHooks.h"
#include "skin/hooks/ScrollBarHook.h"

class TBrush;

class TacBaseWnd : public TacScrollWnd {
public:
    TacBaseWnd() = default;
    void acWndProc(TMessage& Message) override;
};

class TacEditWnd : public TacBaseWnd {
public:
    TacEditWnd() = default;

    // Fields in their fixed order.
    // Background of a foreign window: the section's colour outside dialog
    // mode, else clWindow.
    TColor Color = clWindow;
    // The toolkit control's own "FocusColor", when it publishes one.
    TColor FocusColor = clNone;
    // Frame colour of a foreign window.
    int FrameColor = 0;
    // Reserved: nothing makes or uses it.
    TBrush* Brush = nullptr;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void SaveStdParams() override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

protected:
    // Whether the window keeps its visual styles although its section is not
    // "DIALOG": the grid hook keeps them, the combo-list hook when made
    // without repaint.
    virtual bool KeepsVisualStyles(bool Repaint) const {
        (void)Repaint;
        return false;
    }
    // Whether the owner control gains csOpaque (not a grid's).
    virtual bool MakesOwnerOpaque() const { return true; }

private:
    void PrintWindow(TMessage& Message);
    void PaintFrame(TMessage& Message);
};

// Keeps an edit hook on the skin data's toolkit control while it is skinned:
// a hook marked Destroyed is freed and a new one made when none is left; an
// unskinned control loses its hook.
void UpdateEditHook(TsCommonData* SkinData, THookOwner<TacEditWnd>& EditWnd);

// Whether a toolkit control is a list box by its class name (the toolkit has
// none of its own; other libraries' are recognised this way).
bool IsToolkitListBox(const TControl* Control);
