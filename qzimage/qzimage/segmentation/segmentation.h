// Labelling of the 4-connected regions of similar value in one image plane
// and invalidation of the pixels of small regions (speckle removal).
#pragma once

#include <gimage/image.h>

#include <vector>

namespace qzimage
{

// Labels and region sizes of the image last segmented. Labels run from 0 to
// sizes.size() - 1 in raster order of each region's first pixel.
class Segmentation
{
  public:

    Segmentation();
    virtual ~Segmentation();

    // Copies the labels and sizes of other.
    virtual Segmentation& operator=(const Segmentation& other);

    // For every pixel of a region of fewer than minSize pixels: disparity
    // (plane 0) +infinity, confidence (plane 1) 0 and error (plane 2) 0.
    // result must have the segmented size and at least three planes.
    void invalidateSmallSegments(gimage::Image<float>& result, unsigned int minSize) const;

    // Sets the plane of every pixel of a region of fewer than minSize
    // pixels to 0 (integer images) or +infinity (float images).
    void invalidateSmallSegments(gimage::Image<unsigned char>& image, unsigned int minSize, int plane) const;
    void invalidateSmallSegments(gimage::Image<unsigned short>& image, unsigned int minSize, int plane) const;
    void invalidateSmallSegments(gimage::Image<float>& image, unsigned int minSize, int plane) const;

    // Replaces, in every plane, each pixel by the mean of that plane over its
    // region (truncated for integer images).
    void computeMeanValues(gimage::Image<unsigned char>& image) const;
    void computeMeanValues(gimage::Image<unsigned short>& image) const;
    void computeMeanValues(gimage::Image<float>& image) const;

    const gimage::Image<unsigned int>& getLabels() const { return labels; }
    const std::vector<unsigned int>& getSizes() const { return sizes; }

  protected:

    gimage::Image<unsigned int> labels;
    std::vector<unsigned int> sizes;
};

// Single-pass union-find segmentation on the CPU in the calling thread.
class SimpleSegmentation : public Segmentation
{
  public:

    SimpleSegmentation();
    ~SimpleSegmentation() override;

    // Labels the regions of the plane in which neighbours (left and upper)
    // differ by at most maxDiff; NaN is similar to nothing. An image
    // without pixels gives no labels and no sizes.
    void segment(const gimage::Image<float>& image, float maxDiff, int plane);
    void segment(const gimage::Image<unsigned char>& image, unsigned char maxDiff, int plane);
    void segment(const gimage::Image<unsigned short>& image, unsigned short maxDiff, int plane);
};

}
