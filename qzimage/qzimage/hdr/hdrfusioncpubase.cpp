/*
 * Computes and applies the weight maps with plain loops over contiguous pixel blocks. A map starts
 * with the contrast weight or a constant set by the caller, is multiplied by the exposedness and
 * saturation factors, and is normalised against the maps of the other images before the pyramid
 * levels are blended. The weight loops go through runPixels, which picks a variant by the number
 * of planes. Normalisation works on the first count records, while the other weight functions are
 * static and touch only their arguments.
 */
#include <qzimage/hdr/hdrfusioncpubase.h>
#include <qzimage/hdr/hdrpixel.h>
#include <qzimage/hdr/hdrvector.h>

#include <algorithm>
#include <cmath>

namespace qzimage
{

HighDynamicRangeFusionCPUBase::HighDynamicRangeFusionCPUBase() :
  count(0), saturation(true), contrast(true), wellExposedness(true)
{ }

HighDynamicRangeFusionCPUBase::~HighDynamicRangeFusionCPUBase() = default;

// Dropping the records gives up the memory of their pyramids, whereas clear() leaves it for the
// next series.
void HighDynamicRangeFusionCPUBase::reset(bool s, bool c, bool w)
{
  count = 0;
  data.clear();
  saturation = s;
  contrast = c;
  wellExposedness = w;
}

void HighDynamicRangeFusionCPUBase::clear()
{
  count = 0;
}

namespace
{

// The per-pixel loops are instantiated with a fixed number of planes for
// grey and colour images, so that they are vectorised over the pixels;
// Planes 0 takes the number at run time. The arithmetic is the same.
template <int Planes>
struct ContrastLoop
{
  // Assigns the weight, while the loops below multiply into it, so this one has to run first.
  static QZ_HDR_VECTOR_LOOP void run(float* w, long n, int depth, const float* l, float factor)
  {
    // Known at compile time for 1 and 3 planes; an image of 4 planes arrives as Planes 0 with
    // depth 4.
    const int planes = Planes == 0 ? depth : Planes;
    for (long i = 0; i < n; i++)
    {
      w[i] = hdrContrastWeight(l + i, n, planes, factor);
    }
  }
};

template <int Planes>
struct WellExposedness8Loop
{
  static QZ_HDR_VECTOR_LOOP void run(float* w, long n, int depth, const unsigned char* v)
  {
    const int planes = Planes == 0 ? depth : Planes;
    for (long i = 0; i < n; i++)
    {
      // With the factor (129 - |v - 128|) / 128 the plane values 128, 0 and 255 give 129/128 x
      // 1/128 x 2/128, about 0.00012: small but not 0, so a badly exposed pixel keeps some weight.
      w[i] *= hdrWellExposednessProduct8(v + i, n, planes);
    }
  }
};

template <int Planes>
struct WellExposedness16Loop
{
  template <class T>
  static QZ_HDR_VECTOR_LOOP void run(float* w, long n, int depth, const T* v)
  {
    const int planes = Planes == 0 ? depth : Planes;
    for (long i = 0; i < n; i++)
    {
      // The ends of the 16-bit range give the factors 1/32768 for 0 and 2/32768 for 65535; float
      // images take the same loop on that scale.
      w[i] *= hdrWellExposednessProduct16(v + i, n, planes);
    }
  }
};

template <int Planes>
struct SaturationLoop
{
  template <class T>
  static QZ_HDR_VECTOR_LOOP void run(float* w, long n, int depth, const T* v, float scale)
  {
    const int planes = Planes == 0 ? depth : Planes;
    for (long i = 0; i < n; i++)
    {
      // A pixel with equal values in all planes has no spread and ends with weight 0, whatever the
      // other factors were.
      w[i] *= hdrSaturation<false>(v + i, n, planes, scale);
    }
  }
};

// The pixel block of an image; null when it has none.
template <class T>
const T* pixels(const gimage::Image<T>& image, long n)
{
  // The callers evaluate this before runPixels tests for an empty image, so the test is needed
  // here as well. One pointer is enough because the planes follow each other at a distance of n
  // values.
  return n > 0 && image.getDepth() > 0 ? static_cast<const T*>(image[0][0]) : nullptr;
}

// Runs the loop over the n pixels of weight (plane 0) and the planes of the
// input data.
template <template <int> class Loop, class... Args>
void runPixels(gimage::Image<float>& weight, long n, int depth, const Args&... args)
{
  // Leaves weight as it is for an empty image; the null block from pixels() is not read then.
  if (n == 0 || depth == 0)
  {
    return;
  }

  // weight must already have n pixels; the callers set its size.
  float* w = weight[0][0];
  switch (depth)
  {
    case 1:
      Loop<1>::run(w, n, depth, args...);
      break;
    case 3:
      Loop<3>::run(w, n, depth, args...);
      break;
    default:
      Loop<0>::run(w, n, depth, args...);
  }
}

}

void HighDynamicRangeFusionCPUBase::setContrastWeightCPU(gimage::Image<float>& weight,
                                                         const gimage::Image<float>& laplacian0, float maxValue)
{
  const long n = laplacian0.getWidth() * laplacian0.getHeight();
  const int depth = laplacian0.getDepth();
  // With depth 0 the division gives infinity, which stays unused because runPixels returns first.
  const float factor = (1.0f / maxValue) / static_cast<float>(depth);
  runPixels<ContrastLoop>(weight, n, depth, pixels(laplacian0, n), factor);
}

void HighDynamicRangeFusionCPUBase::mulWellExposednessWeightCPU(gimage::Image<float>& weight,
                                                                const gimage::Image<unsigned char>& image)
{
  const long n = image.getWidth() * image.getHeight();
  runPixels<WellExposedness8Loop>(weight, n, image.getDepth(), pixels(image, n));
}

template <class T>
void HighDynamicRangeFusionCPUBase::mulWellExposednessWeight16CPU(gimage::Image<float>& weight,
                                                                  const gimage::Image<T>& image)
{
  const long n = image.getWidth() * image.getHeight();
  runPixels<WellExposedness16Loop>(weight, n, image.getDepth(), pixels(image, n));
}

template <class T>
void HighDynamicRangeFusionCPUBase::mulSaturationWeightCPU(gimage::Image<float>& weight,
                                                           const gimage::Image<T>& image, float scale)
{
  const long n = image.getWidth() * image.getHeight();
  runPixels<SaturationLoop>(weight, n, image.getDepth(), pixels(image, n), scale);
}

// Two maps with 0.2 and 0.6 at a pixel and total 1 give the sum 0.8 and the factor 1.25, hence
// 0.25 and 0.75.
QZ_HDR_VECTOR_LOOP void HighDynamicRangeFusionCPUBase::normalizeWeightsCPU(float total)
{
  if (count == 0)
  {
    return;
  }

  // HighDynamicRangeFusionCPU::add() admits only images of the first one's size to a series, so
  // one n serves every map.
  const gimage::Image<float>& first = data[0]->weight[0];
  const long n = first.getWidth() * first.getHeight();
  const size_t m = static_cast<size_t>(count);
  std::vector<float*> w(m);
  for (size_t k = 0; k < m; k++)
  {
    w[k] = data[k]->weight[0][0][0];
  }

  // In chunks of pixels, so that every pass runs over contiguous values:
  // the sum starts at 1e-12 and takes the weights in image order.
  constexpr long chunk = 1024;
  float sum[chunk];
  for (long i0 = 0; i0 < n; i0 += chunk)
  {
    // The last chunk may be shorter: 2500 pixels are taken as 1024, 1024 and 452.
    const long len = std::min(chunk, n - i0);
    for (long i = 0; i < len; i++)
    {
      // Keeps the division below defined where every weight is 0; the factor there is total x
      // 1e12, and the weights stay 0.
      sum[i] = 1e-12f;
    }
    for (size_t k = 0; k < m; k++)
    {
      const float* wk = w[k] + i0;
      for (long i = 0; i < len; i++)
      {
        sum[i] += wk[i];
      }
    }
    for (long i = 0; i < len; i++)
    {
      // From here on sum holds the factor of each pixel, so the maps need one division per pixel,
      // not one per image.
      sum[i] = total / sum[i];
    }
    for (size_t k = 0; k < m; k++)
    {
      float* wk = w[k] + i0;
      for (long i = 0; i < len; i++)
      {
        wk[i] *= sum[i];
      }
    }
  }
}

QZ_HDR_VECTOR_LOOP void HighDynamicRangeFusionCPUBase::mulWeightCPU(gimage::Image<float>& image, const gimage::Image<float>& weight)
{
  const long n = image.getWidth() * image.getHeight();
  if (n == 0)
  {
    return;
  }

  // The single weight plane applies to every plane of the image, so both must have the same width
  // and height.
  const float* w = weight[0][0];
  for (int p = 0; p < image.getDepth(); p++)
  {
    float* v = image[p][0];
    for (long i = 0; i < n; i++)
    {
      v[i] *= w[i];
    }
  }
}

QZ_HDR_VECTOR_LOOP void HighDynamicRangeFusionCPUBase::addMulWeightCPU(gimage::Image<float>& sum, const gimage::Image<float>& image,
                                                    const gimage::Image<float>& weight)
{
  const long n = sum.getWidth() * sum.getHeight();
  if (n == 0)
  {
    return;
  }

  const float* w = weight[0][0];
  // sum sets the size and the number of planes; image needs at least as many planes, and weight
  // the same pixels.
  for (int p = 0; p < sum.getDepth(); p++)
  {
    float* s = sum[p][0];
    const float* v = image[p][0];
    for (long i = 0; i < n; i++)
    {
      const float product = v[i] * w[i];
      s[i] = s[i] + product;
    }
  }
}

// The 8-bit type is absent here because it has its own function on the scale of 128; the
// saturation weight takes all three types and gets their range through scale.
template void HighDynamicRangeFusionCPUBase::mulWellExposednessWeight16CPU(gimage::Image<float>&,
                                                                           const gimage::Image<unsigned short>&);
template void HighDynamicRangeFusionCPUBase::mulWellExposednessWeight16CPU(gimage::Image<float>&,
                                                                           const gimage::Image<float>&);
template void HighDynamicRangeFusionCPUBase::mulSaturationWeightCPU(gimage::Image<float>&,
                                                                    const gimage::Image<unsigned char>&, float);
template void HighDynamicRangeFusionCPUBase::mulSaturationWeightCPU(gimage::Image<float>&,
                                                                    const gimage::Image<unsigned short>&, float);
template void HighDynamicRangeFusionCPUBase::mulSaturationWeightCPU(gimage::Image<float>&,
                                                                    const gimage::Image<float>&, float);

}
