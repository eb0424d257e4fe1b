#!/usr/bin/env bash
# Lays out the Middlebury 2014 "Motorcycle" pair (quarter size, from the
# stereo data cache of bench/fetch_stereo_data.sh) as one image set of the
# test camera, with the calibration that python3-skimage documents for the
# down-sampled images (focal length 994.978 px, principal point 311.193 px,
# 254.877 px, principal point offset 31.086 px, baseline 193.001 mm).
#   motorcycle_test_set.sh <stereo data cache> <test camera folder>
set -euo pipefail

cache="$1"
set_dir="$2/motorcycle"
mkdir -p "$set_dir"
cp "$cache/motorcycle_left.png" "$set_dir/left.png"
cp "$cache/motorcycle_right.png" "$set_dir/right.png"
cat > "$set_dir/left_param.txt" <<'PARAM'
camera.0.A=[994.978 0 311.193; 0 994.978 254.877; 0 0 1]
camera.0.width=741
camera.0.height=500
camera.0.T=[0 0 0]
camera.1.A=[994.978 0 342.279; 0 994.978 254.877; 0 0 1]
camera.1.width=741
camera.1.height=500
camera.1.T=[0.193001 0 0]
PARAM
