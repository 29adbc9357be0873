// Captions in the font colours of a skin section: the main colour with up to
// four one-pixel outline copies, a softened colour when disabled, the glow
// of the section state and the control's hue and saturation changes.
#pragma once

#include <windows.h>

#include <string>

class TCanvas;
class TsCommonData;
class TsSkinManager;

// Text in the font colours of section skinIndex, state 0 (normal) or 1 (hot).
// Nothing for an empty text, without a manager (the default one when nil)
// or with an invalid index.
void WriteSectionText(TCanvas* Canvas, const std::wstring& Text, bool Enabled, const RECT& R, UINT Flags, int SkinIndex,
                      int State, TsSkinManager* Manager);
// A control's caption in its section's colours (or the parent's font
// section), with the glow into its cache bitmap; plain or embossed text
// when the control is not skinned or has its own font.
void WriteControlText(TCanvas* Canvas, const std::wstring& Text, bool Enabled, const RECT& R, UINT Flags,
                      TsCommonData* CommonData, bool Hot);

// The older forms: the same arguments forwarded unchanged; the control
// form's last argument has no effect.
void WriteSectionTextCompat(TCanvas* Canvas, const std::wstring& Text, bool Enabled, const RECT& R, UINT Flags,
                            int SkinIndex, int State, TsSkinManager* Manager);
void WriteControlTextCompat(TCanvas* Canvas, const std::wstring& Text, bool Enabled, const RECT& R, UINT Flags,
                            TsCommonData* CommonData, bool Hot, int Unused);
