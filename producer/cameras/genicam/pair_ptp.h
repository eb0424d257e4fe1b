// Precision Time Protocol on a camera pair whose cameras offer the standard
// PTP features: both cameras run it alike and the left camera answers for
// the pair.
#pragma once

#include <qzg/nodes/features.h>

#include <cstdint>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// The PtpStatus value of an entry of "PtpStatus" (2, Disabled, for others).
int ptpStatusValue(const std::string& entry);

} // namespace qz_depth_engine
} // namespace GenTLCore
