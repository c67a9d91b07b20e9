#!/usr/bin/env bash
# Builds everything and runs every test. Installs the Debian packages it lacks.
#   scripts/test.sh          normal build (build/), then the fuzzing harnesses (build-fuzz/):
#                            each over its corpus and a few seconds more (docs/fuzzing.md);
#                            KV_SKIP_FUZZ=1 leaves them out
#   scripts/test.sh asan     AddressSanitizer + UBSan build (build-asan/)
#   scripts/test.sh fuzz     only the fuzzing harnesses
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
preset="${1:-default}"
bash scripts/install-deps.sh
if [ "$preset" != fuzz ]; then
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$(nproc)"
    ctest --preset "$preset" -j "$(nproc)"
fi
if [ "$preset" = fuzz ] || { [ "$preset" = default ] && [ "${KV_SKIP_FUZZ:-0}" != 1 ]; }; then
    cmake --preset fuzz
    cmake --build --preset fuzz -j "$(nproc)"
    ctest --preset fuzz -j "$(nproc)"
fi
