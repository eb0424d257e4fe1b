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

}

GreyPair writeDepthPathSet(const std::string& folder)
{
  GreyPair pair;
  const int w = pair.width = 1280, h = pair.height = 960;
  std::filesystem::create_directories(folder);
  std::mt19937 rng(11);
  std::vector<float> noise(static_cast<size_t>(w + 100) * h);
  for (auto& v : noise) v = static_cast<float>(rng() % 256);
  pair.left.resize(static_cast<size_t>(w) * h);
  pair.right.resize(pair.left.size());
  auto texture = [&](int x, int y) {
    // a smoothed random pattern, so that census and SGM see structure
    float s = 0;
    for (int k = 0; k < 3; ++k) s += noise[static_cast<size_t>(y) * (w + 100) + x + k];
    return static_cast<unsigned char>(s / 3);
  };
  for (int y = 0; y < h; ++y)
  {
    const int d = 40 + 40 * y / h;
    for (int x = 0; x < w; ++x)
    {
      pair.left[static_cast<size_t>(y) * w + x] = texture(x, y);
      pair.right[static_cast<size_t>(y) * w + x] = texture(std::min(x + d, w + 96), y);
    }
  }
  writeGrey(folder + "/left.pgm", w, h, pair.left);
  writeGrey(folder + "/right.pgm", w, h, pair.right);
  // Two cameras: the right one's principal point lies 3.5 pixels off the
  // left one's, so the right image is warped by the rectification as a real
  // pair's would be.
  std::ofstream param(folder + "/left_param.txt");
  param << "camera.0.A=[1000 0 640; 0 1000 480; 0 0 1]\ncamera.0.width=1280\ncamera.0.height=960\n"
           "camera.0.T=[0 0 0]\n"
           "camera.1.A=[1000 0 643.5; 0 1000 480; 0 0 1]\ncamera.1.width=1280\ncamera.1.height=960\n"
           "camera.1.T=[0.125 0 0]\ncamera.noise=2\n";
  return pair;
}

}
