// Brightness statistic of the exposure control.
#pragma once

#include <gimage/image.h>

#include <cstdint>

namespace GenTLCore {
namespace qz_depth_engine {

// Histogram statistic of plane 1 of a colour image (plane 0 of a grey one)
// over the columns x0 ... min(x1, width - 1) and rows y0 ... min(y1,
// height - 1), both ends included, or over the whole image when that area
// has no extent (x0 not below the last column or y0 not below the last
// row). Writes the mean grey value into mean and returns the grey value
// below which 99.9 % of the pixels lie, interpolated within its bin. An
// image without pixels gives 0 and a mean of 0.
float computeBrightness(float& mean, const gimage::Image<unsigned char>& image, uint32_t x0, uint32_t y0, uint32_t x1,
                        uint32_t y1);

} // namespace qz_depth_engine
} // namespace GenTLCore
