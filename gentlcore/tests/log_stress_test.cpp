#include <support/scoped_logger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

using namespace GenTLCore;

// Twelve threads log at level 6 while the logger is shut down: every line in
// the file is whole, and nothing is written once the file is closed, neither
// to the file nor to standard output.
TEST(LogStress, LoggingWhileShuttingDown)
{
  constexpr int kThreads = 12;
  constexpr int kLinesAfterClose = 200; // log calls of each thread once the file is closed
  const std::string path = qztest::TempPath("stress.log");
  std::remove(path.c_str());
  std::string atClose;
  testing::internal::CaptureStdout();
  {
    qztest::ScopedLogger logger("6", path.c_str());
    std::atomic<int> logging{0}; // threads that have written a line
    std::atomic<bool> closed{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        int afterClose = 0;
        for (int i = 0; afterClose < kLinesAfterClose; ++i) {
          const bool wasClosed = closed;
          QZ_TL_LOG("Stress", LOG_LEVEL_TRACE, "thread " << t << " line " << i << " end");
          if (i == 0)
            ++logging;
          if (wasClosed)
            ++afterClose;
        }
      });
    }
    while (logging < kThreads)
      std::this_thread::yield();
    LoggerInit::Instance()->Deinit();
    atClose = qztest::ReadFile(path);
    closed = true;
    for (auto& t : threads)
      t.join();
  }
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(printed.empty()) << printed.size() << " bytes went to standard output, beginning: " << printed.substr(0, 200);
  const std::string text = qztest::ReadFile(path);
  EXPECT_EQ(text, atClose) << "written after the file was closed";
  ASSERT_FALSE(text.empty());
  ASSERT_EQ(text.back(), '\n');
  const std::regex line("\\[TRACE\\]\t\\[[0-9]+\\.[0-9]{3}\\] \\[qz_depth_engine\\]: Stress: thread [0-9]+ line [0-9]+ end");
  std::istringstream in(text);
  std::string l;
  size_t lines = 0;
  while (std::getline(in, l)) {
    ASSERT_TRUE(std::regex_match(l, line)) << l;
    ++lines;
  }
  EXPECT_GE(lines, size_t(kThreads)); // the first line of each thread came before the close
  std::remove(path.c_str());
}
