/*
 * Builds the framework's singletons and the producer's service at load and takes them down at
 * unload. A ProducerBootstrap object drives both: its constructor acquires the helpers and then
 * creates the service, its destructor releases them. Use counts let the first acquirer build and
 * the last releaser destroy. The service in use is published through one atomic pointer, which
 * stays null when creation fails.
 */
#include <gentlcore/service/bootstrap.h>

#include <gentlcore/modules/branding.h>
#include <gentlcore/modules/library.h>
#include <gentlcore/os/log.h>
#include <gentlcore/service/srv_direct.h>
#include <gentlcore/service/srv_logged.h>
#include <gentlcore/os/tls_control.h>

#include <atomic>
#include <cstdlib>

namespace GenTLCore {
namespace {

std::atomic<int64_t> g_helperUses{0};
std::atomic<int64_t> g_serviceCreations{0};
std::atomic<bool> g_terminating{false};

BrandingControl* g_brandingControl = nullptr;
LoggerInit* g_loggerInit = nullptr;
TLSControl* g_tlsControl = nullptr;
StaticInitializationHelper* g_producerHelper = nullptr;
GenTLSrvDirect* g_direct = nullptr;
GenTLSrvLogged* g_traced = nullptr;
std::atomic<GenTLSrv*> g_active{nullptr};

void DropServices()
{
  // Unpublished first, so ActiveService stops handing out a service about to be deleted; the
  // traced one goes before the direct one it was built on.
  g_active.store(nullptr);
  delete g_traced;
  g_traced = nullptr;
  delete g_direct;
  g_direct = nullptr;
}

} // namespace

void AcquireStaticHelpers()
{
  if (g_helperUses.fetch_add(1) != 0)
    return;
  try {
    g_brandingControl = BrandingControl::Instance();
    g_loggerInit = LoggerInit::Instance();
    g_tlsControl = TLSControl::Instance();
  } catch (...) {
    // The singletons not created stay null; no service will be built.
  }
}

GenTLSrv* CreateGenTLService(const ProducerFactory& factory)
{
  // The count never goes down, so the build is tried once; later calls get the published service,
  // or null if that try failed.
  if (g_serviceCreations.fetch_add(1) != 0)
    return g_active.load();
  if (!g_brandingControl || !g_loggerInit || !g_tlsControl || !factory.createBranding || !factory.createLibrary)
    return nullptr;
  if (factory.createHelper) {
    try {
      g_producerHelper = factory.createHelper();
    } catch (...) {
      g_producerHelper = nullptr;
    }
    if (!g_producerHelper)
      return nullptr;
  }
  try {
    StaticInitContext context;
    context.branding = factory.createBranding();
    context.library = factory.createLibrary();
    if (!context.branding || !context.library)
      return nullptr;
    const bool closeLibOnUnload = context.branding->CloseLibOnUnload();
    // Kept in the global at once, so DropServices can free it if a later step throws.
    g_direct = new GenTLSrvDirect(context.library, closeLibOnUnload);
    GenTLSrv* active = g_direct;
    const std::string traceVar = context.branding->GetCallTraceEnvVarName();
    // Only the variable's presence counts: even a value of "0" turns tracing on.
    if (!traceVar.empty() && std::getenv(traceVar.c_str())) {
      g_traced = new GenTLSrvLogged(g_direct);
      active = g_traced;
    }
    g_brandingControl->Init(context);
    g_loggerInit->Init(context);
    g_tlsControl->Init(context);
    if (g_producerHelper)
      g_producerHelper->Init(context);
    // Published only after every Init has returned, so no caller gets a service whose helpers are
    // half set up.
    g_active.store(active);
    return active;
  } catch (...) {
    DropServices();
    throw;
  }
}

void ReleaseStaticHelpers()
{
  // fetch_sub answers the count before the subtraction: with two users the first release sees 2
  // and leaves, the second sees 1 and cleans up.
  if (g_helperUses.fetch_sub(1) != 1)
    return;
  // When the process is ending, nothing is shut down or deleted.
  if (g_terminating.load())
    return;
  if (g_loggerInit)
    g_loggerInit->Deinit();
  if (g_tlsControl)
    g_tlsControl->Deinit();
  if (g_brandingControl)
    g_brandingControl->Deinit();
  if (g_producerHelper)
    g_producerHelper->Deinit();
  // The services go while the singletons still exist; errors reported from here on are dropped,
  // since TLSControl is already shut down.
  DropServices();
  delete g_producerHelper;
  g_producerHelper = nullptr;
  StaticSingleton<TLSControl>::Destroy();
  StaticSingleton<LoggerInit>::Destroy();
  StaticSingleton<BrandingControl>::Destroy();
  g_tlsControl = nullptr;
  g_loggerInit = nullptr;
  g_brandingControl = nullptr;
}

void SetProcessTerminating() { g_terminating.store(true); }

GenTLSrv* ActiveService() { return g_active.load(std::memory_order_acquire); }

ProducerBootstrap::ProducerBootstrap(const ProducerFactory& factory) noexcept
{
  AcquireStaticHelpers();
  try {
    CreateGenTLService(factory);
  } catch (...) {
    // No service: the exported functions answer GC_ERR_NOT_INITIALIZED.
  }
}

ProducerBootstrap::~ProducerBootstrap() { ReleaseStaticHelpers(); }

} // namespace GenTLCore
