#!/usr/bin/env bash
# Builds Quarvel and starts it in the folder of sample routines.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh run
cmake --preset default -DQUARVEL_TESTS=OFF >/dev/null
cmake --build --preset default
cd samples
exec ../build/default/quarvel
