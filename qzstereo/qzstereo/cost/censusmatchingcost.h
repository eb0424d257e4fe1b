// Census matching cost: Hamming distance between the census codes of a
// reference pixel and of its candidates in the other image.
#pragma once

#include <qzstereo/cost/matchingcost.h>

#include <gimage/image.h>

#include <memory>

namespace qzimage
{
class CensusJob;
}

namespace qzstereo
{

class CensusMatchingCost : public MatchingCost
{
  public:

    CensusMatchingCost();
    ~CensusMatchingCost() override;

    CensusMatchingCost(const CensusMatchingCost&) = delete;
    CensusMatchingCost& operator=(const CensusMatchingCost&) = delete;

    // Both images must have the same width and height; grey images are
    // copied, colour images (three planes or more) converted to grey.
    // Throws gutil::InvalidArgumentException otherwise.
    void setImages(const gimage::Image<unsigned char>& left, const gimage::Image<unsigned char>& right) override;
    void setImages(const gimage::Image<unsigned short>& left, const gimage::Image<unsigned short>& right) override;

    long getWidth() const override;
    long getHeight() const override;

    MatchingCost* createDownscaled(int factor) const override;

    // Computes the census codes of both images.
    void prepare() override;
    long beginPrepare() override;
    long prepareShare() override;

    int getMatchingX(int side, long x, int d) const override;
    void getCosts(int side, unsigned short* costs, long x, long y, int count, int minDisparity) const override;

    // getCosts of the pixels x0 ... x1 - 1 of row y, those of pixel x at
    // costs + (x - x0) * count: the same values with less work per pixel.
    void getCostRow(int side, unsigned short* costs, long x0, long x1, long y, int count, int minDisparity) const;
    unsigned short getIntensity(int side, long x, long y) const override;

    // getIntensity of the pixels x0 ... x1 - 1 of row y into row[0 ...].
    void getIntensityRow(int side, unsigned short* row, long x0, long x1, long y) const;

    // The census codes of each window are computed on the window alone:
    // neighbours outside it give 0 bits even when they lie in the image.
    // Windows must lie within the image rows; an 8-bit copy of a 16-bit
    // window needs at least 4 pixels.
    void computeCostGPU(int side, unsigned int* cost, long x, long y, long width, long height, int words,
                        int minDisparity, unsigned int* scratch, unsigned long scratchWords,
                        CUstream_st** stream) override;
    void copyImageGPU(int side, unsigned char* target, long x, long y, long width, long height,
                      CUstream_st** stream) override;

  private:

    template <class T, class U>
    void takePair(gimage::Image<T>& keepLeft, gimage::Image<T>& keepRight, gimage::Image<U>& dropLeft,
                  gimage::Image<U>& dropRight, const gimage::Image<T>& left, const gimage::Image<T>& right);

    long imageWidth() const;
    long imageHeight() const;

    long offsetX, offsetY;
    long partWidth, partHeight;
    gimage::Image<unsigned char> left8, right8;
    gimage::Image<unsigned short> left16, right16;
    gimage::Image<unsigned int> censusLeft, censusRight;
    // The codes being computed by the threads of a shared prepare.
    std::unique_ptr<qzimage::CensusJob> job;
};

}
