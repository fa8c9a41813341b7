#!/usr/bin/env bash
# Runs "$@" beside a private headless Wayland desktop: sway (with XWayland) on no real screen or
# input device, for the tests of other programs' windows and shortcuts on Wayland. sway refuses
# to run as root, so it runs as the unprivileged user tovik-sway (created here when missing) with
# a runtime folder of its own. The command gets WAYLAND_DISPLAY as the full path of sway's socket,
# TOVIK_XWAYLAND_DISPLAY as XWayland's display and SWAYSOCK as sway's control socket (for
# swaymsg); its own DISPLAY, bus and the rest are left as they are. sway is stopped by its process
# id when the command ends; the command's status comes through. Without sway installed the
# command runs without WAYLAND_DISPLAY, and the tests that need it skip.
set -euo pipefail
if ! command -v sway >/dev/null; then
  unset WAYLAND_DISPLAY
  exec "$@"
fi
SWAY_USER=tovik-sway
if ! id "$SWAY_USER" >/dev/null 2>&1; then
  useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$SWAY_USER" 2>/dev/null ||
    id "$SWAY_USER" >/dev/null
fi
RUNTIME="$(mktemp -d /tmp/tovik-sway.XXXXXX)"
chown "$SWAY_USER:" "$RUNTIME"
chmod 700 "$RUNTIME"
# No bar, no key bindings, no wallpaper: only an output, XWayland, and a file that tells XWayland's
# display once root (the tests' user) may connect to it: XWayland admits only sway's user.
cat >"$RUNTIME/config" <<'CONFIG'
output HEADLESS-1 resolution 1280x800
xwayland enable
exec sh -c 'xhost +si:localuser:root >/dev/null 2>&1; printf "%s\n" "$DISPLAY" > "$XDG_RUNTIME_DIR/xdisplay.tmp" && mv "$XDG_RUNTIME_DIR/xdisplay.tmp" "$XDG_RUNTIME_DIR/xdisplay"'
CONFIG
chown "$SWAY_USER:" "$RUNTIME/config"
SWAY_PID=
cleanup() {
  if [ -n "$SWAY_PID" ]; then
    kill "$SWAY_PID" 2>/dev/null || true
    wait "$SWAY_PID" 2>/dev/null || true
  fi
  rm -rf "$RUNTIME"
}
trap cleanup EXIT
setpriv --reuid="$SWAY_USER" --regid="$SWAY_USER" --clear-groups \
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/nonexistent XDG_RUNTIME_DIR="$RUNTIME" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$RUNTIME/config" >"$RUNTIME/sway.log" 2>&1 &
SWAY_PID=$!
socket() {
  for candidate in "$RUNTIME"/wayland-[0-9]*; do
    [ -S "$candidate" ] && { printf '%s\n' "$candidate"; return 0; }
  done
  return 1
}
for _ in $(seq 200); do
  kill -0 "$SWAY_PID" 2>/dev/null || break
  socket >/dev/null && [ -s "$RUNTIME/xdisplay" ] && break
  sleep 0.05
done
if ! socket >/dev/null || ! [ -s "$RUNTIME/xdisplay" ]; then
  echo "with-sway: sway did not start:" >&2
  cat "$RUNTIME/sway.log" >&2 || true
  exit 1
fi
WAYLAND_DISPLAY="$(socket)"
export WAYLAND_DISPLAY
TOVIK_XWAYLAND_DISPLAY="$(head -n1 "$RUNTIME/xdisplay")"
export TOVIK_XWAYLAND_DISPLAY
for candidate in "$RUNTIME"/sway-ipc.*.sock; do
  [ -S "$candidate" ] && export SWAYSOCK="$candidate"
done
status=0
"$@" || status=$?
exit "$status"
