# Sourced: starts what test and demo runs need in the background and stops it
# again when the calling script exits. Nothing started here holds the
# caller's stdout or stderr open.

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
# One that already runs for the prefix is used as it is (exit code 2 of -p);
# VX_WINESERVER_STARTED tells whether this call started it.
vx_start_wineserver() {
  local rc=0
  "$VX_WINESERVER" -p >"$VX_BUILD/wineserver.log" 2>&1 </dev/null || rc=$?
  case $rc in
    0) VX_WINESERVER_STARTED=1 ;;
    2) ;;
    *) return "$rc" ;;
  esac
  "$VX_WINE" reg add 'HKCU\Software\Wine\AppDefaults\explorer.exe\X11 Driver' /v Managed /d N /f \
    >"$VX_BUILD/wine-services.log" 2>&1 </dev/null
  "$VX_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >>"$VX_BUILD/wine-services.log" 2>&1 </dev/null
}

# Xvfb on the first free display, with a compositing manager; exports
# DISPLAY. Without a compositor X shows a layered window's alpha channel as
# black, so every window shadow would be an opaque frame; with one, Wine's
# layered windows blend as they do on Windows and the pictures show that.
vx_start_xvfb() {
  local n=90
  while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$VX_BUILD/xvfb.log" 2>&1 </dev/null &
  VX_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 50); do
    if [ -e "/tmp/.X11-unix/X$n" ]; then
      xcompmgr -d "$DISPLAY" >"$VX_BUILD/compositor.log" 2>&1 </dev/null &
      VX_COMPOSITOR_PID=$!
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
  "$VX_WINE" "$holder" "Z:${ready//\//\\}" >"$VX_BUILD/desktop.log" 2>&1 </dev/null &
  for _ in $(seq 1 100); do
    [ -e "$ready" ] && return 0
    sleep 0.1
  done
  echo "session: the desktop holder did not start, see $VX_BUILD/desktop.log" >&2
}

trap vx_session_stop EXIT
