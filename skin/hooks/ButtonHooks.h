// The button hooks: TacBtnWnd repaints a push button entirely from the skin
// (the face item of its section, the caption in the section's font colours);
// TacBitBtnWnd adds a glyph (a toolkit bit button's Glyph strip, or the image
// a dialog button shows), TacButtonWnd the images of a toolkit button's image
// list; TacCheckBoxWnd paints check boxes and radio buttons with the check
// masks of the skin's "GLOBALINFO" section, and lets owner-drawn buttons draw
// themselves over the skinned background.
#pragma once

#include <windows.h>

#include <string>

#include "skin/hooks/ControlHooks.h"

class TWinControl;
class TCustomImageList;

// A check box's three states.
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
// Where a toolkit button puts its image (the "ImageAlignment" it publishes).
enum TImageAlignment { iaLeft, iaRight, iaTop, iaBottom, iaCenter };

// The window style of the check box being painted: stored by
// TacCheckBoxWnd::AC_WMPaint, read by GlyphMaskIndex.
extern DWORD CheckBoxStyle;

class TacBtnWnd : public TacMainWnd {
public:
    TacBtnWnd() = default;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void RestoreStdParams() override;
    void SetSkinParams() override;
    void acWndProc(TMessage& Message) override;

    // Virtual operations in their fixed order.
    virtual void DrawCaption();
    virtual void DrawGlyph() {}
    virtual SIZE GlyphSize() { return SIZE{0, 0}; }
    virtual void DoDrawText(RECT& Rect, int Flags);
    virtual RECT CaptionRect();
    virtual int MaxCaptionWidth();
    virtual SIZE TextRectSize();
    virtual void PrepareCache();

    // The window style.
    DWORD CtrlStyle() const;
    // BM_GETSTATE has BST_PUSHED.
    bool Down() const;
    // The face's image state: 2 pressed, 1 focused, hot or default, else 0.
    int CurrentState();
    // Paints the cache into the message's DC (WParam) or the window.
    void AC_WMPaint(TMessage& Message);
    // RedrawWindow with RDW_INVALIDATE and RDW_UPDATENOW.
    void Repaint();

protected:
    // The toolkit control the hook serves; null for a dialog's window.
    TControl* OwnerControl() const;
    // The caption's flags for DrawText: 0x41 for BS_MULTILINE, else 0x51.
    UINT CaptionFlags() const;
};

class TacBitBtnWnd : public TacBtnWnd {
public:
    TacBitBtnWnd() = default;

    // Fields in their fixed order: reserved, no operation reads or writes them.
    HBITMAP hBmp = nullptr;
    HICON hIco = nullptr;

    RECT CaptionRect() override;
    SIZE GlyphSize() override;
    void DrawGlyph() override;
    int MaxCaptionWidth() override;
    // Where the glyph goes in window coordinates; empty without a glyph.
    RECT GlyphRect();

private:
    // The image a dialog button shows (BM_GETIMAGE for BS_BITMAP or BS_ICON).
    HANDLE DialogImage(bool& Icon) const;
};

class TacButtonWnd : public TacBtnWnd {
public:
    TacButtonWnd() = default;

    // The owner control: a toolkit button publishing "Images" and its image
    // indexes.
    TWinControl* Btn = nullptr;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    RECT CaptionRect() override;
    SIZE GlyphSize() override;
    void DrawGlyph() override;

    // Btn has Images and 0 <= ImageIndex < the image count.
    bool HaveImage();
    // The image index of the button's state, falling back to ImageIndex.
    int GlyphIndex();
    // Where the image goes in window coordinates; empty without an image.
    RECT GlyphRect();

private:
    TCustomImageList* Images() const;
    TImageAlignment Alignment() const;
    RECT ImageMargins() const;
};

// Which image of a toolkit button's glyph strip (up, disabled, clicked,
// down) a button shows, as DrawGlyphImage's kind and state: pressed, the
// down image, or the clicked one when the strip ends before it; else, and
// when the strip has neither, the first. A hot or focused button shows the
// first image too.
struct TGlyphStripImage {
    int kind = 0;
    int state = 0;
};
inline TGlyphStripImage GlyphStripImage(bool Pressed, int NumGlyphs) {
    if (Pressed && NumGlyphs >= 4) return {2, 1};
    if (Pressed && NumGlyphs == 3) return {2, 0};
    return {};
}

class TacCheckBoxWnd : public TacMainWnd {
public:
    TacCheckBoxWnd() = default;

    // The window has the BS_OWNERDRAW style.
    bool OwnerDraw = false;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    void acWndProc(TMessage& Message) override;

    TCheckBoxState State() const;
    // The mark's image: 2 pressed, 1 focused or hot, else 0.
    int CtlState() const;
    // The check mark's place: the checked mask's, or (0, 0, 16, 16) without it.
    RECT CheckRect();
    RECT SkinCheckRect(int i);
    int SkinGlyphWidth(int i) const;
    int SkinGlyphHeight(int i) const;
    void DrawCheckText();
    void DrawSkinGlyph(int i);
    // The "GLOBALINFO" mask of the state for CheckBoxStyle; -1 none.
    int16_t GlyphMaskIndex(TCheckBoxState State) const;
    void PrepareCache();
    void AC_WMPaint(TMessage& Message);

private:
    // The parent's background at the window's place into DC.
    void CopyParentBackground(HDC DC);
    // WM_PAINT of an owner-drawn button: the background, then the button's
    // own painting (which asks its parent to draw the item).
    void PaintOwnerDrawn(TMessage& Message);
};
