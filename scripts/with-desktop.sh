#!/usr/bin/env bash
# Runs "$@" inside a private headless desktop: an X server with a window manager and a tray,
# a session bus of its own and a sound server with null devices. Everything it starts is
# stopped by process id when the command ends; the command's exit status comes through.
set -euo pipefail
export XDG_RUNTIME_DIR="$(mktemp -d /tmp/tovik-run.XXXXXX)"
chmod 700 "$XDG_RUNTIME_DIR"
DFILE="$(mktemp)"
Xvfb -displayfd 9 -screen 0 1280x800x24 -nolisten tcp 9>"$DFILE" >"$XDG_RUNTIME_DIR/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 200); do [ -s "$DFILE" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$DFILE")"
rm -f "$DFILE"
cleanup() {
  kill "$XVFB_PID" 2>/dev/null || true
  wait "$XVFB_PID" 2>/dev/null || true
  rm -rf "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
dbus-run-session -- bash -euo pipefail -c '
  openbox >"$XDG_RUNTIME_DIR/openbox.log" 2>&1 & WM=$!
  for _ in $(seq 200); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.05; done
  trayer --edge top --align right --widthtype request --height 24 >"$XDG_RUNTIME_DIR/trayer.log" 2>&1 & TRAY=$!
  # openbox announces itself before it takes windows in; the tray panel showing up in its client
  # list proves it manages windows, so no test window is mapped too early to be managed.
  for _ in $(seq 200); do xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -q "window id" && break; sleep 0.05; done
  pulseaudio -D -n --exit-idle-time=-1 --log-target=file:"$XDG_RUNTIME_DIR/pulse.log" -L module-native-protocol-unix \
    -L "module-null-sink sink_name=speakers rate=48000 sink_properties=device.description=Speakers" \
    -L "module-null-sink sink_name=headphones rate=44100 sink_properties=device.description=Headphones" \
    -L "module-null-source source_name=mic rate=16000 channels=1 description=Microphone" >/dev/null 2>&1 || true
  for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
  trap "pulseaudio -k 2>/dev/null || true; kill \$TRAY \$WM 2>/dev/null || true" EXIT
  "$@"
' with-desktop "$@"
