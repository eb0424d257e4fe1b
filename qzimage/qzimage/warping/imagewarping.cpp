/*
 * Resamples images straight from a mapping, without a table. Each warp() overload forwards to one
 * template that checks the source, resizes the target and spreads its rows over the worker
 * threads. For every target pixel the virtual getSourcePixel() is asked for a position, which is
 * clamped and turned into four float weights applied to all planes. The mapping is thus evaluated
 * again on each call, and its cost counts per frame.
 */
#include <qzimage/warping/imagewarping.h>
#include <qzimage/warping/warpingsize.h>

#include <gutil/thread.h>

namespace qzimage
{

namespace
{

// Going through int cuts off the fraction, so 22.5 is stored as 22. The pointer argument just
// selects the overload.
inline unsigned char storeWarped(float v, unsigned char*)
{
  return static_cast<unsigned char>(static_cast<int>(v));
}

inline unsigned short storeWarped(float v, unsigned short*)
{
  return static_cast<unsigned short>(static_cast<int>(v));
}

inline float storeWarped(float v, float*)
{
  return v;
}

// Shifted and clamped position along one axis of the generic warp: pixel
// centres at integers, at most size - 1.001 so that the next pixel exists.
inline float genericPosition(float p, long size)
{
  float v = p - 0.5f;
  // Written as a negated comparison so that NaN, for which every comparison is false, also ends up
  // at 0.
  if (!(v > 0.0f))
  {
    v = 0.0f;
  }
  // For size 640, p = 640 gives 639.5, which becomes 638.999; the cell is then 638 and its right
  // neighbour 639, the last pixel.
  if (v >= static_cast<float>(size) - 1.0f)
  {
    v = static_cast<float>(size) - 1.001f;
  }
  return v;
}

// Evaluates the mapping for every target pixel of the rows it is given.
template <class T>
class WarpFct : public gutil::ParallelFunction
{
  public:

    WarpFct(const ImageWarping& w, gimage::Image<T>& t, const gimage::Image<T>& s) : warping(w), target(t), source(s)
    { }

    void run(long first, long last, long step) override
    {
      const long width = target.getWidth();
      const long sw = source.getWidth();
      const long sh = source.getHeight();
      const int depth = source.getDepth();

      for (long k = first; k <= last; k += step)
      {
        for (long i = 0; i < width; i++)
        {
          float x = 0;
          float y = 0;
          // Called once per target pixel, outside the loop over planes, and from several threads
          // at once.
          warping.getSourcePixel(x, y, i, k);
          x = genericPosition(x, sw);
          y = genericPosition(y, sh);
          const long x0 = static_cast<long>(x);
          const long y0 = static_cast<long>(y);
          // The fractions are scaled by 4, so the four weights sum to 16 and the factor 0.0625
          // below undoes this. Fractions 0.25 and 0.5 give a = 1, b = 2 and weights 6, 2, 6, 2;
          // pixels 10, 20, 30, 40 then yield 360 / 16 = 22.5.
          const float a = 4.0f * (x - static_cast<float>(x0));
          const float b = 4.0f * (y - static_cast<float>(y0));
          const float w00 = (4.0f - a) * (4.0f - b);
          const float w10 = a * (4.0f - b);
          const float w01 = (4.0f - a) * b;
          const float w11 = a * b;

          for (int d = 0; d < depth; d++)
          {
            const T* r0 = source[d][y0] + x0;
            const T* r1 = source[d][y0 + 1] + x0;
            const float v = ((static_cast<float>(r0[0]) * w00 + static_cast<float>(r0[1]) * w10) +
                             static_cast<float>(r1[0]) * w01) +
                            static_cast<float>(r1[1]) * w11;
            target[d][k][i] = storeWarped(v * 0.0625f, static_cast<T*>(nullptr));
          }
        }
      }
    }

  private:

    const ImageWarping& warping;
    gimage::Image<T>& target;
    const gimage::Image<T>& source;
};

template <class T>
void warpGeneric(const ImageWarping& warping, gimage::Image<T>& target, const gimage::Image<T>& source,
                 const gutil::WorkerGrant* grant)
{
  // Comes before setSize(), so an exception leaves the target unchanged.
  checkWarpSource("ImageWarping::warp()", source.getWidth(), source.getHeight(), warping.getSourceWidth(),
                  warping.getSourceHeight());
  target.setSize(warping.getTargetWidth(), warping.getTargetHeight(), source.getDepth());

  WarpFct<T> fct(warping, target, source);
  gutil::Thread::runParallel(fct, 0, target.getHeight() - 1, grant);
}

}

ImageWarping::~ImageWarping() = default;

// Passing *this keeps the call virtual: a derived class that supplies just the mapping and the
// sizes gets its images warped here.
void ImageWarping::warp(gimage::Image<unsigned char>& target, const gimage::Image<unsigned char>& source,
                        const gutil::WorkerGrant* grant) const
{
  warpGeneric(*this, target, source, grant);
}

void ImageWarping::warp(gimage::Image<unsigned short>& target, const gimage::Image<unsigned short>& source,
                        const gutil::WorkerGrant* grant) const
{
  warpGeneric(*this, target, source, grant);
}

void ImageWarping::warp(gimage::Image<float>& target, const gimage::Image<float>& source,
                        const gutil::WorkerGrant* grant) const
{
  warpGeneric(*this, target, source, grant);
}

}
