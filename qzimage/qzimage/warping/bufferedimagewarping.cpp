/*
 * Samples a warping once into a table of 2 x 2 source cells and weights, then resamples whole
 * images from that table. The constructor fills the table on the worker threads and uploads it
 * when a GPU is to be used; from then on the presence of the device table decides which path
 * warp() takes. On the CPU each row goes to the vector code first, and the scalar code continues
 * where that stopped. On the GPU the planes pass one after another through a scratch buffer that
 * belongs to the object and is changed even by const calls, so concurrent warps would overwrite
 * each other.
 */
#include <qzimage/warping/bufferedimagewarping.h>
#include <qzimage/census/census.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/warping/warpingpixel.h>
#include <qzimage/warping/warpingsize.h>
#include <qzimage/warping/warptablerows.h>

#include <gutil/thread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace qzimage
{

namespace
{

constexpr const char* sourcePath = "qzimage/qzimage/warping/bufferedimagewarping.cpp";

std::atomic<bool> vectorCodeAllowed{true};

// Fills the table rows it is given from the wrapped warping.
class BuildTableFct : public gutil::ParallelFunction
{
  public:

    // Keeps a reference and two raw pointers, so all three must outlive the parallel run. Per
    // target pixel, p needs room for two elements and q for four.
    BuildTableFct(const ImageWarping& w, unsigned short* p, unsigned char* q) : warping(w), xy(p), weights(q)
    { }

    // Handles rows first to last inclusive. Each row writes its own part of the table, so the
    // threads need no lock, but getSourcePixel() of the wrapped warping is called concurrently.
    void run(long first, long last, long step) override
    {
      const long width = warping.getTargetWidth();
      const long sw = warping.getSourceWidth();
      const long sh = warping.getSourceHeight();
      for (long k = first; k <= last; k += step)
      {
        for (long i = 0; i < width; i++)
        {
          float x = 0;
          float y = 0;
          warping.getSourcePixel(x, y, i, k);
          // Entries are stored row by row: with width 640, pixel (3, 2) has n = 1283, hence
          // xy[2566], xy[2567] and weights[5132] to weights[5135].
          const long n = k * width + i;
          float fx = 0;
          float fy = 0;
          // x = 10.75 is shifted to 10.25 and gives cell 10 with fraction 0.25. At the right
          // border of a source 640 wide, x = 640 is clamped to 639 and becomes cell 638 with
          // fraction 1, so the pixel to the right of the cell still exists.
          getWarpCell(xy[2 * n], fx, clampWarpPosition(x, sw), sw);
          getWarpCell(xy[2 * n + 1], fy, clampWarpPosition(y, sh), sh);
          // Fractions 0.25 and 0.5 give the weights 48, 16, 48 and 16.
          getWarpWeights(weights + 4 * n, fx, fy);
        }
      }
    }

  private:

    const ImageWarping& warping;
    unsigned short* xy;
    unsigned char* weights;
};

// The unnamed pointer just selects the overload by pixel type. Narrowing loses nothing, as the
// weights sum to 128: (128 * 255 + 64) >> 7 is 255.
inline unsigned char storeTable(unsigned int v, unsigned char*)
{
  return static_cast<unsigned char>(v);
}

inline unsigned short storeTable(unsigned int v, unsigned short*)
{
  return static_cast<unsigned short>(v);
}

inline float storeTable(float v, float*)
{
  return v;
}

// Type in which the weighted sum is formed; it also picks the integer or float overload of
// warpTableValue(). For 16-bit pixels the largest sum is 128 * 65535 + 64, which fits 32 bits.
template <class T>
struct TableSum
{
  typedef unsigned int type;
};

template <>
struct TableSum<float>
{
  typedef float type;
};

// Leading pixels of a row of count planes done by the vector code: integer
// pixels only, and only planes whose byte offsets fit the 32-bit gather
// indices.
template <class T>
long vectorRows(T* const* rows, const T* const* planes, int count, const unsigned short* xy,
                const unsigned char* weights, long width, long sourceWidth, long sourceHeight)
{
  // A 16-bit plane of 32768 x 32768 pixels takes 2147483648 bytes, one more than the limit value,
  // so 0 is returned and the scalar code does the whole row.
  const long bytes = sourceWidth * sourceHeight * static_cast<long>(sizeof(T));
  return bytes < 0x7fffffffl ? warpTableRowsAvx2(rows, planes, count, xy, weights, width, sourceWidth) : 0;
}

// Being no template, this overload is preferred for float planes and leaves them entirely to the
// scalar code.
long vectorRows(float* const*, const float* const*, int, const unsigned short*, const unsigned char*, long, long,
                long)
{
  return 0;
}

// Warps the target rows it is given through the table.
template <class T>
class BufferedWarpFct : public gutil::ParallelFunction
{
  public:

    BufferedWarpFct(const BufferedImageWarping& w, gimage::Image<T>& t, const gimage::Image<T>& s) :
      warping(w), target(t), source(s)
    { }

    void run(long first, long last, long step) override
    {
      // Read once per call, so that all rows of this call use the same code even if the switch
      // changes meanwhile.
      const bool vector = useWarpingVectorCode();
      // Up to four planes at a time inside each row: the row of the table
      // is read from memory once for them.
      for (long k = first; k <= last; k += step)
      {
        // A depth of 6 is handled as one group of four planes and one of two.
        for (int d = 0; d < source.getDepth(); d += group)
        {
          const int count = std::min(group, source.getDepth() - d);
          T* rows[group];
          const T* planes[group];
          for (int j = 0; j < count; j++)
          {
            rows[j] = target[d + j][k];
            // Just the start of the plane is passed on; rows are reached by adding multiples of
            // the source width, which requires planes without gaps between rows.
            planes[j] = source[d + j][0];
          }
          // Number of leading pixels already written in every plane of the group; warpRow() starts
          // at that column, and 0 means it does the full row.
          const long done = vector ? vectorRows(rows, planes, count, warping.getXY(0, k), warping.getWeights(0, k),
                                                target.getWidth(), source.getWidth(), source.getHeight())
                                   : 0;
          for (int j = 0; j < count; j++)
          {
            warpRow(rows[j], planes[j], k, done);
          }
        }
      }
    }

  private:

    static constexpr int group = 4;

    // The pixels of target row k from column i on, in the scalar code.
    void warpRow(T* row, const T* plane, long k, long i) const
    {
      typedef typename TableSum<T>::type S;
      const long width = target.getWidth();
      const long sw = source.getWidth();
      const unsigned short* p = warping.getXY(i, k);
      const unsigned char* w = warping.getWeights(i, k);
      for (; i < width; i++, p += 2, w += 4)
      {
        // There is no bounds check here. The table keeps x0 and y0 at most at size - 2, and
        // warpTable() has verified that the source has the size the table was built for, so r1[1]
        // is still inside the plane.
        const T* r0 = plane + p[1] * sw + p[0];
        const T* r1 = r0 + sw;
        // Weights 48, 16, 48, 16 on pixels 10, 20, 30, 40 sum to 2880; adding 64 and shifting by 7
        // gives 23 for the exact 22.5.
        row[i] = storeTable(warpTableValue(w, static_cast<S>(r0[0]), static_cast<S>(r0[1]), static_cast<S>(r1[0]),
                                           static_cast<S>(r1[1])),
                            static_cast<T*>(nullptr));
      }
    }

    const BufferedImageWarping& warping;
    gimage::Image<T>& target;
    const gimage::Image<T>& source;
};

}

// Applies to the whole process, not to one warping object.
void setWarpingVectorCodeAllowed(bool allowed)
{
  vectorCodeAllowed.store(allowed);
}

bool useWarpingVectorCode()
{
  // The processor is queried on the first call and the answer kept; initialization of a local
  // static is thread-safe.
  static const bool avx2 = hasAvx2();
  // Relaxed order is enough, since no other data is published through the flag.
  return avx2 && vectorCodeAllowed.load(std::memory_order_relaxed);
}

bool isWarpingForcedToCPU(const char* value)
{
  return value != nullptr && std::strcmp(value, "1") == 0;
}

BufferedImageWarping::BufferedImageWarping(const ImageWarping& warping) :
  sourceWidth(warping.getSourceWidth()),
  sourceHeight(warping.getSourceHeight()),
  targetWidth(warping.getTargetWidth()),
  targetHeight(warping.getTargetHeight())
{
  // Must come before the tables are sized: the cell computation needs at least two source pixels
  // per axis and positions that fit 16 bits.
  checkWarpTableSizes(sourceWidth, sourceHeight, targetWidth, targetHeight);

  const long n = targetWidth * targetHeight;
  xy.resize(2 * n);
  weights.resize(4 * n);
  BuildTableFct build(warping, xy.data(), weights.data());
  // The upload below reads the tables, so all rows have to be finished when this returns. A target
  // height of 0 gives the empty range 0 to -1.
  gutil::Thread::runParallel(build, 0, targetHeight - 1);

  // Read at construction, so changing the variable later does not move an existing object to the
  // other path.
  const bool forced = isWarpingForcedToCPU(std::getenv("QZ_WARPING_FORCE_CPU"));
  if (!checkGPU() || forced)
  {
    return;
  }

  // Unique pointers release whatever was created if a step fails.
  const std::size_t tableBytes = std::max<std::size_t>(1, 4 * static_cast<std::size_t>(n));
  // Enough for one 8-bit source and target plane; wider pixels make warpOnGPU() enlarge it. The
  // minimum of 1 avoids a request for zero bytes with an empty target.
  const std::size_t imageBytes = std::max<std::size_t>(1, n + sourceWidth * sourceHeight);
  // Created before the buffers, so that it is destroyed after them if a later step throws.
  std::unique_ptr<GpuStream> s(new GpuStream(-1));
  std::unique_ptr<DeviceBuffer> dxy(new DeviceBuffer(tableBytes, sourcePath));
  std::unique_ptr<DeviceBuffer> dweights(new DeviceBuffer(tableBytes, sourcePath));
  std::unique_ptr<DeviceBuffer> dimages(new DeviceBuffer(imageBytes, sourcePath));
  copyToDevice(dxy->get(), xy.data(), 4 * n, s->get());
  copyToDevice(dweights->get(), weights.data(), 4 * n, s->get());
  synchronizeStream(s->get());
  checkGPUError(sourcePath, __LINE__);

  stream = std::move(s);
  deviceXY = std::move(dxy);
  deviceWeights = std::move(dweights);
  deviceImages = std::move(dimages);
}

BufferedImageWarping::~BufferedImageWarping() = default;

void BufferedImageWarping::getSourcePixel(float& x, float& y, long i, long k) const
{
  const unsigned short* p = getXY(i, k);
  const unsigned char* w = getWeights(i, k);
  // Weights 1 and 3 belong to the right column, so their share of 128 is the fraction in x: 10
  // with weights 48, 16, 48, 16 gives 10.25. For y the lower row, weights 2 and 3, counts in the
  // same way.
  x = static_cast<float>(p[0]) + static_cast<float>(w[1] + w[3]) / 128.0f;
  y = static_cast<float>(p[1]) + static_cast<float>(w[2] + w[3]) / 128.0f;
}

template <class T>
void BufferedImageWarping::warpTable(gimage::Image<T>& target, const gimage::Image<T>& source,
                                     const gutil::WorkerGrant* grant) const
{
  // The GPU path makes no use of the worker grant.
  if (usesGPU())
  {
    warpOnGPU(target, source);
    return;
  }

  // Checked before setSize(), so a rejected source leaves the target as it was.
  checkWarpSource("BufferedImageWarping::warp()", source.getWidth(), source.getHeight(), sourceWidth, sourceHeight);
  target.setSize(targetWidth, targetHeight, source.getDepth());
  BufferedWarpFct<T> fct(*this, target, source);
  gutil::Thread::runParallel(fct, 0, targetHeight - 1, grant);
}

template <class T>
void BufferedImageWarping::warpOnGPU(gimage::Image<T>& target, const gimage::Image<T>& source) const
{
  checkWarpSource("warpGPU()", source.getWidth(), source.getHeight(), sourceWidth, sourceHeight);

  const std::size_t sourceCount = static_cast<std::size_t>(sourceWidth) * sourceHeight;
  const std::size_t targetCount = static_cast<std::size_t>(targetWidth) * targetHeight;
  const std::size_t need = (sourceCount + targetCount) * sizeof(T);
  if (deviceImages == nullptr)
  {
    deviceImages.reset(new DeviceBuffer());
  }
  // With source and target of 640 x 480, 8-bit planes need 614400 bytes and float planes 2457600.
  // Old contents need not survive, as each plane is uploaded anew.
  if (deviceImages->size() < need)
  {
    deviceImages->allocate(need, sourcePath);
  }

  target.setSize(targetWidth, targetHeight, source.getDepth());
  // An empty target has no first pixel whose address could be taken below.
  if (targetCount == 0)
  {
    return;
  }

  T* deviceSource = deviceImages->as<T>();
  T* deviceTarget = deviceSource + sourceCount;
  for (int d = 0; d < source.getDepth(); d++)
  {
    // Upload, kernel and download are put on the same stream in this order, which lets all planes
    // share one scratch buffer.
    copyToDevice(deviceSource, &source[d][0][0], sourceCount * sizeof(T), stream->get());
    warpImageGPU(deviceTarget, deviceXY->as<unsigned short>(), deviceWeights->as<unsigned char>(),
                 static_cast<int>(targetWidth), static_cast<int>(targetHeight), deviceSource,
                 static_cast<int>(sourceWidth), static_cast<int>(sourceHeight), stream->get());
    copyToHost(&target[d][0][0], deviceTarget, targetCount * sizeof(T), stream->get());
  }
  // Errors are looked at once after all planes; by then the target has been resized and may be
  // partly written.
  checkGPUError(sourcePath, __LINE__);
}

void BufferedImageWarping::warp(gimage::Image<unsigned char>& target, const gimage::Image<unsigned char>& source,
                                const gutil::WorkerGrant* grant) const
{
  warpTable(target, source, grant);
}

void BufferedImageWarping::warp(gimage::Image<unsigned short>& target, const gimage::Image<unsigned short>& source,
                                const gutil::WorkerGrant* grant) const
{
  warpTable(target, source, grant);
}

void BufferedImageWarping::warp(gimage::Image<float>& target, const gimage::Image<float>& source,
                                const gutil::WorkerGrant* grant) const
{
  warpTable(target, source, grant);
}

}
