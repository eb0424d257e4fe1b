// Host model of a match of the GPU matcher: the shared match sequence with
// the kernels' host models on host buffers of the matcher's sizes.
#include <qzstereo/sgmgpu/semiglobalmatchinggpu_model.h>
#include <qzstereo/sgmgpu/sgmgpu_kernels.h>
#include <qzstereo/sgmgpu/sgmgpu_sequence.h>

#include <qzimage_smoothing/image_smoothing_primal_dual_cuda.h>

#include <qzimage/segmentation/segmentation_gpu.h>

#include <vector>

namespace qzstereo
{

namespace
{

// Carries out a match in host memory by forwarding the steps of runGpuMatch to the kernels' host
// functions. matchGPUHost builds the executor and passes it on; the two images and the smoother's
// parameters come from the references it holds, while planes and volumes arrive as pointers into
// its four vectors. buffers() has to run before the steps that use those pointers, and the
// executor has to live until the downloads are done.
class HostMatchExecutor
{
  public:

    HostMatchExecutor(const CostImage& l, const CostImage& r, const GpuMatchSettings& s) :
      left(l), right(r), settings(s)
    { }

    // Host memory of the device buffers' sizes, in words.
    GpuMatchBuffers buffers(long w, long h, int words)
    {
      const unsigned long n = static_cast<unsigned long>(w) * static_cast<unsigned long>(h);
      // 128 disparities make 32 words per pixel, so each volume then takes 128 bytes per pixel.
      cost.assign(n * words, 0);
      sum.assign(n * words, 0);
      // Eight planes of 16-bit winners take 16 bytes, or 4 words, per pixel.
      winners.assign(4 * n, 0);
      // Room for two float planes. The 8-bit image lies in the first n bytes, inside the
      // confidence plane, so getConf overwrites it and has to come after aggregatePaths, the last
      // reader of the image.
      image.assign(2 * n, 0);
      return GpuMatchBuffers{cost.data(), sum.data(), winners.data(), image.data()};
    }

    void copyImage(unsigned char* target, long w, long h) { copyCensusImageHost(target, left, 0, 0, w, h); }

    float meanGradient(float*, const unsigned char* pixels, int w, int h) { return meanGradientHost(pixels, w, h); }

    // scratch is the sum volume. What is left there does not matter, because the first path
    // direction stores its values instead of adding to them.
    void computeCost(unsigned int* costs, long w, long h, int words, int minDisparity, unsigned int* scratch,
                     unsigned long scratchWords)
    {
      computeCensusCostHost(0, costs, left, right, 0, 0, w, h, words, minDisparity, scratch, scratchWords);
    }

    void aggregatePaths(unsigned int* sums, unsigned short* pathWinners, float* disparity, const unsigned int* costs,
                        const unsigned char* pixels, int w, int h, int words, unsigned char P1, unsigned short P2)
    {
      aggregatePathsHost(sums, pathWinners, disparity, costs, pixels, w, h, words, P1, P2);
    }

    void getConf(float* confidence, const float* disparity, const unsigned short* pathWinners, int w, int h)
    {
      getConfHost(confidence, disparity, pathWinners, w, h);
    }

    // remap reuses the cost volume and needs (w + disparities) * h words. With 128 disparities a
    // row of 5 pixels offers 5 * 32 = 160 words for 133, but one of 4 pixels only 128 for 132,
    // hence the minimum width for this check.
    void checkLeftRight(float* confidence, float* disparity, unsigned int* remap, int w, int h, int disparities,
                        int leftBorder)
    {
      checkLeftRightHost(confidence, disparity, remap, w, h, disparities, leftBorder);
    }

    void getSubPixelDisp(float* disparity, const unsigned char* sums, int w, int h, int disparities,
                         float minDisparity)
    {
      getSubPixelDispHost(disparity, sums, w, h, disparities, minDisparity);
    }

    void fillDisp(float* outConfidence, float* outDisparity, const float* confidence, const float* disparity, int w,
                  int h)
    {
      fillDispHost(outConfidence, outDisparity, confidence, disparity, w, h);
    }

    void segment(unsigned int* labels, const float* disparity, int w, int h, float maxDiff)
    {
      qzimage::segmentHost(labels, disparity, w, h, maxDiff);
    }

    void getSegmentSize(unsigned int* sizes, unsigned long count, const unsigned int* labels, int w, int h)
    {
      qzimage::getSegmentSizeHost(sizes, count, labels, w, h);
    }

    void invalidateSmallSegments(float* disparity, float* confidence, const unsigned int* labels, int w, int h,
                                 const unsigned int* sizes, unsigned long count, int minSize)
    {
      qzimage::invalidateSmallSegmentsHost(disparity, confidence, nullptr, labels, w, h, sizes, count, minSize);
    }

    // The smoother's model keeps its work arrays itself.
    void smooth(int iterations, const float* disparity, const float* confidence, float* out, int w, int h, float*)
    {
      // out is the plane that held the segment labels, which are spent by now.
      qzimage_smoothing::smoothPrimalDualGPUHost(settings.smoothing, iterations, 0.0f, disparity, nullptr, confidence,
                                                 out, w, h);
    }

    void checkWork() { }

    std::vector<float> download(const float* values, unsigned long n)
    {
      return std::vector<float>(values, values + n);
    }

    void checkDownload() { }

  private:

    const CostImage& left;
    const CostImage& right;
    const GpuMatchSettings& settings;
    std::vector<unsigned int> cost, sum, winners, image;
};

}

void matchGPUHost(gimage::Image<float>& result, const CostImage& left, const CostImage& right,
                  const GpuMatchSettings& s)
{
  HostMatchExecutor e(left, right, s);
  // Positional initialisation: the values have to follow the member order of GpuMatchRequest.
  const GpuMatchRequest request{s.minDisparity, s.disparityCount, s.leftRightCheck, s.minSegmentSize,
                                s.smoothIterations, s.P1, s.P2};
  runGpuMatch(e, result, left.width, left.height, request);
}

}
