// Canny edge detection with sub-pixel edge chains.
#pragma once

#include <qzimage/edges/edgechain.h>
#include <qzimage/gpu/hostdevice.h>

#include <gimage/image.h>

#include <vector>

namespace qzimage
{

// Finds the edges of an image as chains of edge points.
class EdgeDetector
{
  public:

    virtual ~EdgeDetector();

    // Appends the edge chains of the image to chains.
    virtual void detect(std::vector<std::vector<EdgePoint>>& chains,
                        const gimage::Image<unsigned char>& image) const = 0;
    virtual void detect(std::vector<std::vector<EdgePoint>>& chains,
                        const gimage::Image<unsigned short>& image) const = 0;
};

// Gaussian smoothing, central-difference gradient, non-maximum suppression
// in four direction sectors, a parabola fit across the edge and hysteresis
// tracing. A detection runs on the GPU when one is usable and falls back to
// the CPU when there is none or its memory does not suffice.
class CannyDetector : public EdgeDetector
{
  public:

    CannyDetector(double sigma, int lowThreshold, int highThreshold);
    ~CannyDetector() override;

    // sigma below 0.5 (or NaN) counts as 0.5; a lowThreshold below 1 acts
    // as 1; a negative highThreshold selects a quarter of the largest
    // gradient strength (at least the lower threshold).
    void setParameter(double sigma, int lowThreshold, int highThreshold);

    double getSigma() const { return sigma; }

    // Input images have one plane, or three or more whose planes 0, 1 and 2
    // are converted to grey; others throw gutil::InvalidArgumentException.
    void detect(std::vector<std::vector<EdgePoint>>& chains,
                const gimage::Image<unsigned char>& image) const override;
    void detect(std::vector<std::vector<EdgePoint>>& chains,
                const gimage::Image<unsigned short>& image) const override;

    // The same; threshold receives the upper threshold used.
    void detect(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned char>& image,
                double& threshold) const;
    void detect(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned short>& image,
                double& threshold) const;

    // GPU path: false (with a line on standard error for a failed device
    // allocation) when it could not run and nothing was appended; other GPU
    // failures throw GPUException, with every device resource released.
    static bool detectGPU(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned char>& image,
                          double sigma, int lowThreshold, double& high);
    static bool detectGPU(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned short>& image,
                          double sigma, int lowThreshold, double& high);

    // CPU path on the toolkit's worker threads.
    static void detectCPU(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned char>& image,
                          double sigma, int lowThreshold, double& high);
    static void detectCPU(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<unsigned short>& image,
                          double sigma, int lowThreshold, double& high);

    // Hysteresis tracing of the local maxima (1 in maxima, cleared as they
    // are used) of the strength-orientation image (plane 0 strength, plane
    // 1 orientation). A negative high is replaced by the automatic value.
    static void traceEdges(std::vector<std::vector<EdgePoint>>& chains, gimage::Image<unsigned char>& maxima,
                           const gimage::Image<float>& so, double low, double& high);

  private:

    template <class T>
    void detectImage(std::vector<std::vector<EdgePoint>>& chains, const gimage::Image<T>& image,
                     double& threshold) const;

    double sigma;
    int lowThreshold;
    int highThreshold;
};

// Gradient strength (plane 0) and orientation (plane 1) of a dense device
// image into so (2 x width x height floats), and the local maxima (1, else
// 0) of so; both enqueue their kernel on the stream and return.
void getCannySOGPU(float* so, const unsigned char* image, int width, int height, CUstream_st* stream);
void getCannySOGPU(float* so, const unsigned short* image, int width, int height, CUstream_st* stream);
void nonMaxSuppressionGPU(unsigned char* maxima, float* so, int width, int height, CUstream_st* stream);

// Host references of the two launchers on host memory.
template <class T>
void getCannySOHost(float* so, const T* image, int width, int height);
void nonMaxSuppressionHost(unsigned char* maxima, const float* so, int width, int height);

}
