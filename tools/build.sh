#!/usr/bin/env bash
# Configures (once) and builds one flavour incrementally: tools/build.sh release|asan|fuzz|tsan
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
targets=()
# Paths relative to the checkout, so that clones and worktrees share ccache's objects.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
dir="$root/build/$flavour"
case "$flavour" in
  release) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  # -O0 under the sanitizers: the routine tests must hold where the compiler does no tail calls.
  asan) args=(-DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON -DGAME_BENCHMARKS=OFF) ;;
  # The libFuzzer harnesses of fuzz/ and what they link, by clang under ASan and UBSan; -O1 for speed,
  # Debug for the asserts.
  fuzz)
    args=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1"
      -DGAME_SANITIZE=ON -DGAME_FUZZ=ON -DGAME_BENCHMARKS=OFF)
    targets=(fuzzers)
    ;;
  # ThreadSanitizer over the tests of what runs on threads of its own (the HTTP client, the simulated
  # SDKs' thread, the ad layer taking their callbacks): run each with
  # TSAN_OPTIONS=suppressions=tests/tsan.supp GAME_SOURCE_DIR=$PWD build/tsan/tests/<name>.
  tsan)
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS=-fsanitize=thread -DGAME_BENCHMARKS=OFF)
    targets=(net_tests platform_tests ads_tests)
    ;;
  *) echo "unknown build flavour: $flavour" >&2; exit 2 ;;
esac
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
fi
ninja -C "$dir" --quiet "${targets[@]}"
