// What a change of the provider's caption options triggers: the user
// caption buttons (copying, visibility, mouse events), the caption icon's
// picture and the added title's text, font and main-caption switch.
#include <string>

#include "skin/forms/sSkinProvider.h"
#include "toolkit/core/Object.h"

// ---- User caption buttons ----------------------------------------------------------

TsSkinProvider* TsTitleButton::Provider() const {
    // Null when the button is not held by a TsTitleButtons collection; setters then skip the
    // repaint.
    auto* buttons = dynamic_cast<TsTitleButtons*>(Collection());
    return buttons ? buttons->FOwner : nullptr;
}

void TsTitleButton::SetGlyph(const TBitmap* v) {
    // The glyph bitmap is made on first use, and Assign copies the picture into it.
    if (!FGlyph) FGlyph = std::make_unique<TBitmap>();
    FGlyph->Assign(v);
}

void TsTitleButton::SetVisible(bool v) {
    // Setting the same value returns early, so no frame repaint happens.
    if (FVisible == v) return;
    FVisible = v;
    if (TsSkinProvider* provider = Provider()) RepaintFormFrame(provider);
}

// Copies enabled state, glyph, hint, name, skin-data flag and both mouse handlers, but not
// visibility. A null Dest throws EConvertError, and other types go to the base class.
void TsTitleButton::AssignTo(TPersistent* Dest) const {
    auto* other = dynamic_cast<TsTitleButton*>(Dest);
    if (!other) {
        if (!Dest) throw EConvertError(L"Cannot assign a " + ClassName() + L" to a nil");
        TCollectionItem::AssignTo(Dest);
        return;
    }
    other->SetEnabled(FEnabled);
    other->SetGlyph(FGlyph.get());
    other->SetHint(FHint);
    other->SetName(FName);
    other->SetUseSkinData(FUseSkinData);
    other->FOnMouseDown = FOnMouseDown;
    other->FOnMouseUp = FOnMouseUp;
}

void TsTitleButton::DoMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FOnMouseDown) FOnMouseDown(this, Button, Shift, X, Y);
}

void TsTitleButton::DoMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FOnMouseUp) FOnMouseUp(this, Button, Shift, X, Y);
}

// ---- The caption icon ---------------------------------------------------------------

void TsTitleIcon::SetGlyph(const TBitmap* v) {
    if (!FGlyph) FGlyph = std::make_unique<TBitmap>();
    FGlyph->Assign(v);
}

// ---- The added title ----------------------------------------------------------------

void TacAddedTitle::SetShowMainCaption(bool v) {
    if (FShowMainCaption == v) return;
    FShowMainCaption = v;
    Repaint();
}

void TacAddedTitle::SetText(const std::wstring& v) {
    if (FText == v) return;
    FText = v;
    Repaint();
}

void TacAddedTitle::SetFont(const TFont* v) {
    // Unlike the text and caption setters, this does not compare first and always repaints.
    FFont->Assign(v);
    Repaint();
}

void TacAddedTitle::Repaint() {
    // While the owner is loading, setters only store their values without repainting.
    if (FOwner && !FOwner->HasState(csLoading)) RepaintFormFrame(FOwner);
}
