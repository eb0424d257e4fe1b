#include <gentlcore/modules/branding.h>

namespace GenTLCore {

BrandingControl* BrandingControl::Instance() { return StaticSingleton<BrandingControl>::Instance(); }

BrandingControl::~BrandingControl() = default;

const GenTLBranding& BrandingControl::GetBranding()
{
  static const DefaultBranding defaultBranding;
  BrandingControl* control = StaticSingleton<BrandingControl>::Existing();
  if (!control) {
    try {
      control = Instance();
    } catch (...) {
      return defaultBranding;
    }
  }
  const GenTLBranding* active = control->m_active.load(std::memory_order_acquire);
  return active ? *active : defaultBranding;
}

void BrandingControl::Init(const StaticInitContext& context)
{
  HandlePtr<GenTLBranding> next(context.branding);
  m_active.store(next.Get(), std::memory_order_release);
  m_branding.Swap(next); // the previous branding loses its reference with `next`
}

} // namespace GenTLCore
