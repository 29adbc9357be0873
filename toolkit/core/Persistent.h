// TPersistent: objects that copy themselves with Assign and publish named
// properties that code can read and write by name.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "toolkit/core/Object.h"

class TPersistent;

enum class TPropKind { Ordinal, String, Set, Object, Method };

// An event handler with its type erased, as a method property passes it
// around: the bound object, the call thunk and the code's identity of a
// TEvent, and the event type it came from. It goes back only into an event
// of the same type.
struct TMethod {
    void* Data = nullptr;
    void (*Code)() = nullptr;
    const void* CodeId = nullptr;
    const void* Signature = nullptr;

    bool Assigned() const { return Code != nullptr; }
    bool operator==(const TMethod& o) const { return Data == o.Data && CodeId == o.CodeId; }

    template <class E>
    static TMethod From(const E& event);
    // Sets event to this method; false (event unchanged) when the method
    // came from an event of another type. An empty method clears the event.
    template <class E>
    bool To(E& event) const;
};

// One published property: accessors that take the object. Absent accessors
// are null (a read-only property has no setter). Ordinal properties cover
// integers, enumerations, booleans, colours and sets (the set's bits).
struct TPropInfo {
    const wchar_t* Name = nullptr;
    TPropKind Kind = TPropKind::Ordinal;
    int64_t (*GetOrd)(const TPersistent*) = nullptr;
    void (*SetOrd)(TPersistent*, int64_t) = nullptr;
    std::wstring (*GetStr)(const TPersistent*) = nullptr;
    void (*SetStr)(TPersistent*, const std::wstring&) = nullptr;
    TObject* (*GetObj)(const TPersistent*) = nullptr;
    TMethod (*GetMethod)(const TPersistent*) = nullptr;
    bool (*SetMethod)(TPersistent*, const TMethod&) = nullptr;
    // For sets: the names of the elements, element i being bit i.
    std::span<const wchar_t* const> ElementNames;

    // The set's value as "[a,b]" text, and set from such text (unknown names
    // are ignored).
    std::wstring SetToText(const TPersistent* obj) const;
    void SetFromText(TPersistent* obj, const std::wstring& text) const;
};

// The properties a class publishes, chained to its base class's table.
struct TPropTable {
    const TPropTable* Parent = nullptr;
    std::span<const TPropInfo> Props;
};

// Helpers to build table entries from getter and setter methods:
//   OrdProp<&TFoo::Color, &TFoo::SetColor>(L"Color")
template <auto Get, auto Set = nullptr>
constexpr TPropInfo OrdProp(const wchar_t* name);

class TPersistent : public TObject {
public:
    // Copies source into this object. The default asks the source to do it
    // (AssignTo), which fails with EConvertError.
    virtual void Assign(const TPersistent* source);

    // The property of that name (case-insensitive), searched from this class
    // up through its bases; null when none is published.
    const TPropInfo* FindProp(const std::wstring& name) const;
    bool PropExists(const std::wstring& name) const { return FindProp(name) != nullptr; }

    // The class's table of published properties. A class that publishes
    // keeps a static ClassProps table chained to its base's ClassProps and
    // returns it here.
    virtual const TPropTable* PropTable() const { return nullptr; }

    // The object that owns this one, for names in error texts.
    virtual TPersistent* GetOwner() const { return nullptr; }

protected:
    // Copies this object into dest. The default raises EConvertError
    // "Cannot assign a X to a Y".
    virtual void AssignTo(TPersistent* dest) const;

private:
    void AssignError(const TPersistent* source) const;
};

// Published-property access by name, reporting by result (never raises for
// a missing property).
int64_t ReadOrdProp(const TPersistent* obj, const std::wstring& name, int64_t missing = -1);
bool WriteOrdProp(TPersistent* obj, const std::wstring& name, int64_t value);
std::wstring ReadStrProp(const TPersistent* obj, const std::wstring& name);
bool WriteStrProp(TPersistent* obj, const std::wstring& name, const std::wstring& value);
TObject* ReadObjectProp(const TPersistent* obj, const std::wstring& name);
bool PropExists(const TPersistent* obj, const std::wstring& name);
// An object property whose object publishes properties in turn ("Header",
// then its "Options"; "Font", then its "Color"); null when missing or when
// the object publishes nothing.
TPersistent* ReadPersistentProp(const TPersistent* obj, const std::wstring& name);
// Method (event) properties: an empty TMethod when missing; writing fails
// when the property is missing or of another event type.
TMethod ReadMethodProp(const TPersistent* obj, const std::wstring& name);
bool WriteMethodProp(TPersistent* obj, const std::wstring& name, const TMethod& value);
// The kind of a property, for code that must check before it reads.
bool IsMethodProp(const TPersistent* obj, const std::wstring& name);

