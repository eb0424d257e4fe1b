#!/usr/bin/env bash
# Installs what the build needs, builds the tree and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"

# OpenCV only for the stereo matching benchmark.
bash scripts/deps.sh libopencv-dev

dir="${QZ_BUILD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja ${QZ_CMAKE_ARGS:-}
cmake --build "$dir" --parallel "$(nproc)"

"$dir"/examples/qz_info

# Stereo matching against OpenCV on the Motorcycle pair (data from Debian
# packages, cached in the build folder).
if [ -x "$dir"/bench/bench_sgm ]; then
  if bash bench/fetch_stereo_data.sh "$dir"/bench-data; then
    "$dir"/bench/bench_sgm "$dir"/bench-data motorcycle
  else
    echo "bench_sgm: the stereo pairs could not be fetched" >&2
  fi
fi
