// Census transform of 8- and 16-bit grey images: a 32-bit code per pixel
// that tells which of 32 neighbours in a diamond of radius 3 are darker than
// the pixel (layout in censuspixel.h). Neighbours outside the image give 0
// bits.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <gimage/image.h>

#include <atomic>

namespace qzimage
{

// Resizes census to the image's width x height x 1 and fills it from plane 0,
// on the toolkit's worker threads (fewer for small images). The result does
// not depend on the number of threads or on the vector instructions of the
// processor.
void censusTransform(gimage::Image<unsigned int>& census, const gimage::Image<unsigned short>& image);
void censusTransform(gimage::Image<unsigned int>& census, const gimage::Image<unsigned char>& image);

// The same for two images on one set of workers.
void censusTransform(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned short>& image1,
                     gimage::Image<unsigned int>& census2, const gimage::Image<unsigned short>& image2);
void censusTransform(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned char>& image1,
                     gimage::Image<unsigned int>& census2, const gimage::Image<unsigned char>& image2);

// The transform of one or two images for threads that a caller has already
// started: the constructor sizes the codes, then every thread that calls
// run() computes rows until none is left and returns how many it computed;
// the codes are complete when all rows() rows are.
class CensusJob
{
  public:

    CensusJob(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned short>& image1,
              gimage::Image<unsigned int>* census2 = nullptr, const gimage::Image<unsigned short>* image2 = nullptr);
    CensusJob(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned char>& image1,
              gimage::Image<unsigned int>* census2 = nullptr, const gimage::Image<unsigned char>* image2 = nullptr);

    CensusJob(const CensusJob&) = delete;
    CensusJob& operator=(const CensusJob&) = delete;

    long run();

    long rows() const { return total; }
    long pixels() const;

  private:

    struct Plane
    {
      unsigned int* census;
      const void* image;
      long width, height;
    };

    template <class T>
    void add(gimage::Image<unsigned int>& census, const gimage::Image<T>& image);

    template <class T>
    long runRows();

    Plane planes[2];
    int count = 0;
    bool wide = false;
    long total = 0;
    std::atomic<long> next{0};
};

// The same on dense device images; enqueues the kernel and returns.
void censusTransformGPU(unsigned int* census, const unsigned short* image, int width, int height, CUstream_st* stream);

// Codes of the columns 3 ... width - 4 of row y of a dense image, where every
// neighbour lies inside (width > 6, 3 <= y <= height - 4). The vector form
// needs AVX2 and gives the same codes.
void censusInsideRowScalar(unsigned int* census, const unsigned short* image, long width, long y);
void censusInsideRowAvx2(unsigned int* census, const unsigned short* image, long width, long y);
void censusInsideRowScalar(unsigned int* census, const unsigned char* image, long width, long y);
void censusInsideRowAvx2(unsigned int* census, const unsigned char* image, long width, long y);

// Codes of the columns x0 ... x0 + 15 of row y that lie in the image, with
// neighbours outside the image as censusTransform takes them. Needs AVX2.
void censusPaddedCodesAvx2(unsigned int* census, const unsigned short* image, long width, long height, long y,
                           long x0);
void censusPaddedCodesAvx2(unsigned int* census, const unsigned char* image, long width, long height, long y,
                           long x0);

// True when the processor has AVX2.
bool hasAvx2();

}
