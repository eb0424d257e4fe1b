/*
 * Reads the pixels of the chosen area once into a 256-bin histogram and derives both the mean and
 * the 99.9 % value from it.
 */
#include <pipeline/exposure/brightness.h>

#include <algorithm>

namespace GenTLCore {
namespace qz_depth_engine {

float computeBrightness(float& mean, const gimage::Image<unsigned char>& image, uint32_t x0, uint32_t y0, uint32_t x1,
                        uint32_t y1)
{
  mean = 0.0f;
  const long width = image.getWidth();
  const long height = image.getHeight();
  if (width <= 0 || height <= 0 || image.getDepth() <= 0)
    return 0.0f;

  const uint32_t xe = std::min(x1, static_cast<uint32_t>(width - 1));
  const uint32_t ye = std::min(y1, static_cast<uint32_t>(height - 1));
  // Equal corners count as no extent, so callers pass 0, 0, 0, 0 to select the whole image.
  if (!(x0 < xe && y0 < ye)) {
    x0 = 0;
    y0 = 0;
    x1 = static_cast<uint32_t>(width - 1);
    y1 = static_cast<uint32_t>(height - 1);
  } else {
    x1 = xe;
    y1 = ye;
  }

  uint64_t h[256] = {};
  const unsigned char* const* rows = image[image.getDepth() > 1 ? 1 : 0];
  for (uint32_t y = y0; y <= y1; ++y) {
    const unsigned char* row = rows[y];
    for (uint32_t x = x0; x <= x1; ++x)
      h[row[x]]++;
  }

  uint64_t n = 0;
  uint64_t sum = 0;
  for (int i = 0; i < 256; ++i) {
    n += h[i];
    sum += static_cast<uint64_t>(i) * h[i];
  }
  mean = static_cast<float>(sum) / static_cast<float>(n);

  // The last bin whose cumulative range holds the target count.
  const uint64_t target = static_cast<uint64_t>(static_cast<float>(n) * 0.999f + 0.5f);
  float result = 0.0f;
  uint64_t before = 0;
  for (int i = 0; i < 256; ++i) {
    const uint64_t c = before + h[i];
    // With 990 pixels of value 10 and 10 of value 200, n is 1000 and the target 999. Bin 200
    // covers the counts 990 to 1000, so the result is 200 + 9 / 10 = 200.9.
    if (before <= target && target <= c)
      result = c == before ? static_cast<float>(i)
                           : i + static_cast<float>(target - before) / static_cast<float>(c - before);
    before = c;
  }
  return result;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
