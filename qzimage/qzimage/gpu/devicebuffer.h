// Owned device memory for host code.
#pragma once

#include <cstddef>
#include <string>

namespace qzimage
{

// Allocates device memory; null when the allocation fails (the runtime's
// error is cleared) or when the build has no CUDA support.
void* allocateDeviceMemory(std::size_t bytes) noexcept;

// Frees device memory from allocateDeviceMemory(); null is ignored.
void freeDeviceMemory(void* p) noexcept;

// One device allocation that is freed with the object.
class DeviceBuffer
{
  public:

    DeviceBuffer() = default;

    // Throws GPUMemoryAllocationException with the text when the memory
    // cannot be allocated.
    DeviceBuffer(std::size_t bytes, const std::string& failureText);
    ~DeviceBuffer();

    DeviceBuffer(const DeviceBuffer&) = delete;
    DeviceBuffer& operator=(const DeviceBuffer&) = delete;

    // Frees what the object holds and allocates anew; throws as the
    // constructor does (the object is then empty).
    void allocate(std::size_t bytes, const std::string& failureText);

    void* get() const { return data; }
    std::size_t size() const { return bytes; }

    template <class T> T* as() const { return static_cast<T*>(data); }

  private:

    void* data = nullptr;
    std::size_t bytes = 0;
};

}
