// Exposure fusion of three 8-bit exposures (exposure times 8 : 1 : 1/8, as
// the cameras' HDR series) at 1280 x 960, monochrome and colour: ms per eye
// on the CPU (and on the GPU when one is usable), against OpenCV's
// MergeMertens for speed and for the difference of the outputs, when
// OpenCV was found at build time.
//   bench_hdr_fusion [repetitions]
#include "benchtiming.h"

#include <qzimage/gpu/gpu.h>
#include <qzimage/hdr/hdrfusion.h>
#include <qzimage/hdr/hdrfusiongpu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#ifdef QZ_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>
#endif

namespace
{

// Shared by the scene, the conversions and the comparison, all of which index with these sizes
// instead of asking the images for theirs.
constexpr long width = 1280;
constexpr long height = 960;

// Scene radiance with a range of about 1 : 1000: a dim room with soft
// gradients and texture, bright windows and a lamp; colour planes differ.
std::vector<float> sceneRadiance(int planes)
{
  // The fixed seed gives the same scene on each run. As plane 0 is drawn first with a tint of 1,
  // the mono scene equals the first plane of the colour scene.
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::vector<float> r(static_cast<size_t>(width) * height * planes);
  for (int p = 0; p < planes; p++)
  {
    const float tint = 1.0f + 0.25f * p;
    for (long y = 0; y < height; y++)
    {
      for (long x = 0; x < width; x++)
      {
        float v = 0.02f + 0.03f * (1.0f + std::sin(x / 61.0f) * std::cos(y / 47.0f));
        v *= 1.0f + 0.15f * noise(random);
        if (((x / 40) + (y / 40)) % 2 == 0)
        {
          v *= 1.6f;  // chequered texture in the dark part
        }
        if (x > 800 && x < 1150 && y > 150 && y < 500)
        {
          // Replaces the dark texture instead of adding to it. In plane 0 the values run from 4 to
          // 20, so the window is clipped at exposure 1, while at 1/64 even 20 gives 0.31 and keeps
          // its structure.
          v = (0.6f + 0.4f * std::sin(x / 13.0f) * std::sin(y / 17.0f)) * 20.0f * tint;  // window
        }
        const float dx = x - 300.0f, dy = y - 650.0f;
        v += 40.0f * std::exp(-(dx * dx + dy * dy) / 2000.0f);  // lamp
        // Planes lie one after the other, row by row. The noise factor can in principle turn
        // negative, and the clamp at 0 keeps such a value from becoming NaN in the power function
        // of expose.
        r[(static_cast<size_t>(p) * height + y) * width + x] = std::max(0.0f, v * (p == 1 ? 1.0f : tint));
      }
    }
  }
  return r;
}

// Turns linear radiance into grey levels as a camera with a gamma of 2.2 would, clipping whatever
// exceeds full scale.
gimage::Image<unsigned char> expose(const std::vector<float>& radiance, int planes, float exposure)
{
  gimage::Image<unsigned char> image(width, height, planes);
  // One running index fills the whole image, which relies on its pixels being contiguous and in
  // the plane, row, column order of sceneRadiance.
  unsigned char* out = &image[0][0][0];
  for (size_t i = 0; i < radiance.size(); i++)
  {
    // Radiance 0.1 at exposure 1 gives 0.351 * 255 = 89.5 and is stored as 90; at exposure 1/8 it
    // is stored as 35.
    const float v = std::pow(std::min(1.0f, radiance[i] * exposure), 1.0f / 2.2f) * 255.0f;
    // Full scale gives 255.5 after the rounding offset, hence the second limit before the cast.
    out[i] = static_cast<unsigned char>(std::min(255.0f, v + 0.5f));
  }
  return image;
}

#ifdef QZ_BENCH_WITH_OPENCV
// Rearranges separate planes into the interleaved channels that OpenCV expects; value p of pixel x
// goes to x * planes + p.
cv::Mat toMat(const gimage::Image<unsigned char>& image)
{
  const int planes = image.getDepth();
  cv::Mat m(static_cast<int>(height), static_cast<int>(width), CV_8UC(planes));
  for (long y = 0; y < height; y++)
  {
    for (long x = 0; x < width; x++)
    {
      for (int p = 0; p < planes; p++)
      {
        m.ptr<unsigned char>(static_cast<int>(y))[x * planes + p] = image[p][y][x];
      }
    }
  }
  return m;
}

// Mean and largest absolute difference, and the share of values that
// differ by more than 16 grey levels.
void compare(const gimage::Image<unsigned char>& ours, const cv::Mat& theirs)
{
  const int planes = ours.getDepth();
  double sum = 0.0;
  int largest = 0;
  long far = 0;
  for (long y = 0; y < height; y++)
  {
    for (long x = 0; x < width; x++)
    {
      for (int p = 0; p < planes; p++)
      {
        // MergeMertens returns floats with a nominal range of 0 to 1, so they are scaled to grey
        // levels first.
        const float t = theirs.ptr<float>(static_cast<int>(y))[x * planes + p] * 255.0f;
        // The fusion may overshoot that range slightly; clamping before rounding treats the result
        // as if it were stored in 8 bits. For example, 100.6 becomes 101 and -3 becomes 0.
        const int v = static_cast<int>(std::min(255.0f, std::max(0.0f, t)) + 0.5f);
        const int d = std::abs(v - ours[p][y][x]);
        sum += d;
        largest = std::max(largest, d);
        far += d > 16 ? 1 : 0;
      }
    }
  }
  const double n = static_cast<double>(width) * height * planes;
  std::printf("    output difference to MergeMertens: mean %.2f, max %d grey levels, %.2f %% above 16\n", sum / n,
              largest, 100.0 * far / n);
}
#endif

}

