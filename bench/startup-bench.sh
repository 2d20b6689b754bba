#!/usr/bin/env bash
# Times the window's start with a ~400 MB astorb.dat and a ~200 MB asteroid.cat beside it, and
# shows with strace that the start opens neither file (it only reads their metadata).
#
#   bench/startup-bench.sh [BIN_DIR]
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$repo/build/bin}
for tool in startup-bench astorb-gen orbcat-cli; do [ -x "$bin/$tool" ] || { echo "missing $bin/$tool" >&2; exit 1; }; done

work=$(mktemp -d "$(dirname "$repo")/orbcat-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bin/astorb-gen" 1500000 > "$work/astorb.dat"
"$bin/orbcat-cli" --convert-only --all --quiet --folder "$work"
ls -l "$work"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "== five starts (process wall time by /usr/bin/time, in-process time by the tool)"
for round in 1 2 3 4 5; do
  /usr/bin/time -f "process wall time %e s, peak RSS %M KiB" "$bin/startup-bench" "$work"
done
echo "== empty folder, for comparison"
mkdir "$work/empty"
/usr/bin/time -f "process wall time %e s, peak RSS %M KiB" "$bin/startup-bench" "$work/empty"

if command -v strace >/dev/null; then
  echo "== files the start opens in the folder (none expected):"
  strace -f -e trace=open,openat -o "$work/trace" "$bin/startup-bench" "$work" >/dev/null
  grep -E 'astorb\.dat|asteroid\.cat' "$work/trace" || echo "   none: astorb.dat and asteroid.cat were not opened"
fi
