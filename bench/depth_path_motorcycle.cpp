/*
 * Runs the depth path on one recorded image set at each listed quality and compares hashes of the
 * output planes with a table of constants. The outcome is only printed, so a difference does not
 * stop the caller. A missing set ends the comparison early, and a quality without output is
 * reported before the next one is tried.
 */
#include "depth_path_motorcycle.h"

#include <support/depth_output_hash.h>

#include <cameras/testcamera/test_folder_scan.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace qzbench
{

namespace
{

// The hashes are matched by index with PlaneHashes::plane, so both must keep the same plane order;
// name is only printed.
struct Recorded
{
  const char* name;
  uint32_t quality;
  uint64_t plane[3];
};

// Recorded from the depth path as it was before it was made faster.
const Recorded recorded[] = {
    {"Full", 1, {0x250c9db798ad4720ull, 0xe728f7ddc41bc50cull, 0x6cda6bb0d013ad38ull}},
    {"High", 2, {0xb43b14ded9d75c14ull, 0x1dcce2907fc50526ull, 0x22394ada24c4ce65ull}},
    {"Medium", 4, {0x850c306094a2ab50ull, 0x5792ebfee8130b3eull, 0xb7e95c0c1fa32da8ull}},
    {"Low", 6, {0x39c18ab1fa1d4489ull, 0xc4b56024e471e104ull, 0x37b715608dbc2628ull}},
};

}

void compareMotorcycle(const std::string& testCameraFolder)
{
  using namespace GenTLCore::qz_depth_engine;
  const std::string set = testCameraFolder + "/motorcycle/";
  // The set's own folder is the entry "." of its listing.
  const auto tags = std::filesystem::is_directory(set) ? scanTestFolder(set) : decltype(scanTestFolder(set))();
  if (tags.size() != 1)
  {
    std::printf("Motorcycle test set: not in %s (scripts/motorcycle_test_set.sh makes it), not compared\n",
                testCameraFolder.c_str());
    return;
  }
  for (const Recorded& r : recorded)
  {
    const auto images = qztest::filteredImageHashes(tags[0], r.quality, 2, std::chrono::seconds(60));
    std::printf("Motorcycle test set, %-6s:", r.name);
    // Both requested images must have arrived, which also keeps the accesses to images[0] and
    // images.back() below within bounds.
    if (images.size() != 2)
    {
      std::printf(" no output\n");
      continue;
    }
    // One differing plane in either image is enough to report a difference.
    bool same = true;
    for (const qztest::PlaneHashes& h : images)
    {
      for (int p = 0; p < 3; ++p)
      {
        if (h.plane[p] != r.plane[p] || h.plane[p] != images[0].plane[p])
        {
          same = false;
        }
      }
    }
    if (same)
    {
      std::printf(" %ld x %ld, the same output as before\n", images[0].width, images[0].height);
      continue;
    }
    std::printf(" %ld x %ld, DIFFERENT output:", images[0].width, images[0].height);
    for (int p = 0; p < 3; ++p)
    {
      std::printf(" %s %s (before %s)", qztest::planeName(p), qztest::hashText(images.back().plane[p]).c_str(),
                  qztest::hashText(r.plane[p]).c_str());
    }
    std::printf("\n");
  }
}

}
