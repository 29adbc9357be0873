/*
 * Implements the page stack: the notebook keeps its pages in an ordered list, and pageIndex_ names
 * the one that shows, or -1 when there is none. Each page starts hidden and only becomes visible
 * through SetPageIndex. AddPage, SetActivePage and the removal of a page all change pages through
 * SetPageIndex, which raises OnPageChanged. Notification keeps the list and the index in step when
 * a page is destroyed elsewhere.
 */
#include "toolkit/windows/Notebook.h"

#include <algorithm>

#include "toolkit/core/SysUtils.h"
#include "toolkit/windows/ControlProps.h"

TPage::TPage(TComponent* owner) : TCustomControl(owner) {
    // A page hides until SetPageIndex shows it, and fills the notebook's client area.
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    visible_ = false;
    align_ = alClient;
}

TNotebook* TPage::Notebook() const { return dynamic_cast<TNotebook*>(parent_); }

void TPage::Paint() {
    Canvas()->Brush()->SetColor(color_);
    Canvas()->FillRect(GetClientRect());
}

TNotebook::TNotebook(TComponent* owner) : TCustomControl(owner) {
    controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
    width_ = 150;
    height_ = 150;
}

TPage* TNotebook::AddPage(const std::wstring& name) {
    // Owned by the notebook: the pages go with it.
    auto* page = new TPage(this);
    page->SetCaption(name);
    page->SetParent(this);
    pages_.push_back(page);
    // Only the first page added selects itself; later pages stay hidden.
    if (pageIndex_ < 0) SetPageIndex(0);
    return page;
}

TPage* TNotebook::Pages(int index) const {
    return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int TNotebook::IndexOfPage(const std::wstring& name) const {
    for (int i = 0; i < PageCount(); ++i)
        if (SameText(pages_[static_cast<size_t>(i)]->PageName(), name)) return i;
    return -1;
}

TPage* TNotebook::PageByName(const std::wstring& name) const { return Pages(IndexOfPage(name)); }

std::wstring TNotebook::ActivePage() const {
    TPage* page = Pages(pageIndex_);
    return page ? page->PageName() : std::wstring();
}

void TNotebook::SetActivePage(const std::wstring& name) {
    const int index = IndexOfPage(name);
    if (index >= 0) SetPageIndex(index);
}

void TNotebook::SetPageIndex(int index) {
    // This also rejects -1, so only Notification can set pageIndex_ back to -1.
    if (index == pageIndex_ || index < 0 || index >= PageCount()) return;
    // The new page shows before the old one hides, so the area never
    // flashes the notebook's own background.
    TPage* old = Pages(pageIndex_);
    pageIndex_ = index;
    TPage* page = pages_[static_cast<size_t>(index)];
    page->BringToFront();
    page->SetVisible(true);
    if (old) old->SetVisible(false);
    if (OnPageChanged) OnPageChanged(this);
}

// An example with pages a, b, c and c active (index 2): removing a gives index 1, still c;
// removing c selects min(2, 1) = 1, which is b.
void TNotebook::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    auto it = std::find(pages_.begin(), pages_.end(), component);
    if (it == pages_.end()) return;
    const int index = static_cast<int>(it - pages_.begin());
    pages_.erase(it);
    if (index < pageIndex_) {
        --pageIndex_;
    } else if (index == pageIndex_) {
        // The reset comes first so SetPageIndex sees a change, and Pages(-1) gives no old page, so
        // the page being removed is not touched.
        pageIndex_ = -1;
        if (!pages_.empty()) SetPageIndex(std::min(index, PageCount() - 1));
    }
}

// These are the published properties, chained after TComponent's table.
static const TPropInfo notebookProps[] = {
    StrProp<&TNotebook::ActivePage, &TNotebook::SetActivePage>(L"ActivePage"),
    OrdProp<&TNotebook::PageIndex, &TNotebook::SetPageIndex>(L"PageIndex"),
    kColorProp,
    kEnabledProp,
    kVisibleProp,
    kHintProp,
    kShowHintProp,
};
const TPropTable TNotebook::ClassProps = {&TComponent::ClassProps, notebookProps};
