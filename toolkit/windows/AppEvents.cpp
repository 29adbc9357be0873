#include "toolkit/windows/AppEvents.h"

TApplicationEvents::TApplicationEvents(TComponent* owner) : TComponent(owner), application_(Application) {
    if (!application_) return;
    application_->AddMessageHandler(TMessageEvent::Of<&TApplicationEvents::MessageArrived>(this));
    application_->AddExceptionHandler(TExceptionListener::Of<&TApplicationEvents::ExceptionRaised>(this));
}

TApplicationEvents::~TApplicationEvents() {
    // The application outlives the forms that own these components; it is
    // checked anyway, as a test may make and drop its own application.
    if (!application_ || application_ != Application) return;
    application_->RemoveMessageHandler(TMessageEvent::Of<&TApplicationEvents::MessageArrived>(this));
    application_->RemoveExceptionHandler(TExceptionListener::Of<&TApplicationEvents::ExceptionRaised>(this));
}

void TApplicationEvents::MessageArrived(MSG& msg, bool& handled) {
    if (OnMessage) OnMessage(msg, handled);
}

void TApplicationEvents::ExceptionRaised(TObject* sender, const std::exception& e, bool& handled) {
    if (!OnException) return;
    handled = true;
    OnException(sender, e);
}
