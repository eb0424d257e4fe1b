#!/usr/bin/env bash
# Installs what the build needs, builds the tree and runs every test.
#   QZ_SANITIZE=address|thread  sanitizer build (own build folder)
#   QZ_BUILD_DIR=<dir>          build folder (default build, build-asan, build-tsan)
#   QZ_CTEST_ARGS="..."         extra arguments for ctest (for example "-L stress")
#   QZ_CMAKE_ARGS="..."         extra arguments for cmake (for example
#                               -DQZ_GENICAM_REFERENCE_DIR=<folder>: the tests that
#                               read the GenICam reference files skip without it)
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/deps.sh

san="${QZ_SANITIZE:-}"
case "$san" in
  "") dir="${QZ_BUILD_DIR:-build}" ;;
  address) dir="${QZ_BUILD_DIR:-build-asan}" ;;
  thread) dir="${QZ_BUILD_DIR:-build-tsan}" ;;
  *) echo "QZ_SANITIZE must be address or thread" >&2; exit 2 ;;
esac

jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja -DQZ_SANITIZE="$san" ${QZ_CMAKE_ARGS:-}
cmake --build "$dir" --parallel "$jobs"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
# shellcheck disable=SC2086
ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" ${QZ_CTEST_ARGS:-}
