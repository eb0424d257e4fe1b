// Exposure fusion of one series of images into one image: on the GPU for
// 8-bit images when a usable GPU was found, on the CPU otherwise. A failure
// of the GPU path makes the same call, and every later one until reset(),
// run on the CPU; exhausted GPU memory can first run a command that frees
// it and try the GPU once more. Copies share one state; a front is used by
// one thread at a time.
#pragma once

#include <qzimage/hdr/hdrfusioncpu.h>

#include <gimage/image.h>

#include <memory>
#include <string>

namespace qzimage
{

class HighDynamicRangeFusionGPU;

struct HighDynamicRangeFusionData
{
  HighDynamicRangeFusionCPU cpu;
  bool gpuFailed = false;
  std::shared_ptr<HighDynamicRangeFusionGPU> gpu;
  std::string freeMemoryCommand;
};

class HighDynamicRangeFusion
{
  public:

    // Makes the GPU fusion object when cpuOnly is false and checkGPU()
    // finds a usable GPU.
    explicit HighDynamicRangeFusion(bool cpuOnly);

    // Uses the given GPU fusion object (none when empty).
    explicit HighDynamicRangeFusion(const std::shared_ptr<HighDynamicRangeFusionGPU>& gpu);

    // Shell command that is run when GPU memory is exhausted; a null pointer
    // or an empty text means none.
    void setFreeMemoryCommand(const char* command);

    // Starts anew with all weights on; also makes a failed GPU path usable
    // again.
    void reset();

    // Fuses the n images (equal width, height and planes) into out with
    // weights that sum to total at every pixel. Nothing happens for n <= 0.
    // Failures are std::exceptions, among them std::invalid_argument for
    // images of different sizes, smaller than 2 x 2 pixels or missing; the
    // series is dropped then, so that a later call fuses only its own
    // images.
    void fuse(gimage::Image<unsigned char>& out, const gimage::Image<unsigned char>* const* images, int n,
              float total);

    // Always on the CPU; float values are taken on the 16-bit scale.
    void fuse(gimage::Image<unsigned short>& out, const gimage::Image<unsigned short>* const* images, int n,
              float total);
    void fuse(gimage::Image<float>& out, const gimage::Image<float>* const* images, int n, float total);

    bool hasGPU() const;
    bool isGPUFailed() const;
    const std::string& getFreeMemoryCommand() const;

  private:

    std::shared_ptr<HighDynamicRangeFusionData> data;
};

}
