#!/usr/bin/env bash
# Builds the application's tests under ThreadSanitizer in their own folder and runs the model's tests,
# whose workers hand their results back across threads. TAVIO_TSAN_BUILD_DIR sets the folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TAVIO_TSAN_BUILD_DIR:-$root/build-tsan}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIO_SANITIZE=thread \
  -DTAVIO_BUILD_TESTS=ON -DTAVIO_BUILD_BENCH=OFF
cmake --build "$build" --target PellistranderTests --parallel "${TAVIO_BUILD_JOBS:-$(nproc)}"
cd "$build"
# Qt is not built with the sanitizer: reports whose stacks lie inside Qt itself are suppressed;
# the hand-backs across threads go through the model's own locked queue, so our own code is checked.
# The sanitizer's runtime loses track of locks in a process that has forked (the access tests start
# xdg-mime) and then reports races on data that a lock does guard: those tests get a process of their own.
export QT_QPA_PLATFORM=offscreen
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan.supp"
Tests/PellistranderTests --gtest_filter='AppModel*:Workers/*:Guards/*:DuplicateSearch/*:-AppModelAccess*'
Tests/PellistranderTests --gtest_filter='AppModelAccess*:Access/*'
