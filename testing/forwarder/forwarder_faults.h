// What the forwarding producer does wrong, as the tests set it through the
// exported control functions (resolved with dlsym):
//   void QzForwardHide(const char* id, int hidden)  a device or stream ID is
//       left out of the listings (or shown again): of the device listings
//       from the next IFUpdateDeviceList on, of the stream listings at once
//   void QzForwardBeforeNext(const char* function, void (*hook)(void*), void* arg)
//       the hook runs once, in the caller's thread, at the start of the next
//       call of that GenTL function (IFUpdateDeviceList, DevGetNumDataStreams)
//   void QzForwardSet(const char* key, int64_t value)
//       chunkOffset: added to every chunk record's offset
//       chunkLength: every chunk record's length, when not 0
//       filledExtra: added to every BUFFER_INFO_SIZE_FILLED answer
//       updateDelayUs: microseconds that every IFUpdateDeviceList takes longer
//   void QzForwardReset()  all of it undone
#pragma once

#include <cstdint>
#include <string>

namespace qzforward {

bool isHidden(const std::string& id);
// The device listings follow the hidden IDs as they are now.
void publishHidden();
bool isHiddenDevice(const std::string& id);
// Runs and forgets the hook set for the function, if any.
void runHook(const char* function);
int64_t setting(const char* key);

} // namespace qzforward
