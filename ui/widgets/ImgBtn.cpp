/*
 * Makes an image act as a button by swapping among three stored pictures as the mouse enters,
 * leaves, presses and releases. Dispatch lets the image handle each message first and then sets
 * the entered and down flags. It then shows the matching picture and raises the matching event
 * with a TWMMouse record.
 */
#include "ui/widgets/ImgBtn.h"

#include "toolkit/windows/ControlMessages.h"

TImgBtn::TImgBtn(TComponent* owner)
    : TImage(owner),
      FPic(std::make_unique<TPicture>()),
      FPicDown(std::make_unique<TPicture>()),
      FPicUp(std::make_unique<TPicture>()) {}

TImgBtn::~TImgBtn() = default;

void TImgBtn::SetPic(TPicture* v) {
    // The given picture is shown directly and also kept as the normal picture that CM_MOUSELEAVE
    // restores.
    Show(v);
    FPic->Assign(v);
}

void TImgBtn::Dispatch(TMessage& msg) {
    // The image's own handling first, as for any image.
    TImage::Dispatch(msg);
    const UINT kind = msg.Msg;
    // Other messages, and all of them when Supported is false, get only the image's handling.
    if (kind != CM_MOUSEENTER && kind != CM_MOUSELEAVE && kind != WM_LBUTTONDOWN && kind != WM_LBUTTONUP) return;
    if (!FSupported) return;
    TWMMouse mouse;
    mouse.Msg = msg.Msg;
    mouse.Keys = msg.WParam;
    if (kind == WM_LBUTTONDOWN || kind == WM_LBUTTONUP) {
        // Signed shorts keep positions to the left of or above the image negative.
        mouse.XPos = static_cast<short>(LOWORD(msg.LParam));
        mouse.YPos = static_cast<short>(HIWORD(msg.LParam));
    }
    switch (kind) {
        case CM_MOUSEENTER:
            FEntered = true;
            // Entering while the button is still down shows the pressed picture.
            Show(FDown ? FPicDown.get() : FPicUp.get());
            OnMouseEnter(mouse);
            break;
        case CM_MOUSELEAVE:
            FEntered = false;
            Show(FPic.get());
            OnMouseLeave(mouse);
            break;
        case WM_LBUTTONDOWN:
            FDown = true;
            // Pressing or releasing changes the picture only while the mouse is over the image;
            // the down flag is kept either way.
            if (FEntered) Show(FPicDown.get());
            OnMouseDown(mouse);
            break;
        // Only WM_LBUTTONUP reaches this branch after the filter above.
        default:
            FDown = false;
            if (FEntered) Show(FPicUp.get());
            OnMouseUp(mouse);
            break;
    }
}
