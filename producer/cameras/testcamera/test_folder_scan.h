// Finding the stereo image sets of the test folder.
#pragma once

#include <cameras/device_tag_qzst.h>

#include <gentlcore/service/handle_ptr.h>

#include <set>
#include <string>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// The files of one set folder by their role; empty text: no such file.
struct TestImageSetFiles
{
  std::string parameterFile;
  std::string leftLow;
  std::string rightLow;
  std::string leftHigh;
  std::string rightHigh;
};

// Sorts the listed files (full paths, in byte order) into their roles by
// their lower-cased names: a parameter file ends with "_param.txt" and
// contains "left" or "intensity"; an image (".pgm", ".ppm", or ".png" that
// the image registry reads) is a right image when its name contains "right",
// else a left image when it contains "left" or "intensity"; it is a line-high
// image when the character before the last "_" (not at the start) is "1".
// The first file of a role counts. Missing line states are then taken from
// the other state of the same side.
TestImageSetFiles classifyTestSetFiles(const std::set<std::string>& files);

// One DeviceTagTest for every entry of the folder (which ends with "/") that
// is a folder with a parameter file, a left and a right image, numbered from
// 1000 in the byte order of the entries. Only regular files (or links to
// them) of a set folder take a role; devices and FIFOs are never opened. The entries "." (the folder itself)
// and ".." (the one above) take part like any other. A folder that cannot be
// listed gives no device; nothing is logged.
std::vector<HandlePtr<DeviceTagQZST>> scanTestFolder(const std::string& directory);

} // namespace qz_depth_engine
} // namespace GenTLCore
