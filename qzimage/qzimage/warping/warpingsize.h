// Size checks of the image warpings.
#pragma once

namespace qzimage
{

// Throws gutil::InvalidArgumentException "<who>: Image size (WxH) is not as
// expected (WxH)" when the sizes differ, and one that names the size when
// the source is smaller than 2 x 2, which bilinear sampling needs.
void checkWarpSource(const char* who, long width, long height, long expectedWidth, long expectedHeight);

// Throws gutil::InvalidArgumentException unless the source is at least 2 x 2
// and below 65536 x 65536 pixels (positions are kept in 16 bits) and the
// target size is not negative.
void checkWarpTableSizes(long sourceWidth, long sourceHeight, long targetWidth, long targetHeight);

}
