// The binding of one GenTL producer file: the library loaded at run time and
// the GenTL functions that the consumer library calls, resolved by name.
#pragma once

#include <GenTL/GenTL.h>

#include <string>
#include <vector>

namespace qzg {

// Created by the system that loads the file and shared by every object derived
// from it, so the file stays loaded until the last of them is gone. Written
// only by its constructor: any thread may call through it.
class GenTLWrapper
{
public:
  // Loads and binds the file; std::invalid_argument when it cannot be loaded
  // or lacks one of the functions (then nothing stays loaded). GCInitLib is
  // not called.
  explicit GenTLWrapper(const std::string& filename);
  // Unloads the library; calls no GenTL function.
  ~GenTLWrapper();
  GenTLWrapper(const GenTLWrapper&) = delete;
  GenTLWrapper& operator=(const GenTLWrapper&) = delete;

  GenTL::PGCGetInfo GCGetInfo = nullptr;
  GenTL::PGCGetLastError GCGetLastError = nullptr;
  GenTL::PGCInitLib GCInitLib = nullptr;
  GenTL::PGCCloseLib GCCloseLib = nullptr;
  GenTL::PGCReadPort GCReadPort = nullptr;
  GenTL::PGCWritePort GCWritePort = nullptr;
  GenTL::PGCGetPortURL GCGetPortURL = nullptr;
  GenTL::PGCGetPortInfo GCGetPortInfo = nullptr;
  GenTL::PGCRegisterEvent GCRegisterEvent = nullptr;
  GenTL::PGCUnregisterEvent GCUnregisterEvent = nullptr;
  GenTL::PEventGetData EventGetData = nullptr;
  GenTL::PEventGetDataInfo EventGetDataInfo = nullptr;
  GenTL::PEventGetInfo EventGetInfo = nullptr;
  GenTL::PEventFlush EventFlush = nullptr;
  GenTL::PEventKill EventKill = nullptr;
  GenTL::PTLOpen TLOpen = nullptr;
  GenTL::PTLClose TLClose = nullptr;
  GenTL::PTLGetInfo TLGetInfo = nullptr;
  GenTL::PTLGetNumInterfaces TLGetNumInterfaces = nullptr;
  GenTL::PTLGetInterfaceID TLGetInterfaceID = nullptr;
  GenTL::PTLGetInterfaceInfo TLGetInterfaceInfo = nullptr;
  GenTL::PTLOpenInterface TLOpenInterface = nullptr;
  GenTL::PTLUpdateInterfaceList TLUpdateInterfaceList = nullptr;
  GenTL::PIFClose IFClose = nullptr;
  GenTL::PIFGetInfo IFGetInfo = nullptr;
  GenTL::PIFGetNumDevices IFGetNumDevices = nullptr;
  GenTL::PIFGetDeviceID IFGetDeviceID = nullptr;
  GenTL::PIFUpdateDeviceList IFUpdateDeviceList = nullptr;
  GenTL::PIFGetDeviceInfo IFGetDeviceInfo = nullptr;
  GenTL::PIFOpenDevice IFOpenDevice = nullptr;
  GenTL::PDevGetPort DevGetPort = nullptr;
  GenTL::PDevGetNumDataStreams DevGetNumDataStreams = nullptr;
  GenTL::PDevGetDataStreamID DevGetDataStreamID = nullptr;
  GenTL::PDevOpenDataStream DevOpenDataStream = nullptr;
  GenTL::PDevGetInfo DevGetInfo = nullptr;
  GenTL::PDevClose DevClose = nullptr;
  GenTL::PDSAnnounceBuffer DSAnnounceBuffer = nullptr;
  GenTL::PDSAllocAndAnnounceBuffer DSAllocAndAnnounceBuffer = nullptr;
  GenTL::PDSFlushQueue DSFlushQueue = nullptr;
  GenTL::PDSStartAcquisition DSStartAcquisition = nullptr;
  GenTL::PDSStopAcquisition DSStopAcquisition = nullptr;
  GenTL::PDSGetInfo DSGetInfo = nullptr;
  GenTL::PDSGetBufferID DSGetBufferID = nullptr;
  GenTL::PDSClose DSClose = nullptr;
  GenTL::PDSRevokeBuffer DSRevokeBuffer = nullptr;
  GenTL::PDSQueueBuffer DSQueueBuffer = nullptr;
  GenTL::PDSGetBufferInfo DSGetBufferInfo = nullptr;
  GenTL::PGCGetNumPortURLs GCGetNumPortURLs = nullptr;
  GenTL::PGCGetPortURLInfo GCGetPortURLInfo = nullptr;
  GenTL::PGCReadPortStacked GCReadPortStacked = nullptr;
  GenTL::PGCWritePortStacked GCWritePortStacked = nullptr;
  GenTL::PDSGetBufferChunkData DSGetBufferChunkData = nullptr;
  GenTL::PIFGetParentTL IFGetParentTL = nullptr;
  GenTL::PDevGetParentIF DevGetParentIF = nullptr;
  GenTL::PDSGetParentDev DSGetParentDev = nullptr;
  GenTL::PDSGetNumBufferParts DSGetNumBufferParts = nullptr;
  GenTL::PDSGetBufferPartInfo DSGetBufferPartInfo = nullptr;

  // The loaded library; never null while the object exists.
  void* lib = nullptr;
};

// The producer files that a ":"-separated path list names: entries ending in
// ".cti" as written, every "*.cti" of the other entries taken as directories
// (unreadable ones skipped), in path and listing order. Null gives nothing.
// Duplicates stay; the system search drops them.
std::vector<std::string> getGenTLFiles(const char* paths);

} // namespace qzg
