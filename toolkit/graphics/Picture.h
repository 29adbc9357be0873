// A holder of one picture of any registered class, and the registry of
// picture classes by file extension and class name.
#pragma once

#include <memory>
#include <string>

#include "toolkit/core/Events.h"
#include "toolkit/graphics/Graphic.h"

class TBitmap;
class TIcon;

class TPicture : public TPersistent {
public:
    TPicture() = default;
    ~TPicture() override;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    // The picture held (owned), null when there is none.
    TGraphic* Graphic() const { return graphic_.get(); }
    // Holds a copy of graphic (null clears).
    void SetGraphic(TGraphic* graphic);
    // The picture as a bitmap / icon: a held picture of another class is
    // replaced by a new empty one.
    TBitmap* Bitmap();
    TIcon* Icon();

    int Width() const;
    int Height() const;

    // Picks the class by the file's extension; an unknown extension raises
    // EInvalidGraphic.
    void LoadFromFile(const std::wstring& fileName);
    void SaveToFile(const std::wstring& fileName);

    // From a TPicture, from any TGraphic (copied), or null (cleared).
    void Assign(const TPersistent* source) override;

    // Fired when the held picture changes or is replaced.
    TNotifyEvent OnChange;

    // The registry. Searches run from the newest registration, so a later
    // registration of an extension wins.
    static void RegisterFileFormat(const std::wstring& extension, const std::wstring& description,
                                   TGraphicFactory factory, const std::wstring& className);
    // Removes every registration of the class.
    static void UnregisterGraphicClass(const std::wstring& className);
    // The factory registered under a class name, null when none.
    static TGraphicFactory FindGraphicClass(const std::wstring& className);
    // The factory for an extension (with or without the dot), null when none.
    static TGraphicFactory FindExtension(const std::wstring& extension);

protected:
    void AssignTo(TPersistent* dest) const override;

private:
    void Adopt(std::unique_ptr<TGraphic> graphic);
    void GraphicChanged(TObject* sender);
    void Changed();

    std::unique_ptr<TGraphic> graphic_;
};
