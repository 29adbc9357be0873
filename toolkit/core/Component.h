// TComponent: ownership trees, free notifications and the loading phase.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Persistent.h"

enum TOperation { opInsert, opRemove };

// ComponentState flags.
enum TComponentStateFlag : unsigned {
    csLoading = 0x01,
    csDesigning = 0x02,  // never set: there is no designer
    csDestroying = 0x04,
};
using TComponentState = unsigned;

// ComponentStyle flags.
enum TComponentStyleFlag : unsigned {
    csSubComponent = 0x01,
};
using TComponentStyle = unsigned;

class TComponent : public TPersistent {
public:
    // Registers the component with its owner (when there is one), which will
    // delete it.
    explicit TComponent(TComponent* owner = nullptr);
    // Tells the peers that asked for free notification, deletes the owned
    // components in reverse order and leaves the owner.
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // Marks the component and everything it owns as being destroyed, tells
    // its owner (unless that is going too) and the peers that asked, through
    // WholeNotification, while the object is still whole, then deletes it.
    // Prefer this to a bare delete: descendants see csDestroying in their own
    // destructors, and WholeNotification sees what the component is.
    void Free();

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    TComponent* FindComponent(const std::wstring& name) const;

    const std::wstring& Name() const { return name_; }
    virtual void SetName(const std::wstring& name);
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }

    TComponentState ComponentState() const { return state_; }
    bool HasState(TComponentStateFlag flag) const { return (state_ & flag) != 0; }
    TComponentStyle ComponentStyle() const { return style_; }
    void SetSubComponent(bool value);

    // Asks for a Notification(this, opRemove)... when `component` goes away,
    // and tells `component` likewise about this one.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // Grows with each component created; LoadingScope runs Loaded in this order.
    uint64_t CreationOrder() const { return order_; }

    TPersistent* GetOwner() const override { return owner_; }
    // Name and Tag. Descendants chain their own tables to it.
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    // Called when the component is destroyed or being destroyed; Free calls
    // it before any destructor runs, so an override still sees the whole
    // object (a form fires OnDestroy there).
    virtual void Destroying();

protected:
    // A component was inserted into or removed from the owner tree, or a
    // component that asked for free notification is going away. The default
    // drops links to a removed component and passes the call on to the
    // owned components.
    virtual void Notification(TComponent* component, TOperation operation);
    // The same news told while `component` is whole, so that an override may
    // ask what it is (Notification comes from TComponent's own constructor
    // and destructor, where only the TComponent part of it is there):
    // opInsert when a made component is inserted into this tree
    // (InsertComponent), opRemove before its destructors run (Free, and an
    // owner deleting its components tells their peers). Only for asking:
    // links are dropped, and what hangs on the component's windows is let
    // go, in Notification, once the component has gone. Components being
    // destroyed are not told. The default passes it on to the owned
    // components.
    virtual void WholeNotification(TComponent* component, TOperation operation);
    // After the loading phase (see LoadingScope). The default clears csLoading.
    virtual void Loaded();

    void SetState(TComponentStateFlag flag, bool on);
    void SetStyle(TComponentStyleFlag flag, bool on);

private:
    friend class LoadingScope;
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);
    void DestroyComponents();
    // Tells the peers that asked, and the owner when TellOwner, that this
    // whole component goes.
    void TellWholeRemoval(bool TellOwner);
    // InsertComponent without WholeNotification: the constructor's, where
    // the component is not yet whole.
    void InsertOwned(TComponent* component);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
    std::wstring name_;
    intptr_t tag_ = 0;
    TComponentState state_ = 0;
    TComponentStyle style_ = 0;
    uint64_t order_ = 0;
};

// Deletes a component through Free (for components without an owner):
//   TOwnedComponent<TForm1> form(TCustomForm::New<TForm1>(nullptr));
struct TComponentDeleter {
    void operator()(TComponent* component) const {
        if (component) component->Free();
    }
};
template <class T>
using TOwnedComponent = std::unique_ptr<T, TComponentDeleter>;

// The loading phase of a component tree: csLoading is set on the root and
// everything it owns (and on components created in it meanwhile); when the
// outermost scope closes, Loaded runs on each of them in creation order and
// the flag is cleared. Code that builds a form wraps its property
// assignments in such a scope, so writers that behave differently while
// loading see the flag.
// End closes the phase and raises the first failure of a Loaded. Closed by
// the destructor instead (End not called), a failing Loaded is reported to
// the application, since a destructor lets nothing out; while an exception
// unwinds the building code, only the flag is cleared.
class LoadingScope {
public:
    explicit LoadingScope(TComponent* root);
    ~LoadingScope() noexcept;
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
    void End();

private:
    std::exception_ptr Finish(bool runLoaded) noexcept;

    TComponent* root_;
    bool outermost_;
    int exceptions_;
    bool ended_ = false;
};
