/*
 * Holds one owned TGraphic and keeps a process-wide registry, guarded by a mutex, that maps
 * lower-case extensions and class names to factories. LoadFromFile picks a factory by the file's
 * extension, builds a new graphic and loads it before adopting it, so a load that throws leaves
 * the held picture as it was. Every replacement goes through Adopt, which routes the graphic's
 * OnChange into the picture's own and fires OnChange once. SetGraphic and Assign hold copies made
 * through NewGraphic and Assign, not the caller's object.
 */
#include "toolkit/graphics/Picture.h"

#include <mutex>
#include <vector>

#include "toolkit/core/FileUtils.h"
#include "toolkit/core/SysUtils.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/graphics/Icon.h"
#include "toolkit/graphics/JPEGImage.h"

namespace {

// One registration. A class can appear once per extension, as TJPEGImage does for both jpg and
// jpeg.
struct FileFormat {
    std::wstring extension;  // lower case, without the dot
    std::wstring description;
    TGraphicFactory factory;
    std::wstring className;
};

// Gives each built-in class a factory function that fits TGraphicFactory.
template <class T>
std::unique_ptr<TGraphic> Make() {
    return std::make_unique<T>();
}

std::vector<FileFormat>& Formats() {
    // The toolkit's own classes come first, so that libraries registering
    // later take precedence.
    static std::vector<FileFormat> formats = {
        {L"bmp", L"Bitmaps", &Make<TBitmap>, L"TBitmap"},
        {L"ico", L"Icons", &Make<TIcon>, L"TIcon"},
        {L"jpg", L"JPEG Image File", &Make<TJPEGImage>, L"TJPEGImage"},
        {L"jpeg", L"JPEG Image File", &Make<TJPEGImage>, L"TJPEGImage"},
    };
    // Returned by reference. Each caller shown holds FormatsLock while it reads or changes the
    // list.
    return formats;
}

std::mutex& FormatsLock() {
    static std::mutex lock;
    return lock;
}

// Strips at most one leading dot and lower-cases the rest, so ".JPG", "Jpg" and "jpg" all become
// "jpg".
std::wstring NormalExtension(std::wstring extension) {
    if (!extension.empty() && extension[0] == L'.') extension.erase(0, 1);
    return LowerCase(extension);
}

}  // namespace

void TPicture::RegisterFileFormat(const std::wstring& extension, const std::wstring& description,
                                  TGraphicFactory factory, const std::wstring& className) {
    std::lock_guard<std::mutex> guard(FormatsLock());
    // Duplicates are not checked. A second registration of an extension is appended and wins
    // because the searches run backwards.
    Formats().push_back({NormalExtension(extension), description, factory, className});
}

void TPicture::UnregisterGraphicClass(const std::wstring& className) {
    std::lock_guard<std::mutex> guard(FormatsLock());
    auto& formats = Formats();
    // Class names compare case-insensitively, and every extension registered for the class goes
    // with it.
    std::erase_if(formats, [&](const FileFormat& f) { return SameText(f.className, className); });
}

TGraphicFactory TPicture::FindGraphicClass(const std::wstring& className) {
    std::lock_guard<std::mutex> guard(FormatsLock());
    const auto& formats = Formats();
    // Newest first, so the latest registration under a name is the one found.
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (SameText(it->className, className)) return it->factory;
    return nullptr;
}

TGraphicFactory TPicture::FindExtension(const std::wstring& extension) {
    // Normalised the same way as at registration, so the comparison below can be exact.
    const std::wstring ext = NormalExtension(extension);
    std::lock_guard<std::mutex> guard(FormatsLock());
    const auto& formats = Formats();
    for (auto it = formats.rbegin(); it != formats.rend(); ++it)
        if (it->extension == ext) return it->factory;
    return nullptr;
}

TPicture::~TPicture() = default;

void TPicture::Changed() {
    if (OnChange) OnChange(this);
}

void TPicture::GraphicChanged(TObject*) { Changed(); }

void TPicture::Adopt(std::unique_ptr<TGraphic> graphic) {
    graphic_ = std::move(graphic);
    // The graphic is owned by this picture and dies with it, so the bound callback never outlives
    // the picture.
    if (graphic_) graphic_->OnChange = TNotifyEvent::Of<&TPicture::GraphicChanged>(this);
    // Fires on clearing too.
    Changed();
}

void TPicture::SetGraphic(TGraphic* graphic) {
    if (!graphic) {
        Adopt(nullptr);
        return;
    }
    // Passing back the held graphic does nothing and fires no OnChange.
    if (graphic == graphic_.get()) return;
    // NewGraphic gives an empty object of the source's own class, so a JPEG source stays a JPEG.
    std::unique_ptr<TGraphic> copy = graphic->NewGraphic();
    copy->Assign(graphic);
    Adopt(std::move(copy));
}

TBitmap* TPicture::Bitmap() {
    // A held bitmap is returned as it is. A picture of any other class, or none, is replaced by an
    // empty TBitmap, and OnChange fires.
    if (!dynamic_cast<TBitmap*>(graphic_.get())) Adopt(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(graphic_.get());
}

TIcon* TPicture::Icon() {
    if (!dynamic_cast<TIcon*>(graphic_.get())) Adopt(std::make_unique<TIcon>());
    return static_cast<TIcon*>(graphic_.get());
}

int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void TPicture::LoadFromFile(const std::wstring& fileName) {
    std::wstring ext = ExtractFileExt(fileName);
    // ExtractFileExt keeps the dot. For example, "photo.JPG" gives ".JPG", this line makes it
    // "JPG", and FindExtension turns that into "jpg".
    if (!ext.empty()) ext.erase(0, 1);  // the dot
    TGraphicFactory factory = FindExtension(ext);
    if (!factory) throw EInvalidGraphic(L"Unknown picture file extension (." + ext + L")");
    std::unique_ptr<TGraphic> graphic = factory();
    // Loaded before Adopt, so a throwing load never replaces the held picture.
    graphic->LoadFromFile(fileName);
    Adopt(std::move(graphic));
}

void TPicture::SaveToFile(const std::wstring& fileName) {
    // With nothing held, nothing is written and no error is raised.
    if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::Assign(const TPersistent* source) {
    if (!source) {
        SetGraphic(nullptr);
    } else if (auto* picture = dynamic_cast<const TPicture*>(source)) {
        // A source that holds nothing clears this picture through SetGraphic(nullptr).
        if (picture != this) SetGraphic(picture->graphic_.get());
    } else if (auto* graphic = dynamic_cast<const TGraphic*>(source)) {
        // SetGraphic only reads the source, through NewGraphic and Assign, so casting away const
        // here does not change it.
        SetGraphic(const_cast<TGraphic*>(graphic));
    } else {
        TPersistent::Assign(source);
    }
}

void TPicture::AssignTo(TPersistent* dest) const {
    // A picture copies into a graphic of the held class.
    if (auto* graphic = dynamic_cast<TGraphic*>(dest); graphic && graphic_) {
        graphic->Assign(graphic_.get());
        return;
    }
    TPersistent::AssignTo(dest);
}
