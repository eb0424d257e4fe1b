// Exposure fusion of a series of 8-bit, 16-bit or float images on the CPU:
// each added image gets its Laplacian pyramid and a weight map; fuse blends
// the pyramids with the Gaussian pyramids of the normalised weights and
// collapses the blend into the output image.
#pragma once

#include <qzimage/hdr/hdrfusioncpubase.h>

namespace qzimage
{

class HighDynamicRangeFusionCPU : public HighDynamicRangeFusionCPUBase
{
  public:

    // Appends the image to the current series. maxValue is the largest
    // pixel value (255 for 8-bit images, 65535 otherwise); float images are
    // taken on the 16-bit scale. Throws std::invalid_argument when the image
    // has another width, height or number of planes than the first one of
    // the series, or is narrower or lower than 2 pixels. Any exception
    // (also std::bad_alloc) ends the series: the images added before are
    // dropped, so that they cannot be mixed into a later fusion.
    template <class T>
    void add(const gimage::Image<T>& image, float maxValue);

    // Fuses the images added since the last fuse into out (given their
    // width, height and planes) with weights that sum to total at every
    // pixel, then starts a new series. Does nothing without images. On an
    // exception (a wrapping out of another size, std::bad_alloc) the series
    // is dropped as well.
    template <class T>
    void fuse(gimage::Image<T>& out, float total);
};

}
