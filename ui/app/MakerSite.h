// The maker's web site: help pages, the update check, the advert texts and
// the tray's website item all hang off this root (no trailing slash; the
// paths that follow it begin with "/").
#pragma once

inline constexpr wchar_t kMakerSite[] = L"https://www.vantrelix.example";
