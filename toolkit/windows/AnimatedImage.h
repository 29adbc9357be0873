// TAnimatedImage: a picture control that plays the frames of an animated
// GIF (or shows a still picture), each frame for its own delay.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/graphics/ImageFrames.h"
#include "toolkit/windows/Controls.h"

class TTimer;

class TAnimatedImage : public TGraphicControl {
public:
    // Frames whose picture gives no delay (or 0) stay this long.
    static constexpr int kDefaultDelayMs = 100;
    // Shorter delays are lengthened to this, as browsers do: a GIF that
    // asks for 0 or 10 ms would otherwise keep the main thread busy.
    static constexpr int kMinimumDelayMs = 20;

    explicit TAnimatedImage(TComponent* owner);

    // Replace the picture; false (and no picture) when it cannot be read.
    // The first frame shows; a running animation goes on with the new frames.
    bool LoadFromBytes(const std::vector<uint8_t>& bytes);
    bool LoadFromResource(HINSTANCE instance, const std::wstring& name, const wchar_t* type = RT_RCDATA);
    bool LoadFromFile(const std::wstring& path);
    void Clear();

    bool Empty() const { return frames_.Frames.empty(); }
    int FrameCount() const { return static_cast<int>(frames_.Frames.size()); }
    int FrameIndex() const { return frameIndex_; }
    void SetFrameIndex(int index);
    // The time a frame stays, in milliseconds (after the rules above).
    int FrameDelay(int index) const;
    // The frame's pixels (32-bit, premultiplied), for drawing elsewhere.
    HBITMAP FrameBitmap(int index) const;
    int PictureWidth() const { return frames_.Width; }
    int PictureHeight() const { return frames_.Height; }

    // Animate: the frames step on a timer; off, the current frame stays.
    bool Animate() const { return animate_; }
    void SetAnimate(bool v);
    // Shows the next frame (what the timer does) and sets the timer to
    // that frame's delay.
    void NextFrame();
    bool Center() const { return center_; }
    void SetCenter(bool v);

    TNotifyEvent OnFrameChanged;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

protected:
    void Paint() override;

private:
    void TimerTick(TObject* sender);
    void UpdateTimer();

    TImageFrames frames_;
    int frameIndex_ = 0;
    bool animate_ = false;
    bool center_ = true;
    TTimer* timer_ = nullptr;  // owned as a component
};
