#!/usr/bin/env bash
# Fetches the stereo pairs of bench_sgm from Debian packages into a cache
# folder (not part of the tree):
#   Middlebury 2014 "Motorcycle", quarter size, with float ground truth (python3-skimage)
#   Middlebury 2006 "Aloe", full size, with 8-bit ground truth (opencv-doc)
#   fetch_stereo_data.sh <cache folder>
set -euo pipefail

dir="$1"
mkdir -p "$dir"
cd "$dir"

want=(motorcycle_left.png motorcycle_right.png motorcycle_disp.npz aloeL.jpg aloeR.jpg aloeGT.png)
have=1
for f in "${want[@]}"; do
  [ -s "$f" ] || have=0
done
[ "$have" = 1 ] && exit 0

tmp="$(mktemp -d "$PWD/fetch.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
(
  cd "$tmp"
  # apt-get download writes into the current folder; the _apt user may not
  # be able to, which only gives a warning.
  apt-get download python3-skimage opencv-doc
  for deb in ./*.deb; do
    dpkg -x "$deb" root
  done
)
cp "$tmp"/root/usr/lib/python3/dist-packages/skimage/data/motorcycle_{left.png,right.png,disp.npz} .
cp "$tmp"/root/usr/share/doc/opencv-doc/examples/data/aloe{L.jpg,R.jpg,GT.png} .
