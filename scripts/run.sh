#!/usr/bin/env bash
# Builds KD20 and starts it on an example circuit. Installs the Debian packages
# it lacks (scripts/packages.txt).
#   scripts/run.sh                 opens examples/zephan_antialias_gain.kd2
#   scripts/run.sh path/to/x.kd2   opens that circuit
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target KD20
circuit="${1:-}"
if [ -z "$circuit" ] && [ -f examples/zephan_antialias_gain.kd2 ]; then
    circuit="examples/zephan_antialias_gain.kd2"
fi
if [ -n "$circuit" ]; then
    exec build/bin/KD20 "$circuit"
fi
exec build/bin/KD20
