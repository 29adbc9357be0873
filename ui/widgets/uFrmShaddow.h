// The drop shadow of a borderless window: a layered tool window just below
// its target, 9 pixels larger on every side, showing a picture with
// per-pixel alpha built from the corners and edges of one PNG resource. It
// follows the target through the target's replaceable window procedure,
// never takes the focus, and for a resizable target its band works as the
// target's resize border.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/windows/Forms.h"

class TBitmap;

// Where a point of the shadow's band resizes the target from: the WMSZ_
// direction (0 outside every zone) and the size cursor shown there (0 for
// the default cursor). x and y are shadow client coordinates, width and
// height the shadow's size.
struct TShadowZone {
    int Direction = 0;
    int Cursor = 0;
};
TShadowZone ShadowZoneAt(int x, int y, int width, int height);

class TFrmShaddow : public TForm {
public:
    static constexpr int kSideMargin = 9;
    static constexpr int kTopMargin = 9;
    static constexpr int kBottomMargin = 9;
    static constexpr int kCornerSize = 15;
    static constexpr int kResizeGrip = 19;
    static constexpr int kResizeZone = 30;

    // The target owns the shadow; the target's window procedure is hooked
    // until the shadow is destroyed.
    TFrmShaddow(TCustomForm* AFrm, const std::wstring& ApngRes, bool AUsePaintAsFirstShow, bool ADeskTopParent,
                bool AResizable);
    ~TFrmShaddow() override;

    // Rebuilds the picture for the current window size; a non-empty name
    // replaces the PNG resource first.
    void Init2(const std::wstring& AShadRes);
    // The whole PNG at its own size instead of corners and edges.
    void Init1();
    void ClearBitmap();
    void UpdateWindow(BYTE bb);
    void UpdatePos();
    void UpdatePos(int ALeft, int ARight, int AWidth, int AHeight);
    void UpdateSize_();
    void UpdateSize_(int AWidth, int AHeight);
    void Show_();

    virtual void TargetWndProc(TMessage& msg);

    bool UsePaintAsFirstShow = false;
    bool InitVisible = true;
    bool Resizable = false;

    // The premultiplied picture handed to the layered window, and the grey
    // image of its alpha values, made when first asked for (nothing but a
    // look at the picture needs it).
    TBitmap* WorkBitmap() const { return FWorkBMP.get(); }
    TBitmap* AlphaBitmap();
    bool FirstShowPending() const { return FirstFlag; }
    TCustomForm* Target() const { return TargetFrm; }

    void SetVisible(bool v) override;
    void Dispatch(TMessage& msg) override;
    void Destroying() override;

protected:
    void CreateParams(TCreateParams& params) override;

private:
    void FormDestroy(TObject* sender);
    void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
    void FormMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void RestoreTargetWindowProc();

    bool FDesktopParent = false;
    bool FirstFlag = true;
    std::unique_ptr<TBitmap> FWorkBMP;
    std::unique_ptr<TBitmap> FWorkBMP1;
    POINT TopLeft{};
    POINT BmpTopLeft{};
    SIZE BmpSize{};
    TCustomForm* TargetFrm = nullptr;
    std::wstring PngRes;
    TWndMethod OldWindowProc;
    bool hooked_ = false;
};
