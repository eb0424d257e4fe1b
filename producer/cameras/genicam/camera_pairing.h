// Which cameras of a family form stereo pairs: one name with "L" on the left
// and "R" on the right camera, the same model, and names no other camera has.
#pragma once

#include <cameras/genicam/family_discovery.h>

#include <memory>
#include <utility>
#include <vector>

namespace GenTLCore {
namespace qz_depth_engine {

// One entry of a family's camera list; the list ends with an entry whose
// vendor is null.
struct VendorModel
{
  const char* vendor;
  const char* modelPrefix;
};

// (left camera, right camera)
using CameraPair = std::pair<std::shared_ptr<qzg::Device>, std::shared_ptr<qzg::Device>>;

// Whether some entry names the camera's vendor (whole text) and a prefix of
// its model.
bool matchesVendorModel(qzg::Device& camera, const VendorModel* list);

// The pairs among the cameras that the list matches, in the order of their
// first, then their second camera in `cameras`. A camera's name is its
// user-defined name, else its display name; uniqueness is checked against all
// cameras. Candidates that do not fit are skipped (model mismatch and
// duplicate names logged at WARN).
std::vector<CameraPair> findCameraPairs(const CameraList& cameras, const VendorModel* list);

} // namespace qz_depth_engine
} // namespace GenTLCore
