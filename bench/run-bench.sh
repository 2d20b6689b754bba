#!/usr/bin/env bash
# Times orbcat-cli converting a full-size astorb.dat side by side with a durable copy (dd with
# fsync), a plain cp and the same cut-and-join in mawk, and measures orbcat-cli's peak memory.
#
#   bench/run-bench.sh [BIN_DIR]
#
# BIN_DIR holds orbcat-cli and astorb-gen; without it the project is built first with
# scripts/build and build/bin is used. Environment: RECORDS (default 1500000, ~400 MB),
# SMALL_RECORDS (default 10000, for the memory comparison), RUNS (default 5, best one counts).
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bench="$repo/bench"
records=${RECORDS:-1500000}
small_records=${SMALL_RECORDS:-10000}
runs=${RUNS:-5}
readonly record_length=138

die() { echo "run-bench: $*" >&2; exit 1; }

if [ $# -ge 1 ]; then
  bin=$(cd "$1" && pwd) || die "no folder $1"
else
  "$repo/scripts/build"
  bin="$repo/build/bin"
fi
for tool in "$bin/orbcat-cli" "$bin/astorb-gen"; do [ -x "$tool" ] || die "$tool is missing"; done
command -v mawk >/dev/null || die "mawk is missing (apt-get install mawk)"
[ -x /usr/bin/time ] || die "/usr/bin/time is missing (apt-get install time)"

# The work folder sits next to the repository, on a real disk: on tmpfs an fsync costs nothing
# and the durable copy would not be the floor it is meant to be.
work=$(mktemp -d "$(dirname "$repo")/orbcat-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
[ "$(stat -f -c %T "$work")" != tmpfs ] || echo "warning: $work is on tmpfs; fsync costs nothing there" >&2
needed_kib=$(( records * (267 * 3 + record_length * 2) / 1024 + 65536 ))
[ "$(df --output=avail -k "$work" | tail -1)" -gt "$needed_kib" ] || die "need $((needed_kib / 1024)) MiB free in $work"
mkdir "$work/big" "$work/small" "$work/copies"
big_in="$work/big/astorb.dat"
big_cat="$work/big/asteroid.cat"

now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
smaller() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
expect_size() {
  local size
  size=$(stat -c %s "$1")
  [ "$size" -eq "$2" ] || die "$1 has $size bytes, expected $2"
}
peak_rss_kib() { awk -F': ' '/Maximum resident set size/ { print $2 }' "$1"; }
convert_with_orbcat() {  # FOLDER TIME_LOG
  /usr/bin/time -v -o "$2" "$bin/orbcat-cli" --convert-only --all --quiet --folder "$1"
}
convert_with_mawk() { LC_ALL=C mawk -v 'ORS=\r\n' -f "$bench/convert.awk" "$1" > "$2"; }  # IN OUT

echo "== inputs in $work ($(stat -f -c %T "$work"))"
start=$(now)
"$bin/astorb-gen" "$records" > "$big_in"
echo "astorb-gen $records: $(elapsed "$start" "$(now)") s, $(stat -c %s "$big_in") bytes"
"$bin/astorb-gen" "$small_records" > "$work/small/astorb.dat"
echo -n "layout of the $small_records-record sample: "
mawk -f "$bench/check-layout.awk" "$work/small/astorb.dat"

# orbcat-cli must agree with the plain cut-and-join on every record whose values fit the
# catalogue columns, and differ exactly on those it keeps whole (see convert.awk).
echo "== checks on $small_records records"
convert_with_orbcat "$work/small" "$work/small-time.txt"
expect_size "$work/small/asteroid.cat" $(( small_records * record_length ))
convert_with_mawk "$work/small/astorb.dat" "$work/small/mawk.cat"
mawk -f "$bench/compare-with-awk.awk" "$work/small/astorb.dat" "$work/small/asteroid.cat" "$work/small/mawk.cat"
small_rss=$(peak_rss_kib "$work/small-time.txt")

# One run of each contender per round, round after round, so a slow spell of the disk hits
# all of them. Every run writes a fresh file; `sync` first so no one pays for another's writes.
# The input stays in the page cache for all of them (dropping caches is not possible here).
declare -A best times
big_rss=0
time_one() {  # NAME COMMAND...
  local name=$1 start seconds
  shift
  sync
  start=$(now)
  "$@"
  seconds=$(elapsed "$start" "$(now)")
  times[$name]+="$seconds "
  best[$name]=$(smaller "$seconds" "${best[$name]:-}")
}
echo "== $runs rounds on $records records"
for round in $(seq "$runs"); do
  rm -f "$big_cat" "$work/copies/"*
  time_one orbcat convert_with_orbcat "$work/big" "$work/big-time.txt"
  expect_size "$big_cat" $(( records * record_length ))
  rss=$(peak_rss_kib "$work/big-time.txt")
  if [ "$rss" -gt "$big_rss" ]; then big_rss=$rss; fi
  time_one dd dd if="$big_in" of="$work/copies/dd.out" bs=1M conv=fsync status=none
  time_one cp cp "$big_in" "$work/copies/cp.out"
  time_one mawk convert_with_mawk "$big_in" "$work/copies/mawk.cat"
  echo "round $round done"
done

echo
echo "== results: $records records, $(stat -c %s "$big_in") bytes in, $(( records * record_length )) bytes out; seconds, best of $runs"
for name in orbcat dd cp mawk; do printf '%-7s best %7s   runs %s\n' "$name" "${best[$name]}" "${times[$name]}"; done
echo "   orbcat = orbcat-cli --convert-only --all --quiet (temporary file, fsync, rename)"
echo "   dd     = dd bs=1M conv=fsync (durable copy of the input)"
echo "   cp     = cp (no fsync)"
echo "   mawk   = bench/convert.awk, fixed columns only, no fsync"
orbcat_dd=$(ratio "${best[orbcat]}" "${best[dd]}")
mawk_orbcat=$(ratio "${best[mawk]}" "${best[orbcat]}")
verdict() { awk -v value="$1" -v limit="$3" "BEGIN { print (value $2 limit) ? \"met\" : \"MISSED\" }"; }  # VALUE OP LIMIT
echo "orbcat/dd    $orbcat_dd   (target <= 1.0: $(verdict "$orbcat_dd" '<=' 1.0))"
echo "orbcat/cp    $(ratio "${best[orbcat]}" "${best[cp]}")"
echo "mawk/orbcat  $mawk_orbcat   (target >= 7: $(verdict "$mawk_orbcat" '>=' 7))"
echo "orbcat       $(awk -v s="${best[orbcat]}" -v b="$(stat -c %s "$big_in")" 'BEGIN { printf "%.0f", b / s / 1e6 }') MB/s of input"
report_rss() {  # RECORDS KIB
  echo "peak RSS of orbcat-cli, $1 records: $2 KiB = $(awk -v k="$2" 'BEGIN { printf "%.1f", k / 1024 }') MiB" \
       "(target <= 16 MiB: $(verdict "$2" '<=' 16384))"
}
cpu_seconds() { awk -F': ' -v what="$1" '$1 ~ what { print $2 }' "$work/big-time.txt"; }
echo "orbcat CPU in its last run: user $(cpu_seconds 'User time') s, system $(cpu_seconds 'System time') s"
report_rss "$small_records" "$small_rss"
report_rss "$records" "$big_rss"
