// The first stage of the pipeline of one open device: owns the camera-pair
// driver, runs the grab and the process thread, rectifies the pairs its
// listeners would use and publishes them, and serves the camera registers
// and the calibration file of the virtual device.
#pragma once

#include <calibration/calibration.h>
#include <pipeline/acquisition_epoch.h>
#include <pipeline/raw_pair_parking.h>
#include <cameras/stereo_camera_device.h>
#include <pipeline/exposure/software_auto_exposure.h>
#include <records/bounded_queue.h>
#include <records/image_pool.h>
#include <records/listener_list.h>
#include <records/raw_image_pair.h>
#include <records/rectified_image_pair.h>
#include <registers/register_binding.h>
#include <registers/register_map_stereo.h>

#include <gentlcore/service/handle_ptr.h>
#include <gutil/properties.h>
#include <qzimage/warping/bufferedimagewarping.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace GenTLCore {
namespace qz_depth_engine {

using RectifiedImagePairListener = std::function<void(const std::shared_ptr<const RectifiedImagePair>&)>;

// Asked in the process thread before a raw pair is processed: false when
// the listener would not use a rectified pair made from it now.
using RectifiedPairInterest = std::function<bool(const RawImagePair&)>;

// Camera model of the rectified images.
struct RectificationParameters
{
  float focalLength = 1.0f;       // pixels
  float baseline = 0.0f;          // metres
  float principalPointU = 0.0f;   // pixels
  float principalPointV = 0.0f;
};

// A rectification ready to be put in place: its parameters and either the
// two warpings or the mark that the images are rectified already.
struct Rectification
{
  RectificationParameters parameters;
  bool imagesAlreadyRectified = false;
  std::shared_ptr<qzimage::BufferedImageWarping> leftWarping;
  std::shared_ptr<qzimage::BufferedImageWarping> rightWarping;

  bool usable() const { return imagesAlreadyRectified || (leftWarping && rightWarping); }
};

class StereoCamera
{
public:
  // Throws std::invalid_argument "Cannot open stereo camera" when either
  // holder is empty; any failure of the driver or the register map while the
  // registers are set up propagates (nothing is left registered then).
  StereoCamera(const HandlePtr<RegisterMapStereo>& registerMap, const HandlePtr<StereoCameraDevice>& device);

  // Stops the cameras, then wakes and joins both threads. Never call it in
  // one of them (or in a listener).
  virtual ~StereoCamera();

  StereoCamera(const StereoCamera&) = delete;
  StereoCamera& operator=(const StereoCamera&) = delete;

  // The tag the driver reports now.
  virtual HandlePtr<DeviceTagQZST> getDeviceTag();

  // Listeners of the rectified pairs, called in the process thread. Once
  // clearListeners has returned, none of the cleared listeners (nor their
  // interests) runs again. A listener added without an interest uses every
  // pair. A raw pair that every listener's interest declines (outside an
  // HDR series) is not processed: the newest such pair waits aside and is
  // processed when a listener calls the function that addListener returns
  // (it is ready for a pair again), unless a newer pair has come by then.
  // That function may be called in any thread, also after the camera has
  // gone (then it does nothing).
  void addListener(const RectifiedImagePairListener& listener);
  std::function<void()> addListener(const RectifiedImagePairListener& listener,
                                    const RectifiedPairInterest& interest);
  void clearListeners();

  // Called by a listener while it receives a pair: the pair is part of a
  // frame that a later pair ends (a double shot, a static scene), so it does
  // not count towards the frames of SingleFrame and MultiFrame.
  void holdFrame();

  // The device's acquisition number, which AcquisitionStart and
  // AcquisitionStop advance; every raw pair carries the number it was
  // grabbed in. Shared with the stages after this one.
  const std::shared_ptr<AcquisitionEpoch>& acquisitionEpoch() const { return acquisitions; }

  // Builds the rectification of the calibration for camera images of the
  // given size and puts it in place, also when it fails (then without
  // rectified images); writes FocalLengthFactor and Baseline. True when the
  // rectification is usable.
  bool initRectification(const gutil::Properties& calibration, unsigned width, unsigned height);

  // The validator of the file "Calibration": applies and stores a written
  // calibration; see the file's rules in the source.
  bool onCalibrationFileWritten(RegisterMapFile* file);

  // For tests: how often the grab thread has found the cameras not
  // streaming and gone idle.
  uint64_t grabIdleWaits() const { return idleWaits; }

private:
  // Construction steps.
  void initRegisters();
  void initCalibration();
  void startThreads();
  void removeRegistrations();

  // Thread bodies.
  void grabThread();
  void processThread();

  // Acquisition control, serialised by acquisitionMutex.
  void restartStreaming();
  // One frame of the acquisition `epoch` delivered: ends SingleFrame and,
  // at its count, MultiFrame; nothing when that acquisition is over.
  void countFrame(uint64_t epoch);

  // Whether a listener would use a pair made from the raw pair (also when
  // no listener says).
  bool pairWanted(const RawImagePair& raw);

