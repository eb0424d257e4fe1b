/*
 * Queues the fusion as kernels on one stream, whose order keeps each step behind the one whose
 * values it reads. add fills a record with a Laplacian pyramid and a level-0 weight map; fuse
 * normalises the maps, blends into the pyramid of record 0 and copies the result to the host. One
 * pixel buffer serves every upload and also the final 8-bit image. Kernels may still be running
 * when add returns, so synchronize() has to come before device memory they use is freed or
 * reallocated.
 */
#include <qzimage/hdr/hdrfusiongpu.h>
#include <qzimage/hdr/hdrfusionkernels.h>
#include <qzimage/gpu/gpu.h>
#include <qzimage/pixels/imageconvert.h>

#include <algorithm>
#include <stdexcept>

namespace qzimage
{

namespace
{

constexpr const char* unit = "qzimage/qzimage/hdr";
constexpr int addLine = 251;
constexpr int fuseLine = 422;

// The level count is tested first, since a pyramid without levels has no level 0 to look at.
bool hasSize(const GpuPyramid& p, int width, int height, int depth)
{
  return p.getLevelCount() > 0 && p.getLevel(0).width == width && p.getLevel(0).height == height &&
         p.getDepth() == depth;
}

}

HighDynamicRangeFusionGPU::HighDynamicRangeFusionGPU() :
  stream(nullptr), count(0), saturation(true), contrast(true), wellExposedness(true)
{
  try
  {
    ownStream.reset(new GpuStream(-1));
    stream = ownStream->get();
  }
  catch (const std::exception&)
  {
    // A null stream is CUDA's default stream, so work can still be queued without an own one.
    stream = nullptr;
  }
}

HighDynamicRangeFusionGPU::~HighDynamicRangeFusionGPU()
{
  // The members are destroyed after this body, and by then no queued kernel may use the buffer or
  // the records.
  synchronize();
}

void HighDynamicRangeFusionGPU::synchronize()
{
  if (buffer || !data.empty())
  {
    synchronizeStream(stream);
  }
}

void HighDynamicRangeFusionGPU::reset(bool s, bool c, bool w)
{
  synchronize();
  buffer.reset();
  count = 0;
  data.clear();
  saturation = s;
  contrast = c;
  wellExposedness = w;
}

void HighDynamicRangeFusionGPU::clear()
{
  count = 0;
}

void HighDynamicRangeFusionGPU::add(const gimage::Image<unsigned char>& image, int id, unsigned long tag,
                                    bool replace)
{
  const int w = static_cast<int>(image.getWidth());
  const int h = static_cast<int>(image.getHeight());
  const int n = image.getDepth();

  // Such an image has no pyramid level and therefore nothing to blend.
  if (w < 2 || h < 2 || n < 1)
  {
    throw std::invalid_argument("HighDynamicRangeFusionGPU::add(): Images must be at least 2 x 2 pixels");
  }
  if (count > 0 && !hasSize(data[0]->laplacian, w, h, n))
  {
    throw std::invalid_argument("HighDynamicRangeFusionGPU::add(): All images must have same size and depth");
  }

  Data* record = nullptr;
  // A negative id always appends. An id already in the series either keeps its record (replace is
  // false) or has it computed anew in place, without raising count.
  if (id >= 0)
  {
    for (uint64_t k = 0; k < count; k++)
    {
      if (data[k]->id == id)
      {
        if (!replace)
        {
          return;
        }
        record = data[k].get();
        record->tag = tag;
        break;
      }
    }
  }
  if (record == nullptr)
  {
    if (count < data.size())
    {
      record = data[count].get();
      record->id = id;
      record->tag = tag;
    }
    else
    {
      data.push_back(std::make_shared<Data>(id, tag));
      record = data.back().get();
    }
    count++;
  }

  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(n);
  // Resizing may release memory that kernels of an earlier image still use, so the stream is
  // drained first; when the record and the buffer already fit, the wait is skipped.
  if (!hasSize(record->laplacian, w, h, n) || !hasSize(record->weight, w, h, 1) || !buffer || buffer->size() < bytes)
  {
    synchronize();
  }
  record->laplacian.resize(w, h, n);
  record->weight.resize(w, h, 1);
  if (!buffer || buffer->size() < bytes)
  {
    buffer = std::make_shared<DeviceBuffer>(bytes, "Allocation of temporary memory failed");
  }

  unsigned char* pixels = buffer->as<unsigned char>();
  copyToDevice(pixels, image[0][0], bytes, stream);

  float* level0 = record->laplacian.getLevel(0).data;
  image8ToFloatGPU(level0, pixels, w, h, n, stream);
  // Level 0 is source and target: it holds the image before this call and its Laplacian
  // afterwards, which the contrast weight reads. The other two factors therefore take the 8-bit
  // pixels.
  record->laplacian.buildLaplacian(level0, w, h, n, stream);

  float* weight = record->weight.getLevel(0).data;
  if (contrast)
  {
    setContrastWeightGPU(weight, level0, w, h, n, stream);
  }
  else
  {
    // The map needs a start value, as the kernels below multiply into it.
    setConstValueGPU(weight, w, h, 1.0f, stream);
  }
  if (wellExposedness)
  {
    mulWellExposednessWeightGPU(weight, pixels, w, h, n, stream);
  }
  if (saturation && n > 1)
  {
    mulSaturationWeightGPU(weight, pixels, w, h, n, stream);
  }

  checkGPUError(unit, addLine);
}

unsigned long HighDynamicRangeFusionGPU::fuse(gimage::Image<unsigned char>& out, float total)
{
  if (count == 0)
  {
    return 0;
  }

  GpuPyramid& blend = data[0]->laplacian;
  const int w = blend.getLevel(0).width;
  const int h = blend.getLevel(0).height;
  const int n = blend.getDepth();

  {
    std::vector<float*> table(count);
    for (uint64_t k = 0; k < count; k++)
    {
      table[k] = data[k]->weight.getLevel(0).data;
    }
    DeviceBuffer deviceTable(sizeof(float*) * count, "Allocation of temporary memory failed");
    copyToDevice(deviceTable.get(), table.data(), sizeof(float*) * count, stream);
    normalizeWeightsGPU(deviceTable.as<float*>(), static_cast<int>(count), w, h, total, stream);
    // The kernel reads the pointer table on the device, so it has to finish before deviceTable is
    // freed at the end of this block.
    synchronizeStream(stream);
  }

  for (uint64_t k = 0; k < count; k++)
  {
    Data& record = *data[k];
    record.weight.buildGaussian(record.weight.getLevel(0).data, w, h, 1, stream);
    for (int j = 0; j < record.weight.getLevelCount(); j++)
    {
      const GpuPyramid::Level& level = blend.getLevel(j);
      const float* weight = record.weight.getLevel(j).data;
      if (k == 0)
      {
        // Scales record 0 in place; the later records are added to this result.
        mulWeightGPU(level.data, weight, level.width, level.height, n, stream);
      }
      else
      {
        addMulWeightGPU(level.data, record.laplacian.getLevel(j).data, weight, level.width, level.height, n, stream);
      }
    }
  }

  blend.collapse(stream);
  // The last upload is no longer needed, and the buffer holds w x h x n bytes because all images
  // of the series have this size.
  unsigned char* pixels = buffer->as<unsigned char>();
  imageFloatTo8GPU(pixels, blend.getLevel(0).data, w, h, n, stream);

  out.setSize(w, h, n);
  copyToHost(out[0][0], pixels, static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(n), stream);

  // The caller gets the smallest tag of the series: 7, 3 and 9 return 3.
  unsigned long smallest = data[0]->tag;
  for (uint64_t k = 1; k < count; k++)
  {
    smallest = std::min<unsigned long>(smallest, data[k]->tag);
  }

  checkGPUError(unit, fuseLine);
  // An exception further up leaves count unchanged; HighDynamicRangeFusion then drops the series
  // with reset().
  count = 0;
  return smallest;
}

}
