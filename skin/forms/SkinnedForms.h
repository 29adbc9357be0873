// The forms that own a skin provider, what is done to all of them together
// around a skin change, the broadcasts over the application's forms, and
// the sStyleSimply unit's start-up (the program's shell icons).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "skin/data/sStyleSimply.h"
#include "toolkit/graphics/Icon.h"

class TCustomForm;
class TsSkinManager;
struct TMessage;

// The forms that own a skin provider, in the order they were added.
extern std::vector<TCustomForm*> SkinnedForms;
// The program file's shell icons, the caption icon of a form without one;
// null when the file has none.
extern std::unique_ptr<TIcon> AppIconSmall;
extern std::unique_ptr<TIcon> AppIconLarge;

// A provider adds its form when it is made and removes it when it goes.
void AddSkinnedForm(TCustomForm* Form);
// Every slot holding the form takes the form of the last slot and the array
// shrinks by one, so the others keep their order unless the last moves.
void RemoveSkinnedForm(TCustomForm* Form);

// The skin change as it concerns all forms of a manager together: a form of
// the manager is a visible form of SkinnedForms, not an MDI child, without
// parent, whose provider uses that manager. Nothing happens while the
// application is minimized.
void PrepareSkinChangeAnimation(TsSkinManager* Manager);
void LockSkinnedForms(TsSkinManager* Manager);
void UnlockSkinnedForms(TsSkinManager* Manager, bool Animate);
// The forms of the manager in SkinnedForms' order (what the three above walk).
std::vector<TCustomForm*> FormsOfManager(TsSkinManager* Manager);

// While TaskbarThumbnails is on: Wnd has (Enable) or has not an iconic
// bitmap of its own for the taskbar (DWM attributes 10, then 7), and its
// iconic bitmaps are made again. Called by the minimize and restore
// animations.
void UpdateIconicPreview(HWND Wnd, bool Enable);

// Sends Message to every form of the application that is not skinned (and
// its children, and an MDI main form's client window), then
// BroadcastToSkinnedForms.
void BroadcastToAppForms(TMessage& Message);
// Sends Message to every form of SkinnedForms not being destroyed (and its
// children, and an MDI client window), then to every visible window of a
// dialog provider.
void BroadcastToSkinnedForms(TMessage& Message);

// The unit's start-up and shut-down (counted: the work runs once).
void InitializeSStyleSimply();
void FinalizeSStyleSimply();
