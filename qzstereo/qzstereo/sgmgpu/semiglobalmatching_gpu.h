// Hand-over from SemiGlobalMatching to the GPU matcher. SemiGlobalMatching
// holds the GPU matcher as a StereoMatching and forwards the virtual
// requests itself; what needs the GPU matcher's own class lives behind
// these functions.
#pragma once

#include <qzstereo/match/stereomatching.h>

#include <memory>
#include <string>

namespace qzstereo
{

// Called once by the constructor when qzimage::checkGPU() is true: the GPU
// matcher for the penalties, or null when the build has none (the CPU path
// then runs). description receives the GPU matcher's getArchitecture() text.
std::unique_ptr<StereoMatching> createGPUMatcher(unsigned short P1, unsigned short P2, std::string& description);

// setParameter and setSmoothingThreshold of a matcher made by createGPUMatcher.
void setGPUParameter(StereoMatching& gpu, unsigned short P1, unsigned short P2);
void setGPUSmoothingThreshold(StereoMatching& gpu, float threshold);

}
