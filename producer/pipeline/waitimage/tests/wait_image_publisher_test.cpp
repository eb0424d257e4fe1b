/*
 * Checks the wait images at three levels: polygon filling and symbol drawing by single pixels, the
 * pair that makePair builds, and the publishing thread with listeners that count, collect or
 * throw. The drawing tests pass fixed timestamps, so the turn of the symbol is known in advance.
 * In the thread tests the listeners and what they capture are declared before the publisher, so
 * its destructor joins the thread while they still exist.
 */
#include <pipeline/waitimage/wait_image_publisher.h>
#include <pipeline/waitimage/wait_symbol.h>

#include <support/scoped_logger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace GenTLCore::qz_depth_engine;

namespace {

using Pair = std::shared_ptr<const RectifiedImagePair>;

// A timestamp at which the symbol is not turned.
constexpr uint64_t unturned = 3141592654ull * 500000000ull;

bool sameImage(const gimage::Image<unsigned char>& a, const gimage::Image<unsigned char>& b)
{
  if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getDepth() != b.getDepth())
    return false;
  // Counts the values of all planes, which are compared as one contiguous run; a count of 0 ends
  // the test before an empty image is indexed.
  const long n = a.getWidth() * a.getHeight() * a.getDepth();
  return n == 0 || std::equal(&a[0][0][0], &a[0][0][0] + n, &b[0][0][0]);
}

