#!/usr/bin/env bash
# The checks of the tree: builds Korvanta with AddressSanitizer and UndefinedBehaviorSanitizer
# (with the fuzz targets, whose smoke runs join the suite) and with ThreadSanitizer, each under
# clang in a build folder of its own (build-asan, build-tsan), and runs the whole test suite in
# each. Exits 0 only when every suite passed.
#   scripts/sanitize.sh              both
#   scripts/sanitize.sh address      one of them (address or thread)
# KORVANTA_JOBS: compile jobs (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib.sh
KORVANTA_PACKAGES+=("${KORVANTA_CHECK_PACKAGES[@]}")
korvanta_install_missing

kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(address thread)
jobs=${KORVANTA_JOBS:-$(nproc)}
# Most tests wait on the board's timing, so at least eight run at once (as in test.sh).
tests=$(nproc)
[ "$tests" -ge 8 ] || tests=8

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
# A finding fails the test that made it: UBSan stops at the first, ASan and LSan always do,
# TSan reports every race and then exits with 66.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:halt_on_error=0:exitcode=66:second_deadlock_stack=1:print_suppressions=0"

failed=()
for kind in "${kinds[@]}"; do
  case $kind in
    address) dir=build-asan; extra=(-DKORVANTA_FUZZ=ON) ;;
    thread) dir=build-tsan; extra=() ;;
    *)
      echo "usage: scripts/sanitize.sh [address] [thread]" >&2
      exit 2
      ;;
  esac
  echo "== $kind: building in $dir"
  CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVANTA_SANITIZE="$kind" "${extra[@]}" >/dev/null
  cmake --build "$dir" -j"$jobs"
  echo "== $kind: the test suite"
  if ! ctest --test-dir "$dir" --output-on-failure -j"$tests"; then
    failed+=("$kind")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "== failed: ${failed[*]}" >&2
  exit 1
fi
echo "== passed: ${kinds[*]}"
