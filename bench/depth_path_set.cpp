#include "depth_path_set.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

namespace qzbench
{

namespace
{

void writeGrey(const std::string& path, int w, int h, const std::vector<unsigned char>& data)
{
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << w << " " << h << "\n255\n";
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// The disparity of row y at full size.
int rowDisparity(const DepthPathCamera& camera, int y)
{
  const double scale = static_cast<double>(camera.focalLength) * camera.baseline / 125.0;
  return static_cast<int>(scale * (40 + 40 * y / camera.height));
}

}

void depthPathDisparities(const DepthPathCamera& camera, int& top, int& bottom)
{
  top = rowDisparity(camera, 0);
  bottom = rowDisparity(camera, camera.height - 1);
}

GreyPair writeDepthPathSet(const std::string& folder, const DepthPathCamera& camera)
{
  GreyPair pair;
  const int w = pair.width = camera.width, h = pair.height = camera.height;
  int top = 0, bottom = 0;
  depthPathDisparities(camera, top, bottom);
  // Columns of texture beyond the left image, for the right image to show.
  const int margin = std::max(100, std::max(top, bottom) + 4);
  std::filesystem::create_directories(folder);
  std::mt19937 rng(11);
  std::vector<float> noise(static_cast<size_t>(w + margin) * h);
  for (auto& v : noise) v = static_cast<float>(rng() % 256);
  pair.left.resize(static_cast<size_t>(w) * h);
  pair.right.resize(pair.left.size());
  auto texture = [&](int x, int y) {
    // a smoothed random pattern, so that census and SGM see structure
    float s = 0;
    for (int k = 0; k < 3; ++k) s += noise[static_cast<size_t>(y) * (w + margin) + x + k];
    return static_cast<unsigned char>(s / 3);
  };
  for (int y = 0; y < h; ++y)
  {
    const int d = rowDisparity(camera, y);
    for (int x = 0; x < w; ++x)
    {
      pair.left[static_cast<size_t>(y) * w + x] = texture(x, y);
      pair.right[static_cast<size_t>(y) * w + x] = texture(std::min(x + d, w + margin - 4), y);
    }
  }
  writeGrey(folder + "/left.pgm", w, h, pair.left);
  writeGrey(folder + "/right.pgm", w, h, pair.right);
  // Two cameras: the right one's principal point lies 3.5 pixels off the
  // left one's, so the right image is warped by the rectification as a real
  // pair's would be.
  const double f = camera.focalLength, cx = w / 2.0, cy = h / 2.0;
  std::ofstream param(folder + "/left_param.txt");
  param << "camera.0.A=[" << f << " 0 " << cx << "; 0 " << f << " " << cy << "; 0 0 1]\n"
        << "camera.0.width=" << w << "\ncamera.0.height=" << h << "\ncamera.0.T=[0 0 0]\n"
        << "camera.1.A=[" << f << " 0 " << cx + 3.5 << "; 0 " << f << " " << cy << "; 0 0 1]\n"
        << "camera.1.width=" << w << "\ncamera.1.height=" << h << "\ncamera.1.T=[" << camera.baseline
        << " 0 0]\ncamera.noise=2\n";
  return pair;
}

}
