/*
 * Puts the test interface's tags in front of those over the vendors' producers in one list;
 * without test tags the list begins with the vendors' ones.
 */
#include <cameras/interface_tags.h>

#include <cameras/genicam/interface_enumeration.h>
#include <cameras/testcamera/test_interface.h>

namespace GenTLCore {
namespace qz_depth_engine {

std::vector<HandlePtr<InterfaceTagQZST>> getInterfaceTags()
{
  std::vector<HandlePtr<InterfaceTagQZST>> tags = getTestInterfaceTags();
  const std::vector<HandlePtr<InterfaceTagQZST>> genicam = enumerateGenICamInterfaces();
  tags.insert(tags.end(), genicam.begin(), genicam.end());
  return tags;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
