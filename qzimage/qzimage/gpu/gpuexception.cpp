/*
 * Builds the exception messages; the prefixes nest because the memory exception passes its
 * prefixed text to GPUException's constructor.
 */
#include <qzimage/gpu/gpuexception.h>

namespace qzimage
{

GPUException::GPUException(const std::string& text) : std::runtime_error("GPU exception: " + text)
{ }

GPUException::~GPUException() = default;

GPUMemoryAllocationException::GPUMemoryAllocationException(const std::string& text) :
  GPUException("No memory: " + text)
{ }

GPUMemoryAllocationException::~GPUMemoryAllocationException() = default;

}
