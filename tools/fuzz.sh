#!/usr/bin/env bash
# Runs the libFuzzer harnesses of fuzz/ (building them first with `tools/build.sh fuzz`).
#
#   tools/fuzz.sh TARGET [SECONDS [libFuzzer flags...]]
#       fuzzes one target for SECONDS (default 600), growing its corpus in build/fuzz/corpus/TARGET;
#       e.g. `tools/fuzz.sh scene 600 -fork=2` for both cores
#   tools/fuzz.sh --check [RUNS]
#       what ./test runs: every target's reproducers in fuzz/crashes/TARGET, then RUNS inputs
#       (default 2000) mutated from its seeds with a fixed random seed, the targets side by side
#
# Targets: scene template script replay strings gltf image adsconfig promo geo picture ghost. A crash is kept under
# build/fuzz/crashes/TARGET/, its path and the sanitizer's summary printed, and the exit code is 1.
# A target named in fuzz/pending.txt is still run, but its crashes do not fail the check: the
# parser's fix has not landed yet.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bin=build/fuzz/fuzz

targets=(scene template script replay strings gltf image adsconfig promo geo picture ghost)
# Where the seeds come from (folder[:name pattern]; files over the target's max_len are left out), the
# dictionary, and the longest input: big enough for the shipped files that are worth mutating, small
# enough to keep each run short.
declare -A seeds=(
  [scene]="fuzz/seeds/scene content/scenes:*.scene.json"
  [template]="fuzz/seeds/template content/templates:*.template.json"
  [script]="fuzz/seeds/script tests/level/drives:*.txt tests/replays:*.input"
  [replay]="fuzz/seeds/replay tests/replays:*.replay"
  [strings]="fuzz/seeds/strings content:*.xml"
  [gltf]="fuzz/seeds/gltf content:*.gltf content:*.glb"
  [image]="fuzz/seeds/image content:*.png"
  [adsconfig]="fuzz/seeds/adsconfig"
  [promo]="fuzz/seeds/promo"
  [geo]="fuzz/seeds/geo"
  [picture]="fuzz/seeds/picture fuzz/seeds/image"
  [ghost]="fuzz/seeds/ghost"
)
declare -A dict=([scene]=scene [template]=scene [script]=script [replay]=replay [strings]=strings [gltf]=gltf
  [image]=image [adsconfig]=adsconfig [promo]=promo [geo]=geo [picture]=image [ghost]=ghost)
declare -A max_len=([scene]=8192 [template]=32768 [script]=4096 [replay]=4096 [strings]=4096 [gltf]=8192
  [image]=16384 [adsconfig]=8192 [promo]=16384 [geo]=8192 [picture]=16384 [ghost]=4096)

known() { [[ " ${targets[*]} " == *" $1 "* ]]; }
pending() { grep -qE "^$1([[:space:]]|$)" fuzz/pending.txt 2>/dev/null; }

