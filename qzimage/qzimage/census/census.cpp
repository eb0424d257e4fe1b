/*
 * Turns one or two grey images into 32-bit census codes, row by row on several threads. Each
 * censusTransform overload builds a CensusJob, which sizes the outputs and lists the images as
 * planes, and passes it to runJob, where the workers call CensusJob::run. The workers draw row
 * numbers from one atomic counter, so no two of them write the same code. Pixels whose whole
 * neighbourhood lies inside the image take a row function without bounds tests; the others take a
 * padded copy or borderCodes.
 */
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
  // The pointer type picks the 8- or 16-bit overload.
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
        // The range test comes before the read. Without the test on u, column -1 would silently
        // read the end of the previous row. No centre exceeds 65535, so an outside neighbour
        // leaves its bit 0.
        return u >= 0 && u < w && v >= 0 && v < h ? p[dy * w + dx] : 65535u;
      },
      p[0]);
  }
}

// Every worker runs the rows of the job.
class RunJob : public gutil::ParallelFunction
{
  public:

    explicit RunJob(CensusJob& j) : job(j)
    { }

    // The index range is ignored: rows come from the job's counter, so a faster thread simply
    // takes more of them.
    void run(long, long, long) override
    {
      job.run();
    }

  private:

    CensusJob& job;
};

// Waking a worker for one call costs about as much as the codes of 5 000
// pixels, so about sqrt(pixels / 5 000) workers take least time.
void runJob(CensusJob& job)
{
  // For 640 x 480 pixels, 307200 / 5000 = 61.44 with root 7.8, so 7 workers; small images get 1.
  const long workers = std::max(1l, static_cast<long>(std::sqrt(static_cast<double>(job.pixels()) / 5000.0)));
  if (job.rows() > 0)
  {
    RunJob run(job);
    gutil::Thread::runParallel(run, 0, std::min(job.rows(), workers) - 1);
  }
}

template <class T>
void insideRowScalar(unsigned int* census, const T* image, long width, long y)
{
  // Neighbours reach three columns to each side, so a width of 7 leaves only column 3.
  for (long x = 3; x <= width - 4; x++)
  {
    const T* p = image + y * width + x;
    census[y * width + x] =
      censusCode([p, width](int dx, int dy) { return static_cast<unsigned int>(p[dy * width + dx]); }, p[0]);
  }
}

}

// An empty image still resizes its census but adds no plane, as it has no first pixel to point to.
// The plane borrows both buffers, so the images must outlive the job and keep their size.
template <class T>
void CensusJob::add(gimage::Image<unsigned int>& census, const gimage::Image<T>& image)
{
  const long width = image.getWidth();
  const long height = image.getHeight();
  census.setSize(width, height, 1);
  if (width > 0 && height > 0)
  {
    planes[count++] = Plane{&census[0][0][0], &image[0][0][0], width, height};
    total += height;
  }
}

// The second pair counts only when both pointers are set. The flag wide records the pixel type,
// which the void pointer in Plane loses.
CensusJob::CensusJob(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned short>& image1,
                     gimage::Image<unsigned int>* census2, const gimage::Image<unsigned short>* image2)
  : wide(true)
{
  add(census1, image1);
  if (census2 != nullptr && image2 != nullptr)
  {
    add(*census2, *image2);
  }
}

CensusJob::CensusJob(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned char>& image1,
                     gimage::Image<unsigned int>* census2, const gimage::Image<unsigned char>* image2)
{
  add(census1, image1);
  if (census2 != nullptr && image2 != nullptr)
  {
    add(*census2, *image2);
  }
}

long CensusJob::pixels() const
{
  long n = 0;
  for (int i = 0; i < count; i++)
  {
    n += planes[i].width * planes[i].height;
  }
  return n;
}

long CensusJob::run()
{
  return wide ? runRows<unsigned short>() : runRows<unsigned char>();
}

// The rows of the images, dealt to the threads as they come: the columns 3
// ... w - 4 of the rows whose neighbours there all lie inside the image by
// the row function, everything else with bounds tests.
template <class T>
long CensusJob::runRows()
{
  const InsideRow<T> inside = selectInsideRow<T>();
  const bool avx2 = hasAvx2();
  long done = 0;
  // The counter is never reset, so a job runs once; later calls of run() return 0.
  for (long r = next.fetch_add(1); r < total; r = next.fetch_add(1), done++)
  {
    const Plane* p = planes;
    long y = r;
    // Row numbers run on through both planes: with two heights of 480, r = 500 is row 20 of the
    // second. Since r < total, the search ends within the filled planes.
    while (y >= p->height)
    {
      y -= p->height;
      p++;
    }
    const long w = p->width;
    const long h = p->height;
    const T* image = static_cast<const T*>(p->image);
    const bool insideRow = w > 6 && h >= 7 && y >= 3 && y <= h - 4;
    // Below 16 columns, w - 16 would be negative.
    if (avx2 && w >= 16)
    {
      // Border pixels 16 at a time from a copy of their neighbourhood.
      if (insideRow)
      {
        inside(p->census, image, w, y);
        censusPaddedCodesAvx2(p->census, image, w, h, y, 0);
        // These blocks overlap the inside columns and rewrite them with equal codes.
        censusPaddedCodesAvx2(p->census, image, w, h, y, w - 16);
      }
      else
      {
        for (long x0 = 0; x0 < w; x0 += 16)
        {
          // The last block moves back to end at the row's end: w = 40 gives starts 0, 16 and 24.
          censusPaddedCodesAvx2(p->census, image, w, h, y, std::min(x0, w - 16));
        }
      }
    }
    else if (insideRow)
    {
      inside(p->census, image, w, y);
      borderCodes(p->census, image, w, h, y, 0, 2);
      borderCodes(p->census, image, w, h, y, w - 3, w - 1);
    }
    else
    {
      borderCodes(p->census, image, w, h, y, 0, w - 1);
    }
  }
  return done;
}

bool hasAvx2()
{
  // Initialised once, even when several workers get here first together.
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
  CensusJob job(census, image);
  runJob(job);
}

void censusTransform(gimage::Image<unsigned int>& census, const gimage::Image<unsigned char>& image)
{
  CensusJob job(census, image);
  runJob(job);
}

void censusTransform(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned short>& image1,
                     gimage::Image<unsigned int>& census2, const gimage::Image<unsigned short>& image2)
{
  // Both images share one row counter, so no worker idles at the end of the first while the second
  // has rows left.
  CensusJob job(census1, image1, &census2, &image2);
  runJob(job);
}

void censusTransform(gimage::Image<unsigned int>& census1, const gimage::Image<unsigned char>& image1,
                     gimage::Image<unsigned int>& census2, const gimage::Image<unsigned char>& image2)
{
  CensusJob job(census1, image1, &census2, &image2);
  runJob(job);
}

#ifndef QZ_WITH_CUDA

void censusTransformGPU(unsigned int*, const unsigned short*, int, int, CUstream_st*)
{
  throwNoGPU();
}

#endif

}
