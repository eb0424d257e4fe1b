/*
 * Allocates and frees device memory through the CUDA runtime and ties one allocation to the life
 * of a DeviceBuffer. The free functions signal failure with null, which allocate() turns into an
 * exception.
 */
#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpuexception.h>

#ifdef QZ_WITH_CUDA
#include <cuda_runtime_api.h>
#endif

namespace qzimage
{

void* allocateDeviceMemory(std::size_t bytes) noexcept
{
#ifdef QZ_WITH_CUDA
  void* p = nullptr;
  if (cudaMalloc(&p, bytes) != cudaSuccess)
  {
    cudaGetLastError();  // reported by the caller, not by a later error check
    return nullptr;
  }
  return p;
#else
  (void) bytes;
  return nullptr;
#endif
}

void freeDeviceMemory(void* p) noexcept
{
#ifdef QZ_WITH_CUDA
  if (p != nullptr)
  {
    cudaFree(p);
  }
#else
  (void) p;
#endif
}

DeviceBuffer::DeviceBuffer(std::size_t n, const std::string& failureText)
{
  allocate(n, failureText);
}

void DeviceBuffer::allocate(std::size_t n, const std::string& failureText)
{
  // Freed first, so old and new memory need not fit on the device together; the old contents are
  // lost.
  freeDeviceMemory(data);
  bytes = 0;
  data = allocateDeviceMemory(n);
  if (data == nullptr)
  {
    throw GPUMemoryAllocationException(failureText);
  }
  bytes = n;
}

DeviceBuffer::~DeviceBuffer()
{
  freeDeviceMemory(data);
}

}
