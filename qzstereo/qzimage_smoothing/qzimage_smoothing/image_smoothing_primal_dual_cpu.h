// Primal-dual disparity smoothing on the CPU: every pass over the image in
// bands of rows on the worker threads, with the AVX2 passes where the
// processor has them.
#pragma once

#include <qzimage_smoothing/image_smoothing_primal_dual.h>

namespace qzimage_smoothing
{

class ImageSmoothingPrimalDualCPU : public IImageSmoothingPrimalDual
{
  public:

    ImageSmoothingPrimalDualCPU();
    ~ImageSmoothingPrimalDualCPU() override;

    bool init() override;

    // Allocates 8 * width * height floats for the call and, on several
    // worker threads, about 6 more per pixel for the bands (primal_dual_bands.h);
    // exhausted memory throws std::bad_alloc before out is written.
    bool smooth(const float* disparity, const float* error, const float* confidence, float* out, int width,
                int height, std::vector<int>* list) override;
};

}
