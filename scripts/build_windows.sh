#!/usr/bin/env bash
# Builds the Windows program, Quarvel.exe: 32-bit, one file that needs no DLL
# beyond Windows' own; and the release, Quarvel-VERSION-win32.zip, the program
# beside the ten routine files. Installs mingw-w64 first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=$(nproc)  # every core
bash scripts/deps.sh windows
cmake --preset windows32 >/dev/null
cmake --build --preset windows32 --target quarvel windows_zip
echo "Built $(pwd)/build/windows32/Quarvel.exe and" "$(pwd)"/build/windows32/Quarvel-*-win32.zip
