// The producer library as an outside consumer sees it: loaded with dlopen,
// its GenTL functions bound by name, a test-camera folder with a small
// generated stereo pair, and the way to one opened device.
#pragma once

#include <support/gentl_library.h>

#include <GenTL/GenTL.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace qztest {

using namespace GenTL;

using Cti = GenTLLibrary;

// The producer library, loaded once per process.
inline const Cti& LoadedCti()
{
  static const Cti p = GenTLLibrary::Load(QZ_DEPTH_ENGINE_CTI);
  return p;
}

// Register addresses of the virtual device used here.
constexpr uint64_t kComponentEnable = 0x374;
constexpr uint64_t kAcquisitionEnabled = 0x37C;
constexpr uint64_t kMultiPartMode = 0x3B8;
constexpr uint64_t kPayloadSize = 0x444;
constexpr uint64_t kChunkModeActive = 0x43C;
constexpr uint64_t kWidthMax = 0x360;

constexpr long kWidth = 64;
constexpr long kHeight = 48;
constexpr int kShift = 4; // the right image is the left one moved by this many pixels

// The parameter file of an ideal pair of width x height: focal length f,
// baseline 0.1.
inline void WriteIdealParameters(const std::filesystem::path& set, long width, long height, double f)
{
  std::ofstream param(set / "left_param.txt");
  for (int id = 0; id < 2; ++id) {
    const std::string key = "camera." + std::to_string(id) + ".";
    param << key << "A=[" << f << " 0 " << width / 2 << "; 0 " << f << " " << height / 2 << "; 0 0 1]\n";
    param << key << "width=" << width << "\n" << key << "height=" << height << "\n";
    param << key << "T=" << (id == 0 ? "[0 0 0]" : "[0.1 0 0]") << "\n";
  }
}

