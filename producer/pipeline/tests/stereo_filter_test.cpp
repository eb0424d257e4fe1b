// The filter stage: its queue, its thread, its registers and the depth path
// from the test camera to the filter's listener.
#include "depth_fixture.h"
#include <support/test_set_files.h>
#include <support/testdir.h>

#include <cameras/testcamera/test_folder_scan.h>

#include <condition_variable>

using namespace qztest;

namespace {

// Holds the filter thread inside its listener until released.
struct Gate
{
  // Guards open and waiting. The one condition variable serves both directions: the arrival of the
  // filter thread and its release.
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  int waiting = 0;

  // Counts the caller, wakes waitForWaiting() and blocks until release(). Neither open nor waiting
  // is ever set back, so after the release later callers pass at once, and a new hold needs a new
  // Gate.
  void pass()
  {
    std::unique_lock<std::mutex> lock(mutex);
    ++waiting;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  bool waitForWaiting()
  {
    std::unique_lock<std::mutex> lock(mutex);
    // The limit turns a thread that never arrives into a false result instead of a hang. pass()
    // has no limit, so release() has to come before anything that waits for the filter thread.
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return waiting > 0; });
  }
  void release()
  {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
    changed.notify_all();
  }
};

// Writes a binary PGM file and creates its folders first. The data must hold width * height bytes,
// row by row; the size is not compared with the header.
void writeGrey(const std::string& path, int width, int height, const std::vector<unsigned char>& data)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// The disparity doubles as the image's identity: the tests read it back from the sink to tell
// which images arrived and in which order.
std::shared_ptr<DisparityImage> numbered(float d)
{
  auto image = makeDisparity(4, 3, d, 0.8f, 0.1f);
  image->scale = 2;
  return image;
}

} // namespace

// The filter's listener writes to the sink of the base fixture, so TearDown() destroys the filter
// while sink and matcher still exist. For a test that has already destroyed it, the reset does
// nothing.
class StereoFilterStage : public DepthTest
{
protected:
  std::unique_ptr<StereoFilter> filter;

  void SetUp() override
  {
    DepthTest::SetUp();
    openMatcher();
    matcher->clearListeners(); // the images reach the sink through the filter only
    filter.reset(new StereoFilter(map, matcher));
    filter->addListener([this](const std::shared_ptr<const DisparityImage>& image) { sink.add(image); });
  }
  void TearDown() override { filter.reset(); }
};

TEST_F(StereoFilterStage, RegisterWritesApplyToTheNextImage)
{
  filter->addDisparityImage(numbered(5.0f));
  ASSERT_TRUE(sink.waitForCount(1));
  EXPECT_FLOAT_EQ(sink.at(0)->disparity[0][1][1], 5.0f); // confidence 0.8 passes 0.5
  // 0.9 lies above the image's confidence of 0.8, so the same input that passed before now loses
  // its pixels. The wait before the write makes sure that the first image was filtered with the
  // old value.
  map->setFloat32(Reg::DepthMinConfReg, 0.9f, false);
  filter->addDisparityImage(numbered(5.0f));
  ASSERT_TRUE(sink.waitForCount(2));
  EXPECT_TRUE(isInvalid(*sink.at(1), 1, 1));
  // Depth 5 / 5 = 1 m beyond DepthMaxDepth.
  map->setFloat32(Reg::DepthMinConfReg, 0.5f, false);
  // The confidence limit is back at 0.5, which 0.8 passes, so only the depth limit can invalidate
  // the pixel here.
  map->setFloat32(Reg::DepthMaxDepthReg, 0.9f, false);
  filter->addDisparityImage(numbered(5.0f));
  ASSERT_TRUE(sink.waitForCount(3));
  EXPECT_TRUE(isInvalid(*sink.at(2), 1, 1));
}

TEST_F(StereoFilterStage, AThirdWaitingImageDropsTheOldestAndWaitingImagesAreNotFilteredAtTheEnd)
{
  Gate gate;
  filter->clearListeners();
  filter->addListener([&](const std::shared_ptr<const DisparityImage>& image) {
    // Only image 1 is held. The width is tested first because an image without disparities has no
    // pixel to read.
    if (image->disparity.getWidth() > 0 && image->disparity[0][0][0] == 1.0f)
      gate.pass();
    sink.add(image);
  });
  filter->addDisparityImage(numbered(1.0f));
  // The thread must have taken image 1 out of the queue before the others are added. Otherwise 1
  // would count as a waiting image and could be the one dropped.
  ASSERT_TRUE(gate.waitForWaiting());
  filter->addDisparityImage(numbered(2.0f));
  filter->addDisparityImage(numbered(3.0f));
  filter->addDisparityImage(numbered(4.0f)); // drops 2
  gate.release();
  // Image 1 was in the listener, 3 and 4 were waiting: three deliveries, with 3 and 4 at the
  // indices 1 and 2.
  ASSERT_TRUE(sink.waitForCount(3));
  EXPECT_FLOAT_EQ(sink.at(1)->disparity[0][0][0], 3.0f);
  EXPECT_FLOAT_EQ(sink.at(2)->disparity[0][0][0], 4.0f);

  // Destruction while the thread delivers: that image still arrives, and
  // the destructor waits for it.
  Gate last;
  filter->clearListeners();
  filter->addListener([&](const std::shared_ptr<const DisparityImage>& image) {
    last.pass();
    sink.add(image);
  });
  filter->addDisparityImage(numbered(6.0f));
  ASSERT_TRUE(last.waitForWaiting());
  std::atomic<bool> destroyed{false};
  std::thread destroyer([&] {
    filter.reset();
    destroyed = true;
  });
  // Gives a destructor that does not wait for the thread the time to return and set the flag. The
  // gate is still closed, so a correct one cannot have finished.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(destroyed);
  last.release();
  destroyer.join();
  // No wait is needed after the join: the destructor has returned, so the fourth image is either
  // in the sink or lost.
  ASSERT_EQ(sink.count, 4);
  EXPECT_FLOAT_EQ(sink.at(3)->disparity[0][0][0], 6.0f);
}

