#include <qzstereo/sgmgpu/semiglobalmatchinggpu_model.h>
#include <qzstereo/sgmgpu/sgmgpu_kernels.h>
#include <qzstereo/sgmgpu/sgmgpuplan.h>
#include <qzstereo/sgmgpu/sgmgpupixel.h>

#include <qzimage_smoothing/image_smoothing_primal_dual_cuda.h>

#include <qzimage/pixels/imageconvert.h>
#include <qzimage/segmentation/segmentation_gpu.h>

#include <algorithm>
#include <vector>

namespace qzstereo
{

void matchGPUHost(gimage::Image<float>& result, const CostImage& left, const CostImage& right,
                  const GpuMatchSettings& s)
{
  const int D = evaluatedDisparitiesGPU(s.disparityCount);
  const int W = D / 4;
  const int w = static_cast<int>(left.width);
  const int h = static_cast<int>(left.height);
  const unsigned long n = static_cast<unsigned long>(w) * h;
  checkLeftRightWidthGPU(w, s.leftRightCheck);

  // The 8-bit left image as copyImageGPU gives it (16 bits shifted down to fit their maximum).
  std::vector<unsigned char> image(n);
  unsigned int maximum = 0;
  for (unsigned long p = 0; left.data8 == nullptr && p < n; p++)
  {
    maximum = std::max<unsigned int>(maximum, left.data16[p]);
  }
  const int shift = qzimage::getShiftTo8(maximum);
  for (unsigned long p = 0; p < n; p++)
  {
    image[p] = left.data8 != nullptr ? left.data8[p] : static_cast<unsigned char>(left.data16[p] >> shift);
  }
  const float G = meanGradientHost(image.data(), w, h);
  const unsigned char P1k = kernelP1(s.P1);
  const unsigned short P2k = kernelP2(s.P2, G);

  std::vector<unsigned int> cost(n * W), sum(n * W);
  computeCensusCostHost(0, cost.data(), left, right, 0, 0, w, h, W, s.minDisparity);

  std::vector<unsigned short> winners(8 * n);
  std::vector<float> disparity(n), confidence(n);
  aggregatePathsHost(sum.data(), winners.data(), disparity.data(), cost.data(), image.data(), w, h, W, P1k, P2k);
  getConfHost(confidence.data(), disparity.data(), winners.data(), w, h);
  if (s.leftRightCheck)
  {
    std::vector<unsigned int> remap((static_cast<unsigned long>(w) + D) * h);
    checkLeftRightHost(confidence.data(), disparity.data(), remap.data(), w, h, D, s.minDisparity + 16);
  }
  getSubPixelDispHost(disparity.data(), reinterpret_cast<const unsigned char*>(sum.data()), w, h, D,
                      static_cast<float>(s.minDisparity));

  std::vector<float> outDisparity(n), outConfidence(n);
  fillDispHost(outConfidence.data(), outDisparity.data(), confidence.data(), disparity.data(), w, h);
  if (s.minSegmentSize > 0)
  {
    std::vector<unsigned int> labels(n), sizes(n);
    qzimage::segmentHost(labels.data(), outDisparity.data(), w, h, 1.0f);
    qzimage::getSegmentSizeHost(sizes.data(), n, labels.data(), w, h);
    qzimage::invalidateSmallSegmentsHost(outDisparity.data(), outConfidence.data(), nullptr, labels.data(), w, h,
                                         sizes.data(), n, s.minSegmentSize);
  }
  if (s.smoothIterations > 0)
  {
    std::vector<float> smoothed(n);
    qzimage_smoothing::smoothPrimalDualGPUHost(s.smoothing, s.smoothIterations, 0.0f, outDisparity.data(), nullptr,
                                               outConfidence.data(), smoothed.data(), w, h);
    outDisparity.swap(smoothed);
  }

  result.setSize(w, h, 3);
  for (int y = 0; y < h; y++)
  {
    for (int x = 0; x < w; x++)
    {
      const unsigned long p = static_cast<unsigned long>(y) * w + x;
      result[0][y][x] = outDisparity[p];
      result[1][y][x] = outConfidence[p];
      result[2][y][x] = resultError(outDisparity[p]);
    }
  }
}

}
