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

// The camera pair of the set: focal length in pixels, baseline in metres,
// image size in pixels.
struct DepthPathCamera
{
  float focalLength = 1000.0f;
  float baseline = 0.125f;
  int width = 1280, height = 960;
};

// The disparities of the set's floor plane at full size: the scene lies at
// the same depths for every camera (1.5625 ... 3.125 m, which the default
// camera sees as 40 ... 80 pixels).
void depthPathDisparities(const DepthPathCamera& camera, int& top, int& bottom);

// Writes a test camera image set into the folder (created if missing): a
// textured pair whose right image is the left one moved by the disparities
// of the floor plane (growing from the top row to the bottom row), the
// right camera's principal point 3.5 pixels off the left one's (so the
// rectification warps the right image). Returns the pair as written.
GreyPair writeDepthPathSet(const std::string& folder, const DepthPathCamera& camera);

}
