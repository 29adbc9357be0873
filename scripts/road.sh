#!/usr/bin/env bash
# The product's main road on a built tree, under Wine: the user interface
# started as the service starts it, a program without a rule connecting
# through the connection filter, the question on the screen and the answer
# that decides the connection.
# With DISPLAY set a person answers on that display. Without one the road
# runs on a private Xvfb display, saves screenshots of the question and of the
# result, and answers Allow itself by clicking the button by its name.
# Stops only what it started: the user interface (through Morvex -killui),
# the stand-in shell, the Xvfb display and the wineserver. The product's
# registry tree and data folder are saved first and put back at the end, also
# when the road fails or is interrupted (Ctrl+C at any step ends it within
# seconds). Its last line says how the run ended.
# Its steps are numbered from 1, or on from the run command's own steps when
# that starts it (VX_RUN_STEP is then the number of the first).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$VX_ROOT/scripts/session.sh"
vx_interruptible "$@"

bin=${VX_BIN:-$VX_BUILD/x86_64}
out=${VX_ROAD_OUT:-$VX_BUILD/road}
mkdir -p "$out"
log="$out/road.log"
: >"$log"

ui_pid='' ui_shown=0 shell_pid='' host_pid='' unmanaged=0 saved=0
# How the run ends: the signal that interrupted it, or why it failed.
interrupted='' failure=''
# While the product's tree is being copied aside an interruption waits for
# the copy: a half copy would be put back over the tree.
holding=0 held_code=0
shell_stop="vx-road-shell-stop-$$"
app_defaults='HKCU\Software\Wine\AppDefaults\Vantrelix.exe'

program="$out/program"
say() { printf '\n%s\n' "$*"; }
step_number=${VX_RUN_STEP:-1}
step() {
  say "$step_number. $*"
  step_number=$((step_number + 1))
}

