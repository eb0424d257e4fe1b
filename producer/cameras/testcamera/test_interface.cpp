/*
 * Offers the folder named by an environment variable as an interface whose devices are its image
 * sets. Each discoverDevices call scans the folder anew, and the tag itself holds only the path.
 */
#include <cameras/testcamera/test_interface.h>

#include <cameras/testcamera/test_folder_scan.h>

#include <cstdlib>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
const char* const kTestInterfaceId = "qz_test";
} // namespace

InterfaceTagTest::InterfaceTagTest(const std::string& folder) : directory(folder)
{
  // scanTestFolder expects the closing slash; the empty test comes first because back() needs a
  // non-empty string.
  if (!directory.empty() && directory.back() != '/')
    directory += '/';
}

std::string InterfaceTagTest::GetID() const { return kTestInterfaceId; }

std::string InterfaceTagTest::GetDisplayName() const { return directory; }

bool InterfaceTagTest::IsSameInterface(const InterfaceTag* other) const
{
  return other && other->GetID() == GetID();
}

bool InterfaceTagTest::MatchesProbe(const std::string&, const std::string&) const { return false; }

std::vector<HandlePtr<DeviceTagQZST>> InterfaceTagTest::discoverDevices() { return scanTestFolder(directory); }

std::vector<HandlePtr<InterfaceTagQZST>> getTestInterfaceTags()
{
  std::vector<HandlePtr<InterfaceTagQZST>> tags;
  const char* folder = std::getenv("QZ_SGM_TEST_INTERFACE_DIR");
  // getenv returns null for an unset variable, so the pointer is tested before its first
  // character.
  if (folder && *folder)
    tags.push_back(HandlePtr<InterfaceTagQZST>(new InterfaceTagTest(folder)));
  return tags;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