// A left and right image of a random texture with grey values from base to
// base + 99, the right one seen kShift pixels further on.
inline void WriteShiftedPair(const std::filesystem::path& left, const std::filesystem::path& right, long width,
                             long height, unsigned seed, int base)
{
  std::mt19937 random(seed);
  std::vector<uint8_t> texture(static_cast<size_t>((width + kShift) * height));
  for (uint8_t& v : texture)
    v = static_cast<uint8_t>(base + static_cast<int>(random() % 100));
  for (int side = 0; side < 2; ++side) {
    std::ofstream out(side == 0 ? left : right, std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    for (long y = 0; y < height; ++y)
      for (long x = 0; x < width; ++x)
        out.put(static_cast<char>(texture[static_cast<size_t>(y * (width + kShift) + x + (side == 0 ? 0 : kShift))]));
  }
}

// Grey values of the two scenes of MakeTwoSceneFolder: the line-low scene
// lies below kSceneSplit, the line-high one above.
constexpr int kDarkSceneBase = 10;
constexpr int kBrightSceneBase = 150;
constexpr double kSceneSplit = 130.0;

// A folder with one set of two scenes, which the source of Out1 chooses:
// a dark texture while Out1 is Low, a bright one while it is High.
inline std::string MakeTwoSceneFolder(const std::string& name, long width, long height, double f)
{
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qz_cti_" + name + "_" + std::to_string(::getpid()));
  const std::filesystem::path set = folder / "scenes";
  std::filesystem::create_directories(set);
  WriteShiftedPair(set / "left.pgm", set / "right.pgm", width, height, 3, kDarkSceneBase);
  WriteShiftedPair(set / "left1_a.pgm", set / "right1_a.pgm", width, height, 5, kBrightSceneBase);
  WriteIdealParameters(set, width, height, f);
  return folder.string();
}

// A folder (named after the process and `name`) with one test set of
// width x height: a random texture as the left image and, as the right one,
// the texture seen kShift pixels further on (disparity kShift), with an
// ideal calibration (focal length f, baseline 0.1).
inline std::string MakeTestFolder(const std::string& name, long width, long height, double f)
{
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("qz_cti_" + name + "_" + std::to_string(::getpid()));
  const std::filesystem::path set = folder / "pair";
  std::filesystem::create_directories(set);
  std::mt19937 random(7);
  std::vector<uint8_t> texture(static_cast<size_t>((width + kShift) * height));
  for (uint8_t& v : texture)
    v = static_cast<uint8_t>(random() & 0xFF);
  for (int side = 0; side < 2; ++side) {
    std::ofstream out(set / (side == 0 ? "left.pgm" : "right.pgm"), std::ios::binary);
    out << "P5\n" << width << " " << height << "\n255\n";
    for (long y = 0; y < height; ++y)
      for (long x = 0; x < width; ++x)
        out.put(static_cast<char>(texture[static_cast<size_t>(y * (width + kShift) + x + (side == 0 ? 0 : kShift))]));
  }
  WriteIdealParameters(set, width, height, f);
  return folder.string();
}

// The folder of the tests: kWidth x kHeight, focal length 100.
inline std::string MakeTestFolder() { return MakeTestFolder("test", kWidth, kHeight, 100.0); }

inline uint32_t BigEndian(const uint8_t* b)
{
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

// The library, the test interface and its one device opened; closed again at the end.
class CtiTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite()
  {
    folder = new std::string(MakeTestFolder());
    setenv("QZ_SGM_TEST_INTERFACE_DIR", folder->c_str(), 1);
  }
  static void TearDownTestSuite()
  {
    std::filesystem::remove_all(*folder);
    delete folder;
    folder = nullptr;
  }

  void SetUp() override
  {
    ASSERT_NE(p.library, nullptr) << dlerror();
    ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(p.TLOpen(&tl), GC_ERR_SUCCESS);
    ASSERT_EQ(p.TLUpdateInterfaceList(tl, nullptr, 1000), GC_ERR_SUCCESS);
    uint32_t count = 0;
    ASSERT_EQ(p.TLGetNumInterfaces(tl, &count), GC_ERR_SUCCESS);
    ASSERT_EQ(count, 1u);
    char id[256] = {};
    size_t size = sizeof id;
    ASSERT_EQ(p.TLGetInterfaceID(tl, 0, id, &size), GC_ERR_SUCCESS);
    ASSERT_EQ(p.TLOpenInterface(tl, id, &iface), GC_ERR_SUCCESS);
    ASSERT_EQ(p.IFUpdateDeviceList(iface, nullptr, 1000), GC_ERR_SUCCESS);
    ASSERT_EQ(p.IFGetNumDevices(iface, &count), GC_ERR_SUCCESS);
    ASSERT_EQ(count, 1u);
    size = sizeof id;
    ASSERT_EQ(p.IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
    ASSERT_EQ(p.IFOpenDevice(iface, id, DEVICE_ACCESS_CONTROL, &dev), GC_ERR_SUCCESS);
    ASSERT_EQ(p.DevGetPort(dev, &port), GC_ERR_SUCCESS);
  }

  void TearDown() override
  {
    if (ds)
      p.DSClose(ds);
    if (dev)
      p.DevClose(dev);
    p.GCCloseLib();
  }

  void WriteRegister(uint64_t address, uint32_t value)
  {
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    size_t size = 4;
    ASSERT_EQ(p.GCWritePort(port, address, bytes, &size), GC_ERR_SUCCESS);
  }

  uint32_t ReadRegister(uint64_t address)
  {
    uint8_t bytes[4] = {};
    size_t size = 4;
    EXPECT_EQ(p.GCReadPort(port, address, bytes, &size), GC_ERR_SUCCESS);
    return BigEndian(bytes);
  }

  // The text of the calling thread's last GenTL error.
  std::string LastError()
  {
    GC_ERROR code = 0;
    char text[1024] = {};
    size_t size = sizeof text;
    EXPECT_EQ(p.GCGetLastError(&code, text, &size), GC_ERR_SUCCESS);
    return text;
  }

  void OpenStream()
  {
    char id[64] = {};
    size_t size = sizeof id;
    ASSERT_EQ(p.DevGetDataStreamID(dev, 0, id, &size), GC_ERR_SUCCESS);
    ASSERT_STREQ(id, "0");
    ASSERT_EQ(p.DevOpenDataStream(dev, id, &ds), GC_ERR_SUCCESS);
  }

  uint64_t StreamInfo(STREAM_INFO_CMD cmd)
  {
    uint64_t value = 0;
    size_t size = sizeof value;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(p.DSGetInfo(ds, cmd, &type, &value, &size), GC_ERR_SUCCESS);
    return size == 4 ? (value & 0xFFFFFFFFu) : value;
  }

  // Announces and queues `count` buffers of the stream's payload size.
  void QueueBuffers(size_t count)
  {
    const uint64_t payload = StreamInfo(STREAM_INFO_PAYLOAD_SIZE);
    for (size_t i = 0; i < count; ++i) {
      BUFFER_HANDLE b = nullptr;
      ASSERT_EQ(p.DSAllocAndAnnounceBuffer(ds, payload, nullptr, &b), GC_ERR_SUCCESS);
      ASSERT_EQ(p.DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
    }
  }

  // Opens the stream with `buffers` queued buffers, registers the new-buffer
  // event and starts the stream and, when `devicePlays`, the device.
  void StartStream(size_t buffers, bool devicePlays = true)
  {
    ASSERT_NO_FATAL_FAILURE(OpenStream());
    ASSERT_NO_FATAL_FAILURE(QueueBuffers(buffers));
    ASSERT_EQ(p.GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    ASSERT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    if (devicePlays)
      WriteRegister(kAcquisitionEnabled, 0xFFFFFFFFu);
  }

  // Stops the device and the stream again.
  void StopStream()
  {
    WriteRegister(kAcquisitionEnabled, 0);
    EXPECT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
  }

  // The next delivered buffer, or null after the timeout.
  BUFFER_HANDLE NextBuffer(EVENT_HANDLE event, uint64_t timeoutMs = 20000)
  {
    EVENT_NEW_BUFFER_DATA data{};
    size_t size = sizeof data;
    if (p.EventGetData(event, &data, &size, timeoutMs) != GC_ERR_SUCCESS)
      return nullptr;
    return data.BufferHandle;
  }

  template <class T>
  T PartInfo(BUFFER_HANDLE b, uint32_t part, BUFFER_PART_INFO_CMD cmd)
  {
    T value{};
    size_t size = sizeof value;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(p.DSGetBufferPartInfo(ds, b, part, cmd, &type, &value, &size), GC_ERR_SUCCESS) << cmd;
    return value;
  }

  template <class T>
  GC_ERROR BufferInfo(BUFFER_HANDLE b, BUFFER_INFO_CMD cmd, T& value)
  {
    size_t size = sizeof value;
    INFO_DATATYPE type = 0;
    return p.DSGetBufferInfo(ds, b, cmd, &type, &value, &size);
  }

  static std::string* folder;
  const Cti& p = LoadedCti();
  TL_HANDLE tl = nullptr;
  IF_HANDLE iface = nullptr;
  DEV_HANDLE dev = nullptr;
  PORT_HANDLE port = nullptr;
  DS_HANDLE ds = nullptr;
  EVENT_HANDLE event = nullptr;
};

inline std::string* CtiTest::folder = nullptr;

} // namespace qztest
