#!/usr/bin/env bash
# Lighthouse's audit of the page (its mobile profile: a phone on a slow 4G
# line, simulated), with Debian's chromium, against the site as tools/web.sh
# serves it (tools/serve.py).  Prints each category's score and the time to
# interactive; the full report goes to FOLDER (default build-web/lighthouse).
#   tools/lighthouse.sh [SITE] [FOLDER]
# SITE defaults to build-web/site (tools/web.sh --build makes it).  Lighthouse
# is pinned in tools/lighthouse/package-lock.json.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
site="$(realpath "${1:-$here/../build-web/site}")"
out="$(realpath -m "${2:-$here/../build-web/lighthouse}")"
[ -f "$site/index.html" ] || { echo "lighthouse.sh: no site in $site (tools/web.sh --build)" >&2; exit 2; }
if [ ! -f "$here/lighthouse/node_modules/.package-lock.json" ] ||
   [ "$here/lighthouse/package-lock.json" -nt "$here/lighthouse/node_modules/.package-lock.json" ]; then
  (cd "$here/lighthouse" && npm ci --no-audit --no-fund --loglevel=error)
fi
mkdir -p "$out"

log=$(mktemp)
FL_SERVE_QUIET=1 python3 "$here/serve.py" "$site" 0 >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$log"' EXIT
for _ in $(seq 100); do
  grep -q '^serving' "$log" && break
  sleep 0.1
done
url=$(sed -n 's/^serving \(http[^ ]*\).*/\1/p' "$log")
[ -n "$url" ] || { echo "lighthouse.sh: the server did not start: $(cat "$log")" >&2; exit 1; }

flags="--headless=new --disable-gpu --no-first-run --disable-background-networking"
flags+=" --disable-component-update --disable-default-apps --disable-sync"
[ "$(id -u)" -eq 0 ] && flags+=" --no-sandbox"
CHROME_PATH=${FL_CHROMIUM:-/usr/bin/chromium} "$here/lighthouse/node_modules/.bin/lighthouse" "$url" \
  --form-factor=mobile --chrome-flags="$flags" --quiet \
  --output=json --output=html --output-path="$out/report"
# shellcheck disable=SC2016  # JavaScript, not the shell's
node -e '
  const r = require(process.argv[1]);
  for (const c of Object.values(r.categories)) console.log(`${c.title.padEnd(16)} ${c.score.toFixed(2)}`);
  const a = r.audits;
  console.log(`time to interactive ${a.interactive.displayValue}, first contentful paint ${a["first-contentful-paint"].displayValue}, largest contentful paint ${a["largest-contentful-paint"].displayValue}`);
  for (const audit of Object.values(a)) {
    if (audit.score !== null && audit.score < 1 && audit.scoreDisplayMode !== "informative" && audit.scoreDisplayMode !== "manual")
      console.log(`  not passed: ${audit.id} (${audit.score}) ${audit.displayValue ?? ""}`);
  }
' "$out/report.report.json"
echo "report: $out/report.report.html"
