#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds and runs the project in further ways, each in its own build folder:
#   release  the whole suite built as Release (build-release)
#   clang    the whole suite built with clang instead of gcc, where any compiler warning is an error
#            (build-clang)
#   asan     the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, where every
#            report fails the run (build-asan; the benchmarks are left out)
#   fuzz     the fuzz targets built with clang's libFuzzer, each run briefly from its seed corpus
#            (build-fuzz); FUZZ_SECONDS sets each target's time (default 20)
# With no argument all four run, in this order. JOBS sets the build and test parallelism (default:
# every core). Each pass prints how long its build and its run took.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
source scripts/pulse-null-sink.sh
trap 'stop_null_sink || true' EXIT

jobs="${JOBS:-$(nproc)}"
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

timed() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "== $what: $((SECONDS - start)) s"
}

build() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -G Ninja "${launcher[@]}" "$@" >/dev/null
    cmake --build "$folder" --parallel "$jobs"
}

# The Debian package is built from the source tree whatever the build folder, so only the main
# suite (scripts/test.sh) builds it.
run_suite() {
    start_null_sink
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$1" --output-on-failure --parallel "$jobs" --label-exclude package
    stop_null_sink
    unset TOLVANE_PULSE_PID # its number may be reused once it has ended
}

release() {
    timed "release build" build build-release -DCMAKE_BUILD_TYPE=Release
    timed "release tests" run_suite build-release
}

# A function named clang would hide the compiler from this script.
clang_pass() {
    timed "clang build" build build-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    timed "clang tests" run_suite build-clang
}

asan() {
    # Reports inside third-party libraries only are suppressed, each with its reason, in tests/sanitizers/.
    export ASAN_OPTIONS="detect_stack_use_after_return=1:halt_on_error=1:detect_leaks=1:strict_string_checks=1"
    export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/sanitizers/ubsan.supp"
    timed "sanitizer build" build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZE=address,undefined \
        -DTOLVANE_BUILD_BENCH=OFF
    timed "sanitizer tests" run_suite build-asan
    unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
}

# One target from its committed seeds; what it finds goes to a scratch folder, a failing input to
# build-fuzz/findings/.
fuzz_target() {
    local target=$1 seconds=$2 scratch
    scratch=$(mktemp -d)
    mkdir -p build-fuzz/findings
    if build-fuzz/bin/"fuzz_$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/findings/"$target"- "$scratch" fuzz/corpus/"$target" \
        >build-fuzz/findings/"$target".log 2>&1; then
        echo "fuzz_$target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' build-fuzz/findings/"$target".log | grep -o '[0-9]*$') runs, no fault"
        rm -rf "$scratch"
    else
        rm -rf "$scratch"
        echo "fuzz_$target FAILED:" >&2
        tail -n 60 build-fuzz/findings/"$target".log >&2
        return 1
    fi
}

build_fuzz() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DTOLVANE_SANITIZE=fuzzer-no-link,address,undefined -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCH=OFF \
        -DTOLVANE_BUILD_FUZZ=ON >/dev/null
    cmake --build build-fuzz --parallel "$jobs" --target fuzz
}

fuzz() {
    timed "fuzz build" build_fuzz
    local seconds="${FUZZ_SECONDS:-20}" pids=() failed=0 target start=$SECONDS
    for corpus in fuzz/corpus/*/; do
        target=$(basename "$corpus")
        fuzz_target "$target" "$seconds" &
        pids+=($!)
        # At most as many targets at once as there are jobs.
        if ((${#pids[@]} >= jobs)); then
            wait "${pids[0]}" || failed=1
            pids=("${pids[@]:1}")
        fi
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || failed=1
    done
    echo "== fuzz runs: $((SECONDS - start)) s"
    return "$failed"
}

passes=("$@")
if ((${#passes[@]} == 0)); then
    passes=(release clang asan fuzz)
fi
for pass in "${passes[@]}"; do
    case "$pass" in
    release | asan | fuzz) "$pass" ;;
    clang) clang_pass ;;
    *)
        echo "unknown pass: $pass (release, clang, asan, fuzz)" >&2
        exit 2
        ;;
    esac
done
