/*
 * Holds the menu state shared while menus are measured and drawn, and builds the manager's menu
 * object and extra-line options, each owning its font. Start-up and shut-down are counted: only
 * the last matching FinalizeSSkinMenus empties the background cache and the extra-line texts.
 */
#include "skin/library/sSkinMenus.h"

#include "toolkit/core/Component.h"

std::vector<TacMenuInfo> MenuInfoCache;
std::wstring ExtraLineSection;
std::wstring ExtraLineCaption;
std::unique_ptr<TBitmap> ExtraLineGlyph;
bool ExtraLineEventRunning = false;
int MenuGlyphWidth = 0;
int IconLineWidth = 0;
TsMenuItemType CurrentMenuItemType = smNormal;
bool SkinnedMenuShowing = false;

namespace {

// Separate from the form unit's counter of the same name, since each sits in its own unnamed
// namespace.
int startCount = 0;

// Each entry pairs a getter with a setter, except the caption font, read as an object, and the
// draw event, bound to its field.
const TPropInfo skinableMenusProps[] = {
    OrdProp<&TsSkinableMenus::Margin, &TsSkinableMenus::SetMargin>(L"Margin"),
    OrdProp<&TsSkinableMenus::Alignment, &TsSkinableMenus::SetAlignment>(L"Alignment"),
    OrdProp<&TsSkinableMenus::BevelWidth, &TsSkinableMenus::SetBevelWidth>(L"BevelWidth"),
    OrdProp<&TsSkinableMenus::BorderWidth, &TsSkinableMenus::SetBorderWidth>(L"BorderWidth"),
    ObjProp<&TsSkinableMenus::CaptionFont>(L"CaptionFont"),
    OrdProp<&TsSkinableMenus::Spacing, &TsSkinableMenus::SetSpacing>(L"Spacing"),
    EventProp<&TsSkinableMenus::FOnDrawItem>(L"OnDrawItem"),
};

const TPropInfo menuSupportProps[] = {
    StrProp<&TacMenuSupport::IcoLineSkin, &TacMenuSupport::SetIcoLineSkin>(L"IcoLineSkin"),
    OrdProp<&TacMenuSupport::UseExtraLine, &TacMenuSupport::SetUseExtraLine>(L"UseExtraLine"),
    OrdProp<&TacMenuSupport::ExtraLineWidth, &TacMenuSupport::SetExtraLineWidth>(L"ExtraLineWidth"),
    ObjProp<&TacMenuSupport::ExtraLineFont>(L"ExtraLineFont"),
};

}  // namespace

const TPropTable TsSkinableMenus::ClassProps = {nullptr, skinableMenusProps};
const TPropTable TacMenuSupport::ClassProps = {nullptr, menuSupportProps};

TsSkinableMenus::TsSkinableMenus(TComponent* AOwner) : FCaptionFont(std::make_unique<TFont>()), FOwner(AOwner) {}

TsSkinableMenus::~TsSkinableMenus() = default;

TPersistent* TsSkinableMenus::GetOwner() const { return FOwner; }

TacMenuSupport::TacMenuSupport() : FExtraLineFont(std::make_unique<TFont>()) {}

TacMenuSupport::~TacMenuSupport() = default;

void ClearMenuInfos() { MenuInfoCache.clear(); }

void InitializeSSkinMenus() { ++startCount; }

void FinalizeSSkinMenus() {
    // A zero count returns at once, so extra calls clear nothing; e.g. after two starts, the
    // second finalize is the one that clears.
    if (startCount == 0 || --startCount > 0) return;
    ClearMenuInfos();
    ExtraLineCaption.clear();
    ExtraLineSection.clear();
}
