// Dense stereo matcher: turns a MatchingCost into a match result
// (matchresult.h) under configurable limits.
#pragma once

#include <qzstereo/cost/matchingcost.h>


#include <gimage/image.h>

#include <vector>

namespace qzstereo
{

class StereoMatching
{
  public:

    StereoMatching() : keepBuffers(1) { }
    virtual ~StereoMatching() = default;

    StereoMatching(const StereoMatching&) = delete;
    StereoMatching& operator=(const StereoMatching&) = delete;

    // Largest image size in pixels and largest working memory in bytes for
    // later matches, 0 meaning no limit; preallocate asks for the buffers
    // to be allocated at once.
    virtual void setLimits(unsigned long maxPixels, unsigned long maxMemory, bool preallocate) = 0;

    // Largest disparity count that a match of that size may use under the
    // limits: 0 when the size is over the pixel limit, 2147483647 without a
    // memory limit.
    virtual int getMaximumDisparityRange(long width, long height) = 0;

    // Releases the working buffers of the last match.
    virtual void freeTmp() = 0;

    // Computes the match result of the cost object's current images over the
    // disparities minDisparity ... minDisparity + disparityCount - 1. The
    // result gets the cost object's size; a disparityCount of 0 sets every
    // value to +infinity without touching the cost object. Limits that are
    // exceeded throw qzimage::GPUMemoryAllocationException.
    virtual void match(gimage::Image<float>& result, MatchingCost& cost, int minDisparity, int disparityCount,
                       bool leftRightCheck, int minSegmentSize, int keepBuffers, int smoothIterations) = 0;

    // Smooths the disparity plane in place; nothing when smoothIterations <= 0.
    // A result with pixels but fewer than three planes throws
    // gutil::InvalidArgumentException, whatever smoothIterations says.
    virtual void smoothDisparity(gimage::Image<float>& result, int smoothIterations) = 0;

    // Matches costs[0] into result and fills its invalid pixels from the
    // matches of the further cost objects, which show the same scene
    // reduced by an integer factor N (their size must be the first one's
    // divided by N, rounded up; others are not matched). A coarse value at
    // (x / N, y / N) gives disparity and error times N and its confidence.
    // noFill only matches. The result is smoothed at the end. count < 1
    // sets every value of result, at its current size, to +infinity.
    void matchMultiple(gimage::Image<float>& result, MatchingCost* const* costs, int count, bool noFill,
                       int minDisparity, int disparityCount, bool leftRightCheck, int minSegmentSize,
                       int keepBuffers, int smoothIterations);

    // Matches cost and levels - 1 halvings of it and fills the invalid
    // pixels of result from the coarse levels where the right-image column
    // they point to is free or holds nearly the same disparity; then fills
    // holes and removes speckles.
    void matchCombined(gimage::Image<float>& result, MatchingCost& cost, int minDisparity, int disparityCount,
                       bool leftRightCheck, int minSegmentSize, int smoothIterations, int levels);

  protected:

    // Set to 1 and never changed; combined with the keepBuffers arguments.
    int keepBuffers;

    // Working memory of the speckle removal of the CPU paths.
    std::vector<unsigned int> regionParents;
};

}
