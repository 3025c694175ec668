#!/usr/bin/env bash
# Builds Quarvel and starts it in the folder of sample routines.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)  # every core
bash scripts/deps.sh run
# A build folder of its own (build/run), so that the tests' build is never
# reconfigured by it, nor it by them.
cmake --preset run >/dev/null
cmake --build --preset run
cd samples
exec ../build/run/quarvel
