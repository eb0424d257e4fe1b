/*
 * Turns an image into chains of sub-pixel edge points. The input is reduced to one grey plane,
 * smoothed and converted to a two-plane float image of gradient strength and orientation, from
 * which a second image marks the local maxima across the edge. detectOnGPU and detectOnCPU are two
 * ways to these images, and both end in traceEdges on the host, which starts chains above the high
 * threshold and extends them above the low one. The high threshold is passed by reference through
 * these calls, so an automatic value found in traceEdges gets back to detectImage.
 */
#include <qzimage/edges/cannydetector.h>
#include <qzimage/edges/cannypixel.h>
#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/filters/gauss.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/gpu/gpustream.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>

namespace qzimage
{

namespace
{

constexpr const char* sourcePath = "qzimage/qzimage/edges/cannydetector.cpp";

// One plane of the input, or its grey conversion.
template <class T>
void makeGrey(gimage::Image<T>& grey, const gimage::Image<T>& image)
{
  if (image.getDepth() == 1)
  {
    grey = image;
  }
  else if (image.getDepth() >= 3)
  {
    gimage::convertToGrey(grey, image);
  }
  else
  {
    // Depth 2 ends here, and so does a depth of 0.
    throw gutil::InvalidArgumentException("CannyDetector::detect(): Images need one plane or at least three (got " +
                                          std::to_string(image.getDepth()) + ")");
  }
}

// Gives the outermost pixels the largest float as strength. An interior pixel whose neighbour
// across the edge lies on the border then fails the comparison in isCannyMaximum, so it is never
// marked, and addEdgePoint never fits a parabola through a border value.
void setBorder(gimage::Image<float>& so)
{
  const long w = so.getWidth();
  const long h = so.getHeight();
  for (long y = 0; y < h; y++)
  {
    for (long x = 0; x < w; x++)
    {
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
      {
        so[0][y][x] = cannyBorderStrength;
        so[1][y][x] = 0.0f;
      }
    }
  }
}

}

// Gradient of the rows of the interior, in double precision.
template <class T>
class CalcStrengthOrientation : public gutil::ParallelFunction
{
  public:

    CalcStrengthOrientation(gimage::Image<float>& s, const gimage::Image<T>& g) : so(&s), grey(&g)
    { }

    void run(long start, long end, long step) override
    {
      const long w = grey->getWidth();
      if (w < 3)
      {
        return;
      }
      for (long y = start; y <= end; y += step)
      {
        const T* up = (*grey)[0][y - 1];
        const T* row = (*grey)[0][y];
        const T* down = (*grey)[0][y + 1];
        for (long x = 1; x < w - 1; x++)
        {
          // The differences are not divided by two: a ramp of 10 grey levels per pixel has
          // strength 20, and the thresholds are on that scale. Both are taken as lower coordinate
          // minus higher, so the sign cancels in the ratio gy / gx that gives the orientation.
          const double gx = static_cast<double>(row[x - 1]) - static_cast<double>(row[x + 1]);
          const double gy = static_cast<double>(up[x]) - static_cast<double>(down[x]);
          (*so)[0][y][x] = static_cast<float>(std::sqrt(gx * gx + gy * gy));
          (*so)[1][y][x] = getCannyOrientation(gx, gy);
        }
      }
    }

  private:

    gimage::Image<float>* so;
    const gimage::Image<T>* grey;
};

// Local maxima of the rows of the interior.
class CalcNonMaxSuppression : public gutil::ParallelFunction
{
  public:

    CalcNonMaxSuppression(gimage::Image<unsigned char>& m, const gimage::Image<float>& s) : maxima(&m), so(&s)
    { }

