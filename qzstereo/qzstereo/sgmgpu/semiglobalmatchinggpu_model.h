// Plain C++ model of a match of the GPU matcher: the matcher's own order of
// work (sgmgpu_sequence.h) with the host models of its kernels, on host
// buffers of the device buffers' sizes. GPU results equal it up to the
// device's approximate division and the order of the float additions of the
// mean gradient.
#pragma once

#include <qzstereo/cost/censuscost_gpu.h>

#include <qzimage_smoothing/primaldual_gpu_pixel.h>

#include <gimage/image.h>

namespace qzstereo
{

struct GpuMatchSettings
{
  int minDisparity = 0;
  int disparityCount = 128;
  bool leftRightCheck = false;
  int minSegmentSize = 0;
  int smoothIterations = 0;
  unsigned short P1 = 28;
  unsigned short P2 = 29;
  // Parameters of the smoother (step sizes included) when smoothIterations > 0.
  qzimage_smoothing::PrimalDualKernelParameters smoothing{};
};

// The match result of the left window (0, 0, width, height) of the pair.
void matchGPUHost(gimage::Image<float>& result, const CostImage& left, const CostImage& right,
                  const GpuMatchSettings& settings);

}
