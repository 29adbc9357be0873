# Sourced by the other scripts: where things live and how Wine is run.
VX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VX_BUILD=${VX_BUILD:-$VX_ROOT/build}
export WINEPREFIX=${WINEPREFIX:-$VX_BUILD/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
# No desktop integration or Mono/Gecko prompts in the prefix.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml,winemenubuilder.exe="}
VX_WINE=/usr/lib/wine/wine64
VX_WINESERVER=/usr/lib/wine/wineserver64
# Wine's ANSI and OEM code pages follow the Unix locale: C.UTF-8 gives 1252 and 437.
export LC_ALL=C.UTF-8
export LANG=C.UTF-8
