// An exposure device that records what the control does with it.
#pragma once

#include <pipeline/exposure/exposure_device.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace exposuretest {

class FakeExposureDevice : public GenTLCore::qz_depth_engine::ExposureDevice
{
public:
  float exposureTime = 0.01f;
  float gain = 0.0f;
  float exposureRegister = 0.005f;
  float gainRegister = 3.0f;
  float shownExposure = -1.0f;
  float shownGain = -1.0f;
  int exposureAuto = 0;
  int width = 64;
  int height = 48;
  bool colour = false;
  bool sequencer = false;
  // The sequencer switch lasts until this holds, or gives up after a few
  // seconds, so that a state that never comes fails the test instead of
  // hanging it; unset, the switch is immediate.
  std::function<bool()> switchUntil;
  std::vector<std::string> calls;

  float getExposureTime() override { return exposureTime; }
  float getGain() override { return gain; }
  void setExposureTime(float s) override
  {
    calls.push_back("setExposureTime");
    exposureTime = s;
  }
  void setGain(float dB) override
  {
    calls.push_back("setGain");
    gain = dB;
  }
  int getExposureAuto() override { return exposureAuto; }
  int getWidth() override { return width; }
  int getHeight() override { return height; }
  bool getColorMode() override { return colour; }
  void enableSequencer() override
  {
    calls.push_back("enableSequencer");
    awaitSwitch();
    sequencer = true;
  }
  void disableSequencer(float seconds) override
  {
    calls.push_back("disableSequencer");
    awaitSwitch();
    sequencer = false;
    exposureTime = seconds;
  }
  float getExposureRegister() override { return exposureRegister; }
  float getGainRegister() override { return gainRegister; }
  void showExposure(float s, float dB) override
  {
    shownExposure = s;
    shownGain = dB;
  }

  void awaitSwitch() const
  {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (switchUntil && !switchUntil() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int count(const std::string& call) const
  {
    int n = 0;
    for (const std::string& c : calls)
      n += c == call;
    return n;
  }
};

} // namespace exposuretest
