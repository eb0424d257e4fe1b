// Mean gradient and path aggregation kernels of the GPU matcher (host model
// in sgmgpu_model.cpp).
#include <qzstereo/sgmgpu/sgmgpu_kernels.h>
#include <qzstereo/sgmgpu/sgmgpupath.h>
#include <qzstereo/sgmgpu/sgmgpuwarp.h>

#include <cuda_runtime.h>

namespace qzstereo
{

namespace
{

constexpr unsigned int fullMask = 0xFFFFFFFFu;

// The calling thread's lane of a warp along threadIdx.x (32 wide).
struct DeviceWarp
{
  template <class T>
  struct Lanes
  {
    T v;
    __device__ T& operator[](int) { return v; }
    __device__ const T& operator[](int) const { return v; }
  };

  template <class F>
  __device__ void forLanes(F f)
  {
    f(static_cast<int>(threadIdx.x & 31u));
  }

  __device__ void sync() { __syncwarp(); }

  __device__ unsigned int minAll(const Lanes<unsigned int>& v) const
  {
    unsigned int m = v.v;
    for (int distance = warpLanes / 2; distance >= 1; distance /= 2)
    {
      const unsigned int o = __shfl_xor_sync(fullMask, m, distance);
      m = o < m ? o : m;
    }
    return m;
  }

  __device__ SelectionSlot selectAll(const Lanes<SelectionSlot>& v) const
  {
    SelectionSlot s = v.v;
    for (int distance = warpLanes / 2; distance >= 1; distance /= 2)
    {
      SelectionSlot o;
      o.value = __shfl_xor_sync(fullMask, s.value, distance);
      o.index = __shfl_xor_sync(fullMask, s.index, distance);
      s = combineSelection(s, o);
    }
    SelectionSlot r;
    r.value = __shfl_sync(fullMask, s.value, 0);
    r.index = __shfl_sync(fullMask, s.index, 0);
    return r;
  }
};

__device__ void runPath(const PathArguments& a, int direction, PathSumMode mode)
{
  extern __shared__ unsigned int shared[];
  const int v = blockDim.y;
  const int k = blockIdx.y * v + threadIdx.y;
  if (k >= pathCount(direction, a.w, a.h))
  {
    return;
  }
  DeviceWarp warp;
  aggregatePath(warp, shared + threadIdx.y * pathRowWords(a.words), a, direction, k, mode);
}

}

__global__ void meanGradient(float* mean, const unsigned char* image, int w, int h)
{
  const int x = blockIdx.x * 32 + threadIdx.x;
  const int lane = threadIdx.x & 31;
  unsigned int s = 0;
  if (h >= 2)
  {
    unsigned int above = x < w ? image[x] : 0u;
    for (int y = 1; y < h; y++)
    {
      const unsigned int v = x < w ? image[static_cast<size_t>(y) * w + x] : 0u;
      const unsigned int left = __shfl_up_sync(fullMask, v, 1);
      if (x + 1 < w)
      {
        s += (above > v ? above - v : v - above) + (lane > 0 ? (left > v ? left - v : v - left) : 0u);
      }
      above = v;
    }
  }
  for (int distance = 16; distance >= 1; distance /= 2)
  {
    s += __shfl_down_sync(fullMask, s, distance);
  }
  if (lane == 0)
  {
    atomicAdd(mean, static_cast<float>(s) / static_cast<float>((h - 1) * (w - 1)));
  }
}

#define QZ_AGGREGATION_KERNEL(name, direction, mode)                                                                 \
  __global__ void name(unsigned int* sum, unsigned short* winners, const unsigned int* cost,                         \
                       const unsigned char* image, int w, int h, int W, unsigned char P1, unsigned short P2)          \
  {                                                                                                                  \
    runPath(makePathArguments(sum, winners, nullptr, cost, image, w, h, W, P1, P2), direction, mode);                    \
  }

QZ_AGGREGATION_KERNEL(aggregateDown, pathDown, pathStore)
QZ_AGGREGATION_KERNEL(aggregateRight, pathRight, pathAdd)
QZ_AGGREGATION_KERNEL(aggregateLeft, pathLeft, pathAdd)
QZ_AGGREGATION_KERNEL(aggregateDownRight, pathDownRight, pathAdd)
QZ_AGGREGATION_KERNEL(aggregateDownLeft, pathDownLeft, pathAdd)
QZ_AGGREGATION_KERNEL(aggregateUpRight, pathUpRight, pathAdd)
QZ_AGGREGATION_KERNEL(aggregateUpLeft, pathUpLeft, pathAdd)

#undef QZ_AGGREGATION_KERNEL

__global__ void aggregateUp(float* disparity, unsigned int* sum, unsigned short* winners, const unsigned int* cost,
                            const unsigned char* image, int w, int h, int W, unsigned char P1, unsigned short P2)
{
  runPath(makePathArguments(sum, winners, disparity, cost, image, w, h, W, P1, P2), pathUp, pathAddSelect);
}

void meanGradientGPU(float* mean, const unsigned char* image, int w, int h, CUstream_st* stream)
{
  meanGradient<<<(w + 31) / 32, 32, 0, stream>>>(mean, image, w, h);
}

void aggregatePathsGPU(unsigned int* sum, unsigned short* winners, float* disparity, const unsigned int* cost,
                       const unsigned char* image, int w, int h, int words, unsigned char P1, unsigned short P2,
                       int warps, CUstream_st* stream)
{
  typedef void (*Kernel)(unsigned int*, unsigned short*, const unsigned int*, const unsigned char*, int, int, int,
                         unsigned char, unsigned short);
  const Kernel kernels[pathDirections - 1] = {aggregateDown,     aggregateRight,  aggregateLeft, aggregateDownRight,
                                              aggregateDownLeft, aggregateUpRight, aggregateUpLeft};
  const dim3 block(32, warps);
  const size_t shared = sizeof(unsigned int) * pathRowWords(words) * warps;
  const size_t n = static_cast<size_t>(w) * h;
  for (int r = 0; r < pathDirections; r++)
  {
    const dim3 grid(1, (pathCount(r, w, h) + warps - 1) / warps);
    if (r < pathDirections - 1)
    {
      kernels[r]<<<grid, block, shared, stream>>>(sum, winners + r * n, cost, image, w, h, words, P1, P2);
    }
    else
    {
      aggregateUp<<<grid, block, shared, stream>>>(disparity, sum, winners + r * n, cost, image, w, h, words, P1,
                                                   P2);
    }
  }
}

}
