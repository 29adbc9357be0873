// Constants of the skin library: the empty background record, the key
// colour, the scroll-arrow size and the texts of the skinned system menu,
// loaded from the program's string table so that a translation applies.
#pragma once

#include <string>

#include "imaging/CacheInfo.h"

// String-table ids of the texts.
constexpr unsigned kIdTextRestore = 58981;
constexpr unsigned kIdTextMove = 58980;
constexpr unsigned kIdTextSize = 58979;
constexpr unsigned kIdTextMinimize = 58978;
constexpr unsigned kIdTextMaximize = 58977;
constexpr unsigned kIdTextClose = 58976;
constexpr unsigned kIdTextAvailableSkins = 58964;
constexpr unsigned kIdTextInternal = 58963;
constexpr unsigned kIdTextFrameAdapterMisplaced = 58950;

// Stands for a missing parent background: painters fill with FillColor.
extern TCacheInfo EmptyCacheInfo;
extern TColor TransparentKeyColor;
extern int SysScrollArrowSize;
extern std::wstring TextRestore, TextMove, TextSize, TextMinimize, TextMaximize, TextClose;
extern std::wstring TextAvailableSkins, TextInternal, TextFrameAdapterMisplaced;

// A string of the program's string table; empty when it is missing.
std::wstring LoadResourceText(unsigned id);

void InitializeSConst();
