/*
 * Detects whether a CUDA device can be used and caches the answer for the process, and turns CUDA
 * error codes into exceptions. initGPU() runs a detection on every call, while checkGPU() runs one
 * only if none has been done since the start or the last resetGPU(). State changes happen under
 * one mutex; the atomics let checkGPU() answer without it afterwards.
 */
#include <qzimage/gpu/gpu.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <sstream>

#ifdef QZ_WITH_CUDA
#include <cuda_runtime_api.h>
#endif

#ifndef QZ_GPU_MIN_CAPABILITY
#define QZ_GPU_MIN_CAPABILITY 30
#endif

namespace qzimage
{

namespace
{

constexpr int expectedWarpSize = 32;

// Guarded by lock(); 'ready' mirrors 'initialised' for the lock-free path of
// checkGPU() and is only set once an initialisation has finished.
std::mutex& lock()
{
  // Constructed on first use, which C++ makes thread-safe, so the mutex also works during static
  // initialisation of other files.
  static std::mutex m;
  return m;
}

// A plain bool is enough because it is read and written only with the mutex held.
bool initialised = false;
std::atomic<bool> ready{false};
std::atomic<bool> available{false};
std::atomic<int> detections{0};

#ifdef QZ_WITH_CUDA

// Reports a runtime failure after the device was chosen.
void reportFailure(cudaError_t err, bool verbose)
{
  if (verbose)
  {
    std::cerr << "GPU: " << cudaGetErrorString(err) << std::endl;
    std::cerr << "GPU: Switching back to CPU code!" << std::endl;
  }
}

void printReport(const cudaDeviceProp& prop)
{
  int driver = 0;
  int runtime = 0;
  size_t freeMem = 0;
  size_t totalMem = 0;
  // Versions are printed as CUDA encodes them, 1000 * major + 10 * minor, so 12020 means 12.2.
  // Return values are not looked at here; initLocked() picks up a failure with its final
  // cudaGetLastError().
  cudaDriverGetVersion(&driver);
  cudaRuntimeGetVersion(&runtime);
  cudaMemGetInfo(&freeMem, &totalMem);

  std::cout << "GPU: " << prop.name << std::endl;
  std::cout << "Driver: " << driver << std::endl;
  std::cout << "Runtime: " << runtime << std::endl;
  std::cout << "Capability: " << prop.major << "." << prop.minor << std::endl;
  std::cout << "Warp size: " << prop.warpSize << std::endl;
  std::cout << "Total memory in MB: " << (prop.totalGlobalMem >> 20) << std::endl;
  std::cout << "Free GPU memory in MB: " << (freeMem >> 20) << std::endl;
  std::cout << "Shared memory per block: " << prop.sharedMemPerBlock << std::endl;
  std::cout << "Maximum threads per block: " << prop.maxThreadsPerBlock << std::endl;
  std::cout << "GPU can map host memory: " << (prop.canMapHostMemory ? 1 : 0) << std::endl;
  std::cout << "GPU shares host memory: " << (prop.integrated ? 1 : 0) << std::endl;
}

void initLocked(int device, bool verbose)
{
  // Set before any query, so a failed detection also counts as done and checkGPU() does not repeat
  // it.
  initialised = true;
  detections++;

  int count = 0;
  cudaError_t err = cudaGetDeviceCount(&count);
  if (err != cudaSuccess)
  {
    if (verbose)
    {
      std::cout << "GPU: " << cudaGetErrorString(err) << std::endl;
    }
    cudaGetLastError();  // the failed query must not reach later error checks
    return;
  }

  if (count <= 0)
  {
    if (verbose)
    {
      std::cout << "GPU: Not available" << std::endl;
    }
    cudaGetLastError();
    return;
  }

  if (device >= 0)
  {
    // An index past the end selects the last device: with 2 devices, a request for 5 becomes 1.
    if (device >= count)
    {
      device = count - 1;
    }
    err = cudaSetDevice(device);
  }

  int current = 0;
  cudaDeviceProp prop{};
  // Each query runs only if the one before succeeded, so err keeps the first failure. With a
  // negative device, err is still cudaSuccess here.
  if (err == cudaSuccess)
  {
    err = cudaGetDevice(&current);
  }
  if (err == cudaSuccess)
  {
    err = cudaGetDeviceProperties(&prop, current);
  }
  if (err != cudaSuccess)
  {
    cudaGetLastError();
    reportFailure(err, verbose);
    return;
  }

  // Devices older than the oldest architecture compiled in cannot run any
  // kernel of this build, so they are treated like too old a device.
  const int capability = prop.major * 10 + prop.minor;
  // Version 7.5 becomes 75 and is compared with the minimum, 30 by default. Major versions below 3
  // are refused even if the macro is set lower.
  if (prop.major < 3 || capability < QZ_GPU_MIN_CAPABILITY)
  {
    if (verbose)
    {
      std::cout << "GPU: Insufficient compute capability" << std::endl;
    }
    return;
  }

  if (prop.warpSize < expectedWarpSize)
  {
    if (verbose)
    {
      std::cout << "GPU: Warp size smaller than expected: " << prop.warpSize << " < " << expectedWarpSize
                << std::endl;
    }
    return;
  }

  if (verbose)
  {
    if (prop.warpSize > expectedWarpSize)
    {
      std::cout << "Info: Warp size is larger than expected: " << prop.warpSize << " > " << expectedWarpSize
                << std::endl;
    }
    printReport(prop);
  }

  if (!available)
  {
    cudaDeviceSynchronize();
  }

  // Collects errors of the synchronisation and the report queries, whose return values were
  // ignored. Only a clean result marks the GPU as available.
  err = cudaGetLastError();
  if (err == cudaSuccess)
  {
    available = true;
    return;
  }

  reportFailure(err, verbose);
}

#else

void initLocked(int, bool verbose)
{
  initialised = true;
  detections++;
  if (verbose)
  {
    std::cout << "GPU: Not available" << std::endl;
  }
}

#endif

}

void initGPU(int device, bool verbose)
{
  std::lock_guard<std::mutex> guard(lock());
  initLocked(device, verbose);
  // Stored after initLocked() has finished, so a thread that sees ready set also sees the result
  // in available.
  ready = true;
}

bool checkGPU()
{
  if (!ready.load())
  {
    std::lock_guard<std::mutex> guard(lock());
    // Another thread may have finished the detection while this one waited for the mutex.
    if (!initialised)
    {
      initLocked(-1, false);
    }
    ready = true;
  }

  return available.load();
}

void resetGPU()
{
  std::lock_guard<std::mutex> guard(lock());
#ifdef QZ_WITH_CUDA
  if (initialised)
  {
    // Destroys all allocations and streams of this process on the current device, so DeviceBuffer,
    // GpuPyramid and GpuStream objects must be gone before.
    cudaDeviceReset();
    cudaGetLastError();
  }
#endif
  initialised = false;
  available = false;
  ready = false;
}

void checkGPUError(const char* file, int line)
{
#ifdef QZ_WITH_CUDA
  const cudaError_t err = cudaGetLastError();
  if (err != cudaSuccess)
  {
    throwGPUError(file, line, static_cast<int>(err), cudaGetErrorString(err));
  }
#else
  (void) file;
  (void) line;
#endif
}

void throwGPUError(const char* file, int line, int code, const std::string& text)
{
  std::ostringstream out;
  if (file != nullptr)
  {
    out << file;
    if (line >= 0)
    {
      out << " (" << line << "): ";
    }
    else
    {
      out << ": ";
    }
  }
  out << text << " (" << code << ")";

  // The value of cudaErrorMemoryAllocation, written as a number because this function is also
  // compiled without the CUDA headers.
  constexpr int memoryAllocationError = 2;
  if (code == memoryAllocationError)
  {
    throw GPUMemoryAllocationException(out.str());
  }
  throw GPUException(out.str());
}

void throwNoGPU()
{
  throw GPUException("No GPU available!");
}

int getGPUDetectionCount()
{
  return detections.load();
}

}
