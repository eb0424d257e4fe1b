// Matching cost of one rectified image pair (rows aligned).
//
// side selects the reference image: 0 = left (candidates in the right
// image at x - d), 1 = right (candidates in the left image at x + d).
// Disparity index k of a cost run stands for disparity minDisparity + k.
//
// GPU cost volume of computeCostGPU: the window's pixels in row-major order,
// each with `words` 32-bit words; word w holds the costs of the disparity
// indices 4w ... 4w + 3 in its bytes 0 ... 3 (byte 0 the least significant),
// each 0 ... 32.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <gimage/image.h>

namespace qzstereo
{

class MatchingCost
{
  public:

    virtual ~MatchingCost() = default;

    // Take copies of the pair (colour images become grey); any earlier
    // images and prepared data are discarded.
    virtual void setImages(const gimage::Image<unsigned char>& left, const gimage::Image<unsigned char>& right) = 0;
    virtual void setImages(const gimage::Image<unsigned short>& left, const gimage::Image<unsigned short>& right) = 0;

    // Size of the matched area, which is the size of the match result.
    virtual long getWidth() const = 0;
    virtual long getHeight() const = 0;

    // New cost object of the same kind on both images reduced by the
    // factor; the caller owns it.
    virtual MatchingCost* createDownscaled(int factor) const = 0;

    // Computes what getCosts needs; called at the start of every match.
    virtual void prepare() = 0;

    // prepare() shared by threads that a caller has already started:
    // beginPrepare() readies the work and returns its number of pieces, or
    // 0 when prepare() must be called instead; then each of the threads
    // calls prepareShare(), which takes pieces until none is left and
    // returns how many it finished. The costs may be read once all pieces
    // are finished.
    virtual long beginPrepare() { return 0; }
    virtual long prepareShare() { return 0; }

    // Column of the other image that matches column x at disparity d.
    virtual int getMatchingX(int side, long x, int d) const = 0;

    // costs[k], k = 0 ... count - 1: cost of reference pixel (x, y) at
    // disparity minDisparity + k. Candidates outside the other image repeat
    // the cost of the nearest candidate inside it. Only reads: may be called
    // from several threads at once.
    virtual void getCosts(int side, unsigned short* costs, long x, long y, int count, int minDisparity) const = 0;

    // Grey value of pixel (x, y) of the reference image.
    virtual unsigned short getIntensity(int side, long x, long y) const = 0;

    // Fills the device cost volume of the reference window (x, y, width,
    // height) for 4 * words disparities from minDisparity. scratch (device
    // memory of scratchWords 32-bit words) is used when large enough. A null
    // stream means the default stream. Throws qzimage::GPUException "No GPU
    // available!" without a usable GPU.
    virtual void computeCostGPU(int side, unsigned int* cost, long x, long y, long width, long height, int words,
                                int minDisparity, unsigned int* scratch, unsigned long scratchWords,
                                CUstream_st** stream) = 0;

    // Copies the window of the reference image into 8-bit device memory of
    // width x height bytes.
    virtual void copyImageGPU(int side, unsigned char* target, long x, long y, long width, long height,
                              CUstream_st** stream) = 0;
};

}
