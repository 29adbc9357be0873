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

# The build's progress from its make lines: each line goes to the log, and
# what is shown is how many targets of that architecture's build are ready
# (built now or up to date) out of the total the build needs, every 25
# targets, at least every VX_PROGRESS_SECONDS (30) while the build goes on,
# and at the end. A target counts once: a build of several targets names
# each target they share once for each of them. Read line by line: the
# progress shows as it comes.
#   ... | vx_build_progress <architecture> [total] [log]
vx_build_progress() {
  local arch=$1 total=${2:-} log=${3:-/dev/null} ready=0 shown=-1 line of='' said=$SECONDS
  local every=${VX_PROGRESS_SECONDS:-30} built='^\[ *[0-9]+%\] Built target (.+)$'
  local -A seen=()
  [ -n "$total" ] && of=" of $total"
  : >"$log"
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ $line =~ $built ]] && [ -z "${seen[${BASH_REMATCH[1]}]:-}" ]; then
      seen[${BASH_REMATCH[1]}]=1
      ready=$((ready + 1))
      [ $((ready % 25)) = 0 ] || [ $((SECONDS - said)) -ge "$every" ] || continue
    elif [ $((SECONDS - said)) -lt "$every" ]; then
      continue
    fi
    echo "build: $arch: $ready$of targets ready"
    shown=$ready said=$SECONDS
  done
  if [ "$ready" != "$shown" ] && { [ "$ready" -gt 0 ] || [ -n "$total" ]; }; then
    echo "build: $arch: $ready$of targets ready"
  fi
}
