// TNotebook: a stack of named pages of which one shows at a time. A hidden
// notebook also serves as a holder of panels that wait to be moved onto a
// form (the dialog window keeps its pages so).
#pragma once

#include <string>
#include <vector>

#include "toolkit/windows/Controls.h"

class TNotebook;

// One page: a client-aligned container, visible while it is the active one.
class TPage : public TCustomControl {
public:
    explicit TPage(TComponent* owner);
    TNotebook* Notebook() const;
    // The page's name ("page1" ...), which selects it.
    std::wstring PageName() const { return Caption(); }

protected:
    void Paint() override;
};

class TNotebook : public TCustomControl {
public:
    explicit TNotebook(TComponent* owner);

    // A new page at the end; the first page added becomes the active one.
    TPage* AddPage(const std::wstring& name);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TPage* Pages(int index) const;
    // The page of that name (letter case ignored), or null.
    TPage* PageByName(const std::wstring& name) const;
    int IndexOfPage(const std::wstring& name) const;

    // The active page's name; setting an unknown name changes nothing.
    std::wstring ActivePage() const;
    void SetActivePage(const std::wstring& name);
    // -1 when there are no pages; an index out of range changes nothing.
    int PageIndex() const { return pageIndex_; }
    void SetPageIndex(int index);

    TNotifyEvent OnPageChanged;

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    void Notification(TComponent* component, TOperation operation) override;

private:
    std::vector<TPage*> pages_;
    int pageIndex_ = -1;
};
