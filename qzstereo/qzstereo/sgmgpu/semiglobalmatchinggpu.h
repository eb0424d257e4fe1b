// Semi-global matcher on the GPU: census costs packed four to a word, path
// costs and sums in 8 bits with saturation along eight directions, one warp
// per path, selection with the 32-lane tie rules, confidence from the path
// winners, left-right check by remapping the left disparities, sub-pixel
// refinement, filling of single pixels, speckle removal and primal-dual
// smoothing on the device. Only SemiGlobalMatching creates it, when
// qzimage::checkGPU() is true; its constructor needs a device.
//
// It evaluates at least 128 disparities (the count rounded up to a multiple
// of 4), so its results differ from the CPU matcher's. Device memory of a
// match: 24 bytes per pixel and two buffers of D' bytes per pixel.
#pragma once

#include <qzstereo/sgmgpu/sgmgpuplan.h>
#include <qzstereo/match/stereomatching.h>

#include <qzimage/gpu/hostdevice.h>

#include <memory>

namespace qzimage_smoothing
{
class ImageSmoothingPrimalDualCUDA;
}

namespace qzstereo
{

class SemiGlobalMatchingGPU : public StereoMatching
{
  public:

    SemiGlobalMatchingGPU(unsigned short P1, unsigned short P2);
    ~SemiGlobalMatchingGPU() override;

    // With preallocate, allocates the device buffers for the limits at once
    // (throws qzimage::GPUMemoryAllocationException when maxPixels is 0 or
    // maxMemory below 280 bytes per pixel).
    void setLimits(unsigned long maxPixels, unsigned long maxMemory, bool preallocate) override;

    int getMaximumDisparityRange(long width, long height) override;

    // Releases the device buffers unless they were pre-allocated.
    void freeTmp() override;

    // disparityCount must be above 0 (SemiGlobalMatching handles 0); a cost
    // object without pixels gives an empty result of three planes. Throws
    // qzimage::GPUException for a left-right check on images narrower than
    // 5 pixels, and the exceptions of qzimage::checkGPUError for CUDA
    // failures, in which case the result is not written.
    void match(gimage::Image<float>& result, MatchingCost& cost, int minDisparity, int disparityCount,
               bool leftRightCheck, int minSegmentSize, int keepBuffers, int smoothIterations) override;

    // Smooths plane 0 of a match result with its confidence (plane 1); the
    // result is written only when the device work succeeded. Needs the three
    // planes of a match result, as the CPU matcher does.
    void smoothDisparity(gimage::Image<float>& result, int iterations) override;

    // Makes the device buffers large enough for a width x height match of
    // `words` words per pixel under the limits.
    void mallocTmp(long width, long height, int words, bool keepLarger);

    void setParameter(unsigned short P1, unsigned short P2);
    void setSmoothingThreshold(float threshold);

    // "GPU (<device name>, <total memory> MB)".
    const char* getArchitecture() const { return architecture; }

  private:

    // The steps of the shared match sequence (sgmgpu_sequence.h) on this
    // matcher's device buffers and stream.
    class DeviceExecutor;

    void releaseBuffers();
    void allocateBuffers(std::uint64_t pixels, std::uint64_t bytes);

    CUstream_st* stream;
    char architecture[280];
    int sharedMemPerBlock;
    int maxThreadsPerBlock;
    unsigned short P1, P2;
    GpuBufferState state;
    void* costBuffer;
    void* sumBuffer;
    void* winnerBuffer;
    void* imageBuffer;
    std::unique_ptr<qzimage_smoothing::ImageSmoothingPrimalDualCUDA> smoother;
};

}
