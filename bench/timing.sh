# SPDX-License-Identifier: GPL-3.0-or-later
# Timing helpers of the end-to-end benchmark scripts; source this file.

# Microseconds taken by a command (its standard output is dropped).
elapsed() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}

# The median and the fastest of the numbers on standard input, one a line.
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
fastest() { sort -n | head -n 1; }

# Microseconds shown as milliseconds; the ratio of two numbers.
ms() { awk -v us="$1" 'BEGIN { printf "%.1f ms", us / 1000 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Prints the median and fastest of two series of times (numbers separated by spaces, baseline
# first) and their ratios, with "(goal <= GOAL)" unless GOAL is "-":
# compare NAME GOAL BASE_LABEL BASE OURS_LABEL OURS
compare() {
    local name=$1 goal=$2 base_label=$3 base=$4 ours_label=$5 ours=$6
    local base_median ours_median base_fastest ours_fastest
    base_median=$(tr ' ' '\n' <<<"$base" | median)
    ours_median=$(tr ' ' '\n' <<<"$ours" | median)
    base_fastest=$(tr ' ' '\n' <<<"$base" | fastest)
    ours_fastest=$(tr ' ' '\n' <<<"$ours" | fastest)
    printf '%-12s median %s, fastest %s\n' "$base_label:" "$(ms "$base_median")" "$(ms "$base_fastest")"
    printf '%-12s median %s, fastest %s\n' "$ours_label:" "$(ms "$ours_median")" "$(ms "$ours_fastest")"
    printf '%s ratio: median %s, fastest %s' "$name" "$(ratio "$ours_median" "$base_median")" \
        "$(ratio "$ours_fastest" "$base_fastest")"
    [ "$goal" = - ] && echo || echo " (goal <= $goal)"
}

# A scratch folder (work, removed at exit) holding a copy of tolvane-cli from the given build folder
# (cli), a program folder of its own; lame is installed when missing.
# Usage: program_folder BIN_DIR
program_folder() {
    [ -x "$1/tolvane-cli" ] || { echo "no tolvane-cli in $1 (build it first)" >&2; exit 1; }
    command -v lame >/dev/null || bash scripts/install-deps.sh
    work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    cp "$1/tolvane-cli" "$work/"
    cli="$work/tolvane-cli"
}
