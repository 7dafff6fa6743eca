#!/usr/bin/env bash
# Builds the project and its tests with AddressSanitizer and UndefinedBehaviorSanitizer (GCC) into
# ./build-sanitize and runs the whole suite offscreen. Every test must pass and no sanitizer may
# report: any report stops the program that made it (no recovery), and the log is searched as well,
# so a report from a program that still exited 0 fails the run too.
# Usage: bash scripts/sanitize.sh [ctest arguments, e.g. -R tests_db]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${SANITIZE_BUILD_DIR:-build-sanitize}
jobs=$(nproc 2>/dev/null || echo 2)
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
# GCC's "undefined" group leaves out float-cast-overflow, so it is named on its own.
flags="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
# -O1 with line tables: readable stacks, a build far quicker than -O2 -g, tests quicker than -O0.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DTREVANTO_BUILD_BENCH=OFF -DTREVANTO_TEST_TIMEOUT=600 \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" >/dev/null
cmake --build "$build" --parallel "$jobs"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/sanitize-leaks.supp:print_suppressions=0"
log="$build/sanitize.log"
status=0
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" "$@" 2>&1 | tee "$log" || status=1
if grep -E "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer" "$log" >/dev/null; then
  echo "sanitize: sanitizer reports in $log"
  status=1
fi
[ "$status" -eq 0 ] && echo "sanitize: every test passed, no sanitizer report"
exit "$status"
