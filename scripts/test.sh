#!/usr/bin/env bash
# Builds everything and runs every test. Installs the Debian packages it lacks.
#   scripts/test.sh          normal build (build/), then the fuzzing harnesses (build-fuzz/):
#                            each over its corpus and 30 seconds more, all at once, and the
#                            interpreter's, readers' and models' unit tests built with the
#                            harnesses' clang and sanitizers (docs/fuzzing.md);
#                            KV_SKIP_FUZZ=1 leaves them out
#   scripts/test.sh asan     AddressSanitizer + UBSan build (build-asan/)
#   scripts/test.sh fuzz     only the fuzzing stage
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
    ctest --preset fuzz-units -j "$(nproc)"
    # Every harness at once: each searches for a fixed time, however many share the cores.
    ctest --preset fuzz -j 64
fi
