// The generated image set of the depth path benchmark.
#pragma once

#include <string>
#include <vector>

namespace qzbench
{

// An 8-bit grey image pair of the same size.
struct GreyPair
{
  int width = 0, height = 0;
  std::vector<unsigned char> left, right;
};

// Writes a test camera image set into the folder (created if missing): a
// textured 1280 x 960 pair whose right image is the left one moved by a
// disparity of 40 pixels at the top to 80 at the bottom (a floor plane),
// f 1000 pixels, baseline 0.125 m, the right camera's principal point 3.5
// pixels off the left one's (so the rectification warps the right image).
// Returns the pair as written.
GreyPair writeDepthPathSet(const std::string& folder);

}
