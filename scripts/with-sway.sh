#!/usr/bin/env bash
# Runs "$@" beside a private headless Wayland desktop: sway (with XWayland) on no real screen or
# input device, for the tests of other programs' windows and shortcuts on Wayland. sway refuses
# to run as root, so under root it runs as the unprivileged user tovik-sway (created here when
# missing); either way with a runtime folder of its own. The command gets WAYLAND_DISPLAY as the
# full path of sway's socket, TOVIK_XWAYLAND_DISPLAY as XWayland's display and SWAYSOCK as sway's
# control socket (for swaymsg); its own DISPLAY, bus and the rest are left as they are. sway and
# what it started are stopped by their process ids when the command ends or is interrupted; the
# command's status comes through. Without sway installed the command runs without
# WAYLAND_DISPLAY, and the tests that need it skip.
set -euo pipefail
if ! command -v sway >/dev/null; then
  unset WAYLAND_DISPLAY
  exec "$@"
fi
# sway refuses to run as root; an unprivileged caller runs it as itself.
SWAY_USER=
if [ "$(id -u)" -eq 0 ]; then
  SWAY_USER=tovik-sway
  if ! id "$SWAY_USER" >/dev/null 2>&1; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$SWAY_USER" 2>/dev/null ||
      id "$SWAY_USER" >/dev/null
  fi
fi
RUNTIME="$(mktemp -d /tmp/tovik-sway.XXXXXX)"
[ -z "$SWAY_USER" ] || chown "$SWAY_USER:" "$RUNTIME"
chmod 700 "$RUNTIME"
# A pipe nobody writes to: a read from it with a time limit pauses without starting a process.
mkfifo "$RUNTIME/idle"
pause_for() {
  read -r -t "$1" _ <>"$RUNTIME/idle" || true
}
# No bar, no key bindings, no wallpaper: only an output, XWayland, and a file that tells XWayland's
# display once root (the tests' user) may connect to it: XWayland admits only sway's user.
cat >"$RUNTIME/config" <<'CONFIG'
output HEADLESS-1 resolution 1280x800
xwayland enable
exec sh -c 'xhost +si:localuser:root >/dev/null 2>&1; printf "%s\n" "$DISPLAY" > "$XDG_RUNTIME_DIR/xdisplay.tmp" && mv "$XDG_RUNTIME_DIR/xdisplay.tmp" "$XDG_RUNTIME_DIR/xdisplay"'
CONFIG
[ -z "$SWAY_USER" ] || chown "$SWAY_USER:" "$RUNTIME/config"
SWAY_PID=
# The processes sway started, XWayland among them (which is no child of sway's: it is forked
# twice), are those that carry this run's runtime folder in their environment.
started_by_sway() {
  grep -lzxF "XDG_RUNTIME_DIR=$RUNTIME" /proc/[0-9]*/environ 2>/dev/null |
    sed -n 's|^/proc/\([0-9]*\)/environ$|\1|p' | grep -vx -e "$SWAY_PID" -e "$$" || true
}
# sway, then what it started, each by its process id; also when the command is interrupted.
cleanup() {
  trap - EXIT INT TERM HUP
  if [ -n "$SWAY_PID" ]; then
    started="$(started_by_sway)"
    kill "$SWAY_PID" 2>/dev/null || true
    for ((tries = 0; tries < 40; tries++)); do
      kill -0 "$SWAY_PID" 2>/dev/null || break
      pause_for 0.05
    done
    kill -KILL "$SWAY_PID" 2>/dev/null || true
    wait "$SWAY_PID" 2>/dev/null || true
    for pid in $started; do
      kill -KILL "$pid" 2>/dev/null || true
    done
  fi
  rm -rf "$RUNTIME"
}
trap cleanup EXIT
trap 'cleanup; exit 143' INT TERM HUP
as_sway_user=()
sway_home="$HOME"
if [ -n "$SWAY_USER" ]; then
  as_sway_user=(setpriv --reuid="$SWAY_USER" --regid="$SWAY_USER" --clear-groups)
  sway_home=/nonexistent
fi
"${as_sway_user[@]}" \
  env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$sway_home" XDG_RUNTIME_DIR="$RUNTIME" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$RUNTIME/config" >"$RUNTIME/sway.log" 2>&1 &
SWAY_PID=$!
socket() {
  for candidate in "$RUNTIME"/wayland-[0-9]*; do
    [ -S "$candidate" ] && { printf '%s\n' "$candidate"; return 0; }
  done
  return 1
}
for ((tries = 0; tries < 200; tries++)); do
  kill -0 "$SWAY_PID" 2>/dev/null || break
  socket >/dev/null && [ -s "$RUNTIME/xdisplay" ] && break
  pause_for 0.05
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
# In the background, so that an interruption reaches the trap at once; the command is stopped by
# its process id then.
"$@" &
COMMAND_PID=$!
trap 'kill "$COMMAND_PID" 2>/dev/null || true; wait "$COMMAND_PID" 2>/dev/null || true; cleanup; exit 143' INT TERM HUP
status=0
wait "$COMMAND_PID" || status=$?
exit "$status"
