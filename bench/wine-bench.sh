#!/usr/bin/env bash
# Sanity figures for orbcat-cli.exe under Wine, side by side with the Linux build in one run:
# the full conversion of a generated astorb.dat, and the download of a generated astorb.dat.gz
# over loopback. Wine is not Windows: these say that nothing is badly off, not how fast the
# program is on Windows.
#
#   bench/wine-bench.sh [ROUNDS]     (default 3; the best round of each counts)
#
# Needs build/bin (./scripts/build) and build-windows/bin (./scripts/build --windows).
# Environment: RECORDS (default 1500000, ~400 MB), GZ_BYTES (default 128 MiB of gzip).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
records=${RECORDS:-1500000}
gz_bytes=${GZ_BYTES:-$((128 * 1024 * 1024))}
linux_cli="$repo/build/bin/orbcat-cli"
windows_cli="$repo/build-windows/bin/orbcat-cli.exe"
wine_run=("$repo/cmake/wine-run" "$repo/build-windows/wine-prefix")
for tool in "$linux_cli" "$repo/build/bin/astorb-gen" "$windows_cli"; do
  [ -e "$tool" ] || { echo "wine-bench: $tool is missing" >&2; exit 1; }
done

# On a real disk next to the repository, as bench/run-bench.sh does: fsync costs nothing on tmpfs.
work=$(mktemp -d "$(dirname "$repo")/orbcat-wine-bench.XXXXXX")
trap 'rm -rf "$work"; [ -n "${server_pid:-}" ] && kill "$server_pid" 2>/dev/null || true' EXIT
mkdir -p "$work/linux" "$work/windows" "$work/served"
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
now() { echo "$EPOCHREALTIME"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
"${wine_run[@]}" "$windows_cli" --version >/dev/null  # the prefix is made before anything is timed

"$repo/build/bin/astorb-gen" "$records" > "$work/linux/astorb.dat"
cp "$work/linux/astorb.dat" "$work/windows/astorb.dat"
echo "conversion: $records records, $(stat -c %s "$work/linux/astorb.dat") bytes, --convert-only --all"
printf '%-6s %-10s %-10s\n' round linux wine
for round in $(seq 1 "$rounds"); do
  start=$(now); "$linux_cli" --convert-only --all --quiet --folder "$work/linux"; linux=$(elapsed "$start" "$(now)")
  start=$(now)
  "${wine_run[@]}" "$windows_cli" --convert-only --all --quiet --folder "$(windows_path "$work/windows")"
  wine=$(elapsed "$start" "$(now)")
  printf '%-6s %-10s %-10s\n' "$round" "$linux" "$wine"
done
cmp "$work/linux/asteroid.cat" "$work/windows/asteroid.cat" && echo "the two asteroid.cat are identical"

python3 "$repo/bench/make-astorb-gz.py" "$work/served/astorb.dat.gz" "$gz_bytes"
python3 -m http.server --bind 127.0.0.1 --directory "$work/served" 0 > "$work/server.log" 2>&1 &
server_pid=$!
until grep -q "port" "$work/server.log" 2>/dev/null; do sleep 0.1; done
port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/server.log" | head -1)
url="http://127.0.0.1:$port/astorb.dat.gz"
echo "download: $(stat -c %s "$work/served/astorb.dat.gz") bytes of gzip from $url (then the first 9999 lines converted)"
printf '%-6s %-10s %-10s\n' round linux wine
for round in $(seq 1 "$rounds"); do
  rm -f "$work"/{linux,windows}/{astorb.dat,asteroid.cat}
  start=$(now)
  "$linux_cli" --quiet --source publisher --publisher-url "$url" --folder "$work/linux"
  linux=$(elapsed "$start" "$(now)")
  start=$(now)
  "${wine_run[@]}" "$windows_cli" --quiet --source publisher --publisher-url "$url" --folder "$(windows_path "$work/windows")"
  wine=$(elapsed "$start" "$(now)")
  printf '%-6s %-10s %-10s\n' "$round" "$linux" "$wine"
done
cmp "$work/linux/astorb.dat" "$work/windows/astorb.dat" && echo "the two astorb.dat are identical ($(stat -c %s "$work/linux/astorb.dat") bytes)"
echo "times in seconds; each Wine time includes starting the program under Wine"
