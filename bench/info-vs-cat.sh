#!/usr/bin/env bash
# Times `klztool info` on a large sample (about 100 MB) against
# `cat FILE > /dev/null`, both in this one run: the two alternate for
# REPS repetitions (default 11) and the medians are compared. Target: info
# takes at most twice as long as cat.
#   bench/info-vs-cat.sh [path/to/klztool]     (default build/cli/klztool)
set -euo pipefail
cd "$(dirname "$0")/.."
klztool=${1:-build/cli/klztool}
reps=${REPS:-11}
file=$(mktemp /tmp/velkar-info-vs-cat.XXXXXX.klz)
trap 'rm -f "$file"' EXIT

"$klztool" sample "$file" --cells 1000,1000 --objects 1000000 --force >/dev/null
"$klztool" info "$file" >/dev/null   # warm the page cache and the program
cat "$file" >/dev/null

# Wall time of one command in microseconds.
micros() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

info_times=() cat_times=()
for _ in $(seq "$reps"); do
  info_times+=("$(micros "$klztool" info "$file")")
  cat_times+=("$(micros cat "$file")")
done
info=$(printf '%s\n' "${info_times[@]}" | median)
cat=$(printf '%s\n' "${cat_times[@]}" | median)
size=$(stat -c %s "$file")
awk -v info="$info" -v cat="$cat" -v size="$size" -v reps="$reps" 'BEGIN {
  printf "file: %.1f MB, %d repetitions each\n", size / 1e6, reps
  printf "klztool info: median %.1f ms\n", info / 1000
  printf "cat:          median %.1f ms\n", cat / 1000
  ratio = info / cat
  printf "ratio info/cat: %.2f (target <= 2: %s)\n", ratio, ratio <= 2 ? "met" : "NOT met"
}'
