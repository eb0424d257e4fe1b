/*
 * Argument guards for the disparity post-processing: each returns silently when the images fit and
 * otherwise throws with a message that starts with the caller's name.
 */
#include <qzstereo/disparity/disparity_check.h>

#include <gutil/exception.h>

#include <string>

namespace qzstereo
{

namespace
{

std::string sizeText(long w, long h)
{
  return "(" + std::to_string(w) + "x" + std::to_string(h) + ")";
}

}

void requireMatchResult(const gimage::Image<float>& result, const char* caller)
{
  // An empty result passes whatever its depth, so callers must cope with zero width or height
  // themselves.
  if (result.getWidth() > 0 && result.getHeight() > 0 && result.getDepth() < 3)
  {
    throw gutil::InvalidArgumentException(std::string(caller) + ": Match result needs 3 planes, but has " +
                                          std::to_string(result.getDepth()));
  }
}

template <class T>
void requireGuideImage(const gimage::Image<float>& result, const gimage::Image<T>& image, const char* caller)
{
  const long w = result.getWidth();
  const long h = result.getHeight();
  // Sizes are compared even for an empty result: a 0x0 result with a 4x4 image throws.
  if (image.getWidth() != w || image.getHeight() != h)
  {
    throw gutil::InvalidArgumentException(std::string(caller) + ": Image size " +
                                          sizeText(image.getWidth(), image.getHeight()) +
                                          " is not as expected " + sizeText(w, h));
  }

  if (w > 0 && h > 0 && image.getDepth() < 1)
  {
    throw gutil::InvalidArgumentException(std::string(caller) + ": Image has no plane");
  }
}

// The template's body is in this source file, so a further pixel type needs its own instantiation
// here to link.
template void requireGuideImage(const gimage::Image<float>&, const gimage::Image<unsigned char>&, const char*);
template void requireGuideImage(const gimage::Image<float>&, const gimage::Image<unsigned short>&, const char*);

}
