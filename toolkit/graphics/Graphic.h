// The base of every picture class: a size, a way to draw itself on a canvas
// and a way to read and write its file format.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "toolkit/core/Events.h"
#include "toolkit/core/Object.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/GraphicProgress.h"

class TCanvas;
class TStream;

class TGraphic : public TPersistent {
public:
    TGraphic() = default;
    TGraphic(const TGraphic&) = delete;
    TGraphic& operator=(const TGraphic&) = delete;

    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual void SetWidth(int width) = 0;
    virtual int Height() const = 0;
    virtual void SetHeight(int height) = 0;

    virtual bool Transparent() const { return transparent_; }
    virtual void SetTransparent(bool value);
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }
    virtual HPALETTE Palette() { return nullptr; }
    virtual void SetPalette(HPALETTE) {}

    // Draws the picture stretched into r.
    virtual void Draw(TCanvas* canvas, const RECT& r) = 0;

    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) = 0;
    void LoadFromFile(const std::wstring& fileName);
    void SaveToFile(const std::wstring& fileName);

    // A new empty picture of the same class (the picture registry and
    // TPicture::Assign create pictures through it).
    virtual std::unique_ptr<TGraphic> NewGraphic() const = 0;

    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

protected:
    // Marks the picture modified and fires OnChange.
    virtual void Changed();
    // Fires OnProgress.
    void Progress(TProgressStage stage, uint8_t percent, bool redrawNow, const RECT& r, const std::wstring& msg) {
        OnProgress(this, stage, percent, redrawNow, r, msg);
    }

private:
    bool transparent_ = false;
    bool modified_ = false;
};

// Creates an empty picture of one class.
using TGraphicFactory = std::unique_ptr<TGraphic> (*)();
