// A camera-pair driver whose answers and grabs the tests script.
#pragma once

#include <cameras/stereo_camera_device.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace qztest {

using namespace GenTLCore;
using namespace GenTLCore::qz_depth_engine;

// A fixed identity for the fake camera pair: two tags count as the same device when their IDs are
// equal, and a null tag never matches.
class FakeDeviceTag : public DeviceTagQZST
{
public:
  std::string GetID() const override { return "fake#1"; }
  bool IsSameDevice(const DeviceTag* other) const override { return other && other->GetID() == GetID(); }
  std::string GetVendorName() const override { return "Vendor"; }
  std::string GetModelName() const override { return "Model"; }
  std::string GetVersion() const override { return "1.2.3"; }
  std::string GetSerialNumber() const override { return "SN42"; }
  bool HasUserDefinedName() const override { return true; }
  std::string GetUserDefinedName() const override { return "pair"; }
  std::string GetManufacturerInfo() const override { return "Maker"; }
  int32_t GetTLVersionMajor() const override { return 1; }
  int32_t GetTLVersionMinor() const override { return 0; }
  bool IsInaccessible() const override { return false; }
  bool IsAvailableReadWrite() const override { return true; }
  bool IsAvailableReadOnly() const override { return true; }
  void Update(const DeviceTag*) override {}
  bool MatchesProbe(const std::string&, const std::string&) const override { return false; }
  // Gives an empty handle, so the fake cannot be opened through its tag; a test constructs the
  // FakeStereoDevice itself and hands it to the StereoCamera.
  HandlePtr<StereoCameraDevice> createDevice() const override { return HandlePtr<StereoCameraDevice>(); }
};

// What a grab returns once its script is used up.
enum class Fallback
{
  Empty,  // no pair
  Pair,   // a new pair
  Hold,   // waits (up to 5 s) until the script gets an entry
};

// Setters mostly append a text line to a log that calls() returns, getters answer from the public
// fields or with constants, and grabImagePair() works off a queue of scripted results before it
// turns to the fallback. The mutex guards the queue, the fallback, the values of the next pair,
// the log and the stored calibrations. The plain public fields have no lock, which is why they
// must be set before another thread uses the device.
class FakeStereoDevice : public StereoCameraDevice
{
public:
  // Answers; set before the StereoCamera is made.
  int width = 8;
  int height = 6;
  bool colorCamera = false;
  bool triggerSupported = false;
  bool ptpSupported = false;
  bool gevSupported = false;
  bool changeable = true;
  int lineOutCount = 1;
  float frameRateMax = 25.0f;
  float exposureMax = 0.1f;
  gutil::Properties calibration;
  // Calls are counted from 1 over the life of the device and only the matching one throws: with 2
  // the first getGain succeeds, the second throws and the third succeeds again.
  int throwOnGainCall = 0;   // the n-th getGain throws (0: never)
  int throwOnGammaCall = 0;  // the n-th getGamma throws
  bool storeThrows = false;

  // One grab: a pair (true) or none (false).
  void script(const std::vector<bool>& grabs)
  {
    // Entries are appended to those still pending, so several calls add up to one longer script.
    // The notification wakes a grab that is holding.
    std::lock_guard<std::mutex> lock(mutex);
    for (bool g : grabs)
      pending.push_back(g);
    changed.notify_all();
  }
  void setFallback(Fallback f)
  {
    std::lock_guard<std::mutex> lock(mutex);
    fallback = f;
    // A holding grab also wakes when the fallback changes, so leaving Hold ends the wait without a
    // script entry.
    changed.notify_all();
  }
  // Values of the pairs made from now on.
  void setPairValues(uint64_t timestamp, uint32_t lineStatus)
  {
    // The values stay until the next call: nothing advances the timestamp from pair to pair, so
    // consecutive pairs carry the same one. A grab that is holding during this call already uses
    // the new values, as it reads them after its wait.
    std::lock_guard<std::mutex> lock(mutex);
    nextTimestamp = timestamp;
    nextLineStatus = lineStatus;
  }
  // Answers of startStreaming, in order; afterwards true.
  std::function<bool()> onStart;

  // Call records.
  std::atomic<int> grabCalls{0};
  std::atomic<int> startCalls{0};
  std::atomic<int> stopCalls{0};
  std::atomic<bool> streamingNow{false};
  std::vector<std::string> calls() const
  {
    // Returns a copy made under the lock, so the caller can go through it while other threads keep
    // recording.
    std::lock_guard<std::mutex> lock(mutex);
    return log;
  }
  std::vector<gutil::Properties> stored() const
  {
    std::lock_guard<std::mutex> lock(mutex);
    return storedCalibrations;
  }
  std::atomic<float> exposureTime{0.005f};
  std::atomic<float> gain{0.0f};

