#!/usr/bin/env bash
# Runs "$@" inside a private headless desktop: an X server with a window manager and a tray,
# a session bus of its own and a sound server with null devices. Nothing of the caller's desktop
# reaches the command (a test run inside one desktop may get another of its own): the display,
# the bus, the sound server and XDG_RUNTIME_DIR are all new. Everything it starts is stopped by
# process id when the command ends or the run is interrupted, and ends with it when it is killed
# outright; the command's exit status comes through.
# A part of the desktop that is installed but does not come up ends the run with its log and
# status 1: tests that need it would otherwise skip or fail far from the cause.
set -euo pipefail
# Only its owner may enter it: mktemp makes it so.
RUN="$(mktemp -d /tmp/tovik-run.XXXXXX)"
# The pipes the desktop's programs say they are ready on, and one nobody writes to: a read from it
# with a time limit pauses without starting a process. Every test with a desktop of its own runs
# this script, so what it starts adds up.
mkfifo "$RUN/idle" "$RUN/xvfb-ready" "$RUN/bus-ready" "$RUN/openbox-ready"
pause_for() {
  read -r -t "$1" _ <>"$RUN/idle" || true
}
export XDG_RUNTIME_DIR="$RUN"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS DBUS_SESSION_BUS_PID PULSE_SERVER XAUTHORITY SWAYSOCK

# What this machine's util-linux and coreutils can do, asked once: a run inside another (a test
# with a desktop of its own, inside the desktop of the whole test run) learns it from the outer one.
if [ -z "${WITH_DESKTOP_CAN+set}" ]; then
  WITH_DESKTOP_CAN=
  if setpriv --pdeathsig TERM -- true 2>/dev/null; then WITH_DESKTOP_CAN+=" pdeathsig"; fi
  if env --default-signal=INT,QUIT true 2>/dev/null; then WITH_DESKTOP_CAN+=" default-signal"; fi
  export WITH_DESKTOP_CAN
fi

# The desktop's processes die with this script even when it is killed outright (a parent-death
# signal each), where util-linux can ask for one.
DIE_WITH_ME=()
if [[ "$WITH_DESKTOP_CAN" == *" pdeathsig"* ]]; then
  DIE_WITH_ME=(setpriv --pdeathsig TERM --)
fi

PIDS=()
COMMAND_PID=
stop_desktop() {
  trap - EXIT INT TERM HUP
  local pid alive tries file
  [ -z "$COMMAND_PID" ] || kill "$COMMAND_PID" 2>/dev/null || true
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for ((tries = 0; tries < 100; tries++)); do
    alive=
    for pid in $COMMAND_PID "${PIDS[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1 && break; done
    [ -n "$alive" ] || break
    pause_for 0.02
  done
  for pid in $COMMAND_PID "${PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # What this run started that is still there, its desktop and whatever that desktop's programs
  # started and left behind: the processes that carry this run's runtime folder in their
  # environment. Read by a grep with another value of that variable, so it does not find itself.
  for file in $(XDG_RUNTIME_DIR=/ grep -lzxF "XDG_RUNTIME_DIR=$RUN" /proc/[0-9]*/environ 2>/dev/null); do
    pid="${file#/proc/}"
    kill -KILL "${pid%/environ}" 2>/dev/null || true
  done
  rm -rf "$RUN"
}
trap stop_desktop EXIT
# A signal ends the command first, as it would end a command in the foreground, and then the
# desktop. An interrupt from the keyboard has reached the command already.
interrupted() {
  if [ -n "$COMMAND_PID" ]; then
    [ "$1" = INT ] || kill -"$1" "$COMMAND_PID" 2>/dev/null || true
    wait "$COMMAND_PID" 2>/dev/null || true
  fi
  exit "$2"
}
trap 'interrupted HUP 129' HUP
trap 'interrupted INT 130' INT
trap 'interrupted TERM 143' TERM

fail() {
  echo "with-desktop: $1 did not start:" >&2
  cat "$RUN/$2" >&2 || true
  exit 1
}

# A part that took seconds to come up says so, with its log: the test then took that much longer
# for no reason of its own.
STARTED_AT=$SECONDS
note_if_slow() {
  if (( SECONDS - STARTED_AT >= 5 )); then
    echo "with-desktop: $1 took $((SECONDS - STARTED_AT)) s to start:" >&2
    cat "$RUN/$2" >&2 || true
  fi
  STARTED_AT=$SECONDS
}

# A pipe that a starting program writes a line to once it is ready. The script holds both ends,
# so opening it never blocks and the program's end closing does not end the wait.
ready_pipe() {
  exec {READY_FD}<>"$RUN/$1"
}
# The line on the pipe at READY_FD, written by the process `pid` within `seconds`, into
# READY_LINE; fails as soon as that process is gone. Once the line has begun, it is read to its
# end in one read with the whole time limit: a short read whose time runs out just as the line
# ends keeps the line's start and loses its end, and every later read then waited for an end of
# line that had come (Xvfb writes its display number and the end of line apart, and a run waited
# a minute). A process that stops halfway through its line fails it when that time is up.
ready_line() {
  local pid=$1 seconds=$2 tries
  READY_LINE=
  for ((tries = 0; tries < seconds * 10; tries++)); do
    if read -r -t 0 -u "$READY_FD"; then
      read -r -t "$seconds" -u "$READY_FD" READY_LINE
      return
    fi
    kill -0 "$pid" 2>/dev/null || return 1
    pause_for 0.1
  done
  return 1
}

