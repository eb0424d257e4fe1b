// The test interface: stereo image sets of a folder offered as devices.
#pragma once

#include <cameras/interface_tag_qzst.h>

#include <gentlcore/service/handle_ptr.h>

#include <string>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// The interface over the folder named by QZ_SGM_TEST_INTERFACE_DIR. Every
// test interface has the ID "qz_test", so a new one always stands for the
// interface already listed, whichever folder it names.
class InterfaceTagTest : public InterfaceTagQZST
{
public:
  // The folder; "/" is appended unless it is empty or ends with "/".
  explicit InterfaceTagTest(const std::string& folder);

  std::string GetID() const override;
  // The folder with its "/".
  std::string GetDisplayName() const override;
  bool IsSameInterface(const InterfaceTag* other) const override;
  bool MatchesProbe(const std::string& key, const std::string& value) const override;

  // One device per complete image set in the folder (scanTestFolder).
  std::vector<HandlePtr<DeviceTagQZST>> discoverDevices() override;

private:
  std::string directory;
};

// One test interface for QZ_SGM_TEST_INTERFACE_DIR, read at every call; none
// when it is unset or empty.
std::vector<HandlePtr<InterfaceTagQZST>> getTestInterfaceTags();

} // namespace qz_depth_engine
} // namespace GenTLCore
