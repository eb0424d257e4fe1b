// The data stream of a simulated camera: while the stream acquires and the
// camera was started with AcquisitionStart, the camera exposes a frame every
// frame period (or at every trigger) and fills the oldest queued user buffer
// with the next deterministic frame, an auxiliary buffer when none is queued.
#pragma once

#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/stream/data_stream.h>

#include <cstdint>
#include <memory>
#include <string>

namespace simcam {

class CameraModel;

// Where a GigE Vision producer's streams keep "MaxResendsPerPacket" (a
// 32-bit register of the stream port); the other producers' streams lack it.
constexpr uint64_t kMaxResendsAddress = 0x30000000;
bool StreamsHaveResends();

GenTLCore::HandlePtr<GenTLCore::GenTLDataStream> CreateSimStream(const std::string& moduleId,
                                                                 const std::shared_ptr<CameraModel>& model);

} // namespace simcam
