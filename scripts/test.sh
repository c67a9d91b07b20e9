#!/usr/bin/env bash
# Builds everything and runs every test. Installs the Debian packages it lacks.
#   scripts/test.sh          normal build (build/)
#   scripts/test.sh asan     AddressSanitizer + UBSan build (build-asan/)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset="${1:-default}"
bash scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset" -j "$(nproc)"
