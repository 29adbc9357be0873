// The connections page: a two-level tree of the programs that have network
// connections right now (one row each, with its icon) and their connections
// (protocol and direction, time, remote address, port). It mirrors the
// table the main window's polling rebuilds every second, refreshes every
// 5 s and stays empty while protection is off. Rows persist between
// refreshes, so a row keeps its place and the selection survives.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "toolkit/core/DateTime.h"
#include "toolkit/core/Timer.h"
#include "toolkit/windows/Forms.h"
#include "toolkit/windows/VirtualTrees.h"
#include "ui/store/FirewallUnit.h"

class TImage;
class TImageList;
class TLabel;
class TPanel;

// The record of each row.
struct TNodeData3 {
    int Id = 0;   // tree order at the start of the latest refresh, from 1
    int num = 0;  // not filled
    TDateTime date = 0;
    std::wstring datestr;   // "hh:nn:ss"
    std::wstring app;       // program name, or the connection's protocol text
    std::wstring Folder;    // program row only
    std::wstring fullpath;  // program row only
    std::wstring IP;        // the remote address, or the "Listen" text
    int ipint1 = 0, ipint2 = 0, ipint3 = 0, ipint4 = 0;
    int Port = 0;
    TMyConInfo coninfo;  // connection row: the table's record
    int type_ = 0;       // not filled
    int SortIndex = 0;   // creation order
    int ImageIndex = -1;
    int level = 0;  // 0 program, 1 connection
    bool exists = false;
    bool focused = false;
};

class TFrmConnects : public TForm {
public:
    explicit TFrmConnects(TComponent* owner);
    ~TFrmConnects() override;
    void AfterConstruction() override;

    TImage* ImgFon = nullptr;
    TPanel* PanelBody = nullptr;
    TTimer* TimerCon = nullptr;
    TImage* ImgStrip = nullptr;
    TLabel* LbConnTitle = nullptr;
    TPanel* PanelGrid = nullptr;
    TVirtualStringTree* VST3 = nullptr;
    TImageList* ImgListApp = nullptr;
    TImage* ImgBtnBack = nullptr;
    TImageList* ImgListAppSel = nullptr;

    void Init();
    void InitFonts();
    void ChangeLanguage();
    void FillNetworkGrid();
    void ClearNetworkGrid();
    void TimerConTimer(TObject* Sender);

    // Program rows ever created; never reset, so creation order holds for
    // the life of the page.
    int SortIdx() const { return FSortIdx; }

    void VST3GetText(TBaseVirtualTree* Sender, PVirtualNode Node, int Column, std::wstring& CellText);
    void VST3GetImageIndex(TBaseVirtualTree* Sender, PVirtualNode Node, int Column, int& Index);
    void VST3CompareNodes(TBaseVirtualTree* Sender, PVirtualNode Node1, PVirtualNode Node2, int Column, int& Result);
    void VST3HeaderClick(TVTHeader* Sender, const TVTHeaderHitInfo& HitInfo);
    void VST3HeaderDrawBackground(TVTHeader* Sender, TCanvas* Canvas, const RECT& R, int Column);

private:
    void BuildLayout();
    void PlaceBackButton();
    // The page's panel is what the main window embeds: the back button
    // follows its width.
    void PanelBodyResize(TObject* Sender);
    // The program's small shell icon in ImgListApp, cached by lower-cased
    // path; -1 when the shell has none.
    int IconIndex(const std::wstring& path);
    PVirtualNode FindProgramRow(const TNetTableInfo& entry) const;
    PVirtualNode FindConnectionRow(PVirtualNode program, const TMyConInfo& c) const;
    void FillConnectionRow(TNodeData3& row, const TMyConInfo& c);

    std::unordered_map<std::wstring, int> FSLIcons;
    int FSortIdx = 0;
};

extern TFrmConnects* FrmConnects;

// The protocol of a connection row: "TCP OUT", "UDP IN", "TCP" for a
// listening socket; empty for a protocol it does not name.
std::wstring ConnectionProtocolText(const TMyConInfo& c);
