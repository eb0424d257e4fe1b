/*
 * Keeps PTP alike on both cameras of a pair and condenses status and offsets into single values.
 */
#include <cameras/genicam/pair_ptp.h>

#include <gentlcore/os/log.h>

#include <cstdlib>

namespace GenTLCore {
namespace qz_depth_engine {

bool alignPtpEnable(const qzg::NodeMapPtr& left, const qzg::NodeMapPtr& right)
{
  const bool enable = qzg::getBoolean(left, "PtpEnable", true);
  if (qzg::getBoolean(right, "PtpEnable", true) != enable)
    qzg::setBoolean(right, "PtpEnable", enable, true);
  return enable;
}

void setPairPtpEnable(const qzg::NodeMapPtr& left, const qzg::NodeMapPtr& right, bool enable)
{
  qzg::setBoolean(left, "PtpEnable", enable, false);
  qzg::setBoolean(right, "PtpEnable", enable, false);
}

int ptpStatusValue(const std::string& entry)
{
  const char* const names[] = {"Initializing", "Faulty",  "Disabled",     "Listening", "PreMaster",
                               "Master",       "Passive", "Uncalibrated", "Slave"};
  // The position in the list is the value: "Slave" gives 8, and an unknown entry falls through to
  // 2, the same as "Disabled".
  for (int i = 0; i < 9; ++i)
    if (entry == names[i])
      return i;
  return 2;
}

int64_t pairPtpOffsetFromMaster(const qzg::NodeMapPtr& left, const qzg::NodeMapPtr& right)
{
  // Both latches come before either read, so the two offsets are captured close together in time.
  qzg::callCommand(left, "PtpDataSetLatch", false);
  qzg::callCommand(right, "PtpDataSetLatch", false);
  const int64_t l = qzg::getInteger(left, "PtpOffsetFromMaster", nullptr, nullptr, true, true);
  const int64_t r = qzg::getInteger(right, "PtpOffsetFromMaster", nullptr, nullptr, true, true);
  // Magnitudes are compared but the sign is kept: -300 and 200 give -300.
  return std::llabs(r) > std::llabs(l) ? r : l;
}

void warnTimestampGap(const char* logTag, uint64_t left, uint64_t right)
{
  // Subtracting the smaller from the larger avoids unsigned wraparound; a gap of exactly 10 ms is
  // not logged.
  const uint64_t difference = left > right ? left - right : right - left;
  if (difference > 10000000u)
    QZ_TL_LOG(logTag, LOG_LEVEL_WARN,
              "Timestamp of corresponding images differs by " << difference / 1000000.0 << " ms");
}

} // namespace qz_depth_engine
} // namespace GenTLCore