# Every Wine program runs in a session of its own (vx_start): the terminal's
# Ctrl+C reaches the road alone, which then stops them itself.
wine_quiet() {
  vx_start "$VX_WINE" "$@" >>"$log" 2>&1 </dev/null
  vx_wait "$VX_STARTED"
}
steps() { wine_quiet "$bin/tests/ui/vx_ui_road.exe" "$@"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
fail() {
  failure=$1
  exit 1
}

# Waits up to the seconds for a background program, ends it if it is still
# there (Wine's programs end at once on SIGTERM), and returns its exit code.
end_within() {
  local pid=$1 seconds=$2 rc=0
  [ -n "$pid" ] || return 0
  for _ in $(seq 1 $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || rc=$?
  return "$rc"
}

# A program of the clean-up, given the seconds it may take.
within() {
  local seconds=$1
  shift
  vx_start "$@" >>"$log" 2>&1 </dev/null
  end_within "$VX_STARTED" "$seconds"
}

road_end() {
  local rc=$? tree
  trap - EXIT
  # The clean-up is bounded; a second interruption must not cut it short,
  # nor the end of a program reading the output (a "| tee" that Ctrl+C ended
  # too): what cannot be written is left out, and the clean-up goes on.
  trap '' INT TERM HUP PIPE
  set +e
  if [ -n "$interrupted" ]; then
    say "Interrupted by $interrupted: ending what the run started and putting the product's tree back."
  fi
  # The program the road was waiting for when it was interrupted.
  end_within "${VX_WAITING:-}" 0 || true
  end_within "$host_pid" 0 || true
  if [ -n "$ui_pid" ]; then
    # Before its window it cannot be asked to quit.
    if [ "$ui_shown" = 1 ]; then
      within 10 "$VX_WINE" "$bin/installer/Morvex.exe" -killui || true
      end_within "$ui_pid" 5 || true
    else
      end_within "$ui_pid" 0 || true
    fi
  fi
  if [ -n "$shell_pid" ]; then
    within 5 "$VX_WINE" "$bin/tests/ui/vx_ui_road.exe" set-event "$shell_stop" || true
    end_within "$shell_pid" 5 || true
  fi
  if [ "$unmanaged" = 1 ]; then within 10 "$VX_WINE" reg delete "$app_defaults" /f || true; fi
  tree="the product's tree and data folder were not touched"
  if [ "$saved" = 1 ]; then
    if within 60 "$VX_WINE" "$bin/tests/ui/vx_ui_road.exe" restore-product; then
      tree="the product's tree and data folder are as they were"
    else
      tree="the product's tree and data folder could not be put back (see $log)"
    fi
  fi
  vx_session_stop
  if [ -n "$interrupted" ]; then
    echo "road: the run was interrupted by $interrupted; what it started is stopped and $tree"
  elif [ "$rc" = 0 ]; then
    echo "road: the run ended well; what it started is stopped and $tree"
  else
    echo "road: the run failed: ${failure:-exit code $rc}; what it started is stopped and $tree"
  fi
  exit "$rc"
}
on_signal() {
  interrupted=$1
  held_code=$2
  [ "$holding" = 1 ] || exit "$2"
}
trap road_end EXIT
trap 'on_signal Ctrl+C 130' INT
trap 'on_signal SIGTERM 143' TERM
trap 'on_signal "a hang-up" 129' HUP

# Waits for a top-level window of the class while the background program
# runs, up to the seconds; says how long it took, or why it did not come.
wait_window_of() {
  local pid=$1 class=$2 seconds=$3 start=$SECONDS
  while [ $((SECONDS - start)) -lt "$seconds" ]; do
    if steps wait-window "$class" 2000; then
      echo "   ($class after $((SECONDS - start)) s)"
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      local rc=0
      wait "$pid" 2>/dev/null || rc=$?
      fail "the program ended (exit code $rc) before its $class window appeared (see $log)"
    fi
  done
  fail "no $class window within $seconds s (see $log)"
}

if [ -n "${DISPLAY:-}" ]; then
  attended=1
  say "Using your display $DISPLAY: answer the question when it appears."
else
  attended=0
  vx_start_xvfb || fail "Xvfb did not start (see $VX_BUILD/xvfb.log)"
  say "No display: a private Xvfb display $DISPLAY; the road takes screenshots and answers Allow itself."
fi

# A wineserver that already runs for the prefix (a test session's) is left
# running; one started here goes at the end. Started after the display, so
# that Wine's desktop process opens on it.
vx_start_wineserver || fail "the wineserver did not start (see $VX_BUILD/wineserver.log)"

if [ "$attended" = 0 ]; then
  # Nobody manages windows on it: the program's windows stay unmanaged, as in
  # the tests, so that showing one waits for no window manager.
  if ! wine_quiet reg query "$app_defaults"; then
    wine_quiet reg add "$app_defaults\\X11 Driver" /v Managed /d N /f
    unmanaged=1
  fi
fi

# The program folder as an installation leaves it on 64-bit Windows: the
# user interface with the provider, the tool and the service program beside
# it (32-bit when that build exists), and the 64-bit provider and tool in
# x64, so that the self-check finds every file it looks for. The service
# program is the service tests' stand-in: the real one is not built here.
lay_out_program() {
  local top=$VX_BUILD/i686
  [ -f "$top/filter/Quellmark.dll" ] && [ -f "$top/installer/Morvex.exe" ] || top=$bin
  rm -rf "$program"
  mkdir -p "$program/x64"
  cp "$bin/ui/Vantrelix.exe" "$program/"
  cp "$top/filter/Quellmark.dll" "$top/installer/Morvex.exe" "$program/"
  cp "$bin/tests/ui/vx_fake_service_a.exe" "$program/VantrelixFWSvc.exe"
  cp "$bin/filter/Quellmark.dll" "$bin/installer/Morvex.exe" "$program/x64/"
  vx_start "$VX_WINE" "$bin/tests/ui/vx_ui_road.exe" missing-files "$(windows_path "$program/")" \
    >"$out/missing.txt" 2>>"$log" </dev/null
  vx_wait "$VX_STARTED"
  local missing
  missing=$(tr -d '\r' <"$out/missing.txt")
  [ -z "$missing" ] || fail "the self-check would miss $missing in $program"
}

step "The program folder as an installation lays it out: $program"
lay_out_program

step "The product's registry keys (Morvex -ikeys), block mode \"1\" (ask) and protection on."
echo "   (the tree and data folder as they are now come back at the end)"
holding=1
steps save-product
saved=1 holding=0
[ -z "$interrupted" ] || exit "$held_code"
wine_quiet "$bin/installer/Morvex.exe" -ikeys
for value in TrafBlockMode GuardState; do
  wine_quiet reg add 'HKLM\SOFTWARE\VantrelixFirewall\Settings' /v "$value" /d 1 /f /reg:32
done

step "The stand-in Windows shell, then the user interface as the service starts it (Vantrelix -srvstart 1)."
vx_start "$VX_WINE" "$bin/tests/ui/vx_fake_shell.exe" "$shell_stop" >>"$log" 2>&1 </dev/null
shell_pid=$VX_STARTED
vx_start "$VX_WINE" "$program/Vantrelix.exe" -srvstart 1 >>"$log" 2>&1 </dev/null
ui_pid=$VX_STARTED
# It waits for the desktop, then three seconds as the service start asks, then
# makes its windows; a loaded machine may take much longer than that.
wait_window_of "$ui_pid" TfrmMain 180
ui_shown=1
# A start without arguments asks the running one to show itself.
wine_quiet "$program/Vantrelix.exe"
echo "   The main window is open on the overview."

step "A program without a rule connects through the filter, which asks the user and waits."
vx_start "$VX_WINE" "$bin/demo/FilterDemo.exe" ask >"$out/host.log" 2>&1 </dev/null
host_pid=$VX_STARTED
if [ "$attended" = 1 ]; then
  echo "   Answer the question on the screen (the filter waits up to 40 s)."
else
  steps wait-visible TfrmDialogs 120000 || fail "the question did not appear (see $log)"
  vx_run sleep 0.5 # its first paint
  steps shot "$(windows_path "$out/road_question.png")"
  echo "   The question is on the screen: $out/road_question.png"
  steps click TfrmDialogs FcBtnAllow1 60000 || fail "the answer was not taken (see $log)"
  echo "   Answered Allow by clicking FcBtnAllow1."
fi
host_rc=0
vx_wait "$host_pid" || host_rc=$?
host_pid=''
step "What the filter decided:"
tr -d '\r' <"$out/host.log"
if [ "$attended" = 0 ] && grep -q 'the filter blocked' "$out/host.log"; then
  fail "the filter blocked the connection although Allow was clicked"
elif ! grep -qE 'the filter (allowed|blocked)' "$out/host.log"; then
  fail "the filter decided nothing: the demonstration host ended (exit code $host_rc) first (see $out/host.log)"
fi
if [ "$attended" = 0 ]; then
  vx_run sleep 0.5
  steps shot "$(windows_path "$out/road_answered.png")"
  echo "   After the answer: $out/road_answered.png"
fi

if [ -t 0 ]; then
  read -r -p $'\nPress Enter to end the user interface. ' _
else
  vx_run sleep 3
fi
step "Ending the user interface (Morvex -killui)."
