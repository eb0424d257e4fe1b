#!/usr/bin/env bash
# Installs what the build needs, builds the tree and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/deps.sh

dir="${QZ_BUILD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja ${QZ_CMAKE_ARGS:-}
cmake --build "$dir" --parallel "$(nproc)"

"$dir"/examples/qz_info
