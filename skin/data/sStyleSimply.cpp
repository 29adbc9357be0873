// The skin's global values.
#include "skin/data/sStyleSimply.h"

#include "toolkit/core/IniFiles.h"

// The ini of the skin being loaded; the skin data's destructor resets it, so one left over from a
// load is freed along with the manager's skin values.
std::unique_ptr<TMemIniFile> SkinIniFile;
std::wstring UpdatedSectionName;
bool TaskbarThumbnails = false;

TsSkinData::~TsSkinData() { SkinIniFile.reset(); }

// ---- The popup menus' extra line --------------------------------------------------

namespace {

// ExtraLineFont is listed with a getter only, while the other three pair a getter with a setter.
const TPropInfo menuSupportProps[] = {
    StrProp<&TacMenuSupport::IcoLineSkin, &TacMenuSupport::SetIcoLineSkin>(L"IcoLineSkin"),
    OrdProp<&TacMenuSupport::UseExtraLine, &TacMenuSupport::SetUseExtraLine>(L"UseExtraLine"),
    OrdProp<&TacMenuSupport::ExtraLineWidth, &TacMenuSupport::SetExtraLineWidth>(L"ExtraLineWidth"),
    ObjProp<&TacMenuSupport::ExtraLineFont>(L"ExtraLineFont"),
};

}  // namespace

const TPropTable TacMenuSupport::ClassProps = {nullptr, menuSupportProps};

// The font is created up front, so ExtraLineFont never returns null and SetExtraLineFont always
// has a font to assign into.
TacMenuSupport::TacMenuSupport() : FExtraLineFont(std::make_unique<TFont>()) {}

TacMenuSupport::~TacMenuSupport() = default;
