// Starts and stops of the producer's data stream while the pipeline delivers
// and a consumer thread takes and queues buffers and another one switches
// the components: nothing hangs and no buffer is lost.
#include "cti_acquisition_fixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace qztest;

TEST_F(CtiTest, StartsAndStopsWhileBuffersTravel)
{
  WriteRegister(kComponentEnable, 0x01 | 0x04);
  WriteRegister(kAcquisitionEnabled, 0xFFFFFFFFu);
  ASSERT_NO_FATAL_FAILURE(OpenStream());
  constexpr size_t kBuffers = 4;
  ASSERT_NO_FATAL_FAILURE(QueueBuffers(kBuffers));
  ASSERT_EQ(p.GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);

  std::atomic<bool> done{false};
  std::mutex receivedMutex;
  std::condition_variable receivedSignal;
  uint64_t received = 0; // guarded by receivedMutex
  std::thread consumer([&] {
    while (!done) {
      EVENT_NEW_BUFFER_DATA data{};
      size_t size = sizeof data;
      if (p.EventGetData(event, &data, &size, 20) == GC_ERR_SUCCESS) {
        {
          std::lock_guard<std::mutex> lock(receivedMutex);
          ++received;
        }
        receivedSignal.notify_all();
        p.DSQueueBuffer(ds, data.BufferHandle);
      }
    }
  });
  std::thread switcher([&] {
    const uint32_t masks[] = {0x01, 0x05, 0x04, 0x1D, 0x02};
    for (int i = 0; !done && i < 200; ++i) {
      const uint32_t value = masks[i % 5];
      const uint8_t bytes[4] = {0, 0, 0, uint8_t(value)};
      size_t size = 4;
      p.GCWritePort(port, kComponentEnable, bytes, &size);
      const uint8_t mode[4] = {0, 0, 0, uint8_t(i & 1)};
      size = 4;
      p.GCWritePort(port, kMultiPartMode, mode, &size);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  // Every third round runs until a buffer has reached the consumer; the
  // others stop soon after the start.
  for (int round = 0; round < 25; ++round) {
    uint64_t before = 0;
    {
      std::lock_guard<std::mutex> lock(receivedMutex);
      before = received;
    }
    EXPECT_EQ(p.DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    bool arrived = true;
    if (round % 3 == 0) {
      std::unique_lock<std::mutex> lock(receivedMutex);
      arrived = receivedSignal.wait_for(lock, std::chrono::seconds(30), [&] { return received > before; });
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(p.DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    if (!arrived) {
      ADD_FAILURE() << "no buffer reached the consumer in round " << round;
      break;
    }
  }
  done = true;
  consumer.join();
  switcher.join();
  ASSERT_EQ(p.DSFlushQueue(ds, ACQ_QUEUE_ALL_TO_INPUT), GC_ERR_SUCCESS);
  EXPECT_EQ(StreamInfo(STREAM_INFO_NUM_QUEUED), kBuffers);
  EXPECT_EQ(StreamInfo(STREAM_INFO_NUM_ANNOUNCED), kBuffers);
  WriteRegister(kAcquisitionEnabled, 0);
  EXPECT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
}

class CtiRestarts : public CtiAcquisitionTest
{
protected:
  static void SetUpTestSuite()
  {
    folder = new std::string(MakeTwoSceneFolder("restarts", kWidth, kHeight, 100.0));
    setenv("QZ_SGM_TEST_INTERFACE_DIR", folder->c_str(), 1);
  }
};

// Rapid stops and starts with the scene switched in between: the first
// buffer of every acquisition was captured after its start and shows its
// scene.
TEST_F(CtiRestarts, RapidRestartsDeliverOnlyTheNewAcquisition)
{
  WriteRegister(kComponentEnable, 0x01 | 0x04);
  WriteRegister(kMultiPartMode, 1);
  WriteRegister(kLineSourceOut1, 0);
  ASSERT_NO_FATAL_FAILURE(StartStream(4));
  ASSERT_NO_FATAL_FAILURE(TakeBuffers(1, 0, 0));
  for (uint32_t round = 1; round <= 30; ++round) {
    ASSERT_NO_FATAL_FAILURE(StopAndFlush());
    const uint32_t scene = round & 1u;
    WriteRegister(kLineSourceOut1, scene);
    const uint64_t start = StartAcquisition();
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_NO_FATAL_FAILURE(TakeBuffers(round % 3 == 0 ? 2 : 1, start, scene == 1 ? 2 : 1));
  }
  StopStream();
  EXPECT_EQ(p.GCUnregisterEvent(ds, EVENT_NEW_BUFFER), GC_ERR_SUCCESS);
}

} // namespace
