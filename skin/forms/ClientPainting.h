// What the provider's painters share about the form's canvas.
#pragma once

#include <windows.h>

#include "toolkit/graphics/Canvas.h"
#include "toolkit/windows/Forms.h"

// The form's canvas on a DC for one paint: the DC's state saved, the canvas
// locked and its handle swapped for the DC; all given back however the
// paint ends.
class FormCanvasScope {
public:
    FormCanvasScope(TCustomForm* form, HDC dc) : canvas_(form->Canvas()), dc_(dc), saved_(SaveDC(dc)) {
        canvas_->Lock();
        canvas_->SetHandle(dc);
    }
    ~FormCanvasScope() {
        canvas_->SetHandle(nullptr);
        canvas_->Unlock();
        RestoreDC(dc_, saved_);
    }
    FormCanvasScope(const FormCanvasScope&) = delete;
    FormCanvasScope& operator=(const FormCanvasScope&) = delete;

private:
    TCanvas* canvas_;
    HDC dc_;
    int saved_;
};
