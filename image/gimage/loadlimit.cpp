/*
 * Computes how many bytes an image takes and refuses loads above the limit. Sums and products that
 * overflow stop at the largest value instead of wrapping to a small one that would pass the check.
 * Callers add up their needs and hand the total to checkLoadBytes().
 */
#include <gimage/loadlimit.h>

#include <gutil/exception.h>

#include <limits>
#include <string>

namespace gimage
{

namespace
{

const unsigned long long saturated=std::numeric_limits<unsigned long long>::max();

unsigned long long multiply(unsigned long long a, unsigned long long b)
{
  unsigned long long r;
  return __builtin_mul_overflow(a, b, &r) ? saturated : r;
}

unsigned long long count(long v)
{
  // Negative sizes count as 0, since the cast alone would turn them into huge numbers.
  return v > 0 ? static_cast<unsigned long long>(v) : 0;
}

}

unsigned long long imageBytes(long width, long height, int depth, unsigned long long sampleBytes)
{
  return multiply(multiply(multiply(count(width), count(height)), count(depth)), sampleBytes);
}

unsigned long long targetBytes(long width, long height, int depth, unsigned long long sampleBytes)
{
  // One pointer per row of each plane, plus one per plane.
  const unsigned long long rows=imageBytes(height, depth, 1, sizeof(void *));
  const unsigned long long planes=imageBytes(depth, 1, 1, sizeof(void *));

  return addBytes(addBytes(imageBytes(width, height, depth, sampleBytes), rows), planes);
}

unsigned long long addBytes(unsigned long long a, unsigned long long b)
{
  unsigned long long r;
  return __builtin_add_overflow(a, b, &r) ? saturated : r;
}

void checkLoadBytes(unsigned long long bytes, const char *name)
{
  if (bytes > maxLoadBytes)
  {
    // The saturated value is no exact size, so the message gives only a lower bound.
    const std::string need=bytes == saturated ? std::string("more than ")+std::to_string(saturated-1) :
      std::to_string(bytes);

    throw gutil::IOException("Image is too large to load: "+need+" bytes are needed, at most "+
                             std::to_string(maxLoadBytes)+" are permitted ("+name+")");
  }
}

}
