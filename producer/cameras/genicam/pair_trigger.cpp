/*
 * Translates between the integer codes of the trigger settings and the left camera's feature
 * entries; nothing is cached here, so each getter reads the feature anew.
 */
#include <cameras/genicam/pair_trigger.h>

#include <string>

namespace GenTLCore {
namespace qz_depth_engine {
namespace trigger {

int source(const qzg::NodeMapPtr& left, const char* inputLine)
{
  // Any entry other than the given line reads as 0, not just "Software".
  return qzg::getEnum(left, "TriggerSource", true) == inputLine ? 1 : 0;
}

void setSource(const qzg::NodeMapPtr& left, const char* inputLine, int value)
{
  qzg::setEnum(left, "TriggerSource", value == 1 ? inputLine : "Software", true);
}

int activation(const qzg::NodeMapPtr& left)
{
  const std::string entry = qzg::getEnum(left, "TriggerActivation", true);
  // An entry outside the three known ones also reads as 0.
  return entry == "FallingEdge" ? 1 : entry == "AnyEdge" ? 2 : 0;
}

void setActivation(const qzg::NodeMapPtr& left, int value)
{
  // Values other than 1 and 2 write "RisingEdge".
  qzg::setEnum(left, "TriggerActivation", value == 1 ? "FallingEdge" : value == 2 ? "AnyEdge" : "RisingEdge", true);
}

float delay(const qzg::NodeMapPtr& left, float& max)
{
  double vmax = 0;
  const double value = qzg::getFloat(left, "TriggerDelay", nullptr, &vmax, true);
  // The feature is read in double; limit and value are both narrowed to float.
  max = static_cast<float>(vmax);
  return static_cast<float>(value);
}

int mode(const qzg::NodeMapPtr& left) { return qzg::getEnum(left, "TriggerMode", true) == "On" ? 1 : 0; }

void setMode(const qzg::NodeMapPtr& left, int value)
{
  qzg::setEnum(left, "TriggerMode", value == 1 ? "On" : "Off", true);
}

} // namespace trigger
} // namespace qz_depth_engine
} // namespace GenTLCore
