/*
 * Implements Assign as a two-step dispatch and access to published properties by name. Assign
 * hands the work to the source's AssignTo; the default AssignTo calls back into the destination's
 * AssignError, so the error names both classes. Each by-name helper finds the property with
 * FindProp and then uses whichever accessors the entry has. Set properties are converted between a
 * bit mask and "[a,b]" text.
 */
#include "toolkit/core/Persistent.h"

#include "toolkit/core/SysUtils.h"

void TPersistent::Assign(const TPersistent* source) {
    // A null source raises EConvertError naming "nil" as the source.
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignError(nullptr);
}

// Called on dest with this, so the text reads "Cannot assign a <source class> to a <destination
// class>".
void TPersistent::AssignTo(TPersistent* dest) const { dest->AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
    std::wstring sourceName = source ? source->ClassName() : L"nil";
    throw EConvertError(L"Cannot assign a " + sourceName + L" to a " + ClassName());
}

const TPropInfo* TPersistent::FindProp(const std::wstring& name) const {
    // Tables are walked from the object's own class up through Parent, and the first match wins,
    // so a derived class's entry hides a base entry of the same name.
    for (const TPropTable* table = PropTable(); table; table = table->Parent)
        for (const TPropInfo& info : table->Props)
            if (SameText(info.Name, name)) return &info;
    return nullptr;
}

std::wstring TPropInfo::SetToText(const TPersistent* obj) const {
    std::wstring text = L"[";
    // With no getter the result is "[]".
    uint64_t bits = GetOrd ? static_cast<uint64_t>(GetOrd(obj)) : 0;
    // Only the first 64 names can map to bits; bits 0b101 with names {a,b,c} give "[a,c]".
    for (size_t i = 0; i < ElementNames.size() && i < 64; ++i) {
        if (!(bits & (1ull << i))) continue;
        // A size above 1 means an element already follows the "[".
        if (text.size() > 1) text += L",";
        text += ElementNames[i];
    }
    return text + L"]";
}

void TPropInfo::SetFromText(TPersistent* obj, const std::wstring& text) const {
    // Without a setter, the text is ignored.
    if (!SetOrd) return;
    uint64_t bits = 0;
    std::wstring item;
    // Each comma-separated name is trimmed and matched ignoring case, and unknown names are
    // dropped: "[ a , c ]" with names {a,b,c} gives bits 5.
    auto flush = [&] {
        std::wstring n = Trim(item);
        for (size_t i = 0; i < ElementNames.size() && i < 64; ++i)
            if (SameText(ElementNames[i], n)) bits |= 1ull << i;
        item.clear();
    };
    for (wchar_t c : text) {
        if (c == L'[' || c == L']') continue;
        if (c == L',')
            flush();
        else
            item.push_back(c);
    }
    // Flushes the last name. The whole mask is then written, so empty text clears every bit.
    flush();
    SetOrd(obj, static_cast<int64_t>(bits));
}

int64_t ReadOrdProp(const TPersistent* obj, const std::wstring& name, int64_t missing) {
    const TPropInfo* info = obj ? obj->FindProp(name) : nullptr;
    return info && info->GetOrd ? info->GetOrd(obj) : missing;
}

bool WriteOrdProp(TPersistent* obj, const std::wstring& name, int64_t value) {
    const TPropInfo* info = obj ? obj->FindProp(name) : nullptr;
    if (!info || !info->SetOrd) return false;
    info->SetOrd(obj, value);
    return true;
}

std::wstring ReadStrProp(const TPersistent* obj, const std::wstring& name) {
    const TPropInfo* info = obj ? obj->FindProp(name) : nullptr;
    if (!info) return {};
    // Falls back from the string getter to set text, then to the ordinal as decimal. Object and
    // method properties read as empty.
    if (info->GetStr) return info->GetStr(obj);
    if (info->Kind == TPropKind::Set) return info->SetToText(obj);
    if (info->GetOrd) return IntToStr(info->GetOrd(obj));
    return {};
}

bool WriteStrProp(TPersistent* obj, const std::wstring& name, const std::wstring& value) {
    const TPropInfo* info = obj ? obj->FindProp(name) : nullptr;
    if (!info) return false;
    if (info->SetStr) {
        info->SetStr(obj, value);
        return true;
    }
    // Plain ordinal properties without a string setter are not parsed and report false.
    if (info->Kind == TPropKind::Set && info->SetOrd) {
        info->SetFromText(obj, value);
        return true;
    }
    return false;
}

TObject* ReadObjectProp(const TPersistent* obj, const std::wstring& name) {
    const TPropInfo* info = obj ? obj->FindProp(name) : nullptr;
    return info && info->GetObj ? info->GetObj(obj) : nullptr;
}

TPersistent* ReadPersistentProp(const TPersistent* obj, const std::wstring& name) {
    // Null also when the object is not a TPersistent.
    return dynamic_cast<TPersistent*>(ReadObjectProp(obj, name));
}

TMethod ReadMethodProp(const TPersistent* obj, const std::wstring& name) {
    const TPropInfo* info = obj ? obj->FindProp(name) : nullptr;
    return info && info->GetMethod ? info->GetMethod(obj) : TMethod{};
}

bool WriteMethodProp(TPersistent* obj, const std::wstring& name, const TMethod& value) {
    const TPropInfo* info = obj ? obj->FindProp(name) : nullptr;
    // SetMethod reports false when the method came from another event type.
    return info && info->SetMethod && info->SetMethod(obj, value);
}

bool IsMethodProp(const TPersistent* obj, const std::wstring& name) {
    const TPropInfo* info = obj ? obj->FindProp(name) : nullptr;
    return info && info->Kind == TPropKind::Method;
}

bool PropExists(const TPersistent* obj, const std::wstring& name) { return obj && obj->FindProp(name) != nullptr; }
