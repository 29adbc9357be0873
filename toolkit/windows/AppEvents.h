// TApplicationEvents: a component that hears the application's messages
// and exceptions, so that several forms can each keep one.
#pragma once

#include <exception>

#include "toolkit/core/Application.h"
#include "toolkit/core/Component.h"

class TApplicationEvents : public TComponent {
public:
    explicit TApplicationEvents(TComponent* owner);
    ~TApplicationEvents() override;

    // Every message the application's loop takes from the queue, before it
    // is dispatched; setting handled keeps it from its window.
    TMessageEvent OnMessage;
    // An exception the application reports, when the application's own
    // OnException is not assigned. Assigned (even to an empty handler), it
    // replaces the application's message box.
    TExceptionEvent OnException;

private:
    void MessageArrived(MSG& msg, bool& handled);
    void ExceptionRaised(TObject* sender, const std::exception& e, bool& handled);

    TApplication* application_ = nullptr;
};
