/*
 * Smooths images in place with a separable Gaussian, first along the rows and then along the
 * columns of every plane. getGaussWidth corrects sigma and sets the kernel size,
 * getGaussExponentials samples the curve, and getGaussKernelWeights normalises it for the kernel
 * that the worker threads share read-only. Each line passes through float buffers, but the row
 * results are stored in the pixel type before the column pass reads them.
 */
#include <qzimage/filters/gauss.h>
#include <qzimage/filters/gausspixel.h>

#include <gutil/exception.h>
#include <gutil/thread.h>

#include <cmath>
#include <string>

namespace qzimage
{

namespace
{

// Kernel of one call.
struct GaussKernel
{
  explicit GaussKernel(float sigma) : weights(getGaussKernelWeights(sigma)),
    width(static_cast<int>(weights.size())), radius(width / 2)
  { }

  // Points at the middle weight, so valid indices are -radius ... radius. A kernel of width 5 has
  // radius 2 and its centre at weights[2].
  const float* centre() const { return weights.data() + radius; }

  // The declaration order matters: width is initialised from weights, and radius from width.
  std::vector<float> weights;
  int width;
  int radius;
};

// Filters one line of n values (stride apart) in place through float
// buffers.
template <class T>
void filterLine(T* line, long stride, int n, const GaussKernel& kernel, std::vector<float>& in,
                std::vector<float>& out)
{
  // The whole line is copied first, because writing results straight into it would feed filtered
  // values to the pixels that follow.
  for (int j = 0; j < n; j++)
  {
    in[j] = static_cast<float>(line[j * stride]);
  }
  for (int j = 0; j < n; j++)
  {
    out[j] = convolveAt<false>(in.data(), 1, j, n, kernel.centre(), kernel.radius);
  }
  for (int j = 0; j < n; j++)
  {
    storeFiltered(line[j * stride], out[j]);
  }
}

// Items are rows.
template <class T>
class ConvolveHorizontal : public gutil::ParallelFunction
{
  public:

    ConvolveHorizontal(const GaussKernel& k, gimage::Image<T>& i) : kernel(&k), image(&i)
    { }

    void run(long start, long end, long step) override
    {
      const int n = static_cast<int>(image->getWidth());
      // The buffers are local to the call, so threads working on other rows do not share them.
      std::vector<float> in(n);
      std::vector<float> out(n);
      for (int d = 0; d < image->getDepth(); d++)
      {
        for (long y = start; y <= end; y += step)
        {
          filterLine((*image)[d][y], 1, n, *kernel, in, out);
        }
      }
    }

  private:

    const GaussKernel* kernel;
    gimage::Image<T>* image;
};

// Items are columns.
template <class T>
class ConvolveVertical : public gutil::ParallelFunction
{
  public:

    ConvolveVertical(const GaussKernel& k, gimage::Image<T>& i) : kernel(&k), image(&i)
    { }

    void run(long start, long end, long step) override
    {
      const int n = static_cast<int>(image->getHeight());
      const long stride = image->getWidth();
      std::vector<float> in(n);
      std::vector<float> out(n);
      for (int d = 0; d < image->getDepth(); d++)
      {
        for (long x = start; x <= end; x += step)
        {
          filterLine((*image)[d][0] + x, stride, n, *kernel, in, out);
        }
      }
    }

  private:

    const GaussKernel* kernel;
    gimage::Image<T>* image;
};

template <class T>
void filterImage(gimage::Image<T>& image, float sigma)
{
  // Built before the check for an empty image, so a sigma that is too large throws for an empty
  // image too.
  const GaussKernel kernel(sigma);
  if (image.getWidth() <= 0 || image.getHeight() <= 0 || image.getDepth() <= 0)
  {
    return;
  }

  ConvolveHorizontal<T> horizontal(kernel, image);
  gutil::Thread::runParallel(horizontal, 0, image.getHeight() - 1);

  // Needs the finished rows of the whole image, so the two passes cannot be merged into one
  // parallel run.
  ConvolveVertical<T> vertical(kernel, image);
  gutil::Thread::runParallel(vertical, 0, image.getWidth() - 1);
}

}

int getGaussWidth(float& sigma)
{
  if (!(sigma > 0.5f))
  {
    sigma = 0.5f;
    return 3;
  }

  const float product = sigma * 5.0f;
  const float w = product + 0.5f;
  // Written as a negation so that NaN would be refused too. The largest float below the limit is
  // 2147483520, so the int conversion and the increment below cannot overflow.
  if (!(w < 2147483647.0f))
  {
    throw gutil::InvalidArgumentException("Gaussian filter: sigma " + std::to_string(sigma) +
                                          " gives a kernel that is too large");
  }

  int width = static_cast<int>(w);
  // The width must be odd to have a centre: sigma 1 gives 5.5 and width 5, sigma 1.2 gives 6.5,
  // then 6, and finally 7.
  if (width % 2 == 0)
  {
    width++;
  }
  return width;
}

std::vector<float> getGaussExponentials(float sigma)
{
  // May raise sigma, so it has to run before d is computed from it.
  const int width = getGaussWidth(sigma);
  const long long radius = width / 2;
  const float d = (sigma + sigma) * sigma;
  std::vector<float> e(width, 0.0f);
  for (int i = 0; i < width; i++)
  {
    // 64-bit, as the square of a large radius does not fit an int. Sigma 0.5 gives width 3, d =
    // 0.5 and the values 0.135, 1, 0.135.
    const long long k = radius - i;
    e[i] = std::exp(static_cast<float>(-(k * k)) / d);
  }
  return e;
}

std::vector<float> getGaussKernelWeights(float sigma)
{
  std::vector<float> w = getGaussExponentials(sigma);
  float s = 0.0f;
  for (float v : w)
  {
    s = s + v;
  }
  // Dividing by the sum keeps the brightness of even areas. For sigma 0.5 the sum is 1.271 and the
  // weights are about 0.107, 0.787, 0.107.
  for (float& v : w)
  {
    v = v / s;
  }
  return w;
}

void gaussFilter(gimage::Image<unsigned char>& image, float sigma)
{
  filterImage(image, sigma);
}

void gaussFilter(gimage::Image<unsigned short>& image, float sigma)
{
  filterImage(image, sigma);
}

void gaussFilter(gimage::Image<float>& image, float sigma)
{
  filterImage(image, sigma);
}

}
