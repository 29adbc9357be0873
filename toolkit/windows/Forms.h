// Forms: top-level windows that hold controls, track the focused control,
// run modal loops and delete themselves on request.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/windows/Controls.h"

class TIcon;
class TMainMenu;
class TMenuItem;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSmallSet<TBorderIcon>;
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsActivated };
using TFormState = TSmallSet<TFormStateItem>;

using TCloseEvent = TEvent<TObject*, TCloseAction&>;
using TCloseQueryEvent = TEvent<TObject*, bool&>;

class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    // Fires OnCreate. C++ runs nothing after the most-derived constructor,
    // so New calls it once the form is built:
    //   auto* form = TCustomForm::New<TfrmMain>(owner);
    virtual void AfterConstruction();
    template <class T, class... A>
    static T* New(A&&... args) {
        T* form = new T(std::forward<A>(args)...);
        form->AfterConstruction();
        return form;
    }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle v);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons v);
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle v);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition v) { position_ = v; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState v);
    TFormState FormState() const { return formState_; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool v) { keyPreview_ = v; }
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool v);
    BYTE AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(BYTE v);
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* v);
    TMenuItem* WindowMenu() const { return windowMenu_; }
    void SetWindowMenu(TMenuItem* v);
    // The form's own icon, in its caption and on the taskbar (WM_SETICON,
    // large and small) from the moment it holds a picture; empty: the
    // window class's icon.
    TIcon* Icon() const { return icon_.get(); }
    // Copies the picture.
    void SetIcon(const TIcon* v);
    // The form's canvas: bound, locked, to the paint DC while OnPaint runs.
    // Painters that take the form's painting over lock it and swap its
    // handle for their DC (and back to null) themselves.
    TCanvas* Canvas() const { return canvas_.get(); }

    // The control that has or gets the focus when the form is active.
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* control);
    void FocusControl(TWinControl* control);
    // Called when a window of the form got the focus: sends CM_EXIT up the
    // old chain and CM_ENTER down the new one.
    bool SetFocusedControl(TWinControl* control);
    void ControlDestroyed(TWinControl* control);

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult v) { modalResult_ = v; }
    void Show();
    void Hide();
    void Close();
    virtual bool CloseQuery();
    int ShowModal();
    bool Active() const { return active_; }

    void SetVisible(bool v) override;
    bool Showing() const override;
    void SetFocus() override;

    // Nothing to do here: forms have no scroll ranges.
    void DisableAutoRange() {}
    void EnableAutoRange() {}

    // Minimal MDI frame.
    HWND ClientHandle() const { return clientHandle_; }
    int MDIChildCount() const;
    TCustomForm* MDIChildren(int i) const;
    TCustomForm* ActiveMDIChild() const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    // Runs after the background is erased, with Canvas on the paint DC.
    TNotifyEvent OnPaint;

    void Dispatch(TMessage& msg) override;
    void DefaultHandler(TMessage& msg) override;
    // Fires OnDestroy while the form is still whole (Free and the owner's
    // Free come here before any destructor).
    void Destroying() override;

protected:
    void CreateParams(TCreateParams& params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void PaintWindow(HDC dc) override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& action);
    virtual void Activate();
    virtual void Deactivate();
    void CloseModal();
    void ApplyPosition();

private:
    void DialogKey(TMessage& msg);
    void IconChanged(TObject* sender);

    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    TFormState formState_;
    bool keyPreview_ = false;
    bool alphaBlend_ = false;
    BYTE alphaBlendValue_ = 255;
    TMainMenu* menu_ = nullptr;
    TMenuItem* windowMenu_ = nullptr;
    TWinControl* activeControl_ = nullptr;
    TWinControl* focusedControl_ = nullptr;
    TWinControl* exiting_ = nullptr;  // whose CM_EXIT is running
    TModalResult modalResult_ = mrNone;
    bool active_ = false;
    bool positioned_ = false;
    bool destroyFired_ = false;
    HWND clientHandle_ = nullptr;
    std::unique_ptr<TIcon> icon_;
    std::unique_ptr<TCanvas> canvas_;
};

class TForm : public TCustomForm {
public:
    using TCustomForm::TCustomForm;
    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }
};

// A container of controls built like a form but placed on one (the UI's
// pages and charts derive from it).
class TCustomFrame : public TWinControl {
public:
    explicit TCustomFrame(TComponent* owner);
};

class TFrame : public TCustomFrame {
public:
    using TCustomFrame::TCustomFrame;
};

// Makes form a client-aligned, visible child of host. A form that already
// has its window keeps it: the window's styles change and it moves under
// the host (the views of the main window are embedded so).
void EmbedForm(TCustomForm* form, TWinControl* host);

// The forms of the program and the active one. Screen->Forms(i) and the
// other window parts of the screen object read this list.
class TScreenForms {
public:
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int i) const { return forms_[i]; }
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const;
    int Cursor() const { return cursor_; }
    void SetCursor(int v);

private:
    friend class TCustomForm;
    std::vector<TCustomForm*> forms_;
    int cursor_ = 0;
};
TScreenForms& ScreenForms();

// Runs one message through the application's queue (or idles until one
// comes), with every exception stopped and reported. Modal loops use it.
// Returns false once the application is terminated.
bool ProcessOneMessage();
void ProcessMessages();
