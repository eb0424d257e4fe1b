// Raw pairs that no listener of the camera would use are not rectified: the
// newest of them waits aside until a listener is ready for a pair, and a
// busy matcher takes that one next.
#include "depth_fixture.h"

using namespace qztest;

namespace {

// A listener whose interest the test sets; counts the pairs it was asked
// about.
struct Interest
{
  std::atomic<bool> wants{false};
  std::atomic<int> asked{0};

  RectifiedPairInterest function()
  {
    return [this](const RawImagePair&) {
      ++asked;
      return wants.load();
    };
  }
};

class PairDemandTest : public PipelineTest
{
protected:
  Interest interest;
  std::function<void()> ready;

  void SetUp() override
  {
    fake->width = 16;
    fake->height = 12;
    fake->calibration = rectifiedCalibration(16, 12);
    camera.reset(new StereoCamera(map, device));
    fake->setFallback(Fallback::Hold);
  }

  // Grabs one pair with the time stamp and waits until the process thread
  // has asked about it.
  void grab(uint64_t timestamp)
  {
    const int before = interest.asked;
    fake->setPairValues(timestamp, 0);
    fake->script({true});
    ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return interest.asked > before; }));
  }
};

TEST_F(PairDemandTest, APairNoListenerWouldUseWaitsAsideUntilOneIsReady)
{
  ready = camera->addListener(sink.listener(), interest.function());
  start();
  for (uint64_t ts : {1001u, 1002u, 1003u})
    grab(ts);
  EXPECT_EQ(sink.count, 0);

  interest.wants = true;
  ready();
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count == 1; }));
  EXPECT_EQ(sink.last()->raw->timestamp, 1003u);  // the newest, rectified
  EXPECT_EQ(sink.last()->left->getWidth(), 16);

  // Nothing is left aside: a second call hands nothing back.
  ready();
  grab(1004);
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return sink.count == 2; }));
  EXPECT_EQ(sink.last()->raw->timestamp, 1004u);
}

TEST_F(PairDemandTest, EveryPairIsProcessedWhileOneListenerWouldUseIt)
{
  PairSink plain;
  camera->addListener(sink.listener(), interest.function());
  camera->addListener(plain.listener());  // no interest: uses every pair
  start();
  for (uint64_t ts : {1001u, 1002u, 1003u})
    grab(ts);
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return plain.count == 3; }));
  EXPECT_EQ(sink.count, 3);
}

TEST_F(PairDemandTest, AReadyCallAfterTheCameraHasGoneDoesNothing)
{
  ready = camera->addListener(sink.listener(), interest.function());
  start();
  grab(1001);
  close();
  ready();
  EXPECT_EQ(sink.count, 0);
}

// While the matcher matches, the pairs that come are not rectified, and
// the newest of them is matched next.
TEST_F(PairDemandTest, ABusyMatcherTakesTheNewestPairNext)
{
  DisparitySink results;
  std::mutex mutex;
  std::condition_variable changed;
  bool matching = false, released = false;
  auto release = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    released = true;
    changed.notify_all();
  };
  map->setUInt32(Reg::ComponentEnableReg, 0x4, false);
  HandlePtr<StereoCamera> shared(camera.release());
  HandlePtr<StereoMatcher> matcher(new StereoMatcher(map, shared));
  // Lets the matcher thread go on before the matcher is destroyed.
  struct Release
  {
    std::function<void()> f;
    ~Release() { f(); }
  } releaseOnExit{release};
  matcher->addListener([&](const std::shared_ptr<DisparityImage>& image) {
    std::unique_lock<std::mutex> lock(mutex);
    if (!released) {
      matching = true;
      changed.notify_all();
      changed.wait(lock, [&] { return released; });
    }
    lock.unlock();
    results.add(image);
  });
  // Sees the pairs that are rectified for the matcher, wants none itself.
  shared->addListener(sink.listener(), interest.function());

  start();
  grab(1001);
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return matching; }));
  }
  for (uint64_t ts : {1002u, 1003u, 1004u})
    grab(ts);
  EXPECT_EQ(sink.count, 1);

  release();
  ASSERT_TRUE(results.waitForCount(2));
  EXPECT_EQ(results.at(0)->pair->raw->timestamp, 1001u);
  EXPECT_EQ(results.at(1)->pair->raw->timestamp, 1004u);
  EXPECT_EQ(sink.count, 2);

  fake->setFallback(Fallback::Empty);
  shared->clearListeners();
  matcher->clearListeners();
}

} // namespace
