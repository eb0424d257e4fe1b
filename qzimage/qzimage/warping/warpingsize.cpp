/*
 * Rejects image sizes the warpings cannot handle by throwing an exception that quotes them. One
 * check runs before each warp against the size the warping expects, the other once before a table
 * is built.
 */
#include <qzimage/warping/warpingsize.h>

#include <gutil/exception.h>

#include <string>

namespace qzimage
{

namespace
{

std::string sizeText(long width, long height)
{
  return "(" + std::to_string(width) + "x" + std::to_string(height) + ")";
}

}

void checkWarpSource(const char* who, long width, long height, long expectedWidth, long expectedHeight)
{
  // Tested first, so a tiny image of the wrong size is reported as a mismatch.
  if (width != expectedWidth || height != expectedHeight)
  {
    throw gutil::InvalidArgumentException(std::string(who) + ": Image size " + sizeText(width, height) +
                                          " is not as expected " + sizeText(expectedWidth, expectedHeight));
  }
  if (width < 2 || height < 2)
  {
    throw gutil::InvalidArgumentException(std::string(who) + ": Image size " + sizeText(width, height) +
                                          " is below the smallest source size (2x2)");
  }
}

void checkWarpTableSizes(long sourceWidth, long sourceHeight, long targetWidth, long targetHeight)
{
  // With 65535 as the limit, the largest stored cell position is 65533, which fits 16 bits.
  if (sourceWidth < 2 || sourceHeight < 2 || sourceWidth > 65535 || sourceHeight > 65535)
  {
    throw gutil::InvalidArgumentException("BufferedImageWarping: Source size " + sizeText(sourceWidth, sourceHeight) +
                                          " is outside of the supported sizes (2x2 to 65535x65535)");
  }
  // Each side is tested by itself, since -2 x -3 would give a plausible count of 6. Zero is
  // accepted and leads to empty tables.
  if (targetWidth < 0 || targetHeight < 0)
  {
    throw gutil::InvalidArgumentException("BufferedImageWarping: Invalid target size " +
                                          sizeText(targetWidth, targetHeight));
  }
}

}
