# Sourced: starts what test and demo runs need in the background and stops it
# again when the calling script exits. Nothing started here holds the
# caller's stdout or stderr open.

# A script started as a background command of another script ignores SIGINT
# (bash does that for it), and then no trap of its own can catch it, while
# Xvfb and Wine's programs still end on it. Starts the calling script again
# with SIGINT's default action, so that an interruption stops it as it
# should; called as vx_interruptible "$@" before the script sets its traps.
vx_interruptible() {
  [ -z "$(trap -p INT)" ] || exec env --default-signal=INT "$BASH" "$0" "$@"
}

# Starts a program in the background in a session of its own, so that the
# terminal's Ctrl+C (SIGINT to its foreground process group) reaches the
# script alone and not the program: Xvfb and Wine's programs would end on it
# as if they had finished, and Wine's services started by the program go
# with it. The script stops what it started itself. VX_STARTED is the
# program's process id. (With job control on, as in an interactive shell, a
# background job has a process group of its own already.)
vx_start() {
  if [[ $- == *m* ]]; then "$@" & else setsid "$@" & fi
  VX_STARTED=$!
}

# Waits for a program started by vx_start and returns its exit code. A
# signal the script traps ends the wait at once and runs the trap (for a
# program in the foreground bash runs it only once the program has ended,
# which for one that waits minutes for a window is minutes later); when the
# trap returns the wait goes on. VX_WAITING is the program's process id
# meanwhile, for the script's clean-up to stop.
vx_wait() {
  local rc
  VX_WAITING=$1
  while :; do
    rc=0
    wait "$VX_WAITING" || rc=$?
    # Still there (or not yet collected): the wait was cut by a trap.
    kill -0 "$VX_WAITING" 2>/dev/null || break
  done
  VX_WAITING=''
  return "$rc"
}

# A program run to its end as vx_start starts it, waited for by vx_wait.
# Its output goes where the script's goes: a program whose output goes
# elsewhere is started by vx_start with the redirection and then waited for,
# so that a trap run during the wait writes where the script writes.
vx_run() {
  if [[ $- == *m* ]]; then
    "$@"
    return
  fi
  vx_start "$@"
  vx_wait "$VX_STARTED"
}

# Stops only what this session started: a wineserver that ran before it (a
# user interface started by hand, another session) is left running.
vx_session_stop() {
  if [ "${VX_WINESERVER_STARTED:-0}" = 1 ]; then
    "$VX_WINESERVER" -k >/dev/null 2>&1 || true
  fi
  if [ -n "${VX_COMPOSITOR_PID:-}" ]; then
    kill "$VX_COMPOSITOR_PID" >/dev/null 2>&1 || true
    wait "$VX_COMPOSITOR_PID" 2>/dev/null || true
  fi
  if [ -n "${VX_XVFB_PID:-}" ]; then
    kill "$VX_XVFB_PID" >/dev/null 2>&1 || true
    wait "$VX_XVFB_PID" 2>/dev/null || true
  fi
}

# A persistent wineserver, so each Wine program starts in milliseconds.
# The first Wine program also starts Wine's own services, which inherit its
# output: start them here, writing to a file, so that no later test program
# leaves a background process holding CTest's pipes. That first program makes
# Wine's desktop process unmanaged: without a window manager it would wait
# two seconds for each notification-area icon window it shows or hides.
# A crashing program prints its backtrace and ends instead of showing Wine's
# crash dialog, which would hold it (and every window that waits on it).
# One that already runs for the prefix is used as it is (exit code 2 of -p):
# the session that started it has started the services and made the
# settings, which the prefix keeps. VX_WINESERVER_STARTED tells whether this
# call started it. The log is appended to, since a running server writes it.
vx_start_wineserver() {
  local rc=0
  vx_start "$VX_WINESERVER" -p >>"$VX_BUILD/wineserver.log" 2>&1 </dev/null
  vx_wait "$VX_STARTED" || rc=$?
  case $rc in
    0) VX_WINESERVER_STARTED=1 ;;
    2) return 0 ;;
    *) return "$rc" ;;
  esac
  vx_start "$VX_WINE" reg add 'HKCU\Software\Wine\AppDefaults\explorer.exe\X11 Driver' /v Managed /d N /f \
    >"$VX_BUILD/wine-services.log" 2>&1 </dev/null
  vx_wait "$VX_STARTED"
  vx_start "$VX_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >>"$VX_BUILD/wine-services.log" 2>&1 </dev/null
  vx_wait "$VX_STARTED"
}

# Xvfb on the first free display, with a compositing manager; exports
# DISPLAY. Without a compositor X shows a layered window's alpha channel as
# black, so every window shadow would be an opaque frame; with one, Wine's
# layered windows blend as they do on Windows and the pictures show that.
vx_start_xvfb() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  vx_start Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$VX_BUILD/xvfb.log" 2>&1 </dev/null
  VX_XVFB_PID=$VX_STARTED
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do
    if [ -e "/tmp/.X11-unix/X$n" ]; then
      vx_start xcompmgr -d "$DISPLAY" >"$VX_BUILD/compositor.log" 2>&1 </dev/null
      VX_COMPOSITOR_PID=$VX_STARTED
      return 0
    fi
    sleep 0.1
  done
  echo "session: Xvfb did not start, see $VX_BUILD/xvfb.log" >&2
  return 1
}

# Wine's desktop process, started before any test by a holder whose output
# goes to a file (see tests/support/DesktopHolder.cpp). Needs DISPLAY; does
# nothing before the tests are built.
vx_hold_desktop() {
  local holder="$VX_BUILD/x86_64/tests/toolkit/vx_desktop_holder.exe" ready="$VX_BUILD/desktop.ready"
  [ -f "$holder" ] || return 0
  rm -f "$ready"
  vx_start "$VX_WINE" "$holder" "Z:${ready//\//\\}" >"$VX_BUILD/desktop.log" 2>&1 </dev/null
  for _ in $(seq 1 100); do
    [ -e "$ready" ] && return 0
    sleep 0.1
  done
  echo "session: the desktop holder did not start, see $VX_BUILD/desktop.log" >&2
}

trap vx_session_stop EXIT
