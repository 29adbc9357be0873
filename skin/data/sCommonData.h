// The skin data every skinned object owns (its section, the indexes the
// manager resolves from it, its cache bitmap and the state that makes the
// cache stale), the two message fronts that owners call from their window
// procedures, and the common painting routines that put skin images into
// 32-bit bitmaps and cached bitmaps onto the screen.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "imaging/CacheInfo.h"
#include "imaging/records/sMaskData.h"
#include "toolkit/core/Messages.h"
#include "toolkit/core/Persistent.h"
#include "toolkit/graphics/GraphicsTypes.h"

class TBitmap;
class TControl;
class TWinControl;
class TsSkinManager;

// What scmGetSkinIndex and scmSetSection carry: a section by index and name.
struct TacSectionInfo {
    int SkinIndex = -1;
    std::wstring Name;
    bool RepaintNeeded = false;
};

// CtrlSkinState bits.
constexpr WORD kStatePlainBg = 0x0001;      // plain opaque background: children need not show through
constexpr WORD kStatePrinting = 0x0200;     // printed into PrintDC
constexpr WORD kStateMenuPending = 0x0400;  // a menu change waits for the end of an update
constexpr WORD kStateLocked = 0x0800;       // between BeginUpdate and EndUpdate

// BGType bits.
constexpr WORD kBgGradientHorz = 0x0001;
constexpr WORD kBgGradientVert = 0x0002;
constexpr WORD kBgTexture = 0x0004;

// Control-kind codes set by the form side; the hooks set their own.
constexpr int kCocProvider = 224;
constexpr int kCocFrameAdapter = 226;
constexpr int kCocAdapterItem = 227;

// The three behaviour sets of the control-kind codes, and the section a code
// takes when none was set (empty: the owner's class name).
bool IsEditLikeKind(int coc);
bool IsNoHoverKind(int coc);
bool IsNoGlowKind(int coc);
std::wstring DefaultSectionOfKind(int coc);

class TsCommonData : public TPersistent {
public:
    TsCommonData(TObject* AOwner, bool CreateCacheBmp);
    ~TsCommonData() override;
    TsCommonData(const TsCommonData&) = delete;
    TsCommonData& operator=(const TsCommonData&) = delete;

    // Fields in their fixed order.
    std::wstring FSkinSection;
    bool FCustomFont = false;
    bool FCustomColor = false;
    int FHUEOffset = 0;
    int FSaturation = 0;
    int FUpdateCount = 0;
    int GlowID = -1;
    bool FUpdating = false;
    TsSkinManager* FSkinManager = nullptr;
    int BorderIndex = -1;
    int SkinIndex = -1;
    int Texture = -1;
    int HotTexture = -1;
    void* GraphControl = nullptr;
    bool UrgentPainting = false;
    bool BGChanged = true;
    bool HalfVisible = true;
    TControl* FOwnerControl = nullptr;
    TObject* FOwnerObject = nullptr;
    std::unique_ptr<TBitmap> FCacheBmp;
    HRGN FRegion = nullptr;  // the owner's window region; the window owns it
    int COC = 0;
    bool FFocused = false;
    bool FMouseAbove = false;
    WORD CtrlSkinState = 0;
    WORD BGType = 0;
    HDC PrintDC = nullptr;
    RECT InvalidRectH{};
    RECT InvalidRectV{};

    // Properties.
    TsSkinManager* SkinManager() const;
    void SetSkinManager(TsSkinManager* value);
    bool ManagerStored() const { return FSkinManager != nullptr; }
    const std::wstring& SkinSection() const { return FSkinSection; }
    void SetSkinSection(const std::wstring& value);
    bool CustomColor() const { return FCustomColor; }
    void SetCustomColor(bool value);
    bool CustomFont() const { return FCustomFont; }
    void SetCustomFont(bool value);
    int HUEOffset() const { return FHUEOffset; }
    void SetHUEOffset(int value);
    int Saturation() const { return FSaturation; }
    void SetSaturation(int value);
    bool Updating() const;
    void SetUpdating(bool value) { FUpdating = value; }

    bool Skinned(bool CheckSkinActive = false) const;
    void UpdateIndexes();
    void Loaded();
    void BeginUpdate();
    void EndUpdate(bool Repaint = false);
    void Invalidate();
    bool RepaintIfMoved() const;

