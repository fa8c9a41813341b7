#!/usr/bin/env bash
# Start-up cost of the tool against the bare stacks it sits on, measured with hyperfine:
#   tovik version, tovik __names       vs a bare QCoreApplication program of the same build
#   tovik list --json (200 workspaces)  vs that program
#   tovik ports --all                   vs ss -ltnp (and tovik version vs ss -ltnp, its floor)
#   a workspace of 20 `true` commands   vs 20 runs of the login shell
# Each pair is measured side by side in several rounds (warm-up runs first, the two commands one
# after the other in each round); the ratio printed is the median of the rounds' median ratios.
# BENCH_ROUNDS and BENCH_RUNS set the rounds and the runs per round (the slow 20-step pair takes
# half as many runs). Many short rounds: on a virtual machine whose speed changes from one half
# second to the next, the two sides of a short round run at about the same speed.
#
# Usage: scripts/bench-startup.sh [build folder] (default: build-release, the folder of
# scripts/run.sh). The folder needs an optimised build of dozadazazevav and of the bare program,
# which is built with the tests; for build-release:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVIK_BUILD_TESTS=ON
#   cmake --build build-release --target dozadazazevav core_baseline
set -euo pipefail

build=${1:-build-release}
rounds=${BENCH_ROUNDS:-15}
runs=${BENCH_RUNS:-6}
cd "$(dirname "$0")/.."
for program in "$build/app/tovik" "$build/tests/bin/core_baseline"; do
    if [[ ! -x $program ]]; then
        echo "bench-startup: $program is not built. Build it with:" >&2
        echo "  cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOVIK_BUILD_TESTS=ON" >&2
        echo "  cmake --build $build --target dozadazazevav core_baseline" >&2
        exit 1
    fi
done
tool=$(realpath "$build/app")/tovik
bare=$(realpath "$build/tests/bin/core_baseline")
# The link's name picks the tool; the executable's own name would measure the application.
"$tool" version | grep -q '^Tovik Launcher ' || { echo "bench-startup: $tool is not the tool" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "bench-startup: hyperfine is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tool reads and writes only this data folder, and finds no application on a bus of nobody.
# Login shells start in an empty home, so a person's profile does not swamp what is measured; the
# tool and the direct shells run the same shell in the same environment.
export TOVIK_DATA_DIR=$work/data
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
export HOME=$work/home
mkdir -p "$TOVIK_DATA_DIR" "$HOME"

# 200 workspaces of a few steps each for the listing.
{
    echo '['
    for i in $(seq 1 200); do
        [[ $i -gt 1 ]] && echo ','
        printf '{"name": "Workspace %d", "steps": [' "$i"
        printf '{"kind": {"type": "runCommand", "script": "make -C /srv/project-%d"}},' "$i"
        printf '{"kind": {"type": "openURL", "url": "http://localhost:%d/"}},' $((3000 + i))
        printf '{"kind": {"type": "delay", "seconds": 1}}]}'
    done
    echo ']'
} > "$work/listing.json"

# One workspace of 20 `true` commands.
{
    printf '[{"name": "Twenty", "steps": ['
    for i in $(seq 1 20); do
        [[ $i -gt 1 ]] && printf ','
        printf '{"kind": {"type": "runCommand", "script": "true"}}'
    done
    printf ']}]\n'
} > "$work/twenty.json"

login_shell=$(getent passwd "$(id -u)" | cut -d: -f7)
[[ -x $login_shell ]] || login_shell=/bin/sh
printf '#!/bin/sh\nfor i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do %s -l -c true; done\n' \
    "$login_shell" > "$work/twenty-shells.sh"
chmod +x "$work/twenty-shells.sh"

# compare NAME DATA-FILE COMMAND BASELINE [RUNS]: prints the median over the rounds of
# median(COMMAND) / median(BASELINE).
compare() {
    local name=$1 data=$2 command=$3 baseline=$4 count=${5:-$runs} ratios=()
    cp "$data" "$TOVIK_DATA_DIR/workspaces.json"
    for round in $(seq 1 "$rounds"); do
        rm -f "$work/round.csv"
        if ! hyperfine --shell=none --style=none --warmup 3 --runs "$count" \
            --export-csv "$work/round.csv" -n tool "$command" -n baseline "$baseline" >"$work/hyperfine.log" 2>&1; then
            echo "bench-startup: $name failed:" >&2
            cat "$work/hyperfine.log" >&2
            exit 1
        fi
        ratios+=("$(awk -F, 'NR > 1 { median[$1] = $4 } END { printf "%.3f", median["tool"] / median["baseline"] }' "$work/round.csv")")
        local tool_ms baseline_ms
        tool_ms=$(awk -F, '$1 == "tool" { printf "%.2f", $4 * 1000 }' "$work/round.csv")
        baseline_ms=$(awk -F, '$1 == "baseline" { printf "%.2f", $4 * 1000 }' "$work/round.csv")
        echo "  $name, round $round: $tool_ms ms vs $baseline_ms ms" >&2
    done
    printf '%s\n' "${ratios[@]}" | sort -n | awk -v name="$name" '
        { r[NR] = $1 }
        END { m = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
              printf "%-42s %.2f x\n", name, m }'
}

empty=$work/empty.json
echo '[]' > "$empty"
echo "Start-up ratios (median of $rounds rounds of $runs runs each, after 3 warm-up runs):"
compare "tovik version / bare core program" "$empty" "$tool version" "$bare"
compare "tovik __names / bare core program" "$work/listing.json" "$tool __names" "$bare"
compare "tovik list --json (200) / bare core program" "$work/listing.json" "$tool list --json" "$bare"
compare "tovik ports --all / ss -ltnp" "$empty" "$tool ports --all" "ss -ltnp"
# The floor under the line above: the tool's start-up alone against the whole of ss.
compare "tovik version / ss -ltnp" "$empty" "$tool version" "ss -ltnp"
compare "20 true steps / 20 login shells" "$work/twenty.json" "$tool launch Twenty" "$work/twenty-shells.sh" \
    $(((runs + 1) / 2))
