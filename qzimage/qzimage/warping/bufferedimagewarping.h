// Image warping through a precomputed table of source positions and weights.
#pragma once

#include <qzimage/gpu/devicebuffer.h>
#include <qzimage/gpu/gpustream.h>
#include <qzimage/warping/imagewarping.h>

#include <memory>
#include <vector>

namespace qzimage
{

// Evaluates a warping once and keeps, per target pixel, the upper-left
// source pixel (x0, y0) of its 2 x 2 neighbourhood in 16 bits and four
// weights that sum to 128. Frames are then warped from the table on the GPU
// when one is usable (and QZ_WARPING_FORCE_CPU is not "1"), otherwise on the
// toolkit's worker threads, 8- and 16-bit images with AVX2 where the
// processor has it (see warptablerows.h). Integer results are rounded. One object must not
// warp in two threads at the same time.
class BufferedImageWarping : public ImageWarping
{
  public:

    // Builds the table from warping, which is not referenced afterwards.
    // Throws gutil::InvalidArgumentException for a source below 2 x 2 or of
    // 65536 or more pixels in width or height; positions of the warping
    // outside the source are clamped to it (NaN to 0). A failed device
    // allocation throws GPUMemoryAllocationException.
    explicit BufferedImageWarping(const ImageWarping& warping);
    ~BufferedImageWarping() override;

    BufferedImageWarping(const BufferedImageWarping&) = delete;
    BufferedImageWarping& operator=(const BufferedImageWarping&) = delete;

    // Same contract as ImageWarping::warp(), with the size messages of the
    // path taken ("BufferedImageWarping::warp()" or "warpGPU()").
    void warp(gimage::Image<unsigned char>& target, const gimage::Image<unsigned char>& source,
              const gutil::WorkerGrant* grant = nullptr) const override;
    void warp(gimage::Image<unsigned short>& target, const gimage::Image<unsigned short>& source,
              const gutil::WorkerGrant* grant = nullptr) const override;
    void warp(gimage::Image<float>& target, const gimage::Image<float>& source,
              const gutil::WorkerGrant* grant = nullptr) const override;

    // The table's position: x0 + (w1 + w3) / 128, y0 + (w2 + w3) / 128, that
    // is with pixel centres at integer positions (0.5 less than the wrapped
    // warping reported) and clamped to the source.
    void getSourcePixel(float& x, float& y, long i, long k) const override;

    long getSourceWidth() const override { return sourceWidth; }
    long getSourceHeight() const override { return sourceHeight; }
    long getTargetWidth() const override { return targetWidth; }
    long getTargetHeight() const override { return targetHeight; }

    // Whether frames are warped on the GPU.
    bool usesGPU() const { return deviceXY != nullptr; }

    // Table of the target pixel (i, k): xy holds x0, y0 and weights w0 ... w3
    // for (x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1).
    const unsigned short* getXY(long i, long k) const { return xy.data() + 2 * (k * targetWidth + i); }
    const unsigned char* getWeights(long i, long k) const { return weights.data() + 4 * (k * targetWidth + i); }

  private:

    template <class T>
    void warpTable(gimage::Image<T>& target, const gimage::Image<T>& source, const gutil::WorkerGrant* grant) const;
    template <class T> void warpOnGPU(gimage::Image<T>& target, const gimage::Image<T>& source) const;

    long sourceWidth;
    long sourceHeight;
    long targetWidth;
    long targetHeight;
    std::vector<unsigned short> xy;
    std::vector<unsigned char> weights;

    // Device side; all null when frames are warped on the CPU. The image
    // scratch holds one source plane followed by one target plane and only
    // grows.
    std::unique_ptr<GpuStream> stream;
    std::unique_ptr<DeviceBuffer> deviceXY;
    std::unique_ptr<DeviceBuffer> deviceWeights;
    mutable std::unique_ptr<DeviceBuffer> deviceImages;
};

// True when the value of QZ_WARPING_FORCE_CPU (null when unset) asks for the
// CPU: exactly "1".
bool isWarpingForcedToCPU(const char* value);

// Warps one plane of a dense source image through the table on the device:
// enqueues the kernel on the stream and returns.
void warpImageGPU(unsigned char* target, const unsigned short* xy, const unsigned char* weights, int targetWidth,
                  int targetHeight, const unsigned char* source, int sourceWidth, int sourceHeight,
                  CUstream_st* stream);
void warpImageGPU(unsigned short* target, const unsigned short* xy, const unsigned char* weights, int targetWidth,
                  int targetHeight, const unsigned short* source, int sourceWidth, int sourceHeight,
                  CUstream_st* stream);
void warpImageGPU(float* target, const unsigned short* xy, const unsigned char* weights, int targetWidth,
                  int targetHeight, const float* source, int sourceWidth, int sourceHeight, CUstream_st* stream);

// Host reference of warpImageGPU on host memory: what the kernel computes.
template <class T>
void warpImageHost(T* target, const unsigned short* xy, const unsigned char* weights, int targetWidth,
                   int targetHeight, const T* source, int sourceWidth, int sourceHeight);

}
