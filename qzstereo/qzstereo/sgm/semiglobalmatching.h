// Semi-global matcher: census costs aggregated along eight paths, disparity
// selection with sub-pixel refinement and confidence, optional left-right
// check, hole filling, speckle removal and primal-dual smoothing.
//
// When a usable GPU exists at construction the matcher creates a GPU
// matcher and hands every request to it; otherwise it matches on the CPU
// with worker threads (gutil::Thread::getMaxThreads()).
#pragma once

#include <qzstereo/cost/alignedcostrow.h>
#include <qzstereo/disparity/disparity_smoothing.h>
#include <qzstereo/match/stereomatching.h>

#include <gimage/image.h>

#include <memory>

namespace qzstereo
{

class SemiGlobalMatching : public StereoMatching
{
  public:

    // P1 and P2 are the penalties of a disparity change of 1 and of more
    // than 1 along a path; P2 is scaled by the mean image gradient.
    SemiGlobalMatching(unsigned short P1, unsigned short P2);
    ~SemiGlobalMatching() override;

    // maxPixels and maxMemory (bytes) limit later matches, 0 = no limit.
    // preallocate matters only for the GPU matcher.
    void setLimits(unsigned long maxPixels, unsigned long maxMemory, bool preallocate) override;

    // Largest disparity count whose match of width x height fits the limits.
    int getMaximumDisparityRange(long width, long height) override;

    // Releases the path and sum rows (the winner planes stay allocated).
    void freeTmp() override;

    // Throws qzimage::GPUMemoryAllocationException when the cost object is
    // over the pixel limit or the match over the memory limit, and
    // gutil::InvalidArgumentException for a negative disparityCount or one
    // above 65536.
    void match(gimage::Image<float>& result, MatchingCost& cost, int minDisparity, int disparityCount,
               bool leftRightCheck, int minSegmentSize, int keepBuffers, int smoothIterations) override;

    void smoothDisparity(gimage::Image<float>& result, int smoothIterations) override;

    // "CPU (N threads)", or the GPU matcher's description.
    const char* getArchitecture() const { return architecture; }

    // The GPU matcher takes every request (decided at construction).
    bool runsOnGPU() const { return gpu != nullptr; }

    void setParameter(unsigned short P1, unsigned short P2);
    void setSmoothingThreshold(float threshold);

    // Number of disparities the CPU path evaluates for a count: the count
    // rounded up to a multiple of 16.
    static long getDisparityWords(long disparityCount);

    // Bytes that the memory limit of a CPU match of width x height with
    // `words` evaluated disparities on `threads` worker threads is tested
    // against.
    static unsigned long long getRequiredMemory(long width, long height, long words, int threads);

  private:

    char architecture[80];
    unsigned short P1, P2;
    unsigned long maxPixels, maxMemory;
    AlignedCostRow diagonalPathRow, verticalPathRow, antiDiagonalPathRow;
    // Path rows of the right image as reference, whose backward pass runs
    // beside the left image's.
    AlignedCostRow rightPathRows[3];
    CostSumRows costSumRows;
    // With the left-right check, where the memory limit leaves room for
    // them: the right image's own sums and winners (4 x width per row, bytes
    // or 16 bits as the left image's), so that its passes need not wait for
    // the left image's.
    CostSumRows rightSumRows;
    gimage::Image<unsigned short> rightWinners;
    // Forward path winners of the last match, 4 x width per row, in 16 bits
    // when the evaluated disparities do not fit bytes. Bytes lie in the
    // speckle removal's working memory (regionParents), which is free
    // until the aggregation is done: the four of a pixel fill one value.
    gimage::Image<unsigned short> wideWinners;
    // The smoothing step of match and smoothDisparity on the CPU.
    DisparitySmoothing smoothing;

    // The GPU matcher that takes every request; null for the CPU path. It is
    // made by createGPUMatcher (semiglobalmatching_gpu.h).
    std::unique_ptr<StereoMatching> gpu;
};

}
