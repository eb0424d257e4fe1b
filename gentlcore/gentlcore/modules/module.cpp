#include <gentlcore/modules/module.h>

namespace GenTLCore {

GenTLModule::~GenTLModule() = default;

} // namespace GenTLCore
