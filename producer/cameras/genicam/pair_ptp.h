// Precision Time Protocol on a camera pair whose cameras offer the standard
// PTP features: both cameras run it alike and the left camera answers for
// the pair.
#pragma once

#include <qzg/nodes/features.h>

#include <cstdint>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// The left camera's "PtpEnable", written to the right camera where it
// differs. Throws when either cannot be read or written.
bool alignPtpEnable(const qzg::NodeMapPtr& left, const qzg::NodeMapPtr& right);
// "PtpEnable" on both cameras; a refused write is ignored.
void setPairPtpEnable(const qzg::NodeMapPtr& left, const qzg::NodeMapPtr& right, bool enable);
// The PtpStatus value of an entry of "PtpStatus" (2, Disabled, for others).
int ptpStatusValue(const std::string& entry);
// Latches the PTP data set of both cameras ("PtpDataSetLatch", where there
// is one) and returns the offset from master of larger magnitude, the left
// one when they are equal. Throws when an offset cannot be read.
int64_t pairPtpOffsetFromMaster(const qzg::NodeMapPtr& left, const qzg::NodeMapPtr& right);
// Logs at WARN when the timestamps (ns) of a pair's images lie more than
// 10 ms apart.
void warnTimestampGap(const char* logTag, uint64_t left, uint64_t right);

} // namespace qz_depth_engine
} // namespace GenTLCore
