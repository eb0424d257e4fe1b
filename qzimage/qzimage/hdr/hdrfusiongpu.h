// Exposure fusion of a series of 8-bit images on the GPU: add uploads one
// exposure and builds its Laplacian pyramid and weight map in device memory;
// fuse normalises the weights, blends the pyramids with the Gaussian
// pyramids of the weights, collapses the blend and downloads the result.
// All device work runs in order on the object's own stream.
#pragma once

#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpupyramid.h>
#include <qzimage/gpu/gpustream.h>

#include <gimage/image.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qzimage
{

class HighDynamicRangeFusionGPU
{
  public:

    struct Data
    {
      int id;
      uint64_t tag;
      GpuPyramid laplacian;  // depth = planes of the image
      GpuPyramid weight;     // depth 1

      Data(int i, uint64_t t) : id(i), tag(t), laplacian(0, 0, 0), weight(0, 0, 0) { }
    };

    // Creates the stream (non-blocking, high priority); when it cannot be
    // created the work runs on the default stream.
    HighDynamicRangeFusionGPU();
    virtual ~HighDynamicRangeFusionGPU();

    HighDynamicRangeFusionGPU(const HighDynamicRangeFusionGPU&) = delete;
    HighDynamicRangeFusionGPU& operator=(const HighDynamicRangeFusionGPU&) = delete;

    // Releases all device memory but the stream and stores the switches.
    virtual void reset(bool saturation, bool contrast, bool wellExposedness);

    // Forgets the series and keeps the device memory for the next one.
    void clear();

    // Adds one exposure. An id that is not negative and already in the
    // series ignores the image (replace false) or takes its place (replace
    // true). Returns after the image's pixels have been read. Throws
    // std::invalid_argument for an image of another size or number of
    // planes than the first one of the series or narrower or lower than 2
    // pixels, GPUMemoryAllocationException when device memory is exhausted
    // and GPUException for other GPU failures.
    virtual void add(const gimage::Image<unsigned char>& image, int id, unsigned long tag, bool replace);

    // Fuses the images added since the last fuse, reset or clear into out
    // with weights that sum to total, and returns their smallest tag. With
    // no images returns 0 and leaves out as it is. The first image's pyramid
    // and the weights are consumed.
    virtual unsigned long fuse(gimage::Image<unsigned char>& out, float total);

    uint64_t getCount() const { return count; }

  private:

    // Waits for the stream before device memory that its work may still
    // read is freed.
    void synchronize();

    std::unique_ptr<GpuStream> ownStream;
    CUstream_st* stream;
    std::shared_ptr<DeviceBuffer> buffer;
    uint64_t count;
    std::vector<std::shared_ptr<Data>> data;
    bool saturation;
    bool contrast;
    bool wellExposedness;
};

}
