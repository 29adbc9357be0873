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
# when the road is interrupted: the run leaves them as it found them, and an
# interrupted run says so last.
# Its steps are numbered from 1, or on from the run command's own steps when
# that starts it (VX_RUN_STEP is then the number of the first).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
source "$VX_ROOT/scripts/session.sh"

bin=${VX_BIN:-$VX_BUILD/x86_64}
out=${VX_ROAD_OUT:-$VX_BUILD/road}
mkdir -p "$out"
log="$out/road.log"
: >"$log"

own_wineserver=0 ui_pid='' shell_pid='' host_pid='' unmanaged=0 saved=0 interrupted=
shell_stop="vx-road-shell-stop-$$"
app_defaults='HKCU\Software\Wine\AppDefaults\Vantrelix.exe'

program="$out/program"
wine_quiet() { "$VX_WINE" "$@" >>"$log" 2>&1 </dev/null; }
steps() { wine_quiet "$bin/tests/ui/vx_ui_road.exe" "$@"; }
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Waits up to the seconds for a background program; ends it if it is still there.
end_within() {
  local pid=$1 seconds=$2
  [ -n "$pid" ] || return 0
  for _ in $(seq 1 $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

road_end() {
  local rc=$? restored=1
  trap - EXIT
  # The clean-up is bounded; a second interruption must not cut it short.
  trap '' INT TERM HUP
  if [ -n "$interrupted" ]; then
    say "Interrupted by $interrupted: ending what the run started and putting the product's tree back."
  fi
  if [ -n "$ui_pid" ]; then
    wine_quiet "$bin/installer/Morvex.exe" -killui || true
    end_within "$ui_pid" 15
  fi
  end_within "$host_pid" 1
  if [ -n "$shell_pid" ]; then
    steps set-event "$shell_stop" || true
    end_within "$shell_pid" 5
  fi
  [ "$unmanaged" = 1 ] && { wine_quiet reg delete "$app_defaults" /f || true; }
  if [ "$saved" = 1 ]; then
    steps restore-product || {
      restored=0
      echo "road: the product's tree could not be put back" >&2
    }
  fi
  [ "$own_wineserver" = 1 ] && { "$VX_WINESERVER" -k >/dev/null 2>&1 || true; }
  if [ -n "${VX_XVFB_PID:-}" ]; then
    kill "$VX_XVFB_PID" 2>/dev/null || true
    wait "$VX_XVFB_PID" 2>/dev/null || true
  fi
  if [ -n "$interrupted" ]; then
    if [ "$restored" = 1 ]; then
      echo "road: the run was interrupted by $interrupted; what it started is stopped and the product's tree is as it was"
    else
      echo "road: the run was interrupted by $interrupted; what it started is stopped"
    fi
  fi
  exit "$rc"
}
trap road_end EXIT
trap 'interrupted=Ctrl+C; exit 130' INT
trap 'interrupted=SIGTERM; exit 143' TERM
trap 'interrupted="a hang-up"; exit 129' HUP

say() { printf '\n%s\n' "$*"; }
step_number=${VX_RUN_STEP:-1}
step() {
  say "$step_number. $*"
  step_number=$((step_number + 1))
}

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
      echo "road: the program ended (exit code $rc) before its $class window appeared (see $log)" >&2
      return 1
    fi
  done
  echo "road: no $class window within $seconds s (see $log)" >&2
  return 1
}

if [ -n "${DISPLAY:-}" ]; then
  attended=1
  say "Using your display $DISPLAY: answer the question when it appears."
else
  attended=0
  vx_start_xvfb
  say "No display: a private Xvfb display $DISPLAY; the road takes screenshots and answers Allow itself."
fi

# A wineserver that already runs for the prefix (a test session's) is left
# running; one started here goes at the end. Started after the display, so
# that Wine's desktop process opens on it.
vx_start_wineserver
own_wineserver=${VX_WINESERVER_STARTED:-0}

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
  local missing
  missing=$("$VX_WINE" "$bin/tests/ui/vx_ui_road.exe" missing-files "$(windows_path "$program/")" 2>>"$log" </dev/null |
    tr -d '\r')
  if [ -n "$missing" ]; then
    echo "road: the self-check would miss $missing in $program" >&2
    return 1
  fi
}

step "The program folder as an installation lays it out: $program"
lay_out_program

step "The product's registry keys (Morvex -ikeys), block mode \"1\" (ask) and protection on."
echo "   (the tree and data folder as they are now come back at the end)"
steps save-product
saved=1
wine_quiet "$bin/installer/Morvex.exe" -ikeys
for value in TrafBlockMode GuardState; do
  wine_quiet reg add 'HKLM\SOFTWARE\VantrelixFirewall\Settings' /v "$value" /d 1 /f /reg:32
done

step "The stand-in Windows shell, then the user interface as the service starts it (Vantrelix -srvstart 1)."
"$VX_WINE" "$bin/tests/ui/vx_fake_shell.exe" "$shell_stop" >>"$log" 2>&1 </dev/null &
shell_pid=$!
"$VX_WINE" "$program/Vantrelix.exe" -srvstart 1 >>"$log" 2>&1 </dev/null &
ui_pid=$!
# It waits for the desktop, then three seconds as the service start asks, then
# makes its windows; a loaded machine may take much longer than that.
wait_window_of "$ui_pid" TfrmMain 180 || exit 1
# A start without arguments asks the running one to show itself.
wine_quiet "$program/Vantrelix.exe"
echo "   The main window is open on the overview."

step "A program without a rule connects through the filter, which asks the user and waits."
"$VX_WINE" "$bin/demo/FilterDemo.exe" ask >"$out/host.log" 2>&1 </dev/null &
host_pid=$!
if [ "$attended" = 1 ]; then
  echo "   Answer the question on the screen (the filter waits up to 40 s)."
else
  steps wait-visible TfrmDialogs 120000 || { echo "road: the question did not appear (see $log)" >&2; exit 1; }
  sleep 0.5 # its first paint
  steps shot "$(windows_path "$out/road_question.png")"
  echo "   The question is on the screen: $out/road_question.png"
  steps click TfrmDialogs FcBtnAllow1 60000 || { echo "road: the answer was not taken (see $log)" >&2; exit 1; }
  echo "   Answered Allow by clicking FcBtnAllow1."
fi
host_rc=0
wait "$host_pid" || host_rc=$?
host_pid=''
# A host ended by a signal, or by Ctrl+C as Windows ends a program
# (STATUS_CONTROL_C_EXIT, whose low byte is the exit code here), decided
# nothing: the run was interrupted.
if [ "$host_rc" -gt 128 ] || [ "$host_rc" = 58 ]; then
  interrupted="the end of the demonstration host"
  exit 130
fi
step "What the filter decided:"
tr -d '\r' <"$out/host.log"
if [ "$attended" = 0 ]; then
  if grep -q 'the filter blocked' "$out/host.log"; then
    echo "road: the filter blocked the connection although Allow was clicked" >&2
    exit 1
  elif ! grep -q 'the filter allowed' "$out/host.log"; then
    echo "road: the filter decided nothing: the demonstration host ended (exit code $host_rc) first (see $out/host.log)" >&2
    exit 1
  fi
  sleep 0.5
  steps shot "$(windows_path "$out/road_answered.png")"
  echo "   After the answer: $out/road_answered.png"
fi

if [ -t 0 ]; then
  read -r -p $'\nPress Enter to end the user interface. ' _
else
  sleep 3
fi
step "Ending the user interface (Morvex -killui)."
