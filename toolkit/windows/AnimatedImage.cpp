/*
 * Holds the decoded frames of a picture and steps through them on a timer, painting the current
 * frame with per-pixel alpha. Each loader ends in LoadFromBytes or Clear, which go back to frame
 * 0, call UpdateTimer and repaint. UpdateTimer is the one place that starts, stops or re-times the
 * timer. It runs the timer only while Animate is on and there are at least two frames, with the
 * interval set to the current frame's delay. Each tick calls NextFrame, which moves on a frame and
 * re-times the timer for that frame's own delay.
 */
#include "toolkit/windows/AnimatedImage.h"

#include <algorithm>

#include "toolkit/core/Streams.h"
#include "toolkit/core/Timer.h"
#include "toolkit/graphics/GdiScopes.h"
#include "toolkit/windows/ControlProps.h"

TAnimatedImage::TAnimatedImage(TComponent* owner) : TGraphicControl(owner) {
    width_ = 16;
    height_ = 16;
    // The timer stays off until UpdateTimer finds Animate on and two or more frames.
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetOnTimer(TNotifyEvent::Of<&TAnimatedImage::TimerTick>(this));
}

bool TAnimatedImage::LoadFromBytes(const std::vector<uint8_t>& bytes) {
    frames_ = DecodeImageFrames(bytes.data(), bytes.size());
    frameIndex_ = 0;
    UpdateTimer();
    Invalidate();
    return !Empty();
}

bool TAnimatedImage::LoadFromResource(HINSTANCE instance, const std::wstring& name, const wchar_t* type) {
    // A missing resource clears the old picture and returns false before any stream is made.
    if (!FindResourceW(instance, name.c_str(), type)) {
        Clear();
        return false;
    }
    TResourceStream stream(instance, name.c_str(), type);
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    return LoadFromBytes(bytes);
}

bool TAnimatedImage::LoadFromFile(const std::wstring& path) {
    std::vector<uint8_t> bytes;
    try {
        TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
        bytes.resize(static_cast<size_t>(stream.Size()));
        if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    } catch (const Exception&) {
        Clear();
        return false;
    }
    return LoadFromBytes(bytes);
}

void TAnimatedImage::Clear() {
    frames_ = TImageFrames{};
    frameIndex_ = 0;
    UpdateTimer();
    Invalidate();
}

int TAnimatedImage::FrameDelay(int index) const {
    if (index < 0 || index >= FrameCount()) return 0;
    const int stored = frames_.Frames[static_cast<size_t>(index)].DelayMs;
    // For example, a stored 0 gives 100 ms, 10 becomes 20 ms and 50 stays 50 ms.
    return stored <= 0 ? kDefaultDelayMs : std::max(stored, kMinimumDelayMs);
}

HBITMAP TAnimatedImage::FrameBitmap(int index) const {
    if (index < 0 || index >= FrameCount()) return nullptr;
    return frames_.Frames[static_cast<size_t>(index)].Bitmap.get();
}

void TAnimatedImage::SetFrameIndex(int index) {
    // Setting the index already shown changes nothing and fires no OnFrameChanged.
    if (index < 0 || index >= FrameCount() || index == frameIndex_) return;
    frameIndex_ = index;
    Invalidate();
    if (OnFrameChanged) OnFrameChanged(this);
}

void TAnimatedImage::SetAnimate(bool v) {
    if (v == animate_) return;
    animate_ = v;
    UpdateTimer();
}

void TAnimatedImage::SetCenter(bool v) {
    if (v == center_) return;
    center_ = v;
    Invalidate();
}

void TAnimatedImage::UpdateTimer() {
    if (!timer_) return;
    const bool run = animate_ && FrameCount() > 1;
    if (run) timer_->SetInterval(static_cast<UINT>(FrameDelay(frameIndex_)));
    timer_->SetEnabled(run);
}

void TAnimatedImage::NextFrame() {
    if (FrameCount() == 0) return;
    // Wraps to 0 after the last frame: with three frames, index 2 becomes 0. With one frame the
    // index stays the same and no event fires.
    SetFrameIndex((frameIndex_ + 1) % FrameCount());
    UpdateTimer();
}

void TAnimatedImage::TimerTick(TObject*) { NextFrame(); }

void TAnimatedImage::Paint() {
    HBITMAP frame = FrameBitmap(frameIndex_);
    if (!frame) return;
    int x = 0, y = 0;
    if (center_) {
        // A picture larger than the control gets a negative offset: 32 pixels wide in a 16-pixel
        // control gives x = -8, which crops both sides evenly.
        x = (width_ - frames_.Width) / 2;
        y = (height_ - frames_.Height) / 2;
    }
    const MemoryDc source(Canvas()->Handle());
    const SelectionScope selected(source.get(), frame);
    // AC_SRC_ALPHA blends with each pixel's own premultiplied alpha, so transparent pixels of the
    // frame leave the background showing.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(Canvas()->Handle(), x, y, frames_.Width, frames_.Height, source.get(), 0, 0, frames_.Width,
               frames_.Height, blend);
}

static const TPropInfo animatedImageProps[] = {
    OrdProp<&TAnimatedImage::Animate, &TAnimatedImage::SetAnimate>(L"Animate"),
    OrdProp<&TAnimatedImage::Center, &TAnimatedImage::SetCenter>(L"Center"),
    kEnabledProp,
    kVisibleProp,
    kHintProp,
    kShowHintProp,
};
const TPropTable TAnimatedImage::ClassProps = {&TComponent::ClassProps, animatedImageProps};