int main(int argc, char** argv)
{
  // Text that is not a number is read as 0 and raised to one run, so a median exists.
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  std::printf("Exposure fusion, 3 exposures of %ldx%ld, median of %d runs, ms per eye\n", width, height, repetitions);

  for (int planes : {1, 3})
  {
    const std::vector<float> radiance = sceneRadiance(planes);
    const std::vector<gimage::Image<unsigned char>> series = {expose(radiance, planes, 1.0f),
                                                              expose(radiance, planes, 0.125f),
                                                              expose(radiance, planes, 0.015625f)};
    // Only pointers into series are handed over, so series has to stay alive and unchanged through
    // all timed runs.
    const gimage::Image<unsigned char>* inputs[3] = {&series[0], &series[1], &series[2]};
    const char* kind = planes == 1 ? "mono" : "colour";

    gimage::Image<unsigned char> out;
    qzimage::HighDynamicRangeFusion cpu(true);
    // The output image lives outside the timed call and is reused by every run; its last content
    // is what compare gets further down.
    const double tCPU = qzbench::median(true, repetitions, [&] { cpu.fuse(out, inputs, 3, 1.0f); });
    std::printf("  %-6s ours, CPU (1 thread): %8.2f ms\n", kind, tCPU);

    if (qzimage::checkGPU())
    {
      qzimage::HighDynamicRangeFusion gpu(false);
      gimage::Image<unsigned char> outGPU;
      const double tGPU = qzbench::median(true, repetitions, [&] { gpu.fuse(outGPU, inputs, 3, 1.0f); });
      // The flag is read after the runs, because only they can show whether the time printed
      // really belongs to the GPU.
      std::printf("  %-6s ours, GPU:            %8.2f ms%s\n", kind, tGPU, gpu.isGPUFailed() ? " (fell back to the CPU)" : "");
    }

#ifdef QZ_BENCH_WITH_OPENCV
    std::vector<cv::Mat> mats;
    for (const auto& image : series)
    {
      // Converted before the timing starts, so the rearranging of pixels is not charged to OpenCV.
      mats.push_back(toMat(image));
    }
    cv::Ptr<cv::MergeMertens> merge = cv::createMergeMertens();
    cv::Mat fused;
    const int cvAll = cv::getNumberOfCPUs();
    for (int threads : {1, cvAll})
    {
      // This setting holds for the whole process, so it is made anew before each measurement, also
      // when the colour pass starts with one thread again.
      cv::setNumThreads(threads);
      const double t = qzbench::median(true, repetitions, [&] { merge->process(mats, fused); });
      std::printf("  %-6s OpenCV MergeMertens (%2d threads, %s): %8.2f ms\n", kind, threads, CV_VERSION, t);
    }
    compare(out, fused);
#endif
  }

#ifndef QZ_BENCH_WITH_OPENCV
  std::printf("  (OpenCV was not found at build time: no MergeMertens figures)\n");
#endif
  return 0;
}
