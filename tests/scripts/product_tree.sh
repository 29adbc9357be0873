# Sourced by the demonstrations' clean-up tests: the product's tree as they
# make it for each case, and its listing. Needs $road (vx_ui_road.exe).

tree='HKEY_LOCAL_MACHINE\SOFTWARE\VantrelixFirewall'

# The product's tree and data folder (without the tests' own keys, which
# tests running beside this one make and remove).
listing() {
  "$VX_WINE" "$road" print-product 2>/dev/null </dev/null | tr -d '\r' |
    awk '/^\[HKEY_CURRENT_USER\\/ { skip = 1 } !skip'
}

# Makes the tree hold exactly its keys and values as a registry file holds
# them, keys named below the tree ("-" for no tree at all).
make_tree() {
  local holds=$1 line file rc=0
  "$VX_WINE" reg delete "$tree" /f /reg:32 >/dev/null 2>&1 </dev/null || true
  [ "$holds" = - ] && return 0
  file=$(mktemp --suffix=.reg)
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n' "$tree"
    while IFS= read -r line; do
      if [ "${line:0:1}" = "[" ]; then line="[$tree\\${line:1}"; fi
      printf '%s\r\n' "$line"
    done <<<"$holds"
  } >"$file"
  "$VX_WINE" reg import "Z:${file//\//\\}" /reg:32 >/dev/null 2>&1 </dev/null || rc=$?
  rm -f "$file"
  return "$rc"
}
