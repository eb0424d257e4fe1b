// Detection and selection of the CUDA device, and turning CUDA errors into
// exceptions. Without CUDA support in the build there is never a GPU.
#pragma once

#include <qzimage/gpu/gpuexception.h>

#include <string>

namespace qzimage
{

// Selects and checks a device (device < 0 keeps the current one) and sets
// whether the GPU may be used. Prints a report only when verbose. A device
// below the oldest architecture this build has code for is not used.
void initGPU(int device, bool verbose);

// True when a usable GPU was found. The first call initialises the GPU
// support; later calls return the same answer without querying the device.
// Safe to call from several threads.
bool checkGPU();

// Resets the current device if the support was initialised, so that the
// next checkGPU() detects again.
void resetGPU();

// Reads and clears the calling thread's last CUDA error and throws it
// (GPUMemoryAllocationException for exhausted device memory, else
// GPUException). file may be null; a negative line is left out.
void checkGPUError(const char* file, int line);

// Throws the exception for the CUDA error code with the runtime's text,
// composed as checkGPUError does.
[[noreturn]] void throwGPUError(const char* file, int line, int code, const std::string& text);

// Throws GPUException "No GPU available!".
[[noreturn]] void throwNoGPU();

// Number of device detections run so far in this process (for diagnostics).
int getGPUDetectionCount();

}
