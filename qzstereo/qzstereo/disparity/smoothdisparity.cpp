/*
 * Smooths plane 0 of a match result in place. The result is checked first, then a CUDA or a CPU
 * smoother is set up through one common interface and run on a copy of the plane together with the
 * confidence plane.
 */
#include <qzstereo/disparity/smoothdisparity.h>
#include <qzstereo/disparity/disparity_check.h>

#include <qzimage_smoothing/image_smoothing_primal_dual_cpu.h>
#include <qzimage_smoothing/image_smoothing_primal_dual_cuda.h>

#include <qzimage/gpu/gpu.h>

#include <gutil/exception.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qzstereo
{

namespace
{

constexpr const char* sourcePath = "qzstereo/qzstereo/disparity_smooth";
constexpr int checkLine = 45;

}

void smoothDisparity(gimage::Image<float>& result, int iterations)
{
  requireMatchResult(result, "smoothDisparity()");
  // The element addresses taken below need at least one pixel.
  if (result.getWidth() < 1 || result.getHeight() < 1)
  {
    return;
  }
  const bool gpu = qzimage::checkGPU();
  std::unique_ptr<qzimage_smoothing::IImageSmoothingPrimalDual> smoother;
  if (gpu)
  {
    smoother.reset(new qzimage_smoothing::ImageSmoothingPrimalDualCUDA());
  }
  else
  {
    smoother.reset(new qzimage_smoothing::ImageSmoothingPrimalDualCPU());
  }
  smoother->init();
  smoother->setIterations(std::max(iterations, 1));
  smoother->setMinEnergyChange(0.0f);
  smoother->setGamma(0.7f);
  smoother->setDelta(0.4f);
  if (gpu)
  {
    // Checked before plane 0 is handed over, so a failed setup leaves it unchanged.
    qzimage::checkGPUError(sourcePath, checkLine);
  }

  const long w = result.getWidth();
  const long h = result.getHeight();
  // Keeps the old disparities readable while plane 0 is rewritten; the flat copy needs gapless
  // rows.
  gimage::Image<float> copy(w, h, 1);
  std::copy(&result[0][0][0], &result[0][0][0] + w * h, &copy[0][0][0]);
  std::vector<int> list;
  smoother->smooth(&copy[0][0][0], gpu ? nullptr : &result[2][0][0], &result[1][0][0], &result[0][0][0],
                   static_cast<int>(w), static_cast<int>(h), &list);
}

}
