#!/usr/bin/env bash
# Runs "$@" inside a private headless desktop: an X server with a window manager and a tray,
# a session bus of its own and a sound server with null devices. Everything it starts is
# stopped by process id when the command ends; the command's exit status comes through.
# A part of the desktop that is installed but does not come up ends the run with its log and
# status 1: tests that need it would otherwise skip or fail far from the cause.
set -euo pipefail
export XDG_RUNTIME_DIR="$(mktemp -d /tmp/tovik-run.XXXXXX)"
chmod 700 "$XDG_RUNTIME_DIR"
DFILE="$(mktemp)"
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$DFILE" >"$XDG_RUNTIME_DIR/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 200); do [ -s "$DFILE" ] && break; sleep 0.05; done
if [ ! -s "$DFILE" ]; then
  echo "with-desktop: Xvfb did not start:" >&2
  cat "$XDG_RUNTIME_DIR/xvfb.log" >&2
  kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR" "$DFILE"
  exit 1
fi
export DISPLAY=":$(head -n1 "$DFILE")"
rm -f "$DFILE"
cleanup() {
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
dbus-run-session -- bash -euo pipefail -c '
  fail() {
    echo "with-desktop: $1 did not start:" >&2
    cat "$XDG_RUNTIME_DIR/$2" >&2 || true
    exit 1
  }
  # openbox reads its theme and configuration from the system folders: a caller with empty or
  # private XDG folders (ctest gives each test its own) must not leave it without a theme.
  WM=; TRAY=
  trap "pulseaudio -k 2>/dev/null || true; kill \$TRAY \$WM 2>/dev/null || true" EXIT
  if command -v openbox >/dev/null; then
    XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg \
      openbox >"$XDG_RUNTIME_DIR/openbox.log" 2>&1 & WM=$!
    for _ in $(seq 200); do
      kill -0 $WM 2>/dev/null || break
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
      sleep 0.05
    done
    kill -0 $WM 2>/dev/null && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" ||
      fail openbox openbox.log
  fi
  if command -v trayer >/dev/null; then
    trayer --edge top --align right --widthtype request --height 24 >"$XDG_RUNTIME_DIR/trayer.log" 2>&1 & TRAY=$!
    # openbox announces itself before it takes windows in; the tray panel showing up in its
    # client list proves it manages windows, so no test window is mapped too early to be managed.
    for _ in $(seq 200); do
      kill -0 $TRAY 2>/dev/null || break
      xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "window id" && break
      sleep 0.05
    done
    xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "window id" || fail trayer trayer.log
  fi
  command -v pulseaudio >/dev/null && pulseaudio -D -n --exit-idle-time=-1 --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" -L module-native-protocol-unix \
    -L "module-null-sink sink_name=speakers rate=48000 sink_properties=device.description=Speakers" \
    -L "module-null-sink sink_name=headphones rate=44100 sink_properties=device.description=Headphones" \
    -L "module-null-source source_name=mic rate=16000 channels=1 description=Microphone" >/dev/null 2>&1 || true
  for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  if command -v pulseaudio >/dev/null; then
    pactl info >/dev/null 2>&1 || fail pulseaudio pulse.log
  fi
  "$@"
' with-desktop "$@"
