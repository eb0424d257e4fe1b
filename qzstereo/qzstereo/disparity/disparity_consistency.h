// Consistency filters on a finished match result, in place.
#pragma once

#include <gimage/image.h>

namespace qzstereo
{

// Left-right check without a second matching pass: per row the left
// disparities are projected onto the right image's columns (-maxDisparity
// ... width - 1), each right column keeps the disparity of its most
// confident left pixel (the later one on equal confidence), and left pixels
// whose disparity differs from their right column's by more than 1.5, or
// that cannot be projected, are invalidated.
void checkLeftRightRemap(gimage::Image<float>& result, int maxDisparity);

// Invalidates every valid pixel without a horizontal and a vertical
// neighbour of similar disparity (|n - d| <= threshold), in the order:
// interior rows left to right, first and last row, first and last column;
// a pixel invalidated before counts as not similar. In an image of one row
// or one column no pixel has both, so every valid pixel is invalidated.
void removeDisparityOutliers(gimage::Image<float>& result, float threshold);

}
