// The data stream of a simulated camera: while the stream acquires and the
// camera was started with AcquisitionStart, it fills the oldest buffer it
// holds every frame interval with the next deterministic frame.
#pragma once

#include <gentlcore/service/handle_ptr.h>
#include <gentlcore/stream/data_stream.h>

#include <memory>
#include <string>

namespace simcam {

class CameraModel;

GenTLCore::HandlePtr<GenTLCore::GenTLDataStream> CreateSimStream(const std::string& moduleId,
                                                                 const std::shared_ptr<CameraModel>& model);

} // namespace simcam