    bool PaintsOverParent() const;
    void UpdateOwnerColors(bool Repaint);
    void UpdateBGType();
    bool IsComplexBackground() const;
    void FillBackgroundInfo(TBackgroundInfo& BgInfo, int State, HWND Wnd);
    TColor StateBgColor(int State, HWND Wnd) const;
    LRESULT ParentRepaintsOnMove() const;
    void RefreshGlow(bool Clicked, HWND Wnd);
    void SizeCacheBmp();
    int MaxBorderWidth() const;
    void ParentCacheInfo(TCacheInfo& CI) const;
    void InitSkinSection();
    void UpdateCtrlSkinState(bool Recursive);
    bool IsActiveState() const;
    void PaintCorners(int State);

    static const TPropTable ClassProps;
    const TPropTable* PropTable() const override { return &ClassProps; }

private:
    // The owner control when it is a window control.
    TWinControl* OwnerWinControl() const;
    // True while the owner (control or component) is being destroyed.
    bool OwnerDestroying() const;
    bool OwnerLoading() const;
    // Tells the owner of a new skin state (scmRefresh or scmRemoveSkin).
    void TellOwner(WORD command, TsSkinManager* manager);
    TColor FallbackColor() const;
};

// The index of the nearest ancestor section that gives its own font colour.
int FindFontSkinIndex(TControl* Control, int DefaultIndex, TsSkinManager* Manager);
// The background behind a bare window: its parent window's, or EmptyCacheInfo.
void ParentCacheInfoOfWnd(HWND Wnd, TCacheInfo& CI);

// The message fronts: True when the message was answered.
bool HandleSkinCommand(TMessage& Message, TsCommonData* SkinData);
bool HandleCommonMessage(TMessage& Message, TsCommonData* SkinData);

// Painting into 32-bit bitmaps (pixels blue, green, red, alpha in memory).
void DrawMaskRect(TBitmap* Bmp, const RECT& R, const TCacheInfo& CacheInfo, const TsMaskData& MaskData, int State,
                  bool CornersOverBg);
void PaintMaskGlyph(TBitmap* Bmp, POINT Point, int State, int Mode, const TsMaskData& MaskData,
                    const TCacheInfo& CacheInfo);
void CopyMasterRect(RECT DstRect, RECT SrcRect, TBitmap* Bmp, const TCacheInfo& CacheInfo, const TsMaskData& MaskData);
void BlendMaskedGlyph(const RECT& DstRect, const RECT& SrcRect, TBitmap* Bmp, TBitmap* SrcBmp, int Mode,
                      const TsMaskData& MaskData);
void DrawContouredText(TBitmap* Bmp, const std::wstring& Text, bool DrawContour, const RECT& R, UINT Flags,
                       int SkinIndex, bool Hot, TsSkinManager* Manager);
void CopyTransparentPixels(TBitmap* Bmp, TBitmap* SrcBmp, const RECT& R, POINT SrcPos, int MaskIndex,
                           TsSkinManager* Manager, int Corner);
void PaintCacheExceptControls(TWinControl* Control, TsCommonData* SkinData, const RECT& Src, const RECT& DstRect,
                              HDC DC, bool UpdateCorners, int OffsetX = 0, int OffsetY = 0);
void PaintCacheExceptWindows(HWND Wnd, TsCommonData* SkinData, const RECT& Src, const RECT& DstRect, HDC DC,
                             bool UpdateCorners, int OffsetX = 0, int OffsetY = 0);
void PaintCornerBg(TBitmap* SrcBmp, int X, int Y, const RECT& SrcRect, const TBackgroundInfo& BgInfo,
                   TsCommonData* SkinData);
void PaintCornerBgRect(const RECT& DstRect, const RECT& SrcRect, TBitmap* SrcBmp, const TBackgroundInfo& BgInfo,
                       TsCommonData* SkinData);
void FillRect32(TBitmap* Bmp, const RECT& R, TColor Color);
void FillFrame32(TBitmap* Bmp, const RECT& R, int Left, int Top, int Right, int Bottom, TColor Color);
void FillAlphaRect(TBitmap* Bmp, const RECT& R, uint8_t Alpha, bool SkipTransparent = false);
void BlendColorRect(TBitmap* Bmp, const RECT& R, int Percent, TColor Color);
void BlendToBackground(TBitmap* Bmp, int Flags, TControl* Control, const TCacheInfo& CacheInfo, POINT Offset);
TColor SwapRedBlue(TColor Color);
TColor SwapRedBlueChannels(TColor Color);
uint32_t FillDWords(void* P, int Count, uint32_t Value);
