/*
 * Checks the image pointers, then runs one add per image and one fuse on the chosen engine. The
 * 8-bit overload tries the GPU object first, if there is one that has not failed, and otherwise
 * uses the same CPU engine as the 16-bit and float overloads. A fallback starts again from the
 * caller's images, so these must stay valid until the call returns. The engines, the failure flag
 * and the command sit in the shared data record.
 */
#include <qzimage/hdr/hdrfusion.h>
#include <qzimage/hdr/hdrfusiongpu.h>
#include <qzimage/gpu/gpu.h>

#include <gutil/command.h>

#include <stdexcept>

namespace qzimage
{

namespace
{

template <class T>
void checkImages(const gimage::Image<T>* const* images, int n)
{
  // With n <= 0 the loop does not run, so a null array is accepted then.
  for (int i = 0; i < n; i++)
  {
    if (images == nullptr || images[i] == nullptr)
    {
      throw std::invalid_argument("HighDynamicRangeFusion::fuse(): Image missing");
    }
  }
}

void fuseOnGPU(HighDynamicRangeFusionGPU& gpu, gimage::Image<unsigned char>& out,
               const gimage::Image<unsigned char>* const* images, int n, float total)
{
  for (int i = 0; i < n; i++)
  {
    // The id -1 switches off the search for an existing record, so an image given twice counts
    // twice.
    gpu.add(*images[i], -1, 0, true);
  }
  gpu.fuse(out, total);
}

template <class T>
void fuseOnCPU(HighDynamicRangeFusionCPU& cpu, gimage::Image<T>& out, const gimage::Image<T>* const* images, int n,
               float total, float maxValue)
{
  for (int i = 0; i < n; i++)
  {
    cpu.add(*images[i], maxValue);
  }
  cpu.fuse(out, total);
}

}

HighDynamicRangeFusion::HighDynamicRangeFusion(bool cpuOnly) : data(std::make_shared<HighDynamicRangeFusionData>())
{
  if (!cpuOnly && checkGPU())
  {
    data->gpu = std::make_shared<HighDynamicRangeFusionGPU>();
  }
}

HighDynamicRangeFusion::HighDynamicRangeFusion(const std::shared_ptr<HighDynamicRangeFusionGPU>& gpu) :
  data(std::make_shared<HighDynamicRangeFusionData>())
{
  data->gpu = gpu;
}

void HighDynamicRangeFusion::setFreeMemoryCommand(const char* command)
{
  data->freeMemoryCommand = command != nullptr ? command : "";
}

void HighDynamicRangeFusion::reset()
{
  data->cpu.reset(true, true, true);
  if (data->gpu)
  {
    data->gpuFailed = false;
    data->gpu->reset(true, true, true);
  }
}

void HighDynamicRangeFusion::fuse(gimage::Image<unsigned char>& out, const gimage::Image<unsigned char>* const* images,
                                  int n, float total)
{
  checkImages(images, n);
  HighDynamicRangeFusionData& d = *data;
  if (d.gpu && !d.gpuFailed)
  {
    try
    {
      fuseOnGPU(*d.gpu, out, images, n, total);
      return;
    }
    catch (const GPUMemoryAllocationException&)
    {
      if (!d.freeMemoryCommand.empty() && gutil::runShellCommand(d.freeMemoryCommand) == 0)
      {
        try
        {
          // The failed attempt may have added part of the series; the reset drops it and releases
          // the records and the buffer before all images are added again.
          d.gpu->reset(true, true, true);
          fuseOnGPU(*d.gpu, out, images, n, total);
          return;
        }
        catch (const std::exception&)
        {
          // falls back to the CPU below
        }
      }
    }
    catch (const std::exception&)
    {
      // falls back to the CPU below
    }

    // An std::invalid_argument from the GPU engine ends up here too; the CPU engine then makes the
    // same size checks and throws its own to the caller.
    d.gpuFailed = true;
    d.gpu->reset(true, true, true);
  }

  fuseOnCPU(d.cpu, out, images, n, total, 255.0f);
}

void HighDynamicRangeFusion::fuse(gimage::Image<unsigned short>& out,
                                  const gimage::Image<unsigned short>* const* images, int n, float total)
{
  checkImages(images, n);
  fuseOnCPU(data->cpu, out, images, n, total, 65535.0f);
}

void HighDynamicRangeFusion::fuse(gimage::Image<float>& out, const gimage::Image<float>* const* images, int n,
                                  float total)
{
  checkImages(images, n);
  fuseOnCPU(data->cpu, out, images, n, total, 65535.0f);
}

bool HighDynamicRangeFusion::hasGPU() const
{
  return static_cast<bool>(data->gpu);
}

bool HighDynamicRangeFusion::isGPUFailed() const
{
  return data->gpuFailed;
}

const std::string& HighDynamicRangeFusion::getFreeMemoryCommand() const
{
  return data->freeMemoryCommand;
}

}
