#!/usr/bin/env bash
# Builds the tests under ThreadSanitizer and runs the engine's threaded tests (hashing with its read-ahead
# thread, the hashing pool, the duplicate scanner that drives it, the application and leftover scans that
# measure several items at once) and the model's tests, whose workers
# hand their results back across threads; then builds every test under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them all. TAVIO_TSAN_BUILD_DIR and TAVIO_ASAN_BUILD_DIR set the folders.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVIO_TSAN_BUILD_DIR:-$root/build-tsan}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIO_SANITIZE=thread \
  -DTAVIO_BUILD_TESTS=ON -DTAVIO_BUILD_BENCH=OFF
cmake --build "$build" --target CleanCoreTests PellistranderTests --parallel "${TAVIO_BUILD_JOBS:-$(nproc)}"
cd "$build"
# Qt is not built with the sanitizer: reports whose stacks lie inside Qt itself are suppressed;
# the hand-backs across threads go through the model's own locked queue, so our own code is checked.
# The sanitizer's runtime loses track of locks in a process that has forked (the access tests start
# xdg-mime) and then reports races on data that a lock does guard: those tests get a process of their own,
# and the application scan's test that starts a real process is left to the other runs.
# Each run fails when a pattern of its filter matches no test, and reports a test hung for two minutes.
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp"
run="$root/scripts/run-tests.sh"
LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 bash "$run" Tests/CleanCoreTests \
  'HashingTest.*:FileHasherAccessTime.*:DuplicateHashingPool.*:DuplicateScanner.*:DuplicateScanner/*:StopToken.*:AppScanner*:ResidueScanner*:-AppScannerTest.SeesARealProcessRunningFromABundle'
bash "$run" Tests/PellistranderTests 'AppModel*:Workers/*:Guards/*:DuplicateSearch/*:-AppModelAccess*'
bash "$run" Tests/PellistranderTests 'AppModelAccess*:Access/*'

# Then every test under AddressSanitizer and UndefinedBehaviorSanitizer: a row of a recycled list used
# after it went, or a signed overflow, fails here. TAVIO_ASAN_BUILD_DIR sets the folder.
asan="${TAVIO_ASAN_BUILD_DIR:-$root/build-asan}"
cmake -S "$root" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIO_SANITIZE=address,undefined \
  -DTAVIO_BUILD_TESTS=ON -DTAVIO_BUILD_BENCH=OFF
cmake --build "$asan" --parallel "${TAVIO_BUILD_JOBS:-$(nproc)}"
cd "$asan"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 120 --no-tests=error
