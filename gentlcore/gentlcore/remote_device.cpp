/*
 * Defines the remote device's destructor; its port operations are inherited.
 */
#include "remote_device.h"

namespace GenTLCore {

GenTLRemoteDevice::~GenTLRemoteDevice() = default;

} // namespace GenTLCore