# Servers starting side by side can reach for the same display number; the one that loses ends
# at once, and another try picks the next free number.
# Without its GL extension: nothing on this desktop draws with OpenGL (the application's views
# use the software renderer), and the server then loads no GL driver.
ready_pipe xvfb-ready
DISPLAY_NUMBER=
for _ in 1 2 3; do
  "${DIE_WITH_ME[@]}" Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -extension GLX 3>"$RUN/xvfb-ready" >>"$RUN/xvfb.log" 2>&1 &
  XVFB=$!
  if ready_line "$XVFB" 60; then
    DISPLAY_NUMBER=$READY_LINE
    PIDS+=($XVFB)
    break
  fi
  kill "$XVFB" 2>/dev/null || true
  wait "$XVFB" 2>/dev/null || true
  DISPLAY_NUMBER=
done
[ -n "$DISPLAY_NUMBER" ] || fail Xvfb xvfb.log
note_if_slow Xvfb xvfb.log
exec {READY_FD}<&-
export DISPLAY=":$DISPLAY_NUMBER"

# The bus learns the display, for the programs it starts on demand.
ready_pipe bus-ready
"${DIE_WITH_ME[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$RUN/bus" \
  --print-address=3 3>"$RUN/bus-ready" >"$RUN/dbus.log" 2>&1 &
PIDS+=($!)
ready_line "$!" 60 || fail dbus-daemon dbus.log
DBUS_SESSION_BUS_ADDRESS=$READY_LINE
note_if_slow dbus-daemon dbus.log
exec {READY_FD}<&-
export DBUS_SESSION_BUS_ADDRESS

# The sound server comes up while the window manager does. Its socket is made by the last module
# it loads, so once the socket is there the devices are too.
SOUND=
if command -v pulseaudio >/dev/null; then
  "${DIE_WITH_ME[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=file:"$RUN/pulse.log" \
    -L "module-null-sink sink_name=speakers rate=48000 sink_properties=device.description=Speakers" \
    -L "module-null-sink sink_name=headphones rate=44100 sink_properties=device.description=Headphones" \
    -L "module-null-source source_name=mic rate=16000 channels=1 description=Microphone" \
    -L module-native-protocol-unix >/dev/null 2>&1 &
  SOUND=$!
  PIDS+=($SOUND)
fi

# openbox runs its start-up command once it manages windows, the moment to start the tray.
# It reads its theme and configuration from the system folders: a caller with empty or private
# XDG folders (ctest gives each test its own) must not leave it without a theme.
if command -v openbox >/dev/null; then
  ready_pipe openbox-ready
  XDG_DATA_DIRS=/usr/local/share:/usr/share XDG_CONFIG_DIRS=/etc/xdg \
    "${DIE_WITH_ME[@]}" openbox --startup "sh -c 'echo up >\"$RUN/openbox-ready\"'" \
    >"$RUN/openbox.log" 2>&1 &
  PIDS+=($!)
  ready_line "$!" 60 || fail openbox openbox.log
  note_if_slow openbox openbox.log
  exec {READY_FD}<&-
fi
if command -v trayer >/dev/null; then
  "${DIE_WITH_ME[@]}" trayer --edge top --align right --widthtype request --height 24 >"$RUN/trayer.log" 2>&1 &
  TRAY=$!
  PIDS+=($TRAY)
  # The tray panel showing up in the window manager's client list proves the panel is in place
  # before any test window is mapped.
  TRAY_SHOWN=
  for ((tries = 0; tries < 3000; tries++)); do
    [[ "$(xprop -root _NET_CLIENT_LIST 2>/dev/null)" == *"window id"* ]] && TRAY_SHOWN=1 && break
    kill -0 $TRAY 2>/dev/null || break
    pause_for 0.02
  done
  [ -n "$TRAY_SHOWN" ] || fail trayer trayer.log
  note_if_slow trayer trayer.log
fi
if [ -n "$SOUND" ]; then
  for ((tries = 0; tries < 3000; tries++)); do
    [ -S "$RUN/pulse/native" ] && break
    kill -0 $SOUND 2>/dev/null || break
    pause_for 0.02
  done
  pactl info >/dev/null 2>&1 || fail pulseaudio pulse.log
  note_if_slow pulseaudio pulse.log
fi

# In the background, so that a signal to this script reaches its traps at once; with the input
# and the keyboard's interrupt that a command in the foreground has.
AS_FOREGROUND=()
if [[ "$WITH_DESKTOP_CAN" == *" default-signal"* ]]; then
  AS_FOREGROUND=(env --default-signal=INT,QUIT)
fi
"${AS_FOREGROUND[@]}" "${DIE_WITH_ME[@]}" "$@" <&0 &
COMMAND_PID=$!
status=0
wait "$COMMAND_PID" || status=$?
COMMAND_PID=
exit "$status"
