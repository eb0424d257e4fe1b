/*
 * Builds the pyramid and the weight map of each image in add and combines them in fuse, reusing
 * the records of earlier series. count tells how many records belong to the current series; data
 * may hold more, left over from a longer one. The blend has no image of its own: the Laplacian
 * pyramid of record 0 is overwritten with it and collapsed into out, so a series can be fused only
 * once.
 */
#include <qzimage/hdr/hdrfusioncpu.h>
#include <qzimage/hdr/hdrpixel.h>
#include <qzimage/hdr/pyramidcpu.h>

#include <stdexcept>

namespace qzimage
{

namespace
{

// The well-exposedness factor depends on the pixel type only.
void mulWellExposedness(gimage::Image<float>& weight, const gimage::Image<unsigned char>& image)
{
  HighDynamicRangeFusionCPUBase::mulWellExposednessWeightCPU(weight, image);
}

template <class T>
void mulWellExposedness(gimage::Image<float>& weight, const gimage::Image<T>& image)
{
  HighDynamicRangeFusionCPUBase::mulWellExposednessWeight16CPU(weight, image);
}

}

template <class T>
void HighDynamicRangeFusionCPU::add(const gimage::Image<T>& image, float maxValue)
{
  try
  {
    const long w = image.getWidth();
    const long h = image.getHeight();
    const int planes = image.getDepth();

    // Such an image has no pyramid level and therefore nothing to blend.
    if (w < 2 || h < 2 || planes < 1)
    {
      throw std::invalid_argument("HighDynamicRangeFusionCPU::add(): Images must be at least 2 x 2 pixels");
    }

    if (count != 0)
    {
      const gimage::Image<float>& first = data[0]->laplacian[0];
      if (first.getWidth() != w || first.getHeight() != h || first.getDepth() != planes)
      {
        throw std::invalid_argument("HighDynamicRangeFusionCPU::add(): All images must have same size and depth");
      }
    }

    if (count >= data.size())
    {
      data.push_back(std::make_shared<Data>());
    }
    Data& record = *data[count];
    // Counted before its pyramid exists; if a step below throws, clear() takes back the whole
    // series.
    count++;

    buildLaplacianPyramidCPU(record.laplacian, image);
    record.weight.resize(record.laplacian.size());
    gimage::Image<float>& weight = record.weight[0];
    weight.setSize(w, h, 1);

    if (contrast)
    {
      // For 8-bit colour the factor is 1 / 255 / 3, so a Laplacian sum over the planes of -153
      // gives the weight 0.2.
      setContrastWeightCPU(weight, record.laplacian[0], maxValue);
    }
    else
    {
      float* v = weight[0][0];
      for (long i = 0; i < w * h; i++)
      {
        v[i] = 1.0f;
      }
    }

    if (wellExposedness)
    {
      mulWellExposedness(weight, image);
    }

    // A single plane has no spread between planes; its factor would be 0 and wipe out the whole
    // weight map.
    if (saturation && planes > 1)
    {
      mulSaturationWeightCPU(weight, image, 1.0f / maxValue);
    }
  }
  catch (...)
  {
    clear();
    throw;
  }
}

template <class T>
void HighDynamicRangeFusionCPU::fuse(gimage::Image<T>& out, float total)
{
  if (count == 0)
  {
    return;
  }

  try
  {
    // Comes before the Gaussian pyramids, which are built from the normalised level 0.
    normalizeWeightsCPU(total);

    std::vector<gimage::Image<float>>& blend = data[0]->laplacian;
    for (uint64_t i = 0; i < count; i++)
    {
      Data& record = *data[i];
      buildGaussianPyramidCPU(record.weight, record.weight[0]);
      for (size_t k = 0; k < record.weight.size(); k++)
      {
        if (i == 0)
        {
          // Record 0 must be scaled in place before another image is added, or its weight would
          // also scale what was added.
          mulWeightCPU(blend[k], record.weight[k]);
        }
        else
        {
          addMulWeightCPU(blend[k], record.laplacian[k], record.weight[k]);
        }
      }
    }

    collapseLaplacianPyramidCPU(out, blend);
  }
  catch (...)
  {
    clear();
    throw;
  }
  count = 0;
}

// The templates are defined here, so only these pixel types can be linked from other sources.
template void HighDynamicRangeFusionCPU::add(const gimage::Image<unsigned char>&, float);
template void HighDynamicRangeFusionCPU::add(const gimage::Image<unsigned short>&, float);
template void HighDynamicRangeFusionCPU::add(const gimage::Image<float>&, float);
template void HighDynamicRangeFusionCPU::fuse(gimage::Image<unsigned char>&, float);
template void HighDynamicRangeFusionCPU::fuse(gimage::Image<unsigned short>&, float);
template void HighDynamicRangeFusionCPU::fuse(gimage::Image<float>&, float);

}
