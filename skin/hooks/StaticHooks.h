// The hooks of dialog statics and link windows: TacStaticWnd paints a text
// static's background from its section and writes the caption over it;
// TacIconWnd draws an icon or bitmap static's picture instead of text;
// TacLinkWnd writes a link caption underlined in the message font without
// its "<A>" tags; TacEdgeWnd leaves a static-edge control's interior to the
// control and paints only a 2-pixel skinned frame around it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "skin/hooks/ControlHooks.h"

class TBitmap;

class TacStaticWnd : public TacMainWnd {
public:
    TacStaticWnd() = default;

    void acWndProc(TMessage& Message) override;
    // Paints the cache (background, then PaintText) and copies it to the
    // message's DC (WParam) or a window DC.
    virtual void AC_WMPaint(TMessage& Message);
    // Draws the static's content into the cache; True when the cache holds
    // something to show.
    virtual bool PaintText();

protected:
    // Measures the window and brings the cache to its size with the
    // section's background; the cache, or null when there is none.
    TBitmap* PrepareStaticCache();
};

class TacIconWnd : public TacStaticWnd {
public:
    TacIconWnd() = default;
    ~TacIconWnd() override;

    // Fields in their fixed order.
    // The static shows a bitmap (SS_BITMAP and the others), not an icon.
    bool IsBmp = false;
    // The static's bitmap, made on first use over the static's own handle,
    // which it never deletes.
    std::unique_ptr<TBitmap> FBmp;

    void Create(HWND AHandle, TsCommonData* ASkinData, TsSkinManager* ASkinManager, const std::wstring& SkinSection,
                bool Repaint) override;
    bool PaintText() override;
};

class TacLinkWnd : public TacStaticWnd {
public:
    TacLinkWnd() = default;

    void acWndProc(TMessage& Message) override;
    bool PaintText() override;
};

class TacEdgeWnd : public TacStaticWnd {
public:
    TacEdgeWnd() = default;

    void acWndProc(TMessage& Message) override;
    void AC_WMPaint(TMessage& Message) override;
};

// A link caption without its upper-case anchor tags: every "<A>" and "</A>"
// removed, exactly as written (lower-case tags stay).
std::wstring StripLinkTags(const std::wstring& Caption);
