// State of the CPU exposure fusion and its weight-map operations: contrast,
// well-exposedness and saturation weights, their normalisation across the
// images of a series and the weighted blending of pyramid levels.
#pragma once

#include <gimage/image.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qzimage
{

class HighDynamicRangeFusionCPUBase
{
  public:

    // Per-image record: the image's Laplacian pyramid and its weight map
    // (level 0 after add; the Gaussian pyramid of the normalised map after
    // fuse). Record 0 also accumulates the blend.
    struct Data
    {
      std::vector<gimage::Image<float>> laplacian;
      std::vector<gimage::Image<float>> weight;
    };

    HighDynamicRangeFusionCPUBase();
    virtual ~HighDynamicRangeFusionCPUBase();

    // Forgets the series and releases every record, then stores the switches.
    void reset(bool saturation, bool contrast, bool wellExposedness);

    // Forgets the series and keeps the records for reuse.
    void clear();

    // Number of images added since the last fuse, reset or clear.
    uint64_t getCount() const { return count; }

    // Number of records held (the longest series since the last reset).
    size_t getRecordCount() const { return data.size(); }

    // Writes |sum over planes of laplacian0| x ((1 / maxValue) / planes) into
    // plane 0 of weight, which has the size of laplacian0 and one plane.
    static void setContrastWeightCPU(gimage::Image<float>& weight, const gimage::Image<float>& laplacian0,
                                     float maxValue);

    // Multiplies weight by the product over the planes of
    // (129 - |v - 128|) / 128.
    static void mulWellExposednessWeightCPU(gimage::Image<float>& weight, const gimage::Image<unsigned char>& image);

    // The same for 16-bit and float images: (32769 - |v - 32768|) / 32768.
    template <class T>
    static void mulWellExposednessWeight16CPU(gimage::Image<float>& weight, const gimage::Image<T>& image);

    // Multiplies weight by the standard deviation of the plane values scaled
    // by scale (0 where the variance is not positive).
    template <class T>
    static void mulSaturationWeightCPU(gimage::Image<float>& weight, const gimage::Image<T>& image, float scale);

    // Scales the level-0 weight maps of the first count records, pixel by
    // pixel, to sum to total (1e-12 is added to the sum first).
    void normalizeWeightsCPU(float total);

    // image[p] *= weight[0] for every plane.
    static void mulWeightCPU(gimage::Image<float>& image, const gimage::Image<float>& weight);

    // sum[p] += image[p] x weight[0] for every plane of sum.
    static void addMulWeightCPU(gimage::Image<float>& sum, const gimage::Image<float>& image,
                                const gimage::Image<float>& weight);

  protected:

    uint64_t count;
    std::vector<std::shared_ptr<Data>> data;
    bool saturation;
    bool contrast;
    bool wellExposedness;
};

}
