#include <qzimage/hdr/hdrfusioncpubase.h>
#include <qzimage/hdr/hdrpixel.h>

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

void HighDynamicRangeFusionCPUBase::setContrastWeightCPU(gimage::Image<float>& weight,
                                                         const gimage::Image<float>& laplacian0, float maxValue)
{
  const long n = laplacian0.getWidth() * laplacian0.getHeight();
  const int planes = laplacian0.getDepth();
  if (n == 0 || planes == 0)
  {
    return;
  }

  const float factor = (1.0f / maxValue) / static_cast<float>(planes);
  float* w = weight[0][0];
  const float* l = laplacian0[0][0];
  if (planes == 1)
  {
    for (long i = 0; i < n; i++)
    {
      w[i] = std::fabs(l[i]) * factor;
    }
    return;
  }
  for (long i = 0; i < n; i++)
  {
    w[i] = hdrContrastWeight(l + i, n, planes, factor);
  }
}

void HighDynamicRangeFusionCPUBase::mulWellExposednessWeightCPU(gimage::Image<float>& weight,
                                                                const gimage::Image<unsigned char>& image)
{
  const long n = image.getWidth() * image.getHeight();
  const int planes = image.getDepth();
  if (n == 0 || planes == 0)
  {
    return;
  }

  float* w = weight[0][0];
  const unsigned char* v = image[0][0];
  if (planes == 1)
  {
    for (long i = 0; i < n; i++)
    {
      w[i] *= hdrWellExposedness8(v[i]);
    }
    return;
  }
  for (long i = 0; i < n; i++)
  {
    w[i] *= hdrWellExposednessProduct8(v + i, n, planes);
  }
}

template <class T>
void HighDynamicRangeFusionCPUBase::mulWellExposednessWeight16CPU(gimage::Image<float>& weight,
                                                                  const gimage::Image<T>& image)
{
  const long n = image.getWidth() * image.getHeight();
  if (n == 0 || image.getDepth() == 0)
  {
    return;
  }

  float* w = weight[0][0];
  const T* v = image[0][0];
  for (long i = 0; i < n; i++)
  {
    w[i] *= hdrWellExposednessProduct16(v + i, n, image.getDepth());
  }
}

template <class T>
void HighDynamicRangeFusionCPUBase::mulSaturationWeightCPU(gimage::Image<float>& weight,
                                                           const gimage::Image<T>& image, float scale)
{
  const long n = image.getWidth() * image.getHeight();
  if (n == 0 || image.getDepth() == 0)
  {
    return;
  }

  float* w = weight[0][0];
  const T* v = image[0][0];
  for (long i = 0; i < n; i++)
  {
    w[i] *= hdrSaturation<false>(v + i, n, image.getDepth(), scale);
  }
}

void HighDynamicRangeFusionCPUBase::normalizeWeightsCPU(float total)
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

void HighDynamicRangeFusionCPUBase::mulWeightCPU(gimage::Image<float>& image, const gimage::Image<float>& weight)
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

void HighDynamicRangeFusionCPUBase::addMulWeightCPU(gimage::Image<float>& sum, const gimage::Image<float>& image,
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
