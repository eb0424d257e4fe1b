#!/usr/bin/env bash
# Fetches the stereo pairs of bench_sgm from Debian packages into a cache
# folder (not part of the tree), each pair from its own package:
#   motorcycle  Middlebury 2014 "Motorcycle", quarter size, with float ground truth (python3-skimage)
#   aloe        Middlebury 2006 "Aloe", full size, with 8-bit ground truth (opencv-doc)
#   fetch_stereo_data.sh <cache folder> [pair ...]    (default: both pairs)
# Fails when a pair that was asked for cannot be fetched; a pair that is in
# the cache already is not fetched again.
set -euo pipefail

if [ $# -lt 1 ] || [ -z "$1" ]; then
  echo "usage: fetch_stereo_data.sh <cache folder> [motorcycle] [aloe]" >&2
  exit 2
fi
dir="$1"
shift
pairs=("$@")
[ ${#pairs[@]} -gt 0 ] || pairs=(motorcycle aloe)
for pair in "${pairs[@]}"; do
  case "$pair" in
  motorcycle | aloe) ;;
  *)
    echo "fetch_stereo_data.sh: unknown pair '$pair' (motorcycle, aloe)" >&2
    exit 2
    ;;
  esac
done

mkdir -p "$dir"
cd "$dir"

# fetch <package> <folder in the package> <file ...>: copies the files from
# the package's folder into the cache unless all of them are there.
fetch() (
  package="$1"
  from="$2"
  shift 2
  missing=0
  for f in "$@"; do
    [ -s "$f" ] || missing=1
  done
  [ "$missing" = 1 ] || exit 0
  tmp="$(mktemp -d "$PWD/fetch.XXXXXX")"
  trap 'rm -rf "$tmp"' EXIT
  (
    cd "$tmp"
    # apt-get download writes into the current folder; the _apt user may not
    # be able to, which only gives a warning.
    apt-get download "$package"
    for deb in ./*.deb; do
      dpkg -x "$deb" root
    done
  )
  for f in "$@"; do
    cp "$tmp/root/$from/$f" .
  done
)

for pair in "${pairs[@]}"; do
  case "$pair" in
  motorcycle)
    fetch python3-skimage usr/lib/python3/dist-packages/skimage/data \
      motorcycle_left.png motorcycle_right.png motorcycle_disp.npz
    ;;
  aloe)
    fetch opencv-doc usr/share/doc/opencv-doc/examples/data aloeL.jpg aloeR.jpg aloeGT.png
    ;;
  esac
done
