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

# The main job: the producer streams depth from the test camera to a GenTL
# consumer. The Motorcycle pair (Debian's python3-skimage, 20.7 MB, the only
# package the main job needs) becomes a test-camera image set;
# qz_depth_stream loads libqz_depth_engine.cti, opens the device, enables
# intensity and disparity and writes a few multi-part buffers as images (the
# disparity also in false colour).
if bash bench/fetch_stereo_data.sh "$dir"/bench-data motorcycle; then
  bash scripts/motorcycle_test_set.sh "$dir"/bench-data "$dir"/test-camera
  QZ_SGM_TEST_INTERFACE_DIR="$(realpath "$dir")/test-camera" \
    "$dir"/examples/qz_depth_stream "$dir"/producer/modules/libqz_depth_engine.cti "$dir"/depth-output 5
else
  echo "qz_depth_stream: the Motorcycle pair could not be fetched, so the main job did not run" >&2
  exit 1
fi

# Stereo matching against OpenCV on the Motorcycle pair (fetched above,
# cached in the build folder).
if [ -x "$dir"/bench/bench_sgm ]; then
  if bash bench/fetch_stereo_data.sh "$dir"/bench-data motorcycle; then
    "$dir"/bench/bench_sgm "$dir"/bench-data motorcycle
  else
    echo "bench_sgm: the stereo pairs could not be fetched" >&2
  fi
fi
