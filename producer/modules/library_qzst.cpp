/*
 * Tells the lookup of vendors' producers where to search and which file to leave out, and clears
 * it again on unload. It also builds the system module, which offers the known interface tags as
 * candidates and makes an interface module from the chosen one.
 */
#include "library_qzst.h"

#include "interface_qzst.h"

#include <cameras/interface_tags.h>
#include <qzg/modules/system.h>

#include <gentlcore/os/log.h>
#include <gentlcore/os/tls_control.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {
// An object of this library, whose address names the library's own file.
const int ownAddressMarker = 0;
} // namespace

bool GenTLLibraryQZST::InitTLSpecific()
{
  producerSearchPath.clear();
  ownFileName.clear();
  // A path from the environment wins; if the variable is unset or empty, the folder derived from
  // the library's own location is used.
  if (const char* path = std::getenv("QZ_SGM_GENTL64_PATH"))
    producerSearchPath = path;
  Dl_info info{};
  // For a library at /opt/depth/own.cti the default search path becomes /opt/depth/qz_tlclient and
  // the own file name own.cti. If the lookup fails, the own name stays empty and only the
  // environment can supply a path.
  if (dladdr(&ownAddressMarker, &info) && info.dli_fname) {
    std::string file = info.dli_fname;
    // realpath may write up to PATH_MAX bytes, 4096 on Linux, into the caller's buffer. If it
    // fails, the name reported by the loader is used unresolved.
    char resolved[4097];
    if (realpath(info.dli_fname, resolved))
      file = resolved;
    const size_t slash = file.rfind('/');
    if (producerSearchPath.empty())
      producerSearchPath = (slash == std::string::npos ? file : file.substr(0, slash)) + "/qz_tlclient";
    ownFileName = slash == std::string::npos ? file : file.substr(slash + 1);
  }
  // The own name goes along so that the search can ignore this library when it meets its file
  // among the producers.
  qzg::System::setSystemsPath(producerSearchPath.c_str(), ownFileName.c_str());
  QZ_TL_LOG("Library", LOG_LEVEL_INFO, "Path for finding producers: " << producerSearchPath);
  QZ_TL_LOG("Library", LOG_LEVEL_INFO, "Own producer name to ignore: " << ownFileName);
  return true;
}

bool GenTLLibraryQZST::DeinitTLSpecific()
{
  qzg::System::clearSystems();
  return true;
}

HandlePtr<GenTLSystem> GenTLLibraryQZST::CreateSystem() { return HandlePtr<GenTLSystem>(new GenTLSystemQZST()); }

GC_ERROR GenTLSystemQZST::GetTLInfoCustom(TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*)
{
  return RecordError(GenTL::GC_ERR_NOT_IMPLEMENTED, "Unknown system info command requested");
}

GC_ERROR GenTLSystemQZST::DiscoverInterfaces(std::vector<HandlePtr<InterfaceTag>>& candidates, uint64_t)
{
  candidates.clear();
  for (const HandlePtr<InterfaceTagQZST>& tag : getInterfaceTags())
    candidates.push_back(HandlePtr<InterfaceTag>(tag));
  return GenTL::GC_ERR_SUCCESS;
}

HandlePtr<GenTLInterface> GenTLSystemQZST::CreateInterface(const HandlePtr<InterfaceTag>& tag)
{
  // Only tags of this engine's type can carry an interface module; any other gives a null handle.
  HandlePtr<InterfaceTagQZST> own = tag.DynamicCast<InterfaceTagQZST>();
  if (!own)
    return HandlePtr<GenTLInterface>();
  return makeInterface(own);
}

} // namespace qz_depth_engine
} // namespace GenTLCore
