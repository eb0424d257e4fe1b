// The link that the cameras of one interface share (its linkSpeed): a frame
// arrives complete only while the cameras that acquire on it send no more
// than the link carries, each at the rate it runs at (a triggered camera at
// that of the camera that triggers it) and at most at its throughput limit
// while that is on, and while the camera's packet delay does not spread the
// frame's packets beyond its frame period.
#pragma once

#include "simcam_config.h"

namespace simcam {

class CameraModel;

bool LinkCarriesFrame(CameraModel& camera);

} // namespace simcam
