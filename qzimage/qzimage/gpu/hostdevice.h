// Marks functions that serve both the CUDA kernels and their host
// references, so that the per-element arithmetic is written once.
#pragma once

#if defined(__CUDACC__)
#define QZ_HOST_DEVICE __host__ __device__
#else
#define QZ_HOST_DEVICE
#endif

// CUDA stream handle (cudaStream_t is a pointer to it).
struct CUstream_st;
