// A button made of three pictures: the normal one, the one under the mouse
// and the pressed one.
#pragma once

#include <memory>

#include "toolkit/core/Events.h"
#include "toolkit/windows/ExtCtrls.h"

// A mouse message as its handlers see it.
struct TWMMouse {
    UINT Msg = 0;
    WPARAM Keys = 0;
    short XPos = 0;
    short YPos = 0;
    LRESULT Result = 0;
};

using TOnMouseEvent = TEvent<TWMMouse&>;

class TImgBtn : public TImage {
public:
    explicit TImgBtn(TComponent* owner);
    ~TImgBtn() override;

    // Writing Pic shows it at once; PicDown and PicUp wait for the mouse.
    TPicture* Pic() const { return FPic.get(); }
    void SetPic(TPicture* v);
    TPicture* PicDown() const { return FPicDown.get(); }
    void SetPicDown(TPicture* v) { FPicDown->Assign(v); }
    TPicture* PicUp() const { return FPicUp.get(); }
    void SetPicUp(TPicture* v) { FPicUp->Assign(v); }
    // False: a plain image, no picture changes and none of the events below.
    bool Supported() const { return FSupported; }
    void SetSupported(bool v) { FSupported = v; }
    bool Entered() const { return FEntered; }
    bool IsDown() const { return FDown; }

    void Dispatch(TMessage& msg) override;

    TOnMouseEvent OnMouseEnter;
    TOnMouseEvent OnMouseLeave;
    TOnMouseEvent OnMouseDown;
    TOnMouseEvent OnMouseUp;

private:
    void Show(TPicture* picture) { Picture()->Assign(picture); }

    bool FEntered = false;
    bool FDown = false;
    std::unique_ptr<TPicture> FPic, FPicDown, FPicUp;
    bool FSupported = true;
};
