// The calibration workflow of the device as the stereo pipeline drives it.
//
// This is the least the pipeline needs: it keeps what it is told and never
// computes a calibration. Target detection, the observations and the
// workflow's registers are not part of it.
#pragma once

#include <registers/register_map_stereo.h>
#include <records/raw_image_pair.h>

#include <gentlcore/service/handle_ptr.h>
#include <gimage/image.h>
#include <gutil/properties.h>

#include <memory>
#include <mutex>

namespace GenTLCore {
namespace qz_depth_engine {

// Collects the observations from which a calibration is computed.
class CalibrationEngine
{
public:
  // Enough observations to calculate a calibration; never, so far.
  bool isReadyToCalculate() const { return false; }
};

class Calibration
{
public:
  explicit Calibration(const HandlePtr<RegisterMapStereo>& registerMap);

  // Disables every calibration state (the test camera).
  void setDisabled(bool disabled);
  void setCalibrationChangeable(bool changeable);
  // The calibration of both cameras that is applied now.
  void setCalibration(const gutil::Properties& calibration);
  void clearCalibration();

  // The workflow's step for one pair: the current calibration error, or -1
  // without touching the overlay while the workflow does not run (always).
  double processImages(const std::shared_ptr<const RawImagePair>& pair, gimage::Image<unsigned char>& overlay);

  CalibrationEngine& getEngine() { return engine; }

  bool isCalibrationChangeable() const;
  gutil::Properties getCalibration() const;

private:
  HandlePtr<RegisterMapStereo> map;
  CalibrationEngine engine;
  mutable std::mutex mutex; // the process thread and the consumer's thread use the workflow
  bool disabled = false;
  bool changeable = false;
  gutil::Properties current;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
