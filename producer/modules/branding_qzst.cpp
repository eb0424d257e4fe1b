/*
 * Answers the branding queries that need a module document, the version text or the matching
 * library. Texts and file names are handed straight through, while digests and the architecture
 * name are worked out on first request and kept in function-local statics. Both caches guard that
 * first request against concurrent callers, the digests with a mutex and the name with a once
 * flag.
 */
#include "branding_qzst.h"

#include "module_xml.h"
#include "producer_version.h"

#include <registers/document_digest.h>
#include <qzstereo/sgm/semiglobalmatching.h>

#include <mutex>
#include <utility>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

// The SHA-1 digest of a document, computed once. A copy, taken under the
// lock: a later first request may move the stored digests.
std::vector<uint8_t> digestOf(const std::string& (*document)())
{
  static std::mutex mutex;
  // Keyed by the address of the document function, so a lookup compares pointers and never has to
  // build or compare the text.
  static std::vector<std::pair<const std::string& (*)(), std::vector<uint8_t>>> digests;
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& d : digests)
    if (d.first == document)
      return d.second;
  // If building or hashing the document throws, nothing has been added and the next request tries
  // again.
  digests.emplace_back(document, sha1Digest(document()));
  return digests.back().second;
}

} // namespace

std::string GenTLBrandingQZST::GetVersion() const { return producerVersionText; }

std::string GenTLBrandingQZST::GetTLDisplayName() const
{
  static std::once_flag once;
  static std::string architecture;
  std::call_once(once, [] {
    try {
      // Created only to ask for the architecture; it is gone again when the try block ends.
      qzstereo::SemiGlobalMatching matcher(28, 29);
      architecture = matcher.getArchitecture();
    } catch (...) {
      // The exception must not leave the lambda: call_once would then count the call as not done
      // and repeat the attempt on each request. Caught here, a failure settles on "?" for the life
      // of the process.
      architecture.clear();
    }
    if (architecture.empty())
      architecture = "?";
  });
  return "Depth Engine, " + architecture;
}

std::string GenTLBrandingQZST::GetSystemXml() const { return systemXml(); }
std::string GenTLBrandingQZST::GetInterfaceXml() const { return interfaceXml(); }
std::string GenTLBrandingQZST::GetDeviceXml() const { return deviceXml(); }
std::string GenTLBrandingQZST::GetStreamXml() const { return streamXml(); }
// Hashes the same function that GetSystemXml returns, so text and digest belong together.
std::vector<uint8_t> GenTLBrandingQZST::GetSystemXmlSha1() const { return digestOf(&systemXml); }
std::vector<uint8_t> GenTLBrandingQZST::GetInterfaceXmlSha1() const { return digestOf(&interfaceXml); }
std::vector<uint8_t> GenTLBrandingQZST::GetDeviceXmlSha1() const { return digestOf(&deviceXml); }
std::vector<uint8_t> GenTLBrandingQZST::GetStreamXmlSha1() const { return digestOf(&streamXml); }
std::string GenTLBrandingQZST::GetSystemXmlFileName() const { return systemXmlFileName; }
std::string GenTLBrandingQZST::GetInterfaceXmlFileName() const { return interfaceXmlFileName; }
std::string GenTLBrandingQZST::GetDeviceXmlFileName() const { return deviceXmlFileName; }
std::string GenTLBrandingQZST::GetStreamXmlFileName() const { return streamXmlFileName; }

} // namespace qz_depth_engine
} // namespace GenTLCore