# Copies the target's seeds into the folder $2.
collect_seeds() {
  local target=$1 into=$2 entry dir pattern
  mkdir -p "$into"
  for entry in ${seeds[$target]}; do
    dir=${entry%%:*}
    pattern='*'
    [[ "$entry" == *:* ]] && pattern=${entry#*:}
    [[ -e "$dir" ]] || continue
    find "$dir" -type f -name "$pattern" -size -"$((max_len[$target] + 1))"c -exec cp -t "$into" {} +
  done
}

# The flags of every run; fuzzing adds -max_len (a reproducer runs whole, however long).
flags() {
  local target=$1
  echo "-dict=fuzz/dict/${dict[$target]}.dict -timeout=10 -rss_limit_mb=2048" \
    "-artifact_prefix=build/fuzz/crashes/$target/"
}

# The sanitizer's or libFuzzer's one-line account of the failure in a log.
summary() {
  grep -m1 -E '^SUMMARY: |^==[0-9]+== ERROR: libFuzzer|broken invariant' "$1" || echo "(no summary; see $1)"
}

# The reproducer libFuzzer wrote, from its log.
reproducer() {
  grep -m1 -oE 'Test unit written to .*' "$1" | sed 's/^Test unit written to //' || echo "(none written)"
}

tools/build.sh fuzz
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The harnesses' own scratch folders go here too, also when a crash leaves one behind.
export TMPDIR=$work

# Runs one target's reproducers and its short fuzzing run; leaves "clean", "crash" or "fixed" (the
# reproducers of a pending target no longer crash) in $work/TARGET.result and the details beside it.
check_target() {
  local target=$1 runs=$2 log=$work/$1.log out=$work/$1.report file crashed=0 total=0
  mkdir -p "build/fuzz/crashes/$target"
  : >"$out"
  for file in fuzz/crashes/"$target"/*; do
    [[ -f "$file" ]] || continue
    total=$((total + 1))
    if ! "$bin/fuzz_$target" $(flags "$target") "$file" >"$log.one" 2>&1; then
      crashed=$((crashed + 1))
      echo "  $file: $(summary "$log.one")" >>"$out"
    fi
  done
  ((total == 0)) || echo "  reproducers: $crashed of $total still crash" >>"$out"
  collect_seeds "$target" "$work/$target.seeds"
  local start=$SECONDS
  # shellcheck disable=SC2046
  if "$bin/fuzz_$target" $(flags "$target") -max_len="${max_len[$target]}" -runs="$runs" -seed=1 \
    -print_final_stats=1 "$work/$target.corpus" "$work/$target.seeds" >"$log" 2>&1; then
    echo "  $runs inputs in $((SECONDS - start)) s: $(grep -m1 -oE 'stat::number_of_executed_units: [0-9]+' "$log" |
      grep -oE '[0-9]+$') executed, clean" >>"$out"
  else
    crashed=$((crashed + 1))
    echo "  fuzzing: $(summary "$log")" >>"$out"
    echo "  reproducer: $(reproducer "$log") (run: $bin/fuzz_$target FILE; the log is kept as" \
      "build/fuzz/crashes/$target/last.log)" >>"$out"
    cp "$log" "build/fuzz/crashes/$target/last.log"
  fi
  if ((crashed == 0)); then
    pending "$target" && echo fixed >"$work/$target.result" || echo clean >"$work/$target.result"
  else
    echo crash >"$work/$target.result"
  fi
}

if [[ "${1:-}" == "--check" ]]; then
  runs=${2:-2000}
  parallel=$(nproc)
  for target in "${targets[@]}"; do
    mkdir -p "$work/$target.corpus"
    while (($(jobs -rp | wc -l) >= parallel)); do wait -n; done
    check_target "$target" "$runs" &
  done
  wait
  failed=0
  for target in "${targets[@]}"; do
    result=$(cat "$work/$target.result")
    case "$result/$(pending "$target" && echo pending || echo due)" in
      clean/*) echo "$target: clean" ;;
      fixed/*) echo "$target: clean, but listed in fuzz/pending.txt: take it off the list" ;;
      crash/pending) echo "$target: crashes (pending: its fix has not landed)" ;;
      crash/due) echo "$target: CRASH"; failed=1 ;;
    esac
    cat "$work/$target.report"
  done
  exit "$failed"
fi

target=${1:-}
if ! known "$target"; then
  echo "usage: tools/fuzz.sh TARGET [SECONDS [libFuzzer flags...]] | tools/fuzz.sh --check [RUNS]" >&2
  echo "targets: ${targets[*]}" >&2
  exit 2
fi
seconds=${2:-600}
shift $(($# < 2 ? $# : 2))
corpus=build/fuzz/corpus/$target
mkdir -p "$corpus" "build/fuzz/crashes/$target"
collect_seeds "$target" "$work/seeds"
# shellcheck disable=SC2046
if "$bin/fuzz_$target" $(flags "$target") -max_len="${max_len[$target]}" -max_total_time="$seconds" \
  -print_final_stats=1 "$@" \
  "$corpus" "$work/seeds" 2>&1 | tee "$work/log"; then
  echo "$target: clean for $seconds s; corpus in $corpus"
else
  echo "$target: $(summary "$work/log")"
  echo "reproducer: $(reproducer "$work/log") (run: $bin/fuzz_$target FILE)"
  exit 1
fi
