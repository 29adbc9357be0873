/*
 * Checks the component tree and the services built on it with small probe components: owners that
 * delete what they own, free notifications that clear links across owners, the whole-object
 * notice, loading scopes that hold back Loaded, named property tables, method-pointer events, and
 * collections that batch their change reports. TLinker is the main probe. It logs its destruction
 * and each Loaded call into the file-wide journal, keeps a non-owning buddy link that its
 * Notification override clears, and publishes one ordinal property through its own table chained
 * to TComponent's. Tests that read the journal clear it first, because every test shares it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/core/Application.h"
#include "toolkit/core/Collection.h"
#include "toolkit/core/Component.h"
#include "toolkit/core/Events.h"

namespace {

// Shared log of destructor and Loaded calls in the order they happen; it lives for the whole run,
// so each test that reads it clears it first.
std::vector<std::wstring> journal;

// A component that holds a non-owning link to another one.
class TLinker : public TComponent {
public:
    using TComponent::TComponent;
    ~TLinker() override { journal.push_back(L"~" + Name()); }
    // Moves the free-notification registration from the old buddy to the new one, so only the
    // current buddy reports its removal here; passing null only unregisters.
    void SetBuddy(TComponent* buddy) {
        if (buddy_) buddy_->RemoveFreeNotification(this);
        buddy_ = buddy;
        if (buddy_) buddy_->FreeNotification(this);
    }
    TComponent* Buddy() const { return buddy_; }
    // SetColor sets this to whether csLoading was on at that moment, so a test can tell
    // assignments made inside a loading scope from later ones.
    bool loadingWhenSet = false;
    int color = 0;
    int Color() const { return color; }
    void SetColor(int c) {
        color = c;
        loadingWhenSet = HasState(csLoading);
    }
    const TPropTable* PropTable() const override;

protected:
    // The base call runs first so the component's own bookkeeping is done; a removal of the buddy
    // then drops the link, which keeps Buddy from returning a freed object.
    void Notification(TComponent* c, TOperation op) override {
        TComponent::Notification(c, op);
        if (op == opRemove && c == buddy_) buddy_ = nullptr;
    }
    // Logs whether csLoading is still set when Loaded runs, then throws if failLoaded is on, so
    // tests can see how a failing Loaded ends the loading phase.
    void Loaded() override {
        TComponent::Loaded();
        journal.push_back(L"Loaded " + Name() + (HasState(csLoading) ? L" (loading)" : L""));
        if (failLoaded) throw EConvertError(L"bad value in " + Name());
    }

public:
    bool failLoaded = false;

private:
    TComponent* buddy_ = nullptr;
};

// The table chains to TComponent's, so a lookup that misses Color falls through to inherited
// properties such as Tag and Name.
const TPropInfo linkerProps[] = {OrdProp<&TLinker::Color, &TLinker::SetColor>(L"Color")};
const TPropTable linkerTable = {&TComponent::ClassProps, linkerProps};
const TPropTable* TLinker::PropTable() const { return &linkerTable; }

// Creates a linker under owner (null for a root) and names it; FindComponent and the journal both
// go by that name.
TLinker* Make(TComponent* owner, const std::wstring& name) {
    auto* c = new TLinker(owner);
    c->SetName(name);
    return c;
}

}  // namespace

// The expected journal has the root's destructor first, then its owned components from the last
// added back to the first, each taking its own children with it: b's destructor runs before b1's.
TEST(Component, OwnerDeletesOwnedInReverseOrder) {
    journal.clear();
    {
        TOwnedComponent<TLinker> root(Make(nullptr, L"root"));
        Make(root.get(), L"a");
        TLinker* b = Make(root.get(), L"b");
        Make(b, L"b1");
        Make(root.get(), L"c");
        EXPECT_EQ(3, root->ComponentCount());
        // Lookup by name ignores case, so "B" finds b.
        EXPECT_EQ(b, root->FindComponent(L"B"));
        EXPECT_EQ(1, b->ComponentIndex());
    }
    EXPECT_EQ((std::vector<std::wstring>{L"~root", L"~c", L"~b", L"~b1", L"~a"}), journal);
}

TEST(Component, DeletingAnOwnedComponentLeavesTheOwnerAndSiblingLinks) {
    TOwnedComponent<TLinker> root(Make(nullptr, L"root"));
    TLinker* a = Make(root.get(), L"a");
    TLinker* b = Make(root.get(), L"b");
    a->SetBuddy(b);  // siblings: the owner relays the removal
    // Freeing b takes it out of root's list and the removal reaches a, so root is left with a
    // alone at index 0.
    b->Free();
    EXPECT_EQ(nullptr, a->Buddy());
    EXPECT_EQ(1, root->ComponentCount());
    EXPECT_EQ(a, root->Components(0));
}

TEST(Component, FreeNotificationClearsLinksAcrossOwners) {
    TOwnedComponent<TLinker> one(Make(nullptr, L"one"));
    TOwnedComponent<TLinker> two(Make(nullptr, L"two"));
    TLinker* linker = Make(one.get(), L"linker");
    TLinker* target = Make(two.get(), L"target");
    // The two sides have different owners, so only the free-notification registration in SetBuddy
    // can tell linker that target is gone.
    linker->SetBuddy(target);
    two.reset();  // deletes target as an owned component
    EXPECT_EQ(nullptr, linker->Buddy());

    // The link in the other direction: deleting the linker must not leave
    // the target with a notification entry that points at freed memory.
    TOwnedComponent<TLinker> three(Make(nullptr, L"three"));
    TLinker* other = Make(three.get(), L"other");
    TLinker* watcher = Make(one.get(), L"watcher");
    watcher->SetBuddy(other);
    // Freeing the watcher has to take its registration off other; otherwise three.reset below
    // would notify freed memory.
    watcher->Free();
    three.reset();  // would call into the freed watcher if the link stayed
    SUCCEED();
}

TEST(Component, DuplicateNamesUnderOneOwnerAreRefused) {
    TOwnedComponent<TLinker> root(Make(nullptr, L"root"));
    Make(root.get(), L"edit");
    // An empty name is accepted here; the rename to EDIT then clashes with edit, since names
    // compare without regard to case.
    TLinker* other = Make(root.get(), L"");
    EXPECT_THROW(other->SetName(L"EDIT"), EComponentError);
}

TEST(Component, DestroyingIsVisibleToDescendantsDuringDeletion) {
    struct TProbe : TComponent {
        using TComponent::TComponent;
        bool* sawDestroying = nullptr;
        // Records whether csDestroying is set when the probe's destructor runs; root.reset must
        // set it on owned components before deleting them.
        ~TProbe() override { *sawDestroying = HasState(csDestroying); }
    };
    bool seen = false;
    TOwnedComponent<TComponent> root(new TComponent(nullptr));
    auto* probe = new TProbe(root.get());
    probe->sawDestroying = &seen;
    root.reset();
    EXPECT_TRUE(seen);
}

// The whole-object notice: a component freed on its own is named to its
// owner and to the peers that asked while it is still whole, once each, and
// before its own destructor runs; the plain notice still comes from the
// destructor. An owner that deletes its components tells their peers, not
// itself. A component inserted once made is named whole; one that is being
// made is not (only its TComponent part is there yet).
TEST(Component, WholeNotificationNamesTheComponentWhileItIsWhole) {
    std::vector<std::wstring> heard;
    // Logs its own destructor, so the log shows where the notices fall relative to it.
    struct TKind : TComponent {
        TKind(TComponent* owner, std::vector<std::wstring>& heard) : TComponent(owner), heard_(heard) {}
        ~TKind() override { heard_.push_back(L"~kind"); }
        std::vector<std::wstring>& heard_;
    };
    struct TListener : TComponent {
        TListener(TComponent* owner, const wchar_t* name, std::vector<std::wstring>& heard)
            : TComponent(owner), name_(name), heard_(heard) {}

    protected:
        void Notification(TComponent* c, TOperation op) override {
            TComponent::Notification(c, op);
            if (op == opRemove) heard_.push_back(name_ + L" plain");
        }
        // dynamic_cast to TKind succeeds only while the derived part still exists, so "kind" in
        // the log means the notice came while the component was whole.
        void WholeNotification(TComponent* c, TOperation op) override {
            TComponent::WholeNotification(c, op);
            heard_.push_back(name_ + (op == opInsert ? L" insert " : L" remove ") +
                             (dynamic_cast<TKind*>(c) ? L"kind" : L"part"));
        }

    private:
        std::wstring name_;
        std::vector<std::wstring>& heard_;
    };
    TOwnedComponent<TListener> owner(new TListener(nullptr, L"owner", heard));
    TOwnedComponent<TListener> peer(new TListener(nullptr, L"peer", heard));
    auto* kind = new TKind(owner.get(), heard);
    // The owner gets no notice while TKind's constructor is running, because only its TComponent
    // part exists then.
    EXPECT_TRUE(heard.empty()) << "nothing whole to tell while it is made";
    kind->FreeNotification(peer.get());
    kind->Free();
    // Expected order: the peer that asked and then the owner hear the whole remove while kind is
    // still a TKind, then its destructor runs, then the plain notices follow in the same order.
    EXPECT_EQ(
        (std::vector<std::wstring>{L"peer remove kind", L"owner remove kind", L"~kind", L"peer plain", L"owner plain"}),
        heard);
    EXPECT_EQ(0, owner->ComponentCount());

    heard.clear();
    TOwnedComponent<TKind> loose(new TKind(nullptr, heard));
    // Inserting a finished object gives its new owner a whole insert notice that names a TKind.
    owner->InsertComponent(loose.get());
    EXPECT_EQ((std::vector<std::wstring>{L"owner insert kind"}), heard);
    // Taken out again, so owner's list no longer holds loose when both holders are torn down.
    owner->RemoveComponent(loose.get());

    // The owner going tells the peers of what it deletes, not itself.
    heard.clear();
    std::vector<std::wstring> innerHeard;
    auto* inner = new TListener(nullptr, L"inner", innerHeard);
    auto* first = new TKind(inner, heard);
    new TKind(inner, heard);
    first->FreeNotification(peer.get());
    inner->Free();
    EXPECT_TRUE(innerHeard.empty());
    // The second kind, made last, is deleted first and has no peer, so only its destructor logs;
    // the first then gives the peer its whole remove, its destructor, and the plain remove, while
    // inner, the owner doing the deleting, hears nothing.
    EXPECT_EQ((std::vector<std::wstring>{L"~kind", L"peer remove kind", L"~kind", L"peer plain"}), heard);
}

TEST(Component, LoadingScopeRunsLoadedInCreationOrderAfterAllAssignments) {
    journal.clear();
    TOwnedComponent<TLinker> form(Make(nullptr, L"form"));
    TLinker* first = Make(form.get(), L"first");
    {
        // Components made inside the scope also get csLoading, so panel and inner count as loading
        // too.
        LoadingScope scope(form.get());
        TLinker* panel = Make(form.get(), L"panel");
        TLinker* inner = Make(panel, L"inner");
        first->SetColor(5);
        inner->SetColor(7);
        EXPECT_TRUE(first->loadingWhenSet);
        EXPECT_TRUE(inner->loadingWhenSet);
        {
            LoadingScope nested(panel);  // inside the outer scope: no effect
        }
        // The nested scope ending did not end loading for panel's tree, and no Loaded ran yet.
        EXPECT_TRUE(inner->HasState(csLoading));
        EXPECT_TRUE(journal.empty());
    }
    // Loaded runs only after the outer scope ends, in creation order with form first; no entry
    // carries "(loading)", so each component's csLoading is already off when its Loaded runs.
    EXPECT_EQ((std::vector<std::wstring>{L"Loaded form", L"Loaded first", L"Loaded panel", L"Loaded inner"}), journal);
    first->SetColor(1);
    EXPECT_FALSE(first->loadingWhenSet);
    EXPECT_FALSE(form->HasState(csLoading));
    EXPECT_FALSE(form->HasState(csDesigning));
}

TEST(Component, AFailingLoadedStillEndsTheLoadingPhase) {
    journal.clear();
    TOwnedComponent<TLinker> form(Make(nullptr, L"form"));
    TLinker* bad = Make(form.get(), L"bad");
    TLinker* after = Make(form.get(), L"after");
    bad->failLoaded = true;
    bool raised = false;
    try {
        LoadingScope scope(form.get());
        after->SetColor(3);
        // Calling End before the destructor lets the exception from bad's Loaded leave the scope.
        scope.End();  // the destructor lets nothing out: End raises
    } catch (const EConvertError& e) {
        raised = true;
        EXPECT_EQ(L"bad value in bad", e.Message());
    }
    EXPECT_TRUE(raised);
    // bad's throw does not keep after's Loaded from running; the exception surfaces only after
    // every Loaded has run.
    EXPECT_EQ((std::vector<std::wstring>{L"Loaded form", L"Loaded bad", L"Loaded after"}), journal);
    for (TComponent* c :
         {static_cast<TComponent*>(form.get()), static_cast<TComponent*>(bad), static_cast<TComponent*>(after)})
        EXPECT_FALSE(c->HasState(csLoading)) << c->Name();
}

namespace {
std::vector<std::wstring> reported;
// Keeps the message of a toolkit Exception, or "?" for any other exception type.
void Report(TObject*, const std::exception& e) {
    auto* own = dynamic_cast<const Exception*>(&e);
    reported.push_back(own ? own->Message() : L"?");
}
}  // namespace

TEST(Component, ALoadedFailingAtTheScopesEndIsReportedNotThrownFromTheDestructor) {
    journal.clear();
    reported.clear();
    TOwnedComponent<TLinker> form(Make(nullptr, L"form"));
    TLinker* bad = Make(form.get(), L"bad");
    bad->failLoaded = true;
    // Installed so a Loaded failure at the scope's end has somewhere to be reported; it is reset
    // right after so later tests do not report into this list.
    Application->OnException = TExceptionEvent::Fn<&Report>();
    // Here the scope ends only in its destructor, with no End call, so the failure has to be
    // reported rather than thrown.
    EXPECT_NO_THROW({ LoadingScope scope(form.get()); });
    Application->OnException = nullptr;
    EXPECT_EQ((std::vector<std::wstring>{L"Loaded form", L"Loaded bad"}), journal);
    EXPECT_EQ((std::vector<std::wstring>{L"bad value in bad"}), reported);
    EXPECT_FALSE(bad->HasState(csLoading));
}

TEST(Persistent, AssignWithoutSupportNamesBothClasses) {
    TOwnedComponent<TLinker> a(Make(nullptr, L"a"));
    TOwnedComponent<TComponent> b(new TComponent(nullptr));
    try {
        a->Assign(b.get());
        FAIL();
    } catch (const EConvertError& e) {
        // The message names the source class first and the target second, and what() gives the
        // same text as a narrow string.
        EXPECT_EQ(L"Cannot assign a TComponent to a TLinker", e.Message());
        EXPECT_STREQ("Cannot assign a TComponent to a TLinker", e.what());
    }
}

TEST(Persistent, NamedPropertiesAreFoundThroughTheClassChain) {
    TOwnedComponent<TLinker> a(Make(nullptr, L"a"));
    // Names are matched without case, and Tag is found in TComponent's table through the chain.
    EXPECT_TRUE(PropExists(a.get(), L"color"));
    EXPECT_TRUE(PropExists(a.get(), L"Tag"));
    EXPECT_FALSE(PropExists(a.get(), L"Transparent"));
    EXPECT_TRUE(WriteOrdProp(a.get(), L"Color", 0x123456));
    EXPECT_EQ(0x123456, a->Color());
    EXPECT_EQ(0x123456, ReadOrdProp(a.get(), L"COLOR"));
    // An unknown name reads back as -1, and a write to it returns false and changes nothing.
    EXPECT_EQ(-1, ReadOrdProp(a.get(), L"Ctl3D"));
    EXPECT_FALSE(WriteOrdProp(a.get(), L"Ctl3D", 1));
    EXPECT_EQ(L"a", ReadStrProp(a.get(), L"Name"));
    WriteOrdProp(a.get(), L"Tag", -98);
    EXPECT_EQ(-98, a->Tag());
}

TEST(Persistent, SetPropertiesReadAndWriteAsText) {
    struct TOptions : TPersistent {
        unsigned bits = 0;
        unsigned Bits() const { return bits; }
        void SetBits(unsigned b) { bits = b; }
    };
    // A name's position is its bit number: hoAutoSize is bit 0, hoOwnerDraw bit 1 (value 2),
    // hoVisible bit 2 (value 4).
    static const wchar_t* const names[] = {L"hoAutoSize", L"hoOwnerDraw", L"hoVisible"};
    static const TPropInfo info = SetProp<&TOptions::Bits, &TOptions::SetBits>(L"Options", names);
    TOptions o;
    // Order and spaces in the text do not matter: hoVisible and hoOwnerDraw give 4 | 2 = 6.
    info.SetFromText(&o, L"[hoVisible, hoOwnerDraw]");
    EXPECT_EQ(6u, o.bits);
    // Written back in bit order, comma-separated with no spaces.
    EXPECT_EQ(L"[hoOwnerDraw,hoVisible]", info.SetToText(&o));
}

namespace {
struct Handler {
    int hits = 0;
    void Paint(TObject*) { ++hits; }
    void Other(TObject*) {}
};
int freeHits = 0;
void FreePaint(TObject*) { ++freeHits; }
}  // namespace

TEST(Events, MethodPointersCompareByCode) {
    Handler h1, h2;
    TNotifyEvent e1 = TNotifyEvent::Of<&Handler::Paint>(&h1);
    TNotifyEvent e2 = TNotifyEvent::Of<&Handler::Paint>(&h2);
    TNotifyEvent other = TNotifyEvent::Of<&Handler::Other>(&h1);
    // SameCode compares only the method, so handlers on h1 and h2 match, while == also compares
    // the object and fails.
    EXPECT_TRUE(e1.SameCode(e2));
    EXPECT_FALSE(e1 == e2);
    EXPECT_FALSE(e1.SameCode(other));
    EXPECT_TRUE(e1.Is<&Handler::Paint>());
    e1(nullptr);
    e1(nullptr);
    e2(nullptr);
    EXPECT_EQ(2, h1.hits);
    EXPECT_EQ(1, h2.hits);

    TNotifyEvent none;
    EXPECT_FALSE(none);
    // A default-constructed event tests false, and calling it is allowed and does nothing.
    none(nullptr);  // an unassigned handler does nothing
    TNotifyEvent fn = TNotifyEvent::Fn<&FreePaint>();
    freeHits = 0;
    fn(nullptr);
    EXPECT_EQ(1, freeHits);
    // A plain-function event does not match a method event even though both take the same
    // arguments.
    EXPECT_FALSE(fn.SameCode(e1));
}

namespace {
class TGlyphItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    int value = 0;
    // Changed(false) reaches the collection's Update with this item, as the check after
    // b->SetValue(5) expects.
    void SetValue(int v) {
        value = v;
        Changed(false);
    }
    // Copies value from another TGlyphItem; any other source goes to the base class's Assign.
    void Assign(const TPersistent* source) override {
        if (auto* other = dynamic_cast<const TGlyphItem*>(source)) {
            SetValue(other->value);
            return;
        }
        TCollectionItem::Assign(source);
    }
};

class TGlyphs : public TCollection {
public:
    // Items are made through Make<TGlyphItem>, and every Update argument is kept, where null
    // stands for a change of the whole collection.
    explicit TGlyphs(TPersistent* owner = nullptr) : TCollection(&Make<TGlyphItem>, owner) {}
    std::vector<const TCollectionItem*> updates;

protected:
    void Update(TCollectionItem* item) override { updates.push_back(item); }
};
}  // namespace

TEST(Collection, ItemsNotificationsAndAssign) {
    TOwnedComponent<TComponent> holder(new TComponent(nullptr));
    TGlyphs glyphs(holder.get());
    auto* a = static_cast<TGlyphItem*>(glyphs.Add());
    auto* b = static_cast<TGlyphItem*>(glyphs.Add());
    EXPECT_EQ(2, glyphs.Count());
    EXPECT_EQ(1, b->Index());
    EXPECT_EQ(&glyphs, a->Collection());
    EXPECT_EQ(holder.get(), glyphs.GetOwner());
    // Each Add is reported as a change of everything (null), not of the new item.
    EXPECT_EQ((std::vector<const TCollectionItem*>{nullptr, nullptr}), glyphs.updates);

    glyphs.updates.clear();
    b->SetValue(5);
    EXPECT_EQ((std::vector<const TCollectionItem*>{b}), glyphs.updates);

    // Changes inside an update are reported once, as a change of everything.
    glyphs.updates.clear();
    glyphs.BeginUpdate();
    a->SetValue(1);
    glyphs.Add();
    glyphs.Delete(2);
    glyphs.EndUpdate();
    // Between BeginUpdate and EndUpdate the value change, the Add and the Delete are held back and
    // reported once at the end, as a null.
    EXPECT_EQ((std::vector<const TCollectionItem*>{nullptr}), glyphs.updates);

    // SetIndex moves b to the front; its ID moves with it, so FindItemID still finds it.
    b->SetIndex(0);
    EXPECT_EQ(b, glyphs.Items(0));
    EXPECT_EQ(b, glyphs.FindItemID(b->ID()));
    // Index 2 is past the two items, so the lookup throws instead of returning null.
    EXPECT_THROW(glyphs.Items(2), EListError);

    TGlyphs copy;
    copy.Add();
    // Assign replaces copy's one item with copies of glyphs' two, in order, carrying over each
    // value.
    copy.Assign(&glyphs);
    ASSERT_EQ(2, copy.Count());
    EXPECT_EQ(5, copy.ItemAs<TGlyphItem>(0)->value);
    EXPECT_EQ(1, copy.ItemAs<TGlyphItem>(1)->value);
    EXPECT_THROW(copy.Assign(holder.get()), EConvertError);

    glyphs.Clear();
    EXPECT_EQ(0, glyphs.Count());
}

TEST(Collection, InsertAtABadIndexAddsNothing) {
    TGlyphs glyphs;
    glyphs.Add();
    glyphs.Add();
    glyphs.updates.clear();
    // With two items, -1 and 3 are both out of range: each throws, adds nothing and reports no
    // update.
    for (int index : {-1, 3}) {
        EXPECT_THROW(glyphs.Insert(index), EListError) << index;
        EXPECT_EQ(2, glyphs.Count()) << index;
    }
    EXPECT_TRUE(glyphs.updates.empty());
    TCollectionItem* last = glyphs.Insert(2);  // the end is a place to insert
    EXPECT_EQ(last, glyphs.Items(2));
}
