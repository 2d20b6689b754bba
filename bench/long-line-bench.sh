#!/usr/bin/env bash
# Peak memory of orbcat-cli on hostile input: an astorb.dat of one endless line (400 MB without
# a line end) and one of a few very long lines, next to a normal file of the same size.
#
#   bench/long-line-bench.sh [BIN_DIR]
#
# BIN_DIR holds orbcat-cli and astorb-gen; without it the project is built first. Environment:
# MEGABYTES (default 400) sets the size of each input. Goal: peak RSS under 16 MiB for every
# input, as for a normal file.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
megabytes=${MEGABYTES:-400}

die() { echo "long-line-bench: $*" >&2; exit 1; }

if [ $# -ge 1 ]; then
  bin=$(cd "$1" && pwd) || die "no folder $1"
else
  "$repo/scripts/build"
  bin="$repo/build/bin"
fi
[ -x "$bin/orbcat-cli" ] && [ -x "$bin/astorb-gen" ] || die "orbcat-cli or astorb-gen missing in $bin"
[ -x /usr/bin/time ] || die "/usr/bin/time is missing (apt-get install time)"

work=$(mktemp -d "$(dirname "$repo")/orbcat-long-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
bytes=$((megabytes * 1000 * 1000))

# Peak RSS in KiB and the exit code of one conversion of $1/astorb.dat.
measure() {
  local folder=$1 report="$1/time.txt" code=0
  /usr/bin/time -v "$bin/orbcat-cli" --convert-only --all --quiet --folder "$folder" 2>"$report" || code=$?
  local mib
  mib=$(awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$report")
  printf '%-34s exit %-3s peak RSS %6s MiB, asteroid.cat %s bytes\n' "$2" "$code" "$mib" \
    "$(stat -c %s "$folder/asteroid.cat" 2>/dev/null || echo none)"
}

mkdir "$work/endless" "$work/long" "$work/normal"
# One line: a record followed by digits, no line end anywhere.
{ "$bin/astorb-gen" 1 | tr -d '\n'; head -c "$bytes" /dev/zero | tr '\0' '7'; } >"$work/endless/astorb.dat"
# Four lines of a quarter each.
for _ in 1 2 3 4; do
  { "$bin/astorb-gen" 1 | tr -d '\n'; head -c $((bytes / 4)) /dev/zero | tr '\0' '7'; echo; }
done >"$work/long/astorb.dat"
"$bin/astorb-gen" $((bytes / 268)) >"$work/normal/astorb.dat"

echo "inputs of about $megabytes MB each; orbcat-cli from $bin"
measure "$work/endless" "one line, no line end"
measure "$work/long" "four lines of a quarter each"
measure "$work/normal" "normal records"
