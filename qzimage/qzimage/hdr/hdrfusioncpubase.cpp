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
QZ_HDR_VECTOR_LOOP void contrastLoop(float* w, const float* l, long n, int depth, float factor)
{
  const int planes = Planes == 0 ? depth : Planes;
  for (long i = 0; i < n; i++)
  {
    w[i] = hdrContrastWeight(l + i, n, planes, factor);
  }
}

template <int Planes>
QZ_HDR_VECTOR_LOOP void wellExposedness8Loop(float* w, const unsigned char* v, long n, int depth)
{
  const int planes = Planes == 0 ? depth : Planes;
  for (long i = 0; i < n; i++)
  {
    w[i] *= hdrWellExposednessProduct8(v + i, n, planes);
  }
}

template <int Planes, class T>
QZ_HDR_VECTOR_LOOP void wellExposedness16Loop(float* w, const T* v, long n, int depth)
{
  const int planes = Planes == 0 ? depth : Planes;
  for (long i = 0; i < n; i++)
  {
    w[i] *= hdrWellExposednessProduct16(v + i, n, planes);
  }
}

template <int Planes, class T>
QZ_HDR_VECTOR_LOOP void saturationLoop(float* w, const T* v, long n, int depth, float scale)
{
  const int planes = Planes == 0 ? depth : Planes;
  for (long i = 0; i < n; i++)
  {
    w[i] *= hdrSaturation<false>(v + i, n, planes, scale);
  }
}

}

void HighDynamicRangeFusionCPUBase::setContrastWeightCPU(gimage::Image<float>& weight,
                                                         const gimage::Image<float>& laplacian0, float maxValue)
{
  const long n = laplacian0.getWidth() * laplacian0.getHeight();
  const int depth = laplacian0.getDepth();
  if (n == 0 || depth == 0)
  {
    return;
  }

  const float factor = (1.0f / maxValue) / static_cast<float>(depth);
  float* w = weight[0][0];
  const float* l = laplacian0[0][0];
  switch (depth)
  {
    case 1:
      contrastLoop<1>(w, l, n, depth, factor);
      break;
    case 3:
      contrastLoop<3>(w, l, n, depth, factor);
      break;
    default:
      contrastLoop<0>(w, l, n, depth, factor);
  }
}

void HighDynamicRangeFusionCPUBase::mulWellExposednessWeightCPU(gimage::Image<float>& weight,
                                                                const gimage::Image<unsigned char>& image)
{
  const long n = image.getWidth() * image.getHeight();
  const int depth = image.getDepth();
  if (n == 0 || depth == 0)
  {
    return;
  }

  float* w = weight[0][0];
  const unsigned char* v = image[0][0];
  switch (depth)
  {
    case 1:
      wellExposedness8Loop<1>(w, v, n, depth);
      break;
    case 3:
      wellExposedness8Loop<3>(w, v, n, depth);
      break;
    default:
      wellExposedness8Loop<0>(w, v, n, depth);
  }
}

template <class T>
void HighDynamicRangeFusionCPUBase::mulWellExposednessWeight16CPU(gimage::Image<float>& weight,
                                                                  const gimage::Image<T>& image)
{
  const long n = image.getWidth() * image.getHeight();
  const int depth = image.getDepth();
  if (n == 0 || depth == 0)
  {
    return;
  }

  float* w = weight[0][0];
  const T* v = image[0][0];
  switch (depth)
  {
    case 1:
      wellExposedness16Loop<1>(w, v, n, depth);
      break;
    case 3:
      wellExposedness16Loop<3>(w, v, n, depth);
      break;
    default:
      wellExposedness16Loop<0>(w, v, n, depth);
  }
}

template <class T>
void HighDynamicRangeFusionCPUBase::mulSaturationWeightCPU(gimage::Image<float>& weight,
                                                           const gimage::Image<T>& image, float scale)
{
  const long n = image.getWidth() * image.getHeight();
  const int depth = image.getDepth();
  if (n == 0 || depth == 0)
  {
    return;
  }

  float* w = weight[0][0];
  const T* v = image[0][0];
  switch (depth)
  {
    case 1:
      saturationLoop<1>(w, v, n, depth, scale);
      break;
    case 3:
      saturationLoop<3>(w, v, n, depth, scale);
      break;
    default:
      saturationLoop<0>(w, v, n, depth, scale);
  }
}

QZ_HDR_VECTOR_LOOP void HighDynamicRangeFusionCPUBase::normalizeWeightsCPU(float total)
{
  if (count == 0)
  {
    return;
  }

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
    const long len = std::min(chunk, n - i0);
    for (long i = 0; i < len; i++)
    {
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
