// The GPU matcher behind SemiGlobalMatching.
#include <qzstereo/sgmgpu/semiglobalmatching_gpu.h>

#ifdef QZ_WITH_CUDA
#include <qzstereo/sgmgpu/semiglobalmatchinggpu.h>
#endif

namespace qzstereo
{

#ifdef QZ_WITH_CUDA

// Creates the GPU matcher and reaches its own setters through the StereoMatching base; without
// CUDA the factory returns null and the setters do nothing.
std::unique_ptr<StereoMatching> createGPUMatcher(unsigned short P1, unsigned short P2, std::string& description)
{
  std::unique_ptr<SemiGlobalMatchingGPU> gpu(new SemiGlobalMatchingGPU(P1, P2));
  description = gpu->getArchitecture();
  return gpu;
}

void setGPUParameter(StereoMatching& gpu, unsigned short P1, unsigned short P2)
{
  // The cast is unchecked, so gpu must come from createGPUMatcher; another StereoMatching here
  // would be undefined behaviour.
  static_cast<SemiGlobalMatchingGPU&>(gpu).setParameter(P1, P2);
}

void setGPUSmoothingThreshold(StereoMatching& gpu, float threshold)
{
  static_cast<SemiGlobalMatchingGPU&>(gpu).setSmoothingThreshold(threshold);
}

#else

// Without CUDA there is no GPU matcher, so the CPU path always runs.
std::unique_ptr<StereoMatching> createGPUMatcher(unsigned short, unsigned short, std::string& description)
{
  // Cleared so that no earlier text remains beside the null result.
  description.clear();
  return nullptr;
}

void setGPUParameter(StereoMatching&, unsigned short, unsigned short)
{ }

void setGPUSmoothingThreshold(StereoMatching&, float)
{ }

#endif

}
