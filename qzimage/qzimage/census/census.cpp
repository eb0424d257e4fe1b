#include <qzimage/census/census.h>
#include <qzimage/census/censuspixel.h>
#include <qzimage/gpu/gpu.h>

#include <gutil/thread.h>

namespace qzimage
{

namespace
{

typedef void (*InsideRow)(unsigned int*, const unsigned short*, long, long);

InsideRow selectInsideRow()
{
  return hasAvx2() ? censusInsideRowAvx2 : censusInsideRowScalar;
}

// Rows whose columns 3 ... w - 4 have all neighbours inside the image.
class CensusTransformFixedInside : public gutil::ParallelFunction
{
  public:

    CensusTransformFixedInside(unsigned int* c, const unsigned short* i, long w) : census(c), image(i), width(w)
    { }

    void run(long first, long last, long step) override
    {
      if (width <= 6)
      {
        return;
      }
      const InsideRow row = selectInsideRow();
      for (long y = first; y <= last; y += step)
      {
        row(census, image, width, y);
      }
    }

  private:

    unsigned int* census;
    const unsigned short* image;
    long width;
};

// The three-pixel frame that the inside rows leave, with bounds tests.
class CensusTransformFixedBorder : public gutil::ParallelFunction
{
  public:

    CensusTransformFixedBorder(unsigned int* c, const unsigned short* i, long w, long h) :
      census(c), image(i), width(w), height(h)
    { }

    void run(long first, long last, long step) override
    {
      for (long y = first; y <= last; y += step)
      {
        if (y < 3 || y >= height - 3 || width <= 6)
        {
          codes(y, 0, width - 1);
        }
        else
        {
          codes(y, 0, 2);
          codes(y, width - 3, width - 1);
        }
      }
    }

  private:

    void codes(long y, long x0, long x1) const
    {
      for (long x = x0; x <= x1; x++)
      {
        const unsigned short* p = image + y * width + x;
        const long w = width;
        const long h = height;
        census[y * width + x] = censusCode(
          [p, x, y, w, h](int dx, int dy) -> unsigned int {
            const long u = x + dx;
            const long v = y + dy;
            return u >= 0 && u < w && v >= 0 && v < h ? p[dy * w + dx] : 65535u;
          },
          p[0]);
      }
    }

    unsigned int* census;
    const unsigned short* image;
    long width;
    long height;
};

}

bool hasAvx2()
{
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

void censusInsideRowScalar(unsigned int* census, const unsigned short* image, long width, long y)
{
  for (long x = 3; x <= width - 4; x++)
  {
    const unsigned short* p = image + y * width + x;
    census[y * width + x] =
      censusCode([p, width](int dx, int dy) { return static_cast<unsigned int>(p[dy * width + dx]); }, p[0]);
  }
}

void censusTransform(gimage::Image<unsigned int>& census, const gimage::Image<unsigned short>& image)
{
  const long width = image.getWidth();
  const long height = image.getHeight();
  census.setSize(width, height, 1);
  if (width <= 0 || height <= 0)
  {
    return;
  }

  unsigned int* c = &census[0][0][0];
  const unsigned short* p = &image[0][0][0];

  if (width > 6 && height >= 7)
  {
    CensusTransformFixedInside inside(c, p, width);
    gutil::Thread::runParallel(inside, 3, height - 4);
  }

  CensusTransformFixedBorder border(c, p, width, height);
  gutil::Thread::runParallel(border, 0, height - 1);
}

#ifndef QZ_WITH_CUDA

void censusTransformGPU(unsigned int*, const unsigned short*, int, int, CUstream_st*)
{
  throwNoGPU();
}

#endif

}
