// Conversion of one camera buffer into a pair image, per format and size
// (the driver's grab does it twice per pair, in the grab thread).
//   bench_raw_conversion [repetitions]
#include "benchtiming.h"

#include <records/raw_conversion.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace GenTLCore::qz_depth_engine;

namespace
{

// One row of the printed table: a pixel format with the conversion options to time it with.
struct Case
{
  const char* name;
  uint64_t format;
  // Doubled so that 12 bits per pixel stay an integer: YCbCr411_8 has 3, which makes 1280 * 3 / 2
  // = 1920 bytes per row.
  int bytesPerPixelTimes2; // row bytes = W * this / 2
  bool monochrome;
  int downscale;
};

}

int main(int argc, char** argv)
{
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const Case cases[] = {
      {"Mono8", qzg::Mono8, 2, false, 1},
      {"BayerRG8 colour", qzg::BayerRG8, 2, false, 1},
      {"BayerRG8 half", qzg::BayerRG8, 2, false, 2},
      {"BayerRG8 grey", qzg::BayerRG8, 2, true, 1},
      {"RGB8 colour", qzg::RGB8, 6, false, 1},
      {"RGB8 grey", qzg::RGB8, 6, true, 1},
      {"YCbCr422_8 colour", qzg::YCbCr422_8, 4, false, 1},
      {"YCbCr411_8 colour", qzg::YCbCr411_8, 3, false, 1},
  };
  const long sizes[][2] = {{1280, 960}, {2448, 2048}};
  std::mt19937 rng(7);
  std::printf("%-20s %12s %10s\n", "format", "size", "ms");
  for (const auto& s : sizes)
  {
    for (const Case& c : cases)
    {
      // Multiplying by the width before halving matters, since 3 / 2 alone would be cut to 1.
      std::vector<uint8_t> data(static_cast<size_t>(s[0] * c.bytesPerPixelTimes2 / 2 * s[1]));
      // Random content, drawn outside the timed call.
      for (auto& b : data) b = static_cast<uint8_t>(rng());
      RawBufferPart part;
      // The part only points into data, which must outlive the conversions below.
      part.base = data.data();
      part.size = data.size();
      part.width = static_cast<uint64_t>(s[0]);
      part.height = static_cast<uint64_t>(s[1]);
      part.pixelFormat = c.format;
      // Kept across the runs of one case, but new for each case, so no case starts with the image
      // of another.
      gimage::Image<unsigned char> target;
      const double ms = qzbench::median(true, repetitions, [&] {
        convertBufferToImage(target, part, false, true, c.monochrome, c.downscale);
      });
      std::printf("%-20s %5ldx%-6ld %10.3f\n", c.name, s[0], s[1], ms);
    }
  }
  return 0;
}
