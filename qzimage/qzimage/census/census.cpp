#include <qzimage/census/census.h>
#include <qzimage/census/censuspixel.h>
#include <qzimage/gpu/gpu.h>

#include <gutil/thread.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qzimage
{

namespace
{

template <class T>
using InsideRow = void (*)(unsigned int*, const T*, long, long);

template <class T>
InsideRow<T> selectInsideRow()
{
  const InsideRow<T> vector = censusInsideRowAvx2;
  const InsideRow<T> plain = censusInsideRowScalar;
  return hasAvx2() ? vector : plain;
}

// Codes of the columns x0 ... x1 of row y with bounds tests.
template <class T>
void borderCodes(unsigned int* census, const T* image, long width, long height, long y, long x0, long x1)
{
  for (long x = x0; x <= x1; x++)
  {
    const T* p = image + y * width + x;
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

// The rows of one or two images, dealt to the workers as they become free:
// the columns 3 ... w - 4 of the rows whose neighbours there all lie inside
// the image by the row function, everything else with bounds tests.
template <class T>
class CensusRows : public gutil::ParallelFunction
{
  public:

    struct Plane
    {
      unsigned int* census;
      const T* image;
      long width, height;
    };

    CensusRows(const Plane* p, int n) : planes(p), count(n)
    {
      for (int i = 0; i < count; i++)
      {
        total += planes[i].height;
      }
    }

    long rows() const { return total; }

    void run(long, long, long) override
    {
      const InsideRow<T> inside = selectInsideRow<T>();
      const bool avx2 = hasAvx2();
      for (long r = next.fetch_add(1); r < total; r = next.fetch_add(1))
      {
        const Plane* p = planes;
        long y = r;
        while (y >= p->height)
        {
          y -= p->height;
          p++;
        }
        const long w = p->width;
        const long h = p->height;
        const bool insideRow = w > 6 && h >= 7 && y >= 3 && y <= h - 4;
        if (avx2 && w >= 16)
        {
          // Border pixels 16 at a time from a copy of their neighbourhood.
          if (insideRow)
          {
            inside(p->census, p->image, w, y);
            censusPaddedCodesAvx2(p->census, p->image, w, h, y, 0);
            censusPaddedCodesAvx2(p->census, p->image, w, h, y, w - 16);
          }
          else
          {
            for (long x0 = 0; x0 < w; x0 += 16)
            {
              censusPaddedCodesAvx2(p->census, p->image, w, h, y, std::min(x0, w - 16));
            }
          }
        }
        else if (insideRow)
        {
          inside(p->census, p->image, w, y);
          borderCodes(p->census, p->image, w, h, y, 0, 2);
          borderCodes(p->census, p->image, w, h, y, w - 3, w - 1);
        }
        else
        {
          borderCodes(p->census, p->image, w, h, y, 0, w - 1);
        }
      }
    }

  private:

    const Plane* planes;
    int count;
    long total = 0;
    std::atomic<long> next{0};
};

// Census codes of the images with pixels, all on one set of workers.
// Waking a worker for one call costs about as much as the codes of 5 000
// pixels, so about sqrt(pixels / 5 000) workers take least time.
template <class T>
void transformPlanes(typename CensusRows<T>::Plane* planes, int n)
{
  CensusRows<T> rows(planes, n);
  long pixels = 0;
  for (int i = 0; i < n; i++)
  {
    pixels += planes[i].width * planes[i].height;
  }
  const long workers = std::max(1l, static_cast<long>(std::sqrt(static_cast<double>(pixels) / 5000.0)));
  if (rows.rows() > 0)
  {
    gutil::Thread::runParallel(rows, 0, std::min(rows.rows(), workers) - 1);
  }
}

template <class T>
void sizeCensus(gimage::Image<unsigned int>& census, const gimage::Image<T>& image,
                typename CensusRows<T>::Plane* planes, int& n)
{
  const long width = image.getWidth();
  const long height = image.getHeight();
  census.setSize(width, height, 1);
  if (width > 0 && height > 0)
  {
    planes[n++] = typename CensusRows<T>::Plane{&census[0][0][0], &image[0][0][0], width, height};
  }
}

template <class T>
void transformOne(gimage::Image<unsigned int>& census, const gimage::Image<T>& image)
{
  typename CensusRows<T>::Plane planes[1];
  int n = 0;
  sizeCensus(census, image, planes, n);
  transformPlanes<T>(planes, n);
}

template <class T>
void transformTwo(gimage::Image<unsigned int>& census1, const gimage::Image<T>& image1,
                  gimage::Image<unsigned int>& census2, const gimage::Image<T>& image2)
{
  typename CensusRows<T>::Plane planes[2];
  int n = 0;
  sizeCensus(census1, image1, planes, n);
  sizeCensus(census2, image2, planes, n);
  transformPlanes<T>(planes, n);
}

template <class T>
void insideRowScalar(unsigned int* census, const T* image, long width, long y)
{
  for (long x = 3; x <= width - 4; x++)
  {
    const T* p = image + y * width + x;
    census[y * width + x] =
      censusCode([p, width](int dx, int dy) { return static_cast<unsigned int>(p[dy * width + dx]); }, p[0]);
  }
}

}

bool hasAvx2()
{
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

void censusInsideRowScalar(unsigned int* census, const unsigned short* image, long width, long y)
{
  insideRowScalar(census, image, width, y);
}

void censusInsideRowScalar(unsigned int* census, const unsigned char* image, long width, long y)
{
  insideRowScalar(census, image, width, y);
}

void censusTransform(gimage::Image<unsigned int>& census, const gimage::Image<unsigned short>& image)
{
  transformOne(census, image);
}

void censusTransform(gimage::Image<unsigned int>& census, const gimage::Image<unsigned char>& image)
{
  transformOne(census, image);
}

void censusTransform(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned short>& image1,
                     gimage::Image<unsigned int>& census2, const gimage::Image<unsigned short>& image2)
{
  transformTwo(census1, image1, census2, image2);
}

void censusTransform(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned char>& image1,
                     gimage::Image<unsigned int>& census2, const gimage::Image<unsigned char>& image2)
{
  transformTwo(census1, image1, census2, image2);
}

#ifndef QZ_WITH_CUDA

void censusTransformGPU(unsigned int*, const unsigned short*, int, int, CUstream_st*)
{
  throwNoGPU();
}

#endif

}
