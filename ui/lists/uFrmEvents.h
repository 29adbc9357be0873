// The event journal window: "events.log" and the pending Events records,
// newest first, with a quick search, three-state column sorting, Refresh
// and Clear. A borderless, topmost tool window with a resizable shadow,
// dragged by its top band and resized from its edges.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/core/Timer.h"
#include "toolkit/windows/Forms.h"

class TFcBmpButton;
class TFrmShaddow;
class TFwBmpEdit;
class TIconCache;
class TImage;
class TImageList;
class TLabel;
class TPanel;
class TCanvas;
class TVTHeader;
class TVirtualStringTree;
class TBaseVirtualTree;
class TVirtualNode;
struct TVTHeaderHitInfo;

// The WMSZ_ direction of a point of the window's client area (0 outside
// every zone): 3 pixels along each edge, 10 along an edge at the corners.
int JournalResizeZoneAt(int x, int y, int width, int height);
// The size cursor of a direction (0, the normal cursor, for none).
int JournalResizeCursor(int direction);
// The grid's height in a window of that client height: its header and as
// many whole rows as fit above the bottom margin, so the last row shown is
// never cut at the grid's edge.
int JournalGridHeight(int clientHeight, int headerHeight, int rowHeight);

class TfrmEvents : public TForm {
public:
    explicit TfrmEvents(TComponent* owner);
    ~TfrmEvents() override;
    void AfterConstruction() override;

    void FillGridEvents();
    void FilterGrid(TVirtualStringTree* VST, const std::wstring& ATxt, bool ASetEdit);
    void ClearGridEvents();
    void GetRegistryEvents(std::vector<std::wstring>& SLEvents);
    void ClearEvents();
    void RealignGridColumns();
    void ChangeLanguage(int Idx);
    void Init();
    void InitFonts();

    TPanel* PanelBody = nullptr;
    TVirtualStringTree* VSTEvents = nullptr;
    TImageList* ImgListApp = nullptr;
    TImageList* ImgListAppSel = nullptr;
    TFcBmpButton* FcBtnRefresh = nullptr;
    TFcBmpButton* FcBtnClear = nullptr;
    TImage* ImgTop = nullptr;
    TFcBmpButton* FcBtnClose = nullptr;
    TLabel* LbEventsCap = nullptr;
    TFwBmpEdit* FwEditFind = nullptr;
    TPanel* PanelFind = nullptr;
    TLabel* StFind = nullptr;
    TFcBmpButton* FcBtnFind = nullptr;
    TTimer* TimerFindCheck = nullptr;
    TFcBmpButton* FcBtnHelp = nullptr;
    TFrmShaddow* frmShad = nullptr;

    const std::wstring& FilterText() const { return FFilterText; }
    int CachedIconCount() const;

    void TimerFindCheckTimer(TObject* Sender);
    void FcBtnFindClick(TObject* Sender);

protected:
    void CreateParams(TCreateParams& params) override;
    void DoHide() override;
    void Resize() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    // Hands the press on an edge to the system's size loop (WMSZ_ direction).
    virtual void StartSizeMove(int direction);

private:
    void CreateControls();
    void SetRoundRegion();
    void HidePrompt();
    void ShowPromptIfEmpty();

    void VSTEventsGetText(TBaseVirtualTree* Sender, TVirtualNode* Node, int Column, std::wstring& CellText);
    void VSTEventsGetImageIndex(TBaseVirtualTree* Sender, TVirtualNode* Node, int Column, int& Index);
    void VSTEventsHeaderClick(TVTHeader* Sender, const TVTHeaderHitInfo& HitInfo);
    void VSTEventsResize(TObject* Sender);
    void FcBtnRefreshClick(TObject* Sender);
    void FcBtnClearClick(TObject* Sender);
    void FcBtnCloseClick(TObject* Sender);
    void FcBtnHelpClick(TObject* Sender);
    void FindEditChange(TObject* Sender);
    void FindEditExit(TObject* Sender);
    void FindEditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FindEditMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PanelFindMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BandMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BandMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void BandMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    std::wstring FFilterText;
    std::unique_ptr<TIconCache> FSLIcons;
    bool Moving = false;
    int CurX = 0;
    int CurY = 0;
};

extern TfrmEvents* frmEvents;
