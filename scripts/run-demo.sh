#!/usr/bin/env bash
# run-demo.sh: sets up and builds, fills the demo data directory (demo-data/
# or the directory given) with the nine tables and sample orders, then shows
# what the table inspector finds in each of them.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
data_dir="${1:-demo-data}"
mkdir -p "$data_dir"
build/bin/demo-data "$data_dir" --days 30 --orders-per-day 40
for table in "$data_dir"/*.dbf; do
  build/bin/dbfcheck "$table"
  echo
done
