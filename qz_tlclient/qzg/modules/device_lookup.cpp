// Finding devices across every producer on the search path.
#include "device.h"

#include "interface.h"
#include "system.h"

#include <iostream>

namespace qzg {
namespace {

// Opens an object for the lifetime of the scope, so that a failure on the way
// leaves nothing open.
template <class T>
class OpenScope
{
public:
  explicit OpenScope(T& object) : m_object(object) { m_object.open(); }
  ~OpenScope() { m_object.close(); }
  OpenScope(const OpenScope&) = delete;
  OpenScope& operator=(const OpenScope&) = delete;

private:
  T& m_object;
};

} // namespace

std::vector<std::shared_ptr<Device>> getDevices()
{
  std::vector<std::shared_ptr<Device>> result;
  for (const std::shared_ptr<System>& system : System::getSystems()) {
    OpenScope<System> systemOpen(*system);
    for (const std::shared_ptr<Interface>& itf : system->getInterfaces()) {
      OpenScope<Interface> itfOpen(*itf);
      for (const std::shared_ptr<Device>& d : itf->getDevices())
        result.push_back(d);
    }
  }
  return result;
}

std::shared_ptr<Device> getDevice(const char* name)
{
  if (!name || !*name)
    return nullptr;
  const std::string text = name;
  std::string interfaceId;
  std::string deviceName = text;
  const size_t colon = text.find(':');
  if (colon != std::string::npos) {
    interfaceId = text.substr(0, colon);
    deviceName = text.substr(colon + 1);
  }

  int hits = 0;
  std::shared_ptr<Device> found;
  for (const std::shared_ptr<System>& system : System::getSystems()) {
    OpenScope<System> systemOpen(*system);
    for (const std::shared_ptr<Interface>& itf : system->getInterfaces()) {
      if (!interfaceId.empty() && itf->getID() != interfaceId)
        continue;
      std::shared_ptr<Device> d;
      {
        OpenScope<Interface> itfOpen(*itf);
        d = itf->getDevice(deviceName.c_str());
      }
      if (d) {
        found = d;
        ++hits;
        // Unqualified names take the first interface of each producer that knows them.
        if (interfaceId.empty())
          break;
      }
    }
  }
  if (hits > 1) {
    std::cerr << "ERROR: Finding device '" << text << "' through different producers." << std::endl;
    return nullptr;
  }
  return found;
}

} // namespace qzg