    void run(long start, long end, long step) override
    {
      const long w = so->getWidth();
      for (long y = start; y <= end; y += step)
      {
        // The lambda reads up to one pixel away in both directions, so x stays within 1 ... w - 2
        // and the caller must pass rows within 1 ... h - 2.
        for (long x = 1; x < w - 1; x++)
        {
          const gimage::Image<float>& s = *so;
          const bool m = isCannyMaximum(s[0][y][x], s[1][y][x],
                                        [&s, x, y](int dx, int dy) { return s[0][y + dy][x + dx]; });
          (*maxima)[0][y][x] = m ? 1 : 0;
        }
      }
    }

  private:

    gimage::Image<unsigned char>* maxima;
    const gimage::Image<float>* so;
};

namespace
{

// Appends (or inserts at the front) the sub-pixel point of (x, y): the vertex
// of the parabola through the strengths across the edge.
void addEdgePoint(std::vector<EdgePoint>& chain, const gimage::Image<float>& so, long x, long y, bool atEnd)
{
  const float s = so[0][y][x];
  const float o = so[1][y][x];
  // These must be the same two neighbours that the suppression compared. A maximum is strictly
  // greater than one and at least equal to the other, which makes l below negative and keeps both
  // divisions defined.
  const CannyNeighbours n = getCannyNeighbours(getCannySector(o));
  const float a = so[0][y + n.ay][x + n.ax];
  const float b = so[0][y + n.by][x + n.bx];
  const float l = a - 2.0f * s + b;
  // Offset of the vertex in steps from a to b, within -0.5 ... 0.5. With a = 6, s = 10, b = 8, l
  // is -6 and t is -2 / -12 = 0.167, towards the stronger neighbour b; the strength becomes 10 + 4
  // / 48 = 10.083.
  const float t = (a - b) / (2.0f * l);

  EdgePoint p;
  // In a diagonal sector dx and dy are both non-zero, so t moves both coordinates. For x = 7, dx =
  // 1 and t = 0.167 the result is 7.667.
  p.x = static_cast<float>(x + 0.5 + static_cast<double>(t) * n.dx);
  p.y = static_cast<float>(y + 0.5 + static_cast<double>(t) * n.dy);
  p.strength = s - (a - b) * (a - b) / (8.0f * l);
  p.orientation = o;
  if (atEnd)
  {
    chain.push_back(p);
  }
  else
  {
    chain.insert(chain.begin(), p);
  }
}

// Follows unused maxima above low from (x, y) until none is left.
void walk(std::vector<EdgePoint>& chain, gimage::Image<unsigned char>& maxima, const gimage::Image<float>& so,
          long x, long y, double low, bool atEnd)
{
  // Direct neighbours come before diagonal ones, and the first match is taken, not the strongest.
  // Changing the order changes which way a chain goes at a junction.
  static const int order[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
  for (;;)
  {
    bool found = false;
    for (const auto& d : order)
    {
      const long u = x + d[0];
      const long v = y + d[1];
      // There is no range check on u and v: the border flags are 0, so the walk never steps onto a
      // border pixel and its neighbours stay inside the image.
      if (maxima[0][v][u] == 1 && static_cast<double>(so[0][v][u]) > low)
      {
        // Clearing the flag keeps the walk from coming back to this pixel and guarantees that the
        // loop ends.
        maxima[0][v][u] = 0;
        addEdgePoint(chain, so, u, v, atEnd);
        x = u;
        y = v;
        found = true;
        break;
      }
    }
    if (!found)
    {
      return;
    }
  }
}

template <class T>
void detectOnCPU(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<T>& image, double sigma,
                 int lowThreshold, double& high)
{
  const long w = image.getWidth();
  const long h = image.getHeight();

  gimage::Image<float> so(w, h, 2);
  {
    // The grey image lives only in this block, so its memory is released before the maxima are
    // allocated.
    gimage::Image<T> grey;
    makeGrey(grey, image);
    gaussFilter(grey, static_cast<float>(sigma));
    setBorder(so);
    CalcStrengthOrientation<T> gradient(so, grey);
    gutil::Thread::runParallel(gradient, 1, h - 2);
  }

  gimage::Image<unsigned char> maxima(w, h, 1);
  if (w >= 3 && h >= 3)
  {
    // The suppression writes interior pixels only, but walk also looks at border flags, so these
    // must be 0 beforehand. Without an interior the fill can be skipped, because traceEdges then
    // visits no pixel.
    std::fill(maxima[0][0], maxima[0][0] + w * h, 0);
    CalcNonMaxSuppression suppression(maxima, so);
    gutil::Thread::runParallel(suppression, 1, h - 2);
  }

  CannyDetector::traceEdges(chains, maxima, so, lowThreshold, high);
}

template <class T>
bool detectOnGPU(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<T>& image, double sigma,
                 int lowThreshold, double& high)
{
  if (!checkGPU())
  {
    return false;
  }

  gimage::Image<T> grey;
  makeGrey(grey, image);
  const int w = static_cast<int>(grey.getWidth());
  const int h = static_cast<int>(grey.getHeight());
  if (w < 3 || h < 3)
  {
    // The CPU path still runs traceEdges, which replaces a negative high by the lower threshold.
    return false;  // no interior: the CPU path has nothing to compute either
  }
  // The cast applies to w before the multiplication, so 50000 x 50000 = 2500000000 does not
  // overflow int.
  const std::size_t n = static_cast<std::size_t>(w) * h;

  // Every device resource is owned here and released on every way out.
  GpuStream stream(0);
  DeviceBuffer img;
  DeviceBuffer so;
  try
  {
    img.allocate(n * sizeof(T), sourcePath);
    // Two floats per pixel also leave enough room for the n values of type T that the Gaussian
    // filter puts here as scratch space.
    so.allocate(2 * n * sizeof(float), sourcePath);
  }
  catch (const GPUMemoryAllocationException&)
  {
    std::cerr << "Failed to allocate GPU memory in " << sourcePath << ":" << __LINE__ << std::endl;
    return false;
  }

  copyToDevice(img.get(), &grey[0][0][0], n * sizeof(T), stream.get());
  try
  {
    // so serves as scratch memory here and must not hold results yet; the gradient overwrites it
    // afterwards.
    gaussFilterGPU(img.as<T>(), w, h, static_cast<float>(sigma), reinterpret_cast<T*>(so.get()), stream.get());
  }
  catch (const GPUMemoryAllocationException& ex)
  {
    std::cerr << "Failed to run Gauss on GPU: " << ex.what() << std::endl;
    return false;
  }

  getCannySOGPU(so.as<float>(), img.as<T>(), w, h, stream.get());
  // The maxima replace the smoothed image in img, one byte per pixel. This is possible only after
  // the gradient, queued earlier on the same stream, has read that image.
  nonMaxSuppressionGPU(img.as<unsigned char>(), so.as<float>(), w, h, stream.get());

  gimage::Image<float> hostSO(w, h, 2);
  gimage::Image<unsigned char> hostMaxima(w, h, 1);
  copyToHost(&hostSO[0][0][0], so.get(), 2 * n * sizeof(float), stream.get());
  copyToHost(&hostMaxima[0][0][0], img.get(), n, stream.get());

  // A failure of the kernels is reported before its results are traced.
  checkGPUError(sourcePath, __LINE__);
  CannyDetector::traceEdges(chains, hostMaxima, hostSO, lowThreshold, high);
  return true;
}

}

EdgeDetector::~EdgeDetector() = default;

CannyDetector::CannyDetector(double s, int low, int high)
{
  setParameter(s, low, high);
}

CannyDetector::~CannyDetector() = default;

void CannyDetector::setParameter(double s, int low, int high)
{
  sigma = s > 0.5 ? s : 0.5;
  lowThreshold = low;
  highThreshold = high;
}

// Tries the GPU first and repeats the work on the CPU if that returns false. detectOnGPU touches
// chains and high only in traceEdges, after which it returns true, so the fallback starts with the
// configured threshold and adds no chain twice.
template <class T>
void CannyDetector::detectImage(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<T>& image,
                                double& threshold) const
{
  double high = highThreshold;
  if (!detectGPU(chains, image, sigma, lowThreshold, high))
  {
    detectCPU(chains, image, sigma, lowThreshold, high);
  }
  threshold = high;
}

void CannyDetector::detect(std::vector<std::vector<EdgePoint>>& chains,
                           const gimage::Image<unsigned char>& image) const
{
  double threshold = 0;
  detectImage(chains, image, threshold);
}

void CannyDetector::detect(std::vector<std::vector<EdgePoint>>& chains,
                           const gimage::Image<unsigned short>& image) const
{
  double threshold = 0;
  detectImage(chains, image, threshold);
}

void CannyDetector::detect(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned char>& image,
                           double& threshold) const
{
  detectImage(chains, image, threshold);
}

void CannyDetector::detect(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned short>& image,
                           double& threshold) const
{
  detectImage(chains, image, threshold);
}

bool CannyDetector::detectGPU(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned char>& image,
                              double sigma, int lowThreshold, double& high)
{
  return detectOnGPU(chains, image, sigma, lowThreshold, high);
}

bool CannyDetector::detectGPU(std::vector<std::vector<EdgePoint>>& chains,
                              const gimage::Image<unsigned short>& image, double sigma, int lowThreshold,
                              double& high)
{
  return detectOnGPU(chains, image, sigma, lowThreshold, high);
}

// Direct callers bypass setParameter, but the Gaussian filter itself raises a sigma of 0.5 or less
// to 0.5.
void CannyDetector::detectCPU(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned char>& image,
                              double sigma, int lowThreshold, double& high)
{
  detectOnCPU(chains, image, sigma, lowThreshold, high);
}

void CannyDetector::detectCPU(std::vector<std::vector<EdgePoint>>& chains,
                              const gimage::Image<unsigned short>& image, double sigma, int lowThreshold,
                              double& high)
{
  detectOnCPU(chains, image, sigma, lowThreshold, high);
}

void CannyDetector::traceEdges(std::vector<std::vector<EdgePoint>>& chains, gimage::Image<unsigned char>& maxima,
                               const gimage::Image<float>& so, double low, double& high)
{
  low = std::max(low, 1.0);
  const long w = so.getWidth();
  const long h = so.getHeight();

  if (high < 0)
  {
    // Starting from the negative value means that an image without interior pixels ends up with
    // high = low.
    float m = static_cast<float>(high);
    for (long y = 1; y < h - 1; y++)
    {
      for (long x = 1; x < w - 1; x++)
      {
        // Only interior pixels count, as the border strength would otherwise always be the
        // maximum.
        m = std::max(m, so[0][y][x]);
      }
    }
    // A largest strength of 40 gives 10; a largest strength of 2 gives 0.5, which is raised to
    // low.
    high = std::max(0.25 * m, low);
  }

  for (long y = 1; y < h - 1; y++)
  {
    for (long x = 1; x < w - 1; x++)
    {
      // Pixels used by an earlier chain have their flag cleared and cannot start another. With
      // high = 10 and low = 4, a maximum of strength 6 appears only if a walk reaches it from a
      // stronger start.
      if (maxima[0][y][x] == 1 && static_cast<double>(so[0][y][x]) > high)
      {
        chains.emplace_back();
        std::vector<EdgePoint>& chain = chains.back();
        chain.reserve(16);
        addEdgePoint(chain, so, x, y, true);
        // Cleared before the walks, or the first one could step back onto the start pixel and add
        // it again.
        maxima[0][y][x] = 0;
        walk(chain, maxima, so, x, y, low, true);
        // Starts again at the same pixel and extends the chain at its front, so the points stay in
        // order along the edge. If neither walk finds a pixel, a chain of one point remains.
        walk(chain, maxima, so, x, y, low, false);
      }
    }
  }
}

}
