// The trigger of a camera pair whose left camera starts the exposures that
// the right camera follows: the standard trigger features of the left
// camera. Sources: 0 "Software", 1 the pair's external input line;
// activations: 0 "RisingEdge", 1 "FallingEdge", 2 "AnyEdge"; modes: 0 "Off",
// 1 "On". Every access throws on failure.
#pragma once

#include <qzg/nodes/features.h>

namespace GenTLCore {
namespace qz_depth_engine {
namespace trigger {

int source(const qzg::NodeMapPtr& left, const char* inputLine);
void setSource(const qzg::NodeMapPtr& left, const char* inputLine, int value);
int activation(const qzg::NodeMapPtr& left);
void setActivation(const qzg::NodeMapPtr& left, int value);
// Microseconds, the upper limit in `max`.
float delay(const qzg::NodeMapPtr& left, float& max);
int mode(const qzg::NodeMapPtr& left);
void setMode(const qzg::NodeMapPtr& left, int value);

} // namespace trigger
} // namespace qz_depth_engine
} // namespace GenTLCore