  // Waits until the predicate holds (checked every millisecond, up to 5 s).
  static bool waitFor(const std::function<bool()>& done)
  {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The predicate is tested before the deadline, so a condition that already holds returns true
    // without sleeping. It runs with no lock of the device held and may therefore call calls() or
    // stored().
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  HandlePtr<DeviceTagQZST> getDeviceTag() override { return tag; }
  void setUserID(const std::string& name) override { record("setUserID " + name); }
  bool isSystemReady() override { return true; }
  int getTLType() override { return 4; }
  uint32_t getTLVersion() override { return 0x00010002; }
  uint64_t getLinkSpeed() override { return 5000000000ull; }
  const gutil::Properties& getCalibration() override { return calibration; }
  bool isCalibrationChangeable() override { return changeable; }
  void storeCalibration(const gutil::Properties& c) override
  {
    // Throws before anything is appended, so a failed store leaves no entry in stored().
    if (storeThrows)
      throw std::runtime_error("camera file cannot be written");
    std::lock_guard<std::mutex> lock(mutex);
    storedCalibrations.push_back(c);
  }
  int getDecimation(int& min, int& max) override { return min = max = 1; }
  void setDecimation(int d) override { record("setDecimation " + std::to_string(d)); }
  int getWidth() override { return width; }
  int getHeight() override { return height; }
  uint64_t getTimestampLatchValue() override { return 123456789012ull; }

  float getFrameRate(float& min, float& max) override
  {
    min = 1.0f;
    max = frameRateMax;
    return 10.0f;
  }
  void setFrameRate(float hz) override { record("setFrameRate " + std::to_string(hz)); }
  float getExposureTime(float& min, float& max) override
  {
    min = 0.0001f;
    max = exposureMax;
    return exposureTime;
  }
  void setExposureTime(float s) override
  {
    // The value is taken as it is, without clamping to the range that getExposureTime reports, so
    // a test sees exactly what the caller passed.
    exposureTime = s;
    record("setExposureTime " + std::to_string(s));
  }
  float getGain(float& min, float& max) override
  {
    if (++gainCalls == throwOnGainCall)
      throw std::runtime_error("gain cannot be read");
    min = 0.0f;
    max = 24.0f;
    return gain;
  }
  void setGain(float dB) override
  {
    gain = dB;
    record("setGain " + std::to_string(dB));
  }
  float getGamma(float& min, float& max) override
  {
    if (++gammaCalls == throwOnGammaCall)
      throw std::runtime_error("gamma cannot be read");
    min = 0.5f;
    max = 2.0f;
    return 1.0f;
  }
  void setGamma(float g) override { record("setGamma " + std::to_string(g)); }
  bool isColorCamera() override { return colorCamera; }
  bool getColorMode() override { return colourMode; }
  void setColorMode(bool c) override
  {
    colourMode = c;
    record(std::string("setColorMode ") + (c ? "1" : "0"));
  }
  bool getBalanceWhiteAuto() override { return true; }
  void setBalanceWhiteAuto(bool c) override { record(std::string("setBalanceWhiteAuto ") + (c ? "1" : "0")); }
  float getBalanceRatio(bool red, float& min, float& max) override
  {
    // Red and blue differ in ratio and in both limits, so a caller that mixes up the channels gets
    // visibly wrong numbers.
    min = red ? 0.1f : 0.2f;
    max = red ? 3.0f : 4.0f;
    return red ? 1.5f : 2.5f;
  }
  void setBalanceRatio(bool red, float r) override
  {
    record(std::string("setBalanceRatio ") + (red ? "red " : "blue ") + std::to_string(r));
  }
  int getLineInCount() override { return 1; }
  int getLineOutCount() override { return lineOutCount; }
  int getLineSource(int line) override { return line == 1 ? 2 : 0; }
  void setLineSource(int line, int value) override
  {
    record("setLineSource " + std::to_string(line) + " " + std::to_string(value));
  }

  bool isTriggerSupported() override { return triggerSupported; }
  int getTriggerMode() override { return 0; }
  int getTriggerSource() override { return 1; }
  float getTriggerDelay(float& max) override
  {
    max = 1000.0f;
    return 5.0f;
  }
  void setTriggerMode(int v) override { record("setTriggerMode " + std::to_string(v)); }
  void triggerSoftware() override { record("triggerSoftware"); }
  bool isPtpSupported() override { return ptpSupported; }
  int getPtpStatus() override { return 8; }
  int64_t getPtpOffsetFromMaster() override { return -5000000000ll; }
  void setPtpEnable(bool e) override { record(std::string("setPtpEnable ") + (e ? "1" : "0")); }
  bool isGevSupported() override { return gevSupported; }
  // The size depends on gevSupported, with 0 as the answer of a device without GEV.
  int getPacketSize() override { return gevSupported ? 8192 : 0; }
  int getGevInterfaceMax() override { return 1; }
  // The interface index is added to the last byte: interface 0 ends in a0, interface 1 in a1.
  uint64_t getMACAddress(int i) override { return 0x0030530000a0ull + static_cast<uint64_t>(i); }
  int getIPConfiguration(int i) override { return i == 0 ? 2 : 5; }
  void setIPConfiguration(int i, int bits) override
  {
    record("setIPConfiguration " + std::to_string(i) + " " + std::to_string(bits));
  }
  void setPersistentIPAddress(int i, uint32_t a) override
  {
    record("setPersistentIPAddress " + std::to_string(i) + " " + std::to_string(a));
  }

  bool startStreaming() override
  {
    // Counts attempts, including those that onStart turns down; streamingNow tells whether the
    // last one succeeded. onStart runs without the mutex, so it may call script() or setFallback()
    // itself.
    ++startCalls;
    const bool started = onStart ? onStart() : true;
    streamingNow = started;
    return started;
  }
  void stopStreaming() override
  {
    ++stopCalls;
    streamingNow = false;
  }
  std::shared_ptr<RawImagePair> grabImagePair() override
  {
    // The lock is held from here until the result is decided and, for a pair, filled. Whether
    // streaming was started is not checked: a grab answers the same way before startStreaming and
    // after stopStreaming.
    std::unique_lock<std::mutex> lock(mutex);
    ++grabCalls;
    // Holds only when the script is empty. The wait releases the mutex, which lets script() and
    // setFallback() get in to end it.
    if (pending.empty() && fallback == Fallback::Hold)
      changed.wait_for(lock, std::chrono::seconds(5), [this] { return !pending.empty() || fallback != Fallback::Hold; });
    // Read after the wait, so a switch from Hold to Pair makes this very grab return a pair. If
    // the wait times out, the fallback is still Hold and the result is no pair.
    bool pair = fallback == Fallback::Pair;
    // A script entry wins over the fallback: with script({true, false}) and fallback Pair, the
    // grabs give a pair, none, and then pairs.
    if (!pending.empty()) {
      pair = pending.front();
      pending.pop_front();
    }
    if (!pair) {
      // Unlocked before the sleep, so that a thread polling grabs in a loop does not keep setters
      // and record() waiting.
      lock.unlock();
      std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the driver's own wait
      return nullptr;
    }
    auto p = std::make_shared<RawImagePair>(pool);
    p->timestamp = nextTimestamp;
    p->lineStatusAll = nextLineStatus;
    p->left->setSize(width, height, 1);
    p->right->setSize(width, height, 1);
    // A gradient that tells position and side apart: pixel (3, 2) is 23 on the left and 123 on the
    // right. Values wrap at 256, which the default 8 x 6 size does not reach, its largest being 57
    // and 157.
    for (long y = 0; y < height; ++y)
      for (long x = 0; x < width; ++x) {
        (*p->left)[0][y][x] = static_cast<unsigned char>(x + 10 * y);
        (*p->right)[0][y][x] = static_cast<unsigned char>(x + 10 * y + 100);
      }
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1)); // paced like a camera
    return p;
  }

  HandlePtr<DeviceTagQZST> tag{new FakeDeviceTag};

private:
  // Takes the mutex itself, and the mutex is not recursive: a method that already holds it must
  // not call this, or it would deadlock.
  void record(const std::string& call)
  {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(call);
  }

  // Mutable so that the const methods calls() and stored() can lock it.
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<bool> pending;
  Fallback fallback = Fallback::Empty;
  uint64_t nextTimestamp = 1000000000;
  uint32_t nextLineStatus = 0;
  std::vector<std::string> log;
  std::vector<gutil::Properties> storedCalibrations;
  std::atomic<bool> colourMode{false};
  // Incremented before the comparison with throwOnGainCall, so the count never equals 0 at the
  // first calls and a setting of 0 does not throw.
  std::atomic<int> gainCalls{0};
  std::atomic<int> gammaCalls{0};
  std::shared_ptr<ImagePool<unsigned char>> pool = std::make_shared<ImagePool<unsigned char>>();
};

} // namespace qztest
