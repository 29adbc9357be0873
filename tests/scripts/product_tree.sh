# Sourced by the demonstrations' clean-up tests and the fixture's own test: the
# product's tree as they make it for each case, the kinds of tree a user has,
# and its listing. Needs $road (vx_ui_road.exe).

tree='HKEY_LOCAL_MACHINE\SOFTWARE\VantrelixFirewall'

# The product's tree and data folder (without the tests' own keys, which
# tests running beside this one make and remove).
listing() {
  "$VX_WINE" "$road" print-product 2>/dev/null </dev/null | tr -d '\r' | product_part
}
# The same part of a whole listing read from the input.
product_part() {
  awk '/^\[HKEY_CURRENT_USER\\/ { skip = 1 } !skip'
}

# The lines in which two listings differ: "  -" before, "  +" after.
listing_difference() {
  diff <(printf '%s\n' "$1") <(printf '%s\n' "$2") | grep '^[<>]' | sed 's/^</  -/; s/^>/  +/' || true
}

# Adds keys and values, as a registry file holds them (keys named below the
# tree), to what the tree holds, making the tree when there is none.
add_to_tree() {
  local line file rc=0
  file=$(mktemp --suffix=.reg)
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n[%s]\r\n' "$tree"
    while IFS= read -r line; do
      if [ "${line:0:1}" = "[" ]; then line="[$tree\\${line:1}"; fi
      printf '%s\r\n' "$line"
    done <<<"$1"
  } >"$file"
  "$VX_WINE" reg import "Z:${file//\//\\}" /reg:32 >/dev/null 2>&1 </dev/null || rc=$?
  rm -f "$file"
  return "$rc"
}

# Makes the tree hold exactly its keys and values as add_to_tree takes them
# ("-" for no tree at all).
make_tree() {
  "$VX_WINE" reg delete "$tree" /f /reg:32 >/dev/null 2>&1 </dev/null || true
  [ "$1" = - ] && return 0
  add_to_tree "$1"
}

# The three kinds of tree a user has, which every test leaves as it found
# them: none (a fresh machine), an installed one (the installer's keys beside
# the program's rules, one-time answers and settings with a block mode), and
# a partial one (the settings the program writes when it runs without the
# installer). Each is a name, then its keys and values as make_tree takes them.
installed_tree='[Apps]
[Connections]
[Events]
[Rules_old]
[TraffData]
[Rules\0123456789ABCDEF0123456789ABCDEF]
"path"="C:\\Mail\\mail.exe"
"text"=""
"ip"=""
"port"=dword:00000000
"ptype"=dword:00000000
"datetime"="1700000000"
"enable"="1"
[Rules_once\FEDCBA9876543210FEDCBA9876543210]
"path"="C:\\Games\\game.exe"
"text"=""
"ip"="10.0.0.4"
"port"=dword:00000050
"ptype"=dword:00000000
"datetime"="1700000100"
"enable"="2"
[Settings]
"TrafBlockMode"="0"
"GuardState"="1"
"lang"="english"'
partial_tree='[Settings]
"TrafBlockMode"="1"
"GuardState"="1"
"lang"="english"'
user_trees=(
  "a fresh machine's (no tree)" "-"
  "an installed tree" "$installed_tree"
  "a partial tree (Settings alone)" "$partial_tree"
)
