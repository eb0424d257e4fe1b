/*
 * Owns a CUDA stream and wraps the copies and waits on it; without CUDA the constructor and the
 * functions throw. Copies and waits do not report failures themselves: CUDA keeps the error for
 * the calling thread's next checkGPUError().
 */
#include <qzimage/gpu/gpu.h>
#include <qzimage/gpu/gpustream.h>

#ifdef QZ_WITH_CUDA
#include <cuda_runtime_api.h>
#endif

namespace qzimage
{

namespace
{

constexpr const char* sourcePath = "qzimage/qzimage/gpu/gpustream.cpp";

}

#ifdef QZ_WITH_CUDA

GpuStream::GpuStream(int priority)
{
  cudaStream_t s = nullptr;
  const cudaError_t err = cudaStreamCreateWithPriority(&s, cudaStreamNonBlocking, priority);
  if (err != cudaSuccess)
  {
    // The exception carries the error, so it is cleared here and does not show up again in a later
    // check.
    cudaGetLastError();
    throwGPUError(sourcePath, __LINE__, static_cast<int>(err), cudaGetErrorString(err));
  }
  stream = s;
}

GpuStream::~GpuStream()
{
  if (stream != nullptr)
  {
    // cudaStreamDestroy() does not wait for unfinished work, so the destructor does.
    cudaStreamSynchronize(stream);
    cudaStreamDestroy(stream);
  }
}

void copyToDevice(void* device, const void* host, std::size_t bytes, CUstream_st* stream)
{
  if (bytes > 0)
  {
    // The host memory must stay valid and unchanged until the stream has done the copy.
    cudaMemcpyAsync(device, host, bytes, cudaMemcpyHostToDevice, stream);
  }
}

void copyOnDevice(void* target, const void* source, std::size_t bytes, CUstream_st* stream)
{
  if (bytes > 0)
  {
    cudaMemcpyAsync(target, source, bytes, cudaMemcpyDeviceToDevice, stream);
  }
}

void copyToHost(void* host, const void* device, std::size_t bytes, CUstream_st* stream)
{
  if (bytes > 0)
  {
    cudaMemcpyAsync(host, device, bytes, cudaMemcpyDeviceToHost, stream);
  }
  // Outside the condition, so a copy of zero bytes still waits for the stream.
  cudaStreamSynchronize(stream);
}

void synchronizeStream(CUstream_st* stream)
{
  cudaStreamSynchronize(stream);
}

#else

GpuStream::GpuStream(int)
{
  throwNoGPU();
}

// Nothing to release: the constructor throws, so no object ever exists in this build.
GpuStream::~GpuStream() = default;

void copyToDevice(void*, const void*, std::size_t, CUstream_st*)
{
  throwNoGPU();
}

void copyOnDevice(void*, const void*, std::size_t, CUstream_st*)
{
  throwNoGPU();
}

void copyToHost(void*, const void*, std::size_t, CUstream_st*)
{
  throwNoGPU();
}

void synchronizeStream(CUstream_st*)
{
  throwNoGPU();
}

#endif

}
