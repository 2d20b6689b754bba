#!/usr/bin/env bash
# Times downloading and inflating a 128 MiB astorb.dat.gz over loopback: orbcat-cli against
# `curl -s URL | gzip -dc > file`, in the same run, against the same local server.
#
#   bench/download-bench.sh [ROUNDS]        (default 3 rounds)
#
# The generated .gz is kept in build/bench/ and reused. orbcat-cli's time includes what a real
# run does besides the transfer: the flush to disk (fsync) before astorb.dat is replaced and the
# conversion of the first 9999 lines; so the pipe is also timed followed by `sync FILE`.
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-3}
work=build/bench
gz_bytes=$((128 * 1024 * 1024))
mkdir -p "$work/served" "$work/orbcat" "$work/pipe"

[ -x build/bin/orbcat-cli ] || ./scripts/build
if [ ! -f "$work/served/astorb.dat.gz" ] || [ "$(stat -c %s "$work/served/astorb.dat.gz")" -lt "$gz_bytes" ]; then
  echo "generating $work/served/astorb.dat.gz ($gz_bytes bytes of gzip) ..."
  python3 bench/make-astorb-gz.py "$work/served/astorb.dat.gz" "$gz_bytes"
fi

# A small static server on 127.0.0.1 that sends files with sendfile(), so that it is not the
# slow end of the comparison. It ends when this script ends (its input closes) or after 10 min.
coproc SERVER {
  exec python3 -c '
import http.server, os, sys, threading
class H(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
    def copyfile(self, source, target):
        self.wfile.flush()
        self.connection.sendfile(source)
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), lambda *a: H(*a, directory=sys.argv[1]))
print(s.server_address[1], flush=True)
threading.Thread(target=s.serve_forever, daemon=True).start()
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
threading.Event().wait(600)
' "$work/served"
}
read -r port <&"${SERVER[0]}"
url="http://127.0.0.1:$port/astorb.dat.gz"

seconds() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }

echo "file: $(stat -c %s "$work/served/astorb.dat.gz") bytes gzip from $url"
printf '%-6s %-12s %-16s %-22s\n' round orbcat-cli "curl | gzip -dc" "curl | gzip -dc; sync"
for round in $(seq 1 "$rounds"); do
  rm -f "$work/orbcat/astorb.dat" "$work/orbcat/asteroid.cat" "$work/pipe/astorb.dat"
  start=$(seconds)
  build/bin/orbcat-cli --quiet --source publisher --publisher-url "$url" --folder "$work/orbcat"
  orbcat=$(elapsed "$start" "$(seconds)")

  rm -f "$work/pipe/astorb.dat"
  start=$(seconds)
  curl -s "$url" | gzip -dc > "$work/pipe/astorb.dat"
  pipe=$(elapsed "$start" "$(seconds)")

  rm -f "$work/pipe/astorb.dat"
  start=$(seconds)
  curl -s "$url" | gzip -dc > "$work/pipe/astorb.dat"
  sync "$work/pipe/astorb.dat"
  pipe_sync=$(elapsed "$start" "$(seconds)")

  cmp -s "$work/orbcat/astorb.dat" "$work/pipe/astorb.dat" || { echo "the two astorb.dat differ" >&2; exit 1; }
  printf '%-6s %-12.2f %-16.2f %-22.2f\n' "$round" "$orbcat" "$pipe" "$pipe_sync"
done
echo "astorb.dat: $(stat -c %s "$work/orbcat/astorb.dat") bytes; times in seconds"
