#!/usr/bin/env bash
# What the resident application costs while nobody uses it. The real application is started on
# the test desktop with 20 workspaces and nothing running, left to settle, and then watched from
# outside: first with the panel hidden (never shown since the start), then with the panel shown
# and nothing typed. For each it prints the wake-ups per second (the voluntary context switches of
# all its threads, from /proc/<pid>/task/*/status) and the CPU time per minute (the threads' time
# on a processor, from /proc/<pid>/task/*/schedstat). Threads are read once a second and each
# keeps its last figures, so a thread that ends during the watch still counts.
#
# Usage: scripts/bench-idle.sh [build folder] [seconds per watch]   (defaults: build, 60)
# It runs itself inside scripts/with-desktop.sh unless a desktop and a session bus are there.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-60}
if [[ -z ${DISPLAY:-} || -z ${DBUS_SESSION_BUS_ADDRESS:-} ]]; then
    exec bash scripts/with-desktop.sh bash "$0" "$build" "$seconds"
fi
app=$(realpath "$build/app")/dozadazazevav
[[ -x $app ]] || { echo "bench-idle: $app is not built" >&2; exit 1; }

work=$(mktemp -d)
pid=
cleanup() {
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill -TERM "$pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A private home: the application's data and settings stay in it.
export HOME=$work/home
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export TOVIK_DATA_DIR=$HOME/data
unset QT_QPA_PLATFORM
mkdir -p "$TOVIK_DATA_DIR" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME"
# 20 workspaces of folders, commands and addresses, none of them running.
{
    echo '['
    for i in $(seq 1 20); do
        folder=$work/projects/p$i
        mkdir -p "$folder"
        [[ $i -gt 1 ]] && echo ','
        printf '{"name": "Project %d", "steps": [' "$i"
        printf '{"kind": {"type": "openPath", "path": "file://%s/"}},' "$folder"
        printf '{"kind": {"type": "runCommand", "script": "npm run dev", "cwd": "file://%s/"}},' "$folder"
        printf '{"kind": {"type": "openURL", "url": "http://localhost:%d/"}}]}' $((3000 + i))
    done
    echo ']'
} > "$TOVIK_DATA_DIR/workspaces.json"
# (With its own data folder and the file there, this is not a first run: the panel stays hidden
# until it is asked for.) A file with a mistake would measure the banner that says so instead.
"$(dirname "$app")/tovik" list >/dev/null || { echo "bench-idle: the workspaces do not read" >&2; exit 1; }

declare -A switches=() nanoseconds=()

# Reads every thread of the application once; a thread keeps its last figures after it ends.
sample() {
    local task tid line v n
    for task in /proc/"$pid"/task/*; do
        tid=${task##*/}
        v=
        n=
        { while read -r line; do
              if [[ $line == voluntary_ctxt_switches:* ]]; then v=${line##*[[:space:]]}; fi
          done < "$task/status"; } 2>/dev/null || true
        { read -r n _ < "$task/schedstat"; } 2>/dev/null || true
        [[ -n $v && -n $n ]] || continue
        switches[$tid]=$v
        nanoseconds[$tid]=$n
    done
}

total() {
    local -n figures=$1
    local sum=0 tid
    for tid in "${!figures[@]}"; do sum=$((sum + figures[$tid])); done
    echo "$sum"
}

# Watches for `seconds` and prints one line.
watch() {
    local what=$1 s0 n0 s1 n1
    sample
    s0=$(total switches)
    n0=$(total nanoseconds)
    for _ in $(seq "$seconds"); do
        sleep 1
        kill -0 "$pid" 2>/dev/null || { echo "bench-idle: the application ended" >&2; exit 1; }
        sample
    done
    s1=$(total switches)
    n1=$(total nanoseconds)
    awk -v what="$what" -v s=$((s1 - s0)) -v n=$((n1 - n0)) -v t="$seconds" 'BEGIN {
        printf "%-18s %7.2f wake-ups/s   %8.1f ms CPU/min   (%d s, %d wake-ups)\n",
               what, s / t, n / 1e6 * 60 / t, t, s }'
}

owner() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:com.dorvane.dozadazazevav 2>/dev/null | grep -q 'boolean true'
}

panelShown() {
    xdotool search --onlyvisible --name '^Tovik Launcher$' >/dev/null 2>&1
}

"$app" >"$work/app.log" 2>&1 &
pid=$!
for _ in $(seq 300); do owner && break; sleep 0.1; done
owner || { echo "bench-idle: the application did not start:" >&2; cat "$work/app.log" >&2; exit 1; }
# The first refresh, the time log's first write and the tray's embedding are over by then.
sleep 10
panelShown && { echo "bench-idle: the panel showed by itself" >&2; exit 1; }
echo "Tovik Launcher idle with 20 workspaces, nothing running ($(basename "$build"), pid $pid)"
watch "panel hidden"

gdbus call --session --dest com.dorvane.dozadazazevav --object-path /com/dorvane/dozadazazevav \
    --method org.freedesktop.Application.Activate '{}' >/dev/null
for _ in $(seq 100); do panelShown && break; sleep 0.1; done
panelShown || { echo "bench-idle: the panel did not show" >&2; exit 1; }
# The showing's own refresh and drawing are over by then, and the caret, which blinks for 10 s
# after the panel takes the focus, has stopped.
sleep 12
watch "panel shown"
panelShown || echo "bench-idle: the panel was hidden during the watch" >&2