// Polls for about 5 s (500 pauses of 10 ms) and asks once more at the end. Conditions that lock a
// mutex are evaluated in the calling thread, so the caller must not hold that mutex.
bool waitFor(const std::function<bool()>& done)
{
  for (int i = 0; i < 500 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

} // namespace

TEST(WaitImage, PairOfAColourImage)
{
  auto pool = std::make_shared<ImagePool<unsigned char>>();
  const Pair pair = WaitImagePublisher::makePair(pool, 1280, 960, 3, 123456789012ull);
  const gimage::Image<unsigned char>& left = *pair->left;
  ASSERT_EQ(1280, left.getWidth());
  ASSERT_EQ(960, left.getHeight());
  ASSERT_EQ(3, left.getDepth());

  long symbol = 0;
  for (long y = 0; y < 960; ++y) {
    for (long x = 0; x < 1280; ++x) {
      const int v = left[0][y][x];
      ASSERT_TRUE(v == 50 || v == 128) << x << "," << y;
      ASSERT_EQ(v, left[1][y][x]);
      ASSERT_EQ(v, left[2][y][x]);
      symbol += v == 128;
    }
  }
  // A ring of four arrows about the centre, whose middle stays free.
  EXPECT_GT(symbol, 20000);
  EXPECT_LT(symbol, 1280 * 960 / 4);
  EXPECT_EQ(50, left[0][480][640]);

  EXPECT_TRUE(sameImage(left, *pair->right));
  EXPECT_TRUE(sameImage(left, *pair->raw->left));
  EXPECT_TRUE(sameImage(left, *pair->raw->right));
  EXPECT_TRUE(pair->raw->waitImage);
  EXPECT_EQ(123456789012ull, pair->raw->timestamp);
  EXPECT_EQ(1280.0f, pair->focalLength);
  EXPECT_EQ(0.1f, pair->baseline);
  EXPECT_EQ(640.0f, pair->principalPointU);
  EXPECT_EQ(480.0f, pair->principalPointV);
}

TEST(WaitImage, SymbolPlacementAndTurn)
{
  gimage::Image<unsigned char> image;
  // The scale is 0.8 and the angle 0: vertex (-88, -400) becomes (-69.9, -319.5) with the added
  // 0.5, is cut towards zero to (-69, -319), and lands at (431, 181) about the centre (500, 500).
  drawWaitImage(image, 1000, 1000, 1, unturned);
  // Vertex 1 of the first arrow lies at column 431, row 181; the top row of
  // that arrow runs from the second vertex (column 395) to it.
  EXPECT_EQ(128, image[0][181][431]);
  EXPECT_EQ(128, image[0][181][395]);
  EXPECT_EQ(50, image[0][181][432]);
  EXPECT_EQ(50, image[0][181][394]);
  EXPECT_EQ(50, image[0][180][420]);

  // A quarter turn gives the same image; another angle does not.
  gimage::Image<unsigned char> turned;
  // Half a second adds 0.5 radian, far from the quarter turn of about 1.571 that maps the four
  // arrows onto one another.
  drawWaitImage(turned, 1000, 1000, 1, unturned + 500000000ull);
  EXPECT_FALSE(sameImage(image, turned));

  // A wide image: the symbol follows the shorter side and stays inside.
  drawWaitImage(image, 3000, 200, 1, unturned);
  // The scale is min(0.16, 2.4) = 0.16, so the arrows reach at most 64 pixels from the centre
  // column 1500, and column 1400 stays background.
  for (long y = 0; y < 200; ++y) {
    EXPECT_EQ(50, image[0][y][0]);
    EXPECT_EQ(50, image[0][y][1400]);
  }
}

TEST(WaitImage, FillClipsToTheImage)
{
  gimage::Image<unsigned char> image(10, 8, 3);
  std::fill(&image[0][0][0], &image[0][0][0] + 240, 0);
  Polygon square;
  square.push_back({-5, -5});
  square.push_back({4, -5});
  square.push_back({4, 3});
  square.push_back({-5, 3});
  // The lower edge y = 3 is excluded while the right edge x = 4 is filled, so columns 0 to 4 of
  // rows 0 to 2 get the 9; planes = 2 leaves the third plane at 0.
  fillPolygon(image, square, 2, 9);
  for (long y = 0; y < 8; ++y) {
    for (long x = 0; x < 10; ++x) {
      const int inside = x <= 4 && y < 3 ? 9 : 0;
      EXPECT_EQ(inside, image[0][y][x]) << x << "," << y;
      EXPECT_EQ(inside, image[1][y][x]) << x << "," << y;
      EXPECT_EQ(0, image[2][y][x]);
    }
  }
}

TEST(WaitImagePublisher, PublishesWaitImagesAtItsRate)
{
  WaitImagePublisher::Listeners listeners;
  std::mutex m;
  std::vector<Pair> received;
  listeners.add([&](const Pair& p) {
    std::lock_guard<std::mutex> g(m);
    received.push_back(p);
  });

  {
    // Leaving this scope joins the thread, so received no longer grows afterwards.
    WaitImagePublisher publisher(64, 48, false, listeners, 200.0f);
    EXPECT_EQ(5000, publisher.getPeriod());
    EXPECT_TRUE(waitFor([&] {
      std::lock_guard<std::mutex> g(m);
      return received.size() >= 3;
    }));
  }
  std::lock_guard<std::mutex> g(m);
  const size_t n = received.size();
  for (const Pair& p : received) {
    EXPECT_TRUE(p->raw->waitImage);
    EXPECT_EQ(1, p->left->getDepth());
    EXPECT_EQ(64, p->left->getWidth());
  }
  EXPECT_GE(received.back()->raw->timestamp, received.front()->raw->timestamp);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(n, received.size());

  // The period follows from the rate alone, 1e6 / 8 = 125000, even where a size of 0 starts no
  // thread.
  EXPECT_EQ(125000, WaitImagePublisher(0, 0, true, listeners, 8.0f).getPeriod());
}

TEST(WaitImagePublisher, NoPixelsNoThread)
{
  WaitImagePublisher::Listeners listeners;
  std::atomic<int> calls{0};
  listeners.add([&](const Pair&) { ++calls; });
  const struct
  {
    int w, h;
    float rate;
  } cases[] = {{0, 480, 8.0f}, {640, 0, 8.0f}, {-5, 480, 8.0f}, {640, 480, 0.0f}, {640, 480, -1.0f}};
  for (const auto& c : cases) {
    WaitImagePublisher publisher(c.w, c.h, true, listeners, c.rate);
    EXPECT_FALSE(publisher.isPublishing());
  }
  EXPECT_EQ(0, calls);
}

TEST(WaitImagePublisher, StopsWithoutWaitingForItsPause)
{
  WaitImagePublisher::Listeners listeners;
  std::atomic<int> calls{0};
  listeners.add([&](const Pair&) { ++calls; });
  const auto start = std::chrono::steady_clock::now();
  {
    WaitImagePublisher publisher(32, 32, true, listeners, 0.1f); // a pause of 10 s
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
  }
  // The bound lies well below the 10 s pause, so it holds only if the destructor's notification
  // cuts that pause short.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(1, calls);
}

TEST(WaitImagePublisher, AFailingListenerEndsThePublishing)
{
  const std::string log = qztest::TempPath("waitimage.log");
  std::remove(log.c_str());
  {
    qztest::ScopedLogger logger("6", log.c_str());
    WaitImagePublisher::Listeners listeners;
    std::atomic<int> calls{0};
    listeners.add([&](const Pair&) {
      ++calls;
      throw std::runtime_error("stream is gone");
    });
    WaitImagePublisher publisher(16, 16, false, listeners, 1000.0f);
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    // At 1000 Hz the pause is 1 ms, so a loop that survived the exception would call the listener
    // many more times within 30 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(1, calls);
  }
  // The publisher has been joined by now, so the line logged as its thread ends is already
  // written.
  const std::string text = qztest::ReadFile(log);
  EXPECT_NE(std::string::npos, text.find("WaitImagePublisher: Starting publishing thread"));
  EXPECT_NE(std::string::npos, text.find("[ERROR]"));
  EXPECT_NE(std::string::npos, text.find("WaitImagePublisher: stream is gone"));
  EXPECT_NE(std::string::npos, text.find("WaitImagePublisher: Publishing thread stopped"));
  std::remove(log.c_str());
}
