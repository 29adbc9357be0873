// Test-only toolkit controls the tab hooks special-case and the toolkit
// lacks, known by their class names: a page control (the tab control
// window under the toolkit name) and its tab sheets.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

#include "toolkit/windows/WinControl.h"

namespace tabtest {

// "TPageControl": the common tab control made by the toolkit, as TEdit
// makes "EDIT".
class TPageControl : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::wstring ClassName() const override { return L"TPageControl"; }

protected:
    void CreateParams(TCreateParams& p) override {
        TWinControl::CreateParams(p);
        p.SubClassName = WC_TABCONTROLW;
        p.Style |= WS_CLIPCHILDREN;
    }
};

// "TTabSheet": a page of the page control, a plain window control.
class TTabSheet : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::wstring ClassName() const override { return L"TTabSheet"; }
};

}  // namespace tabtest
