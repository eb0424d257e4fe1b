/*
 * Opens one producer after another, turns its admitted interfaces into tags grouped by
 * transport-layer type, and closes it again. The filter is read once per call and applies to every
 * producer. All producers add to the same result list, against which new IDs are checked, so a
 * type that occurs in two producers is numbered too. A standard exception stops the loop, but the
 * tags already in the list are still returned.
 */
#include <cameras/genicam/interface_enumeration.h>

#include <cameras/genicam/interface_filter.h>
#include <cameras/genicam/interface_tag_genicam.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/interface.h>
#include <qzg/modules/system.h>

#include <exception>
#include <list>
#include <memory>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "GenICam";

bool idTaken(const std::vector<HandlePtr<InterfaceTagQZST>>& tags, const std::string& id)
{
  for (const HandlePtr<InterfaceTagQZST>& tag : tags)
    if (tag->GetID() == id)
      return true;
  return false;
}

// The type followed by the first number that makes it unique; the number is
// always appended to the type itself.
std::string uniqueId(const std::vector<HandlePtr<InterfaceTagQZST>>& tags, const std::string& type)
{
  // With "U3V" and "U3V1" taken, n = 1 gives "U3V1", which is refused, and n = 2 gives the free
  // "U3V2".
  std::string id = type;
  for (unsigned n = 1; idTaken(tags, id); ++n)
    id = type + std::to_string(n);
  return id;
}

// Groups the system's admitted interfaces by type, in the order of their
// first members.
void addSystemTags(qzg::System& system, const std::vector<std::string>& filter,
                   std::vector<HandlePtr<InterfaceTagQZST>>& result)
{
  const std::vector<std::shared_ptr<qzg::Interface>> all = system.getInterfaces();
  std::list<std::shared_ptr<qzg::Interface>> remaining(all.begin(), all.end());
  while (!remaining.empty()) {
    std::shared_ptr<qzg::Interface> first = remaining.front();
    remaining.pop_front();
    // The interface is already popped, so a rejected one is dropped for good; those that the inner
    // loop leaves behind because of the filter end here too.
    if (!admitsInterface(filter, first->getID()))
      continue;
    const std::string type = first->getTLType();
    std::vector<std::shared_ptr<qzg::Interface>> group{first};
    for (auto it = remaining.begin(); it != remaining.end();) {
      if ((*it)->getTLType() == type && admitsInterface(filter, (*it)->getID())) {
        group.push_back(*it);
        it = remaining.erase(it);
      } else {
        ++it;
      }
    }
    result.push_back(HandlePtr<InterfaceTagQZST>(new InterfaceTagGenICam(uniqueId(result, type), group)));
  }
}

} // namespace

std::vector<HandlePtr<InterfaceTagQZST>> enumerateGenICamInterfaces()
{
  QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Started GenICam interface enumeration");
  const std::vector<std::string> filter = interfaceFilterFromEnvironment();
  std::vector<HandlePtr<InterfaceTagQZST>> result;
  std::shared_ptr<qzg::System> openSystem;
  try {
    for (const std::shared_ptr<qzg::System>& system : qzg::System::getSystems()) {
      system->open();
      // Set only after open() succeeded, so the handler does not close a producer that failed to
      // open.
      openSystem = system;
      addSystemTags(*system, filter, result);
      // Cleared before close(), so that a close() that throws is not repeated in the handler.
      openSystem.reset();
      system->close();
    }
  } catch (const std::exception& e) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_ERROR, e.what());
    if (openSystem)
      openSystem->close();
  }
  QZ_TL_LOG(kLogTag, LOG_LEVEL_DEBUG, "Finished GenICam interface enumeration");
  return result;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
