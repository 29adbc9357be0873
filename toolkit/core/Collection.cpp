/*
 * Keeps raw pointers to the items it owns in insertion order. An item joins through its
 * constructor (SetCollection, then InsertItem) and leaves through its destructor (RemoveItem), so
 * deleting an item is how it is taken out. Every change report ends in the virtual Update, which
 * is held back while updateCount_ is above zero; the EndUpdate that brings it back to zero sends
 * one Update(nullptr). Notify tells subclasses about items added, extracted and deleted. Insert,
 * Clear and Assign run inside a TUpdateScope.
 */
#include "toolkit/core/Collection.h"

#include <algorithm>

#include "toolkit/core/Lists.h"
#include "toolkit/core/UpdateScope.h"

// ---- TCollectionItem ---------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() {
    if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
    // Only InsertItem sets collection_ and only RemoveItem clears it, so moving to the same
    // collection must stop here or the item would be listed twice.
    if (collection_ == collection) return;
    if (collection_) collection_->RemoveItem(this);
    if (collection) collection->InsertItem(this);
}

int TCollectionItem::Index() const {
    if (!collection_) return -1;
    auto& items = collection_->items_;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
    int current = Index();
    if (current < 0 || current == index) return;
    auto& items = collection_->items_;
    // Checked after the item's own slot is known. With 3 items, moving index 0 to 2 erases it (2
    // left), then inserts at begin+2, the end, so the item is last.
    if (index < 0 || index >= static_cast<int>(items.size())) ListIndexError(index);
    items.erase(items.begin() + current);
    items.insert(items.begin() + index, this);
    Changed(true);
}

TPersistent* TCollectionItem::GetOwner() const { return collection_; }

void TCollectionItem::Changed(bool allItems) {
    // Inside an update nothing is reported; EndUpdate later reports every item at once.
    if (collection_ && collection_->updateCount_ == 0) collection_->Update(allItems ? nullptr : this);
}

// ---- TCollection --------------------------------------------------------------------

TCollection::TCollection(ItemFactory factory, TPersistent* owner) : factory_(factory), owner_(owner) {}

// Each delete runs ~TCollectionItem, which erases the item from items_, so the loop ends with the
// vector empty.
TCollection::~TCollection() {
    updateCount_ = 1;  // no notifications while tearing down
    while (!items_.empty()) delete items_.back();
}

void TCollection::InsertItem(TCollectionItem* item) {
    items_.push_back(item);
    item->collection_ = this;
    // The counter only grows, so an ID is not handed out again after its item is deleted.
    item->id_ = nextId_++;
    Notify(item, cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item) {
    // Sent while the item is still listed and Index still finds it.
    Notify(item, cnExtracting);
    items_.erase(std::remove(items_.begin(), items_.end(), item), items_.end());
    item->collection_ = nullptr;
    Changed();
}

// The factory's item adds itself through its constructor; Add inserts nothing here.
TCollectionItem* TCollection::Add() { return factory_(this); }

TCollectionItem* TCollection::Insert(int index) {
    // Checked before the item is made: a bad index adds nothing.
    if (index < 0 || index > Count()) ListIndexError(index);
    TUpdateScope update(*this);
    TCollectionItem* item = Add();
    // Add appended the item last, so Index == Count needs no move: SetIndex returns early when
    // current equals index.
    item->SetIndex(index);
    update.End();
    return item;
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count()) ListIndexError(index);
    return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : items_)
        if (item->id_ == id) return item;
    return nullptr;
}

void TCollection::Delete(int index) {
    TCollectionItem* item = Items(index);
    // The delete that follows goes through RemoveItem, so the item also gets cnExtracting after
    // this cnDeleting.
    Notify(item, cnDeleting);
    delete item;
}

void TCollection::Clear() {
    if (items_.empty()) return;
    // Deleting from the end means no item after the one removed has to shift.
    TUpdateScope update(*this);
    while (!items_.empty()) Delete(Count() - 1);
    update.End();
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate does nothing.
    if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Changed() {
    if (updateCount_ == 0) Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Assign(const TPersistent* source) {
    if (auto* other = dynamic_cast<const TCollection*>(source)) {
        if (other == this) return;
        TUpdateScope update(*this);
        Clear();
        // Each copy is made by this collection's factory and then Assign'ed from the source item.
        for (TCollectionItem* item : other->items_) Add()->Assign(item);
        update.End();
        return;
    }
    TPersistent::Assign(source);
}
