/*
 * Components form ownership trees: an owner lists what it owns and deletes it, newest first, when
 * it goes. Free-notification links are stored on both peers, so whichever goes first drops the
 * other's link. News of insertion and removal travels down the tree twice: Notification, sent from
 * TComponent's own constructor and destructor, and WholeNotification, sent from Free and
 * DestroyComponents before any destructor runs. Destroying marks a subtree with csDestroying so
 * that these calls skip dying components. LoadingScope sets csLoading over a tree; when the
 * outermost scope closes it runs Loaded in creation order.
 */
#include "toolkit/core/Component.h"

#include <algorithm>
#include <exception>

#include "toolkit/core/Application.h"
#include "toolkit/core/Lists.h"
#include "toolkit/core/SysUtils.h"

// Pre-incremented, so the first component gets order 1.
static uint64_t nextCreationOrder = 0;

TComponent::TComponent(TComponent* owner) : order_(++nextCreationOrder) {
    // A new component's name is still empty, so InsertOwned's duplicate-name check cannot fire
    // here; the owner's Notification sees only the TComponent part.
    if (owner) owner->InsertOwned(this);
}

TComponent::~TComponent() {
    // Does nothing after Free, which already ran it.
    Destroying();
    // Peers that asked for notification drop their links to this component.
    while (!freeNotifies_.empty()) {
        TComponent* peer = freeNotifies_.back();
        // Popped before the peer reacts: the peer's Notification calls
        // RemoveFreeNotification(this), which must not find the entry again, and each turn
        // shortens the list.
        freeNotifies_.pop_back();
        peer->RemoveNotification(this);
        peer->Notification(this, opRemove);
    }
    DestroyComponents();
    // Owned components are gone by now; the owner's RemoveComponent sends Notification(opRemove)
    // through its tree before unlisting this one.
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Free() {
    Destroying();
    // Runs before delete, while overrides of WholeNotification can still ask what this component
    // is.
    TellWholeRemoval(true);
    delete this;
}

void TComponent::TellWholeRemoval(bool TellOwner) {
    // A listener may drop its link meanwhile: each peer is asked while it is
    // still in the list.
    const std::vector<TComponent*> peers = freeNotifies_;
    for (TComponent* peer : peers)
        if (std::find(freeNotifies_.begin(), freeNotifies_.end(), peer) != freeNotifies_.end() &&
            !peer->HasState(csDestroying))
            peer->WholeNotification(this, opRemove);
    if (TellOwner && owner_ && !owner_->HasState(csDestroying)) owner_->WholeNotification(this, opRemove);
}

void TComponent::Destroying() {
    if (state_ & csDestroying) return;
    state_ |= csDestroying;
    // The early return above stops a subtree from being marked twice.
    for (TComponent* c : components_) c->Destroying();
}

void TComponent::DestroyComponents() {
    while (!components_.empty()) {
        TComponent* c = components_.back();
        // Unlisted first, so the child's destructor finds owner_ null and does not call back into
        // this dying owner.
        Remove(c);
        // The owner is not told, since it is the one deleting.
        c->TellWholeRemoval(false);
        delete c;
    }
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) ListIndexError(index);
    return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
    if (!owner_) return -1;
    auto& list = owner_->components_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const std::wstring& name) const {
    // Unnamed components are never found. Names are compared with SameText.
    if (name.empty()) return nullptr;
    for (TComponent* c : components_)
        if (SameText(c->name_, name)) return c;
    return nullptr;
}

void TComponent::SetName(const std::wstring& name) {
    if (name == name_) return;
    if (owner_ && !name.empty()) {
        TComponent* other = owner_->FindComponent(name);
        // The check comes before the change, so a clash leaves the old name. Unowned components
        // and empty names are not checked.
        if (other && other != this) throw EComponentError(L"A component named " + name + L" already exists");
    }
    name_ = name;
}

void TComponent::SetSubComponent(bool value) { SetStyle(csSubComponent, value); }

void TComponent::SetState(TComponentStateFlag flag, bool on) {
    state_ = on ? (state_ | flag) : (state_ & ~static_cast<unsigned>(flag));
}

void TComponent::SetStyle(TComponentStyleFlag flag, bool on) {
    style_ = on ? (style_ | flag) : (style_ & ~static_cast<unsigned>(flag));
}

