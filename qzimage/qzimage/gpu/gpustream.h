// An owned CUDA stream and the copies between host and device on it.
#pragma once

#include <qzimage/gpu/hostdevice.h>

#include <cstddef>

namespace qzimage
{

// A non-blocking CUDA stream that is destroyed with the object.
class GpuStream
{
  public:

    // Creates the stream with the priority (0 normal, -1 high). Throws
    // GPUException when it cannot be created or the build has no CUDA.
    explicit GpuStream(int priority);
    ~GpuStream();

    GpuStream(const GpuStream&) = delete;
    GpuStream& operator=(const GpuStream&) = delete;

    CUstream_st* get() const { return stream; }

  private:

    CUstream_st* stream = nullptr;
};

// Enqueues a copy of bytes from host memory to device memory.
void copyToDevice(void* device, const void* host, std::size_t bytes, CUstream_st* stream);

// Enqueues a copy of bytes from device memory to device memory.
void copyOnDevice(void* target, const void* source, std::size_t bytes, CUstream_st* stream);

// Copies bytes from device memory to host memory and waits until all work
// of the stream, the copy included, has finished.
void copyToHost(void* host, const void* device, std::size_t bytes, CUstream_st* stream);

// Waits until all work of the stream has finished.
void synchronizeStream(CUstream_st* stream);

}
