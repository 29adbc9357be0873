# Sourced by build.sh: the build's progress, with its counts of targets.

# How many targets a build of a configured tree makes: all of the tree's, or
# those the named targets need, read from the dependencies in the tree's
# CMakeFiles/Makefile2. Prints nothing for a tree without one.
#   vx_targets_needed <tree> [target...]
vx_targets_needed() {
  local makefile=$1/CMakeFiles/Makefile2
  shift
  [ -f "$makefile" ] || return 0
  awk -v wanted="$*" '
    /^[^\t#. ][^ ]*:( |$)/ {
      name = substr($1, 1, length($1) - 1)
      node[name] = 1
      if (NF > 1) needs[name] = needs[name] " " $2
    }
    END {
      n = 0
      if (wanted == "") stack[++n] = "all"
      count = split(wanted, names, " ")
      for (i = 1; i <= count; i++) {
        own = "CMakeFiles/" names[i] ".dir/all"
        for (x in node)
          if (x == own || substr(x, length(x) - length(own)) == "/" own) stack[++n] = x
      }
      while (n > 0) {
        x = stack[n--]
        if (x in seen) continue
        seen[x] = 1
        k = split(needs[x], deps, " ")
        for (j = 1; j <= k; j++) if (!(deps[j] in seen)) stack[++n] = deps[j]
      }
      total = 0
      for (x in seen) if (x ~ /\.dir\/all$/) total++
      if (total > 0) print total
    }' "$makefile"
}

# The make lines as they come, except that "Built target" lines (one per
# target, most of them on a tree that is up to date) become a count every 25
# targets and at the end, of the targets of that architecture's build that
# are ready (built now or up to date) out of the total the build needs. Read
# line by line: the progress shows as it comes.
#   ... | vx_build_progress <architecture> [total]
vx_build_progress() {
  local arch=$1 total=${2:-} ready=0 line of=''
  local built='^\[ *[0-9]+%\] Built target '
  [ -n "$total" ] && of=" of $total"
  while IFS= read -r line; do
    if [[ $line =~ $built ]]; then
      ready=$((ready + 1))
      if [ $((ready % 25)) = 0 ]; then echo "build: $arch: $ready$of targets ready"; fi
    else
      printf '%s\n' "$line"
    fi
  done
  if [ "$ready" -gt 0 ] || [ -n "$total" ]; then echo "build: $arch: $ready$of targets ready"; fi
}
