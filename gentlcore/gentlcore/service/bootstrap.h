// Load-time bootstrap of a producer: the framework singletons, the service
// object built from the producer's factories, and the tear-down at unload.
#pragma once

#include <gentlcore/service/service.h>
#include <gentlcore/os/static_init.h>

namespace GenTLCore {

// Counted: the first call creates BrandingControl, LoggerInit and TLSControl.
void AcquireStaticHelpers();
// Counted: the first call builds the services and answers the active one
// (null when a singleton or a factory is missing); later calls answer the same.
// An allocation failure is passed on.
GenTLSrv* CreateGenTLService(const ProducerFactory& factory);
// Counted: the call that matches the first acquisition tears everything down.
void ReleaseStaticHelpers();
// After this, ReleaseStaticHelpers does nothing.
void SetProcessTerminating();

// The service the exported functions forward to; null before it is built and
// after the tear-down.
GenTLSrv* ActiveService();

// What a producer's load-time initialiser does: acquire the helpers, build the
// service (never throwing: a failure leaves no service), and release the
// helpers when the library is unloaded.
class ProducerBootstrap
{
public:
  explicit ProducerBootstrap(const ProducerFactory& factory) noexcept;
  ~ProducerBootstrap();
  ProducerBootstrap(const ProducerBootstrap&) = delete;
  ProducerBootstrap& operator=(const ProducerBootstrap&) = delete;
};

} // namespace GenTLCore
