// The register space of the virtual stereo device: the registers from 0 to
// 0x747 with their defaults, the file "Calibration" behind the file access
// registers at 0x45C, and the zipped description document in a read-only
// window at 0x10000000. The register addresses are named in
// <registers/stereo_registers.h>.
#pragma once

#include "register_map.h"
#include "register_map_file.h"

#include <registers/stereo_registers.h>

#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

class RegisterMapStereo : public RegisterMap
{
public:
  static constexpr uint32_t kDocumentAddress = 0x10000000;
  static constexpr uint32_t kCalibrationFileSelector = 0;
  static constexpr uint32_t kCalibrationFileSize = 4096;

  RegisterMapStereo();
  ~RegisterMapStereo() override;

  // "local:qz_depth_engine_v1.zip;10000000;<archive length in hex>".
  std::string getXmlUrl(std::string& name, std::string& extension, int& major, int& minor, int& subMinor,
                        uint32_t& address, uint32_t& length) const override;
  // The archive's bytes; they live as long as the program.
  const uint8_t* getXmlData(uint32_t& address, uint32_t& length) const override;

  // The calibration file.
  void addFileValidator(const FileValidator& validator);
  std::string getFileContent() const;
  void setFileContent(const std::string& text, bool silent);

private:
  RegisterMapFile m_file;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
