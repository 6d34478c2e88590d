#!/usr/bin/env bash
# test.sh: sets up, builds and runs every test (ctest). Exits non-zero when a
# test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
