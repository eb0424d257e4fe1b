// The producer library's entry: the branding and library factories handed
// to the framework at load, and the 64 exported GenTL functions.
#include "branding_qzst.h"
#include "library_qzst.h"

#include <gentlcore/service/bootstrap.h>
#include <gentlcore/service/exports.h>

namespace GenTLCore {
namespace qz_depth_engine {
namespace {

HandlePtr<GenTLBranding> createBranding() { return HandlePtr<GenTLBranding>(new GenTLBrandingQZST); }
HandlePtr<GenTLLibrary> createLibrary() { return HandlePtr<GenTLLibrary>(new GenTLLibraryQZST); }

ProducerFactory getProducerFactories()
{
  ProducerFactory f;
  f.createBranding = &createBranding;
  f.createLibrary = &createLibrary;
  return f;
}

const ProducerBootstrap initProducerService(getProducerFactories());

} // namespace
} // namespace qz_depth_engine
} // namespace GenTLCore

QZ_GENTL_DEFINE_EXPORTS()
