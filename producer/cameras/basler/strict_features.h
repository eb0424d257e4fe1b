// Feature access of the Basler drivers in the throwing mode, which is the
// mode of every access they make unless they say otherwise.
#pragma once

#include <qzg/nodes/features.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {
namespace basler {

inline void setE(const qzg::NodeMapPtr& nm, const char* name, const char* value) { qzg::setEnum(nm, name, value, true); }
inline void setB(const qzg::NodeMapPtr& nm, const char* name, bool value) { qzg::setBoolean(nm, name, value, true); }
inline void setI(const qzg::NodeMapPtr& nm, const char* name, int64_t value) { qzg::setInteger(nm, name, value, true); }
inline void setF(const qzg::NodeMapPtr& nm, const char* name, double value) { qzg::setFloat(nm, name, value, true); }
inline void command(const qzg::NodeMapPtr& nm, const char* name) { qzg::callCommand(nm, name, true); }
inline int64_t getI(const qzg::NodeMapPtr& nm, const char* name, int64_t* min = nullptr, int64_t* max = nullptr)
{
  return qzg::getInteger(nm, name, min, max, true);
}
inline double getF(const qzg::NodeMapPtr& nm, const char* name, double* min = nullptr, double* max = nullptr)
{
  return qzg::getFloat(nm, name, min, max, true);
}
inline std::string getE(const qzg::NodeMapPtr& nm, const char* name) { return qzg::getEnum(nm, name, true); }

// The host's monotonic clock in seconds.
inline double monotonicSeconds()
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace basler
} // namespace qz_depth_engine
} // namespace GenTLCore