TEST_F(StereoFilterStage, FailedMatchesAreDeliveredAndAFailingListenerEndsOnlyItsImage)
{
  LogFile log("6");
  std::atomic<int> calls{0};
  // Added beside the listener of SetUp(), which stays registered. The check of sink.count right
  // after the second call relies on the sink's listener being called before this one.
  filter->addListener([&](const std::shared_ptr<const DisparityImage>&) {
    if (++calls == 1)
      throw std::runtime_error("listener failed");
  });
  auto failed = makeDisparity(0, 0, 0, 0, 0);
  failed->disparity.setSize(0, 0, 0);
  filter->addDisparityImage(failed);
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return calls == 1; }));
  filter->addDisparityImage(nullptr); // skipped
  filter->addDisparityImage(numbered(5.0f));
  ASSERT_TRUE(FakeStereoDevice::waitFor([&] { return calls == 2; }));
  EXPECT_EQ(sink.count, 2);
  // Compares pointers: an image without disparities is handed on as the same object, not as a
  // copy.
  EXPECT_EQ(sink.at(0), failed);
  const std::string text = log.text();
  EXPECT_EQ(countLogLines(text, "ERROR", "SGM_FLT", "listener failed"), 1);
  // Three calls but two lines, as the null image leaves no trace. The log is read as soon as the
  // second listener call is counted, so the finish line has to be written before the delivery.
  EXPECT_EQ(countLogLines(text, "TRACE", "SGM_FLT", "Start filtering of disparity image: 1.000000000"), 2);
  EXPECT_EQ(countLogLines(text, "TRACE", "SGM_FLT", "Finished filtering of disparity image: 1.000000000"), 2);
}

TEST_F(StereoFilterStage, MatcherImagesReachTheFilterUntilItIsDestroyed)
{
  feed(PairValues());
  ASSERT_TRUE(sink.waitForCount(1)); // through the matcher's listener
  EXPECT_EQ(sink.at(0)->scale, 2);
  filter.reset();
  feed(PairValues()); // the matcher's listener of the filter is gone
  settle();
  EXPECT_EQ(sink.count, 1);
  // Nothing is checked afterwards; the write itself is the test. A register callback left behind
  // by the filter would now run on a destroyed object.
  map->setFloat32(Reg::DepthMinConfReg, 0.9f, false);
}

TEST(DepthPath, TestCameraPairsBecomeFilteredDisparityImages)
{
  TestDir dir;
  // A 64 x 48 pair whose right image is the left one moved by 4 pixels.
  const int w = 64, h = 48;
  std::vector<unsigned char> left(w * h), right(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      left[y * w + x] = static_cast<unsigned char>((x * 37 + y * 91 + (x * y) % 7 * 13) % 251);
      // The formula of the left image with x + 4 in place of x, so right column 28 equals left
      // column 32 in the same row, a disparity of 4. The modulus keeps the values within a byte.
      right[y * w + x] = static_cast<unsigned char>(((x + 4) * 37 + y * 91 + ((x + 4) * y) % 7 * 13) % 251);
    }
  writeGrey(dir.path("sets/s/left.pgm"), w, h, left);
  writeGrey(dir.path("sets/s/right.pgm"), w, h, right);
  qztest::writeText(dir.path("sets/s/left_param.txt"),
                    "camera.A=[50 0 32; 0 50 24; 0 0 1]\ncamera.width=64\ncamera.height=48\ncamera.rho=5\n");
  auto tags = scanTestFolder(dir.path("sets/"));
  ASSERT_EQ(tags.size(), 1u);
  HandlePtr<StereoCameraDevice> device = tags[0]->createDevice();
  HandlePtr<RegisterMapStereo> map(new RegisterMapStereo);
  // Declared outside the block, so that it outlives the stages whose threads write to it. The
  // image is examined after they are destroyed.
  DisparitySink sink;
  {
    HandlePtr<StereoCamera> camera(new StereoCamera(map, device));
    HandlePtr<StereoMatcher> matcher(new StereoMatcher(map, camera));
    HandlePtr<StereoFilter> filter(new StereoFilter(map, matcher));
    filter->addListener([&](const std::shared_ptr<const DisparityImage>& image) { sink.add(image); });
    map->setUInt32(Reg::ComponentEnableReg, 0x4, false);
    // Quality 1 matches at full size, so the result keeps 64 columns and the shift of 4 pixels is
    // not divided by a scale.
    map->setUInt32(Reg::DepthQualityReg, 1, false);
    map->setFloat32(Reg::AcquisitionFrameRateReg, 100.0f, false);
    map->setBool(Reg::AcqEnabledReg, true, false);
    ASSERT_TRUE(sink.waitForCount(2));
    // Acquisition stops first, then the listeners are removed in the direction of the data:
    // camera, matcher, filter.
    map->setBool(Reg::AcqEnabledReg, false, false);
    camera->clearListeners();
    matcher->clearListeners();
    filter->clearListeners();
  }
  auto image = sink.at(1);
  ASSERT_EQ(image->disparity.getWidth(), w);
  EXPECT_EQ(image->scale, 1);
  EXPECT_TRUE(image->pair->raw->test);
  EXPECT_NEAR(image->disparity[0][24][32], 4.0f, 0.5f);
}
