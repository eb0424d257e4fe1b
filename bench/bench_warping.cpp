// Rectification of a 1280 x 960 image pair through BufferedImageWarping
// (monochrome and colour, one worker thread and all of them), against
// OpenCV's remap with fixed-point maps when OpenCV was found at build time.
//   bench_warping [repetitions]
#include "benchtiming.h"
#include <qzstereo/geometry/rectifyplanar.h>

#include <qzimage/warping/bufferedimagewarping.h>

#include <gutil/thread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#ifdef QZ_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace
{

constexpr long width = 1280;
constexpr long height = 960;

// The matrices go in as text with rows split by semicolons. Each call fills a fresh property set
// under the prefix "camera.0", so the index passed to PinholeCamera is 0 for the right camera as
// well.
gmath::PinholeCamera camera(const char* A, const char* R, const char* T)
{
  gutil::Properties prop;
  prop.putString("camera.0.A", A);
  prop.putString("camera.0.R", R);
  prop.putString("camera.0.T", T);
  prop.putString("camera.0.width", std::to_string(width));
  prop.putString("camera.0.height", std::to_string(height));
  return gmath::PinholeCamera(prop, 0);
}

// The generator has a fixed seed, so every run of the program warps the same pixels.
gimage::Image<unsigned char> randomImage(int depth)
{
  std::mt19937 random(1);
  std::uniform_int_distribution<int> value(0, 255);
  gimage::Image<unsigned char> image(width, height, depth);
  // Runs through all planes as one contiguous block: with depth 3 that is 1280 * 960 * 3 = 3686400
  // values.
  for (long i = 0; i < width * height * depth; i++)
  {
    (&image[0][0][0])[i] = static_cast<unsigned char>(value(random));
  }
  return image;
}

}

int main(int argc, char** argv)
{
  // atoi gives 0 for text that is no number. The lower bound of 1 matters because median indexes
  // its sorted times and needs at least one.
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

  // The right camera of a slightly rotated pair: a real rectification.
  const gmath::PinholeCamera left = camera("[1100 0 640; 0 1100 480; 0 0 1]", "[1 0 0; 0 1 0; 0 0 1]", "[0 0 0]");
  const gmath::PinholeCamera right =
    camera("[1105 0 632; 0 1102 487; 0 0 1]",
           "[0.99955 -0.0099833 0.028232; 0.0094184 0.99980 0.017543; -0.028402 -0.017266 0.99945]",
           "[0.12 0.002 -0.001]");
  const qzstereo::RectifyPlanar rectification(left, right, false, -1, -1, -1);

  const auto t0 = std::chrono::steady_clock::now();
  const qzimage::BufferedImageWarping table(rectification);
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("BufferedImageWarping %ldx%ld on %s, table built in %.1f ms (%d threads)\n", width, height,
              table.usesGPU() ? "the GPU" : "the CPU", std::chrono::duration<double, std::milli>(t1 - t0).count(),
              gutil::Thread::getMaxThreads());

  const gimage::Image<unsigned char> mono = randomImage(1);
  const gimage::Image<unsigned char> colour = randomImage(3);
  gimage::Image<unsigned char> target;

  // Read before the loop, since the first pass lowers the limit to 1.
  const int all = gutil::Thread::getMaxThreads();
  for (int threads : {1, all})
  {
    gutil::Thread::setMaxThreads(threads);
    // Each image type gets its own untimed warm-up run. With 20 repetitions the median is element
    // 10 of the sorted times, the upper of the two middle ones.
    const double m = qzbench::median(true, repetitions, [&] { table.warp(target, mono); });
    const double c = qzbench::median(true, repetitions, [&] { table.warp(target, colour); });
    std::printf("  ours    %2d threads: mono %7.2f ms, colour %7.2f ms\n", threads, m, c);
  }
  gutil::Thread::setMaxThreads(0);

#ifdef QZ_BENCH_WITH_OPENCV
  cv::Mat mapX(height, width, CV_32FC1);
  cv::Mat mapY(height, width, CV_32FC1);
  for (long k = 0; k < height; k++)
  {
    for (long i = 0; i < width; i++)
    {
      float x = 0;
      float y = 0;
      rectification.getSourcePixel(x, y, i, k);
      // cv::remap has pixel centres at whole numbers, so half a pixel comes off: a source position
      // of 0.5 becomes 0.0, the centre of the first pixel.
      mapX.at<float>(k, i) = x - 0.5f;
      mapY.at<float>(k, i) = y - 0.5f;
    }
  }
  cv::Mat fixedXY;
  cv::Mat fixedFraction;
  // Splits each position into whole pixels and an index of 1/32 pixel steps, so 10.25 becomes 10
  // and 8/32. This happens once, outside the timed runs.
  cv::convertMaps(mapX, mapY, fixedXY, fixedFraction, CV_16SC2);

  // Wraps the pixels of mono without copying them, so mono has to outlive this header. The cast
  // only satisfies the constructor; remap reads its source.
  cv::Mat monoMat(height, width, CV_8UC1, const_cast<unsigned char*>(&mono[0][0][0]));
  cv::Mat colourMat(height, width, CV_8UC3);
  for (long k = 0; k < height; k++)
  {
    for (long i = 0; i < width; i++)
    {
      // The colour image stores its channels as separate planes while OpenCV expects them
      // interleaved, so this one has to be copied pixel by pixel.
      colourMat.at<cv::Vec3b>(k, i) = cv::Vec3b(colour[0][k][i], colour[1][k][i], colour[2][k][i]);
    }
  }
  cv::Mat out;
  const int cvAll = cv::getNumberOfCPUs();
  for (int threads : {1, cvAll})
  {
    cv::setNumThreads(threads);
    const double m = qzbench::median(true, repetitions, [&] {
      cv::remap(monoMat, out, fixedXY, fixedFraction, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    });
    const double c = qzbench::median(true, repetitions, [&] {
      cv::remap(colourMat, out, fixedXY, fixedFraction, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    });
    std::printf("  OpenCV  %2d threads: mono %7.2f ms, colour %7.2f ms (cv::remap, CV_16SC2 maps, %s)\n", threads, m,
                c, CV_VERSION);
  }
#else
  std::printf("  (OpenCV was not found at build time: no cv::remap figures)\n");
#endif
  return 0;
}
