// Painting a window with all its children into a bitmap (for the show, hide
// and skin-change animations), and the plain window that covers a form with
// the screen's image while its skin changes.
#pragma once

#include <windows.h>

#include <memory>

#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/Forms.h"

class TsSkinProvider;
class TacDialogWnd;

// Paints Control and its children into Bmp's canvas at the context's
// current origin: skinned controls through WM_PRINT with the print context
// set, others through PaintTo; MDI children and window children by
// recursion with the origin moved to each. With a provider that has a
// border window the client area (at the provider's frame offsets) becomes
// opaque. Without provider an invisible child control only gets its
// parent's background at (X, Y).
void PaintControlTree(TBitmap* Bmp, TControl* Control, int X, int Y, TsSkinProvider* Provider);

// Paints a skinned foreign dialog's client area into Bmp at the dialog's
// frame offset: from its window's image (WholeWindow), or by printing its
// child windows.
void PaintDialogToBitmap(TacDialogWnd* Dlg, TBitmap* Bmp, bool WholeWindow);

// A plain window that never erases its background nor paints a frame;
// created with caption "acOutputWindow", invisible, clFuchsia, Tag -98.
class TOutputWindow : public TCustomControl {
public:
    explicit TOutputWindow(TComponent* AOwner);
    ~TOutputWindow() override;
    using TCustomControl::Canvas;
    void Dispatch(TMessage& msg) override;

protected:
    void CreateParams(TCreateParams& params) override;
};

// The window over a form during a skin change without layered windows (a
// TOutputWindow, owned by the form; cleared when it goes), and the screen's
// image under the form.
extern TWinControl* OutputWindow;
extern std::unique_ptr<TBitmap> SnapshotBmp;

// Copies the screen under Form into SnapshotBmp (made with the form's size
// when missing) and shows OutputWindow over the form without activation.
void PrepareSnapshotWindow(TCustomForm* Form);
// Frees OutputWindow and SnapshotBmp.
void FreeSnapshotWindow();

// Unit start-up list entry: the end frees the snapshot state.
void FinalizeWindowSnapshots();
