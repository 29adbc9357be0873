// Event handlers as comparable method pointers: an object, a call thunk and
// an identity for the code, so that code can ask whether a handler "is" a
// given method (the styled menus check the painting handler of an item).
#pragma once

#include <cstddef>

class TObject;

namespace detail {
template <class M>
struct MethodTraits;
template <class C, class... A>
struct MethodTraits<void (C::*)(A...)> {
    using Class = C;
};
template <class C, class... A>
struct MethodTraits<void (C::*)(A...) const> {
    using Class = const C;
};
// One distinct address per bound function.
template <auto F>
struct CodeTag {
    static constexpr char id = 0;
};
}  // namespace detail

template <class... Args>
class TEvent {
public:
    using Thunk = void (*)(void* obj, Args... args);

    TEvent() = default;
    TEvent(std::nullptr_t) {}

    // A handler bound to a method of obj: TEvent<...>::Of<&TForm1::Clicked>(form).
    template <auto Method, class C>
    static TEvent Of(C* obj) {
        using Target = typename detail::MethodTraits<decltype(Method)>::Class;
        TEvent e;
        e.obj = const_cast<void*>(static_cast<const void*>(static_cast<Target*>(obj)));
        e.thunk = &CallMethod<Method, Target>;
        e.codeId = &detail::CodeTag<Method>::id;
        return e;
    }

    // A handler that is a plain function taking the same arguments.
    template <auto Function>
    static TEvent Fn() {
        TEvent e;
        e.thunk = &CallFunction<Function>;
        e.codeId = &detail::CodeTag<Function>::id;
        return e;
    }

    explicit operator bool() const { return thunk != nullptr; }
    bool Assigned() const { return thunk != nullptr; }

    void operator()(Args... args) const {
        if (thunk) thunk(obj, static_cast<Args>(args)...);
    }

    // The same code, whatever object it is bound to.
    bool SameCode(const TEvent& other) const { return codeId == other.codeId; }
    // Whether this handler runs the method M (of any object).
    template <auto M>
    bool Is() const {
        return codeId == &detail::CodeTag<M>::id;
    }
    bool operator==(const TEvent& other) const { return codeId == other.codeId && obj == other.obj; }

    void* obj = nullptr;
    Thunk thunk = nullptr;
    const void* codeId = nullptr;

private:
    template <auto Method, class Target>
    static void CallMethod(void* o, Args... args) {
        (static_cast<Target*>(o)->*Method)(static_cast<Args>(args)...);
    }
    template <auto Function>
    static void CallFunction(void*, Args... args) {
        Function(static_cast<Args>(args)...);
    }
};

using TNotifyEvent = TEvent<TObject*>;
