// Primal-dual smoothing (18 iterations, the matcher's settings) and the
// post-filter of the depth path on one 640 x 480 match result of a generated
// scene with disparities 0 ... 201, with one worker thread and with all of
// them. Prints the median of the repetitions in milliseconds and a hash of
// each output, so that two builds can be compared for speed and results.
//   bench_smoothing [repetitions]
#include "benchtiming.h"

#include <pipeline/disparity_filter.h>

#include <qzimage_smoothing/image_smoothing_primal_dual_cpu.h>
#include <qzstereo/cost/censusmatchingcost.h>
#include <qzstereo/sgm/semiglobalmatching.h>

#include <qzimage/segmentation/segmentation.h>

#include <gutil/thread.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace
{

using GenTLCore::qz_depth_engine::DisparityFilterSettings;
using GenTLCore::qz_depth_engine::DisparityImage;
using GenTLCore::qz_depth_engine::ImagePool;
using GenTLCore::qz_depth_engine::RawImagePair;
using GenTLCore::qz_depth_engine::RectifiedImagePair;

constexpr long width = 640;
constexpr long height = 480;
constexpr int disparities = 202;

// Textured surfaces at their disparities: a slanted background from 20 to
// 60 and three boxes up to 190 in front of it; every surface has an
// intensity of its own with noise on it.
void makeScene(gimage::Image<unsigned char>& left, gimage::Image<unsigned char>& right)
{
  struct Box
  {
    long x0, y0, x1, y1;
    int disparity, intensity;
  };
  const Box boxes[] = {{80, 60, 260, 220, 110, 170}, {330, 140, 520, 400, 190, 60}, {150, 300, 300, 440, 150, 220}};
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-24, 24);
  left.setSize(width, height, 1);
  right.setSize(width, height, 1);
  std::vector<int> shift(width * height);
  for (long y = 0; y < height; y++)
  {
    for (long x = 0; x < width; x++)
    {
      int d = 20 + static_cast<int>(40 * x / width);
      int base = 110;
      for (const Box& b : boxes)
      {
        if (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1)
        {
          d = b.disparity;
          base = b.intensity;
        }
      }
      shift[y * width + x] = d;
      left[0][y][x] = static_cast<unsigned char>(std::min(255, std::max(0, base + noise(random))));
      right[0][y][x] = static_cast<unsigned char>(std::min(255, std::max(0, 110 + noise(random))));
    }
  }
  for (long y = 0; y < height; y++)
  {
    for (long x = 0; x < width; x++)
    {
      const long t = x - shift[y * width + x];
      if (t >= 0)
      {
        right[0][y][t] = left[0][y][x];
      }
    }
  }
}

std::uint64_t hashPlanes(const gimage::Image<float>& image)
{
  std::uint64_t h = 1469598103934665603ull;
  const long n = image.getWidth() * image.getHeight() * image.getDepth();
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&image[0][0][0]);
  for (long i = 0; i < n * static_cast<long>(sizeof(float)); i++)
  {
    h = (h ^ bytes[i]) * 1099511628211ull;
  }
  return h;
}

// The filter's working memory in either form filterDisparityImage has taken
// (the segmentation object or the parents of the small-region removal), so
// that the same program times the filter of an older tree too.
struct FilterWork
{
  qzimage::SimpleSegmentation segmentation;
  std::vector<unsigned int> parents;

  operator qzimage::SimpleSegmentation&() { return segmentation; }
  operator std::vector<unsigned int>&() { return parents; }
};

struct Figures
{
  double smoothMs, filterMs;
  std::uint64_t smoothHash, filterHash;
};

Figures measure(const gimage::Image<float>& match, const gimage::Image<unsigned char>& left, int repetitions)
{
  Figures f{};

  qzimage_smoothing::ImageSmoothingPrimalDualCPU smoother;
  smoother.init();
  smoother.setIterations(18);
  smoother.setMinEnergyChange(0.0f);
  smoother.setGamma(0.7f);
  smoother.setDelta(0.4f);
  gimage::Image<float> smoothed;
  std::vector<float> copy(width * height);
  std::vector<int> list;
  f.smoothMs = qzbench::median(true, repetitions, [&] {
    smoothed = match;
    std::memcpy(copy.data(), &smoothed[0][0][0], copy.size() * sizeof(float));
    smoother.smooth(copy.data(), &smoothed[2][0][0], &smoothed[1][0][0], &smoothed[0][0][0], width, height, &list);
  });
  f.smoothHash = hashPlanes(smoothed);

  auto pool = std::make_shared<ImagePool<unsigned char>>();
  auto pair = std::make_shared<RectifiedImagePair>(pool, std::make_shared<RawImagePair>(pool));
  pair->focalLength = 500.0f;
  pair->baseline = 0.1f;
  DisparityImage image(pair, width, height);
  image.left = left;
  image.noise = 6.0f;
  image.scale = 1;
  DisparityFilterSettings settings;
  FilterWork work;
  f.filterMs = qzbench::median(true, repetitions, [&] {
    image.disparity = smoothed;
    GenTLCore::qz_depth_engine::filterDisparityImage(image, settings, work);
  });
  f.filterHash = hashPlanes(image.disparity);
  return f;
}

}

int main(int argc, char** argv)
{
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;

  gimage::Image<unsigned char> left, right;
  makeScene(left, right);
  qzstereo::CensusMatchingCost cost;
  cost.setImages(left, right);
  qzstereo::SemiGlobalMatching sgm(28, 29);
  gimage::Image<float> match;
  sgm.match(match, cost, 0, disparities, true, 400, 1, 0);

  long valid = 0;
  for (long i = 0; i < width * height; i++)
  {
    valid += match[0][0][i] <= 1e30f ? 1 : 0;
  }
  std::printf("%ld x %ld, disparities 0 ... %d, %.1f %% valid after matching, %d repetitions\n", width, height,
              disparities - 1, 100.0 * valid / (width * height), repetitions);

  const int all = gutil::Thread::getProcessingUnits();
  std::printf("%-8s %12s %12s   %-18s %-18s\n", "threads", "smooth ms", "filter ms", "smooth hash", "filter hash");
  for (int threads : {1, all})
  {
    gutil::Thread::setMaxThreads(threads);
    const Figures f = measure(match, left, repetitions);
    std::printf("%-8d %12.2f %12.2f   %016" PRIx64 "   %016" PRIx64 "\n", threads, f.smoothMs, f.filterMs,
                f.smoothHash, f.filterHash);
  }
  return 0;
}
