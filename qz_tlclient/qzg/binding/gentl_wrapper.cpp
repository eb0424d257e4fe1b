#include "gentl_wrapper.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <stdexcept>

// The sanitizer runtimes refuse libraries opened with RTLD_DEEPBIND (their
// interceptors would be bypassed); sanitizer builds load without it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QZG_NO_DEEPBIND 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QZG_NO_DEEPBIND 1
#endif
#endif

namespace qzg {
namespace {

#ifdef QZG_NO_DEEPBIND
constexpr int kOpenFlags = RTLD_NOW;
#else
// The producer's own references resolve to its own definitions before those
// already loaded in the process (the producer that loads it has the same names).
constexpr int kOpenFlags = RTLD_NOW | RTLD_DEEPBIND;
#endif

} // namespace

GenTLWrapper::GenTLWrapper(const std::string& filename)
{
  // Only a regular file (or a link to one) is a library: opening a FIFO or a
  // device would block or read something that is none. A missing file is
  // left to the loader's own message.
  struct stat st;
  if (stat(filename.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw std::invalid_argument("Cannot open GenTL library: " + filename + ": not a regular file");
  lib = dlopen(filename.c_str(), kOpenFlags);
  if (!lib) {
    const char* text = dlerror();
    throw std::invalid_argument(std::string("Cannot open GenTL library: ") + (text ? text : ""));
  }
  dlerror();

#define QZG_BIND(name) name = reinterpret_cast<GenTL::P##name>(dlsym(lib, #name))
  QZG_BIND(GCInitLib);
  QZG_BIND(GCCloseLib);
  QZG_BIND(GCGetInfo);
  QZG_BIND(GCGetLastError);
  QZG_BIND(GCReadPort);
  QZG_BIND(GCWritePort);
  QZG_BIND(GCGetPortURL);
  QZG_BIND(GCGetPortInfo);
  QZG_BIND(GCRegisterEvent);
  QZG_BIND(GCUnregisterEvent);
  QZG_BIND(EventGetData);
  QZG_BIND(EventGetDataInfo);
  QZG_BIND(EventGetInfo);
  QZG_BIND(EventFlush);
  QZG_BIND(EventKill);
  QZG_BIND(TLOpen);
  QZG_BIND(TLClose);
  QZG_BIND(TLGetInfo);
  QZG_BIND(TLGetNumInterfaces);
  QZG_BIND(TLGetInterfaceID);
  QZG_BIND(TLGetInterfaceInfo);
  QZG_BIND(TLOpenInterface);
  QZG_BIND(TLUpdateInterfaceList);
  QZG_BIND(IFClose);
  QZG_BIND(IFGetInfo);
  QZG_BIND(IFGetNumDevices);
  QZG_BIND(IFGetDeviceID);
  QZG_BIND(IFUpdateDeviceList);
  QZG_BIND(IFGetDeviceInfo);
  QZG_BIND(IFOpenDevice);
  QZG_BIND(DevGetPort);
  QZG_BIND(DevGetNumDataStreams);
  QZG_BIND(DevGetDataStreamID);
  QZG_BIND(DevOpenDataStream);
  QZG_BIND(DevGetInfo);
  QZG_BIND(DevClose);
  QZG_BIND(DSAnnounceBuffer);
  QZG_BIND(DSAllocAndAnnounceBuffer);
  QZG_BIND(DSFlushQueue);
  QZG_BIND(DSStartAcquisition);
  QZG_BIND(DSStopAcquisition);
  QZG_BIND(DSGetInfo);
  QZG_BIND(DSGetBufferID);
  QZG_BIND(DSClose);
  QZG_BIND(DSRevokeBuffer);
  QZG_BIND(DSQueueBuffer);
  QZG_BIND(DSGetBufferInfo);
  QZG_BIND(GCGetNumPortURLs);
  QZG_BIND(GCGetPortURLInfo);
  QZG_BIND(GCReadPortStacked);
  QZG_BIND(GCWritePortStacked);
  QZG_BIND(DSGetBufferChunkData);
  QZG_BIND(IFGetParentTL);
  QZG_BIND(DevGetParentIF);
  QZG_BIND(DSGetParentDev);
  QZG_BIND(DSGetNumBufferParts);
  QZG_BIND(DSGetBufferPartInfo);
#undef QZG_BIND

  // dlerror reports the last of the failed lookups, if any.
  if (const char* text = dlerror()) {
    const std::string message = std::string("Cannot resolve GenTL symbol: ") + text;
    dlclose(lib);
    lib = nullptr;
    throw std::invalid_argument(message);
  }
}

GenTLWrapper::~GenTLWrapper()
{
  if (lib)
    dlclose(lib);
}

} // namespace qzg