// ---- implementation of the table helpers -----------------------------------------

namespace detail {
template <class M>
struct GetterTraits;
template <class C, class T>
struct GetterTraits<T (C::*)() const> {
    using Class = C;
    using Value = std::remove_cvref_t<T>;
};
}  // namespace detail

template <auto Get, auto Set>
constexpr TPropInfo OrdProp(const wchar_t* name) {
    using Traits = detail::GetterTraits<decltype(Get)>;
    using Class = typename Traits::Class;
    using Value = typename Traits::Value;
    TPropInfo info;
    info.Name = name;
    info.Kind = TPropKind::Ordinal;
    info.GetOrd = [](const TPersistent* o) -> int64_t {
        return static_cast<int64_t>((static_cast<const Class*>(o)->*Get)());
    };
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) {
        info.SetOrd = [](TPersistent* o, int64_t v) {
            if constexpr (std::is_same_v<Value, bool>)
                (static_cast<Class*>(o)->*Set)(v != 0);
            else
                (static_cast<Class*>(o)->*Set)(static_cast<Value>(v));
        };
    }
    return info;
}

// String properties: StrProp<&TFoo::Caption, &TFoo::SetCaption>(L"Caption").
template <auto Get, auto Set = nullptr>
constexpr TPropInfo StrProp(const wchar_t* name) {
    using Class = typename detail::GetterTraits<decltype(Get)>::Class;
    TPropInfo info;
    info.Name = name;
    info.Kind = TPropKind::String;
    info.GetStr = [](const TPersistent* o) -> std::wstring { return (static_cast<const Class*>(o)->*Get)(); };
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>)
        info.SetStr = [](TPersistent* o, const std::wstring& v) { (static_cast<Class*>(o)->*Set)(v); };
    return info;
}

// Set properties over a bit mask: SetProp<&TFoo::Options, &TFoo::SetOptions>(L"Options", names).
template <auto Get, auto Set = nullptr>
constexpr TPropInfo SetProp(const wchar_t* name, std::span<const wchar_t* const> elementNames) {
    TPropInfo info = OrdProp<Get, Set>(name);
    info.Kind = TPropKind::Set;
    info.ElementNames = elementNames;
    return info;
}

// Event properties over a TEvent member: EventProp<&TFoo::OnClick>(L"OnClick").
namespace detail {
template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
    using Class = C;
    using Value = T;
};
template <class E>
struct EventSignature {
    static constexpr char id = 0;
};
}  // namespace detail

template <class E>
TMethod TMethod::From(const E& event) {
    TMethod m;
    m.Data = event.obj;
    m.Code = reinterpret_cast<void (*)()>(event.thunk);
    m.CodeId = event.codeId;
    m.Signature = &detail::EventSignature<E>::id;
    return m;
}

template <class E>
bool TMethod::To(E& event) const {
    if (!Assigned()) {
        event = E();
        return true;
    }
    if (Signature != &detail::EventSignature<E>::id) return false;
    event.obj = Data;
    event.thunk = reinterpret_cast<typename E::Thunk>(Code);
    event.codeId = CodeId;
    return true;
}

template <auto Member>
constexpr TPropInfo EventProp(const wchar_t* name) {
    using Traits = detail::MemberTraits<decltype(Member)>;
    using Class = typename Traits::Class;
    TPropInfo info;
    info.Name = name;
    info.Kind = TPropKind::Method;
    info.GetMethod = [](const TPersistent* o) { return TMethod::From(static_cast<const Class*>(o)->*Member); };
    info.SetMethod = [](TPersistent* o, const TMethod& m) { return m.To(static_cast<Class*>(o)->*Member); };
    return info;
}

// Object properties (read-only access to the held object).
template <auto Get>
constexpr TPropInfo ObjProp(const wchar_t* name) {
    using Class = typename detail::GetterTraits<decltype(Get)>::Class;
    TPropInfo info;
    info.Name = name;
    info.Kind = TPropKind::Object;
    info.GetObj = [](const TPersistent* o) -> TObject* { return (static_cast<const Class*>(o)->*Get)(); };
    return info;
}
