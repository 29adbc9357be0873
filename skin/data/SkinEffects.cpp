// The effect and animation option objects of the skin manager.
#include "imaging/WindowAnimation.h"
#include "imaging/acntUtils.h"
#include "skin/data/sStyleSimply.h"

namespace {

// The published properties of each option class, each pairing a getter and setter with the name it
// is stored under.
const TPropInfo skinEffectsProps[] = {
    OrdProp<&TacSkinEffects::AllowGlowing, &TacSkinEffects::SetAllowGlowing>(L"AllowGlowing"),
};

// Element names for the Events set property, in element order.
const wchar_t* const kBtnEventNames[] = {L"beMouseEnter", L"beMouseLeave", L"beMouseDown", L"beMouseUp"};
const TPropInfo btnEffectsProps[] = {
    SetProp<&TacBtnEffects::EventBits, &TacBtnEffects::SetEventBits>(L"Events", kBtnEventNames),
};

const TPropInfo formAnimationProps[] = {
    OrdProp<&TacFormAnimation::Time, &TacFormAnimation::SetTime>(L"Time"),
    OrdProp<&TacFormAnimation::Active, &TacFormAnimation::SetActive>(L"Active"),
    OrdProp<&TacFormAnimation::Mode, &TacFormAnimation::SetMode>(L"Mode"),
};

const TPropInfo blendOnMovingProps[] = {
    OrdProp<&TacBlendOnMoving::BlendValue, &TacBlendOnMoving::SetBlendValue>(L"BlendValue"),
};

const TPropInfo animEffectsProps[] = {
    ObjProp<&TacAnimEffects::Buttons>(L"Buttons"),
    ObjProp<&TacAnimEffects::DialogShow>(L"DialogShow"),
    ObjProp<&TacAnimEffects::FormShow>(L"FormShow"),
    ObjProp<&TacAnimEffects::FormHide>(L"FormHide"),
    ObjProp<&TacAnimEffects::DialogHide>(L"DialogHide"),
    ObjProp<&TacAnimEffects::Minimizing>(L"Minimizing"),
    ObjProp<&TacAnimEffects::PageChange>(L"PageChange"),
    ObjProp<&TacAnimEffects::SkinChanging>(L"SkinChanging"),
    ObjProp<&TacAnimEffects::BlendOnMoving>(L"BlendOnMoving"),
};

}  // namespace

const TPropTable TacSkinEffects::ClassProps = {nullptr, skinEffectsProps};
const TPropTable TacBtnEffects::ClassProps = {nullptr, btnEffectsProps};
const TPropTable TacFormAnimation::ClassProps = {nullptr, formAnimationProps};
// The only table with a non-null first member, which points to the form-animation table, so
// blend-on-moving is described on top of Time, Active and Mode.
const TPropTable TacBlendOnMoving::ClassProps = {&TacFormAnimation::ClassProps, blendOnMovingProps};
const TPropTable TacAnimEffects::ClassProps = {nullptr, animEffectsProps};

bool TacSkinEffects::AllowGlowing() const {
    // There is no designer, so only the system decides besides the flag.
    return FAllowGlowing && LayeredWindowsAvailable() && !Wow64WithoutComposition;
}

TacAnimEffects::TacAnimEffects() {
    // Every sub-object exists from construction on; DialogHide is a TacFormHide, of the same type
    // as FormHide.
    FBlendOnMoving = std::make_unique<TacBlendOnMoving>();
    FButtons = std::make_unique<TacBtnEffects>();
    FButtons->Manager = Manager;
    FDialogShow = std::make_unique<TacDialogShow>();
    FFormShow = std::make_unique<TacFormShow>();
    FFormHide = std::make_unique<TacFormHide>();
    FDialogHide = std::make_unique<TacFormHide>();
    FMinimizing = std::make_unique<TacMinimizing>();
    FPageChange = std::make_unique<TacPageChange>();
    FSkinChanging = std::make_unique<TacSkinChanging>();
}

// The unique_ptr members free the sub-objects when the effects object is destroyed.
TacAnimEffects::~TacAnimEffects() = default;
