// The output of the depth path for the Motorcycle test set against the one
// recorded from the code before the depth path was made faster.
#pragma once

#include <string>

namespace qzbench
{

// Runs the set "motorcycle" of the test camera folder at every DepthQuality
// and prints whether the filtered disparity, confidence and error planes
// are the recorded ones; prints that it is skipped when the set is missing.
void compareMotorcycle(const std::string& testCameraFolder);

}
