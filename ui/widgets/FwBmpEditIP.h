// The bitmap-framed IPv4 address field: four numeric edits for the octets
// 0 ... 255 with dots between them, centred in a frame picture, with the
// keyboard moving between the octets as an address is typed.
#pragma once

#include <windows.h>

#include <array>
#include <memory>

#include "controls/FcEdit.h"
#include "toolkit/graphics/Bitmap.h"
#include "toolkit/windows/Controls.h"
#include "toolkit/windows/ExtCtrls.h"
#include "toolkit/windows/Label.h"

class TFwBmpEditIP : public TCustomControl {
public:
    explicit TFwBmpEditIP(TComponent* owner);
    ~TFwBmpEditIP() override;

    TFcNumericEdit* EditIP1() const { return editIP_[0]; }
    TFcNumericEdit* EditIP2() const { return editIP_[1]; }
    TFcNumericEdit* EditIP3() const { return editIP_[2]; }
    TFcNumericEdit* EditIP4() const { return editIP_[3]; }
    // Octet i (0 ... 3).
    TFcNumericEdit* EditIP(int i) const { return editIP_[static_cast<size_t>(i)]; }
    TPanel* PanelIP() const { return panelIP_; }
    TLabel* Dot(int i) const { return lb_[static_cast<size_t>(i)]; }

    int UnFocusMargin() const { return unFocusMargin_; }
    void SetUnFocusMargin(int v);
    TBitmap* BmpBevel() const { return bmpBevel_.get(); }
    void SetBmpBevel(TBitmap* v) { AssignBmpBevel(v); }
    TBitmap* BmpBevelFocused() const { return bmpBevelFocused_.get(); }
    void SetBmpBevelFocused(TBitmap* v) { AssignBmpBevelFocused(v); }

    // With a parent form: its active control is one of the octets; without
    // one: one of them has the focus.
    bool IsActive();

    virtual void PaintBevel();
    virtual void ArrangeEdits();
    virtual void AssignBmpBevel(TBitmap* v);
    virtual void AssignBmpBevelFocused(TBitmap* v);

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

    void Dispatch(TMessage& msg) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

protected:
    void Paint() override;
    void CreateWnd() override;
    void Loaded() override;
    void Resize() override;
    void DoEnter() override;
    void DoExit() override;

private:
    int IndexOf(TObject* octet) const;
    void OctetKeyDown(TObject* sender, WORD& key, TShiftState shift);
    void OctetKeyPress(TObject* sender, wchar_t& key);
    void DotMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void BitmapChanged(TObject* sender);
    void TakeFont();
    template <int I>
    void OctetWndProc(TMessage& msg);

    std::unique_ptr<TBitmap> bmpBevel_;
    std::unique_ptr<TBitmap> bmpBevelFocused_;
    // The panel, the octets and the dots belong to the control as its
    // children; the destructor frees them in that order of need.
    TPanel* panelIP_ = nullptr;
    std::array<TFcNumericEdit*, 4> editIP_{};
    std::array<TLabel*, 3> lb_{};
    int unFocusMargin_ = 0;
    bool firstPaint_ = true;
    std::array<TWndMethod, 4> oldWindowProcEdit_{};
};
