// The form skin provider and the layered border window beside a skinned
// form, as the painters and animations below them see them: the fields they
// read and write and the operations they call. The provider's own behaviour
// (window procedure, frame geometry and painting, caption buttons, region,
// border window, animations) comes with the provider; until then these
// classes are bases that the provider and tests derive from.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"
#include "toolkit/core/Messages.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Control.h"
#include "toolkit/windows/Forms.h"

class TsCommonData;
class TacBorderForm;
class TacDialogWnd;

// What a form animation just finished.
enum TacAnimEvent { aeShowing, aeHiding, aeSkinChanging };
using TacAfterAnimation = TEvent<TacAnimEvent>;

// The skin provider of one form; the form owns it.
class TsSkinProvider : public TComponent {
public:
    explicit TsSkinProvider(TComponent* owner);
    ~TsSkinProvider() override;

    // The provider's skin data (section "FORM"), owned by the provider.
    TsCommonData* FCommonData = nullptr;
    // The skinned form.
    TForm* Form = nullptr;
    // The layered border window of extended borders and shadow; none without.
    std::unique_ptr<TacBorderForm> BorderForm;
    // Opaque snapshot window shown while the form is hidden with an animation.
    TForm* CoverForm = nullptr;
    // The form's present image while the skin changes.
    std::unique_ptr<TBitmap> CoverBmp;
    // Bit flags of the form's state (0x1000 while the skin changes).
    uint32_t FormState = 0;
    // A show animation of the form is running.
    bool FInAnimation = false;
    // A maximized form with a border window keeps the system caption + 4.
    bool FSysExHeight = false;
    TacAfterAnimation FOnAfterAnimation;
    // The menu line: a 32-bit copy of the frame cache's strip under the form's
    // main menu, the background of the line items.
    std::unique_ptr<TBitmap> MenuLineBmp;
    // Section of the menu line; empty means "MENULINE".
    std::wstring FMenuLineSkin;
    // The menu line must be repainted.
    bool MenuChanged = true;
    // Rows of the menu line; -1 until measured.
    int FLinesCount = -1;

    // Paints the skinned frame of the form into its cache bitmap.
    virtual void PaintFrameCache() = 0;
    // Distance from the frame cache's edge to the client area.
    virtual int OffsetX() = 0;
    virtual int OffsetY() = 0;
    virtual int CaptionHeight(bool CheckSkin) = 0;
    // The shadow's width on each side.
    virtual void ShadowSize(RECT& R) = 0;
    // The transparent cuts of the skin's border masks, for RegionFromCuts.
    virtual void CollectRegionCuts() = 0;
    // The form's window region: its rectangle at (X, Y) less the cuts.
    virtual HRGN RegionFromCuts(int X, int Y) = 0;
    // Where MenuLineBmp was taken from the frame cache: the menu line's
    // top-left corner in frame coordinates (from the caption height, the
    // shadow size and the border widths). The line items are painted at
    // their places in frame coordinates.
    virtual POINT MenuLineOrigin() = 0;
    // The designer's message handler: there is no designer, so it does nothing.
    void DsgnWndProc(TMessage& Message);
};

// The layered window of a skinned form's (or dialog's) extended borders and
// shadow.
class TacBorderForm : public TPersistent {
public:
    TacBorderForm() = default;
    ~TacBorderForm() override;

    // The border window itself, owned.
    TOwnedComponent<TForm> AForm;
    // The border window's owner window before it was set to the owner.
    HWND ParentHandle = nullptr;
    // The border window's window procedure before the border's own took over.
    TWndMethod OldBorderProc;
    // Re-entry guard of UpdateExBordersPos; also set while a hide animation
    // holds the window.
    bool ExBorderShowing = false;
    // The owner: a provider, or else a dialog hook.
    TsSkinProvider* sp = nullptr;
    TacDialogWnd* DialogOwner = nullptr;
    // The skin data whose cache bitmap the window shows (the owner's).
    TsCommonData* SkinData = nullptr;

    // The owner's window: the provider's form window when it has one, else
    // the dialog window; null without owner.
    HWND OwnerHandle() const;
    // The owner's caption height (0 without owner).
    int CaptionHeight(bool CheckSkin) const;

    // The owner's whole-frame painter.
    virtual void PaintAll() = 0;
    // The border window's region for that size.
    virtual HRGN MakeRgn(int NewWidth, int NewHeight) = 0;
    virtual void CreateNewForm() = 0;
    // Where the owner's window starts inside the border window, vertically.
    virtual int OffsetY() = 0;
    // Places and (with Redraw) repaints the border window at that alpha.
    virtual void UpdateExBordersPos(bool Redraw, BYTE Blend) = 0;
};

// The provider of the MDI main form; null until a provider hooks an MDI
// main form.
extern TsSkinProvider* MDISkinProvider;
