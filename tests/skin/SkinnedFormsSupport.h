// Forms and providers as the skinned-forms tests need them: a form that
// answers the skin commands its provider would and counts what it is told,
// and a provider that does nothing of its own.
#pragma once

#include <windows.h>

#include <vector>

#include "imaging/sMessages.h"
#include "skin/forms/sSkinProvider.h"
#include "toolkit/windows/Forms.h"

namespace skintest {

// What a broadcast sends in these tests.
constexpr UINT kToldMessage = WM_APP + 0x3A;

class TestProvider : public TsSkinProvider {
public:
    explicit TestProvider(TComponent* owner) : TsSkinProvider(owner, Detached{}) {}
    void PaintFrameCache() override {}
    int OffsetX() override { return 0; }
    int OffsetY() override { return 0; }
    int CaptionHeight(bool) override { return 0; }
    void ShadowSize(RECT& R) override { R = RECT{}; }
    void CollectRegionCuts() override {}
    HRGN RegionFromCuts(int, int) override { return nullptr; }
    POINT MenuLineOrigin() override { return POINT{}; }
};

class SpyForm : public TForm {
public:
    using TForm::TForm;

    // Answered to scmGetProvider (null: none).
    TsSkinProvider* provider = nullptr;
    // Answers scmIsSkinned with 1.
    bool skinned = false;
    int told = 0;
    // The WParam of every WM_SETREDRAW, in order.
    std::vector<bool> redraws;

protected:
    void WndProc(TMessage& msg) override {
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmGetProvider) {
            msg.Result = reinterpret_cast<LRESULT>(provider);
            return;
        }
        if (msg.Msg == SM_SKINCMD && HIWORD(msg.WParam) == scmIsSkinned) {
            msg.Result = skinned ? 1 : 0;
            return;
        }
        if (msg.Msg == kToldMessage) ++told;
        if (msg.Msg == WM_SETREDRAW) redraws.push_back(msg.WParam != 0);
        TForm::WndProc(msg);
    }
};

}  // namespace skintest
