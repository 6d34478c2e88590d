#!/usr/bin/env bash
# run-demo.sh: sets up and builds, prepares the demo data directory (demo-data/
# or the directory given) with sample tables, runs file maintenance on it with
# qmt-admin, checks every table, and starts the launcher there when a display
# is available.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
data_dir="${1:-demo-data}"
mkdir -p "$data_dir"
if [ ! -e "$data_dir/SYS_MAST.dbf" ]; then
  build/bin/demo-data "$data_dir" --days 30 --orders-per-day 40
fi
build/bin/qmt-admin --yes "$data_dir" maintain 2 | tail -n 3
build/bin/qmt-admin "$data_dir" version-check
for table in "$data_dir"/*.dbf; do
  printf '%-24s ' "$(basename "$table")"
  build/bin/dbfcheck "$table" | tail -n 1
done
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cd "$data_dir" && exec "$OLDPWD/build/bin/qmtA"
else
  echo "No display: the launcher (build/bin/qmtA, started in $data_dir) needs one."
fi
