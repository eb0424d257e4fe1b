#include <support/scoped_logger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

using namespace GenTLCore;

// Twelve threads log at level 6 while the logger is shut down: every line in
// the file is whole, and nothing is written once the file is closed.
TEST(LogStress, LoggingWhileShuttingDown)
{
  const std::string path = qztest::TempPath("stress.log");
  std::remove(path.c_str());
  {
    qztest::ScopedLogger logger("6", path.c_str());
    std::atomic<int> started{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 12; ++t) {
      threads.emplace_back([&, t] {
        ++started;
        for (int i = 0; i < 100000 && !stop; ++i)
          QZ_TL_LOG("Stress", LOG_LEVEL_TRACE, "thread " << t << " line " << i << " end");
      });
    }
    while (started < 12)
      std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    LoggerInit::Instance()->Deinit();
    stop = true;
    for (auto& t : threads)
      t.join();
  }
  const std::string text = qztest::ReadFile(path);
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
  EXPECT_GT(lines, 0u);
  std::remove(path.c_str());
}
