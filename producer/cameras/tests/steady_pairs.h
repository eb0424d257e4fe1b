// What a camera-pair driver owes a consumer that grabs pair after pair: a
// pair for every grab, except where the simulated cameras lost a frame for
// want of a free buffer (a consumer slowed down by a busy machine), which
// may cost a restart or a gap in the counters, or where no frame came
// within the grab's timeout.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace qzcamtest {

struct SteadyRun
{
  int grabs = 0;
  int pairs = 0;
  int64_t lostLeft = 0; // frames the simulated cameras lost ("lost:<camera>")
  int64_t lostRight = 0;
  size_t restarts = 0; // log lines "... Trying to restart streaming."
  size_t timeouts = 0; // log lines "Cannot grab buffer from ... camera."
  size_t gaps = 0;     // log lines "Last frame had counter ..."
};

inline void ExpectEveryMissingPairAccountedFor(const SteadyRun& r)
{
  SCOPED_TRACE(::testing::Message() << r.pairs << " pairs of " << r.grabs << " grabs, frames lost " << r.lostLeft
                                    << " left and " << r.lostRight << " right, " << r.restarts << " restarts, "
                                    << r.timeouts << " timeouts, " << r.gaps << " gaps");
  for (const auto& figure : {std::make_pair("pairs", static_cast<int64_t>(r.pairs)),
                             std::make_pair("lostLeft", r.lostLeft), std::make_pair("lostRight", r.lostRight),
                             std::make_pair("restarts", static_cast<int64_t>(r.restarts)),
                             std::make_pair("timeouts", static_cast<int64_t>(r.timeouts)),
                             std::make_pair("gaps", static_cast<int64_t>(r.gaps))})
    ::testing::Test::RecordProperty(figure.first, std::to_string(figure.second));
  EXPECT_GT(r.pairs, 0);
  // A restart needs a frame lost on one side, a gap in the left counter a
  // left frame lost between two grabs.
  EXPECT_LE(r.restarts, static_cast<size_t>(r.lostLeft + r.lostRight));
  EXPECT_LE(r.gaps, static_cast<size_t>(r.lostLeft));
  // Every grab without a pair was a restart or a timeout.
  EXPECT_LE(static_cast<size_t>(r.grabs - r.pairs), r.restarts + r.timeouts);
}

} // namespace qzcamtest