void TComponent::FreeNotification(TComponent* component) {
    if (!component || component == this) return;
    // The link is kept on both sides, once each; null and self are ignored.
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::RemoveNotification(TComponent* component) {
    freeNotifies_.erase(std::remove(freeNotifies_.begin(), freeNotifies_.end(), component), freeNotifies_.end());
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::Insert(TComponent* component) {
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::Remove(TComponent* component) {
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
    component->owner_ = nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    InsertOwned(component);
    // Made before it was inserted: whole already.
    if (!(state_ & csDestroying)) WholeNotification(component, opInsert);
}

void TComponent::InsertOwned(TComponent* component) {
    if (!component->name_.empty() && FindComponent(component->name_))
        throw EComponentError(L"A component named " + component->name_ + L" already exists");
    Insert(component);
    // A component created inside a loading tree loads with it.
    if (state_ & csLoading) component->state_ |= csLoading;
    // Sent to this owner's whole tree, including the newly inserted component.
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // Sent before Remove, so the component is still listed while the tree reacts.
    Notification(component, opRemove);
    Remove(component);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component) RemoveFreeNotification(component);
    // The list can change while the owned components react.
    for (size_t i = components_.size(); i-- > 0;) {
        // A reaction may remove children. With 5 children, after i=4 removes two, size is 3; the
        // next i of 3 is clamped to 2.
        if (i >= components_.size()) {
            if (components_.empty()) break;
            i = components_.size() - 1;
        }
        components_[i]->Notification(component, operation);
    }
}

void TComponent::WholeNotification(TComponent* component, TOperation operation) {
    // The list can change while the owned components react.
    for (size_t i = components_.size(); i-- > 0;) {
        if (i >= components_.size()) {
            if (components_.empty()) break;
            i = components_.size() - 1;
        }
        TComponent* c = components_[i];
        // Dying components are skipped, matching TellWholeRemoval.
        if (!c->HasState(csDestroying)) c->WholeNotification(component, operation);
    }
}

void TComponent::Loaded() { state_ &= ~static_cast<unsigned>(csLoading); }

static const TPropInfo componentProps[] = {
    StrProp<&TComponent::Name, &TComponent::SetName>(L"Name"),
    OrdProp<&TComponent::Tag, &TComponent::SetTag>(L"Tag"),
};
const TPropTable TComponent::ClassProps = {nullptr, componentProps};

// ---- LoadingScope -------------------------------------------------------------------

static void CollectTree(TComponent* root, std::vector<TComponent*>& out) {
    out.push_back(root);
    // Pre-order: the root comes first, then each owned subtree.
    for (int i = 0; i < root->ComponentCount(); ++i) CollectTree(root->Components(i), out);
}

LoadingScope::LoadingScope(TComponent* root)
    : root_(root), outermost_(!root->HasState(csLoading)), exceptions_(std::uncaught_exceptions()) {
    if (!outermost_) return;
    std::vector<TComponent*> tree;
    CollectTree(root_, tree);
    for (TComponent* c : tree) c->state_ |= csLoading;
}

void LoadingScope::End() {
    if (ended_) return;
    ended_ = true;
    // The flags are cleared before the first Loaded failure is raised.
    if (std::exception_ptr failure = Finish(true)) std::rethrow_exception(failure);
}

LoadingScope::~LoadingScope() noexcept {
    if (ended_) return;
    // While an exception unwinds the building code, only the flag is cleared.
    std::exception_ptr failure = Finish(std::uncaught_exceptions() == exceptions_);
    if (!failure) return;
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        // Reported with the root as sender, since nothing may leave a noexcept destructor.
        ApplicationHandleException(root_);
    }
}

// A Loaded that fails does not keep the others from running, nor the tree in
// the loading state; the first failure is handed back.
std::exception_ptr LoadingScope::Finish(bool runLoaded) noexcept {
    if (!outermost_) return nullptr;
    std::exception_ptr failure;
    try {
        std::vector<TComponent*> tree;
        CollectTree(root_, tree);
        std::sort(tree.begin(), tree.end(),
                  [](const TComponent* a, const TComponent* b) { return a->order_ < b->order_; });
        // A Loaded may free components of the tree (a styled menu drops the
        // styler that stood in while loading): only those still in it go on.
        std::vector<TComponent*> alive = tree;
        if (runLoaded)
            for (TComponent* c : tree)
                if (std::find(alive.begin(), alive.end(), c) != alive.end() && (c->state_ & csLoading)) {
                    try {
                        c->Loaded();
                    } catch (...) {
                        if (!failure) failure = std::current_exception();
                    }
                    alive.clear();
                    // Recollected after each Loaded, since it may have freed components.
                    CollectTree(root_, alive);
                }
        // Also clears the flag where an override of Loaded did not call the base, and is all that
        // happens when runLoaded is false.
        for (TComponent* c : alive) c->state_ &= ~static_cast<unsigned>(csLoading);
    } catch (...) {
        // Only the tree's list can fail (memory): the failure is the caller's.
        if (!failure) failure = std::current_exception();
    }
    return failure;
}
