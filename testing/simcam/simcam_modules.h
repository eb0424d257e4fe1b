// The simulated producer's system, interfaces, devices and remote devices over
// the cameras of its configuration.
#pragma once

#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/modules/system.h>

namespace simcam {

GenTLCore::HandlePtr<GenTLCore::GenTLSystem> CreateSimSystem();

} // namespace simcam
