/*
 * Builds the stereo device's register space from a generated table and ties the calibration file
 * and the description document to it. The constructor adds one register per row, finalizes the map
 * and only then attaches the file, whose operations run on the finished registers. getXmlUrl() and
 * getXmlData() describe the same archive window, one as text for the URL register and the other as
 * bytes for port reads behind the registers. The remaining methods pass straight through to the
 * file object, which does its own locking.
 */
#include "register_map_stereo.h"

#include "device_archive.h"
#include "stereo_register_row.h"

#include <registers/device_document.h>

#include <cstdio>

namespace GenTLCore {
namespace qz_depth_engine {
namespace {

// The generated rows are pasted in as initialisers, so they must follow the member order of
// StereoRegisterRow.
const StereoRegisterRow kRows[] = {
#include "stereo_register_rows.inc"
};

} // namespace

RegisterMapStereo::RegisterMapStereo()
{
  std::string name;
  std::string extension;
  int major = 0;
  int minor = 0;
  int subMinor = 0;
  uint32_t address = 0;
  uint32_t length = 0;
  // Inside a constructor this virtual call reaches this class's version, even when a derived class
  // overrides it. Only the returned URL is used.
  const std::string url = getXmlUrl(name, extension, major, minor, subMinor, address, length);
  for (const StereoRegisterRow& r : kRows) {
    switch (r.kind) {
    case StereoRegisterRow::String: addString(r.address, r.bytes, r.readable, r.writable, r.text); break;
    case StereoRegisterRow::Url: addString(r.address, r.bytes, r.readable, r.writable, url); break;
    case StereoRegisterRow::Block: addRegister(r.address, r.bytes, r.readable, r.writable); break;
    case StereoRegisterRow::Bool: addBool(r.address, r.readable, r.writable, r.integer != 0); break;
    case StereoRegisterRow::Int32:
      // Goes through uint32_t to keep the low 32 bits as two's complement: 0xFFFFFF06 in the table
      // becomes -250.
      addInt32(r.address, r.readable, r.writable, static_cast<int32_t>(static_cast<uint32_t>(r.integer)));
      break;
    case StereoRegisterRow::UInt32:
      addUInt32(r.address, r.readable, r.writable, static_cast<uint32_t>(r.integer));
      break;
    case StereoRegisterRow::UInt64: addUInt64(r.address, r.readable, r.writable, r.integer); break;
    case StereoRegisterRow::Float32:
      addFloat32(r.address, r.readable, r.writable, static_cast<float>(r.real));
      break;
    }
  }
  finalize();
  // With the base at 0x45C the execute callback sits on 0x468. It has to follow finalize(), since
  // attach() expects a finalized map.
  m_file.attach(this, StereoRegister::FileSelectorReg, kCalibrationFileSelector, kCalibrationFileSize);
}

// The file member is destroyed after this body but before the base class, so its destructor can
// still remove its callback from a living map.
RegisterMapStereo::~RegisterMapStereo()
{
  // The file's validators and content go first, then the registers.
  m_file.clearValidators();
}

std::string RegisterMapStereo::getXmlUrl(std::string& name, std::string& extension, int& major, int& minor,
                                         int& subMinor, uint32_t& address, uint32_t& length) const
{
  name = kDeviceArchiveName;
  extension = "zip";
  major = kDeviceDocumentVersionMajor;
  minor = kDeviceDocumentVersionMinor;
  subMinor = kDeviceDocumentVersionSubMinor;
  address = kDocumentAddress;
  length = kDeviceArchiveSize;
  // Two semicolons, twice up to eight hex digits and the terminator need 19 characters at most.
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, ";%x;%x", static_cast<unsigned>(address), static_cast<unsigned>(length));
  return "local:" + name + "." + extension + numbers;
}

const uint8_t* RegisterMapStereo::getXmlData(uint32_t& address, uint32_t& length) const
{
  address = kDocumentAddress;
  length = kDeviceArchiveSize;
  return kDeviceArchive;
}

void RegisterMapStereo::addFileValidator(const FileValidator& validator) { m_file.addValidator(validator); }

std::string RegisterMapStereo::getFileContent() const { return m_file.getContent(); }

void RegisterMapStereo::setFileContent(const std::string& text, bool silent) { m_file.setContent(text, silent); }

} // namespace qz_depth_engine
} // namespace GenTLCore
