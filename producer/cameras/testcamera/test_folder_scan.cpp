/*
 * Turns the sub-folders of the test folder into device tags. scanTestFolder lists the folder, then
 * each entry, keeps the regular files and lets classifyTestSetFiles assign their roles by name.
 * The std::set order decides both which file wins a role and which number a set gets. No state
 * survives a call, so a set added to the folder can shift the numbers of those after it.
 */
#include <cameras/testcamera/test_folder_scan.h>

#include <cameras/testcamera/test_device_tag.h>

#include <gimage/imageio.h>
#include <gutil/file.h>

#include <exception>
#include <filesystem>
#include <system_error>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

std::string lastComponent(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string toLower(std::string text)
{
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return text;
}

bool endsWith(const std::string& text, const std::string& end)
{
  // The size test must come first: with a shorter text the subtraction would wrap and compare
  // would throw std::out_of_range.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool isImageName(const std::string& lowerName, const std::string& path)
{
  if (endsWith(lowerName, ".pgm") || endsWith(lowerName, ".ppm"))
    return true;
  // The suffix is tested on the lower-cased name, but the registry gets the path as listed, which
  // a case-sensitive file system needs.
  return endsWith(lowerName, ".png") && gimage::getImageIO().handlesFile(path.c_str(), true);
}

bool isLineHigh(const std::string& lowerName)
{
  // "left_1_0.pgm" is high and "left_0_1.pgm" low; a name without an underscore is low.
  const size_t underscore = lowerName.rfind('_');
  return underscore != std::string::npos && underscore > 0 && lowerName[underscore - 1] == '1';
}

void takeFirst(std::string& role, const std::string& path)
{
  if (role.empty())
    role = path;
}

// The entries that are regular files, or links to them: a device, a FIFO or
// a folder is never read (it may never end, or block the opening).
std::set<std::string> regularFiles(const std::set<std::string>& entries)
{
  std::set<std::string> files;
  for (const std::string& path : entries) {
    // With the error code a dangling link or failed query yields false instead of an exception
    // that would end the scan.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
      files.insert(path);
  }
  return files;
}

} // namespace

TestImageSetFiles classifyTestSetFiles(const std::set<std::string>& files)
{
  TestImageSetFiles set;
  for (const std::string& path : files) {
    const std::string name = toLower(lastComponent(path));
    if (name.empty() || name.back() == '.')
      continue;
    const bool leftName = contains(name, "left") || contains(name, "intensity");
    if (endsWith(name, "_param.txt")) {
      if (leftName)
        takeFirst(set.parameterFile, path);
    } else if (isImageName(name, path)) {
      const bool high = isLineHigh(name);
      // "right" is tested first, so "intensity_right_0.pgm" becomes a right image although
      // leftName is true.
      if (contains(name, "right"))
        takeFirst(high ? set.rightHigh : set.rightLow, path);
      else if (leftName)
        takeFirst(high ? set.leftHigh : set.leftLow, path);
    }
  }
  // After these four calls each side has both states or neither, so the caller need only test the
  // low ones.
  takeFirst(set.leftLow, set.leftHigh);
  takeFirst(set.leftHigh, set.leftLow);
  takeFirst(set.rightLow, set.rightHigh);
  takeFirst(set.rightHigh, set.rightLow);
  return set;
}

std::vector<HandlePtr<DeviceTagQZST>> scanTestFolder(const std::string& directory)
{
  std::vector<HandlePtr<DeviceTagQZST>> tags;
  std::set<std::string> entries;
  try {
    gutil::getFileList(entries, directory, "");
  } catch (const std::exception&) {
    return tags;
  }
  for (const std::string& entry : entries) {
    std::set<std::string> files;
    try {
      gutil::getFileList(files, entry + "/", "");
    } catch (const std::exception&) {
      continue; // a plain file or a folder that cannot be read
    }
    const TestImageSetFiles set = classifyTestSetFiles(regularFiles(files));
    if (set.parameterFile.empty() || set.leftLow.empty() || set.rightLow.empty())
      continue;
    // Only accepted sets are counted: if the second of three folders is incomplete, the others get
    // 1000 and 1001.
    const std::string number = std::to_string(1000 + tags.size());
    tags.push_back(HandlePtr<DeviceTagQZST>(new DeviceTagTest(
        number, lastComponent(entry), set.parameterFile, {set.leftLow, set.rightLow, set.leftHigh, set.rightHigh})));
  }
  return tags;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
