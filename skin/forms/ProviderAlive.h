// Tells whether a form's provider still exists after a step that may free
// its form (and the provider with it): a command, a wait serving messages or
// the system's move loop.
#pragma once

#include "skin/forms/sSkinProvider.h"
#include "toolkit/core/Component.h"

class ProviderAlive : public TComponent {
public:
    explicit ProviderAlive(TsSkinProvider* Provider) : provider_(Provider) { provider_->FreeNotification(this); }
    ~ProviderAlive() override {
        if (provider_) provider_->RemoveFreeNotification(this);
    }
    ProviderAlive(const ProviderAlive&) = delete;
    ProviderAlive& operator=(const ProviderAlive&) = delete;
    explicit operator bool() const { return provider_ != nullptr; }
    // The provider and its form exist and neither is being destroyed.
    bool Whole() const {
        return provider_ && !provider_->HasState(csDestroying) && provider_->Form &&
               !provider_->Form->HasState(csDestroying);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        if (Operation == opRemove && AComponent == provider_) provider_ = nullptr;
        TComponent::Notification(AComponent, Operation);
    }

private:
    TsSkinProvider* provider_;
};
