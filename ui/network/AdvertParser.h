// The advert texts as the maker's site delivers them ("/rec.txt", kept in
// the product key's "advt"): a section "[english]" or "[russian]" followed by
// the heading, text, caption and web address lines.
#pragma once

#include <string>

#include "ui/app/uLang.h"

// Fills the rows of each known section into the table; rows the text does
// not reach keep their texts. True when at least one known section was found.
bool ParseAdvertTexts(const std::wstring& text, TAdvertTexts& table = AdvertTexts);
