// Hand-over to the GPU matcher. This build has no GPU matcher yet, so the
// CPU path always runs.
#include <qzstereo/semiglobalmatching_gpu.h>

namespace qzstereo
{

std::unique_ptr<StereoMatching> createGPUMatcher(unsigned short, unsigned short, std::string& description)
{
  description.clear();
  return nullptr;
}

void setGPUParameter(StereoMatching&, unsigned short, unsigned short)
{ }

void setGPUSmoothingThreshold(StereoMatching&, float)
{ }

}
