/*
 * Checks that a 21-character thread name reads back as its first 15.
 */
#include <gutil/threadname.h>

#include <gtest/gtest.h>

#include <thread>

TEST(ThreadName, IsCutToFifteenBytes)
{
  std::string seen;
  std::thread t([&] {
    gutil::setCurrentThreadName("stereo_camera_process");
    seen=gutil::getCurrentThreadName();
  });
  // Joining orders the write to seen before its read.
  t.join();
  EXPECT_EQ(seen, "stereo_camera_p");
}