  // Rectification of one pair under rectificationMutex.
  void rectify(const RawImagePair& raw, RectifiedImagePair& rectified);
  void setRectification(Rectification&& rectification, unsigned width);

  // Register set-up, one section of the device's features each; every
  // callback is bound with this as the owner key.
  void initDeviceInformation(RegisterBinding<StereoCamera>& bind);
  void initLink(RegisterBinding<StereoCamera>& bind);
  void initImageFormat(RegisterBinding<StereoCamera>& bind);
  void initAcquisition(RegisterBinding<StereoCamera>& bind);
  float initFrameRate(RegisterBinding<StereoCamera>& bind); // returns the highest frame rate
  void initExposure(RegisterBinding<StereoCamera>& bind, float frameRateMax);
  void initTrigger(RegisterBinding<StereoCamera>& bind);
  void initGainAndColour(RegisterBinding<StereoCamera>& bind);
  void initLines(RegisterBinding<StereoCamera>& bind);
  void initPtp(RegisterBinding<StereoCamera>& bind);
  void initGev(RegisterBinding<StereoCamera>& bind);

  // Register callbacks.
  void onLinkThroughputLimitModeChanged(RegisterMap* map, unsigned address);
  void onLinkThroughputLimitChanged(RegisterMap* map, unsigned address);
  void onTimestampLatch(RegisterMap* map, unsigned address);
  void onPixelFormatChanged(RegisterMap* map, unsigned address);
  void onAcquisitionEnableChanged(RegisterMap* map, unsigned address);
  void onExposureTimeChanged(RegisterMap* map, unsigned address);
  void onExposureAutoChanged(RegisterMap* map, unsigned address);
  void onExposureTimeAutoMaxChanged(RegisterMap* map, unsigned address);
  void onExposureAutoAverageChanged(RegisterMap* map, unsigned address);
  void onExposureRegionChanged(RegisterMap* map, unsigned address);
  void onGainChanged(RegisterMap* map, unsigned address);
  void onBalanceRatioChanged(RegisterMap* map, unsigned address);
  void onBalanceWhiteAutoChanged(RegisterMap* map, unsigned address);
  void onLineSourceChanged(RegisterMap* map, unsigned address);
  void onTriggerSoftware(RegisterMap* map, unsigned address);
  void onPtpDataSetLatch(RegisterMap* map, unsigned address);
  void onIPConfigurationChanged(RegisterMap* map, unsigned address);
  void onPersistentIPAddressChanged(RegisterMap* map, unsigned address);
  void onPersistentSubnetMaskChanged(RegisterMap* map, unsigned address);
  void onPersistentDefaultGatewayChanged(RegisterMap* map, unsigned address);

  // Lets the file validator reach this object only while it lives.
  struct ValidatorGuard
  {
    std::mutex mutex;
    StereoCamera* camera = nullptr;
  };

  Calibration calibration;
  BoundedQueue<std::shared_ptr<const RawImagePair>> rawQueue;
  HandlePtr<RegisterMapStereo> registerMap;
  HandlePtr<StereoCameraDevice> device;
  std::shared_ptr<ImagePool<unsigned char>> pool;
  std::shared_ptr<AcquisitionEpoch> acquisitions;
  int hdrSequenceLength = 0;
  std::atomic<bool> streaming{false};
  std::atomic<bool> running{false};
  std::atomic<uint64_t> idleWaits{0};
  std::thread grabbingThread;
  std::thread processingThread;

  // Register mirrors.
  unsigned imageWidth = 0;
  unsigned imageHeight = 0;
  std::atomic<bool> intensityColor{false};
  std::atomic<bool> intensityCombinedColor{false};
  std::atomic<uint32_t> acquisitionMode{1};
  std::atomic<uint32_t> framesToDeliver{0};
  std::atomic<bool> frameHeld{false};  // set by holdFrame during a publication
  // The exposure settings and the state of the software exposure control.
  SoftwareAutoExposure exposureControl;

  // Start, stop and restart of the cameras never overlap; a restart happens
  // only while the consumer's acquisition is on.
  std::mutex acquisitionMutex;
  bool acquisitionRequested = false;
  std::mutex grabWakeMutex;
  std::condition_variable grabWake;

  std::mutex rectificationMutex;
  Rectification rectification;  // the one in force
  std::string calibrationText;  // the calibration in force, as property text
  std::shared_ptr<ValidatorGuard> validatorGuard;

  ListenerList<std::shared_ptr<const RectifiedImagePair>> listeners;
  // The listeners' interests, asked through a query record each of them
  // may mark.
  struct PairQuery
  {
    const RawImagePair* raw;
    int* asked;
    bool* wanted;
  };
  ListenerList<PairQuery> interests;
  std::shared_ptr<RawPairParking> parking;
};

// Builds the rectification of the calibration for camera images of width x
// height, logging with the tag "StereoCam" why it is not usable; never
// throws for a bad calibration. The returned rectification always carries
// the parameters to use (1, 0 and the image centre without calibration).
Rectification buildRectification(const gutil::Properties& calibration, unsigned width, unsigned height);

} // namespace qz_depth_engine
} // namespace GenTLCore
