/*
 * Finds stereo pairs by trying every two cameras of a list once. Both must match the family's
 * vendor and model list before their names, models and the uniqueness of the names are checked. No
 * state is kept between calls, and a candidate that fails or throws does not stop the search.
 */
#include <cameras/genicam/camera_pairing.h>

#include <gentlcore/os/log.h>
#include <qzg/modules/device.h>

#include <cstring>
#include <exception>
#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

namespace {

const char* const kLogTag = "GenICam";
const char* const kCandidateLogTag = "GemICamCamera";

std::string cameraName(qzg::Device& camera)
{
  std::string name = camera.getUserDefinedName();
  if (name.empty())
    name = camera.getDisplayName();
  return name;
}

bool endsWith(const std::string& name, char c) { return !name.empty() && name.back() == c; }

// The pair of cameras i and j, left first, or false when they do not pair.
bool pairOf(const CameraList& cameras, size_t i, size_t j, CameraPair& pair)
{
  std::shared_ptr<qzg::Device> left = cameras[i];
  std::shared_ptr<qzg::Device> right = cameras[j];
  std::string leftName = cameraName(*left);
  std::string rightName = cameraName(*right);
  const size_t n = leftName.size();
  // The names must agree in all but the last character, as "rigL" and "rigR" do. The test for zero
  // comes first because n - 1 would wrap around for empty names.
  if (n == 0 || rightName.size() != n || leftName.compare(0, n - 1, rightName, 0, n - 1) != 0)
    return false;
  // The list may hold the right camera first, so cameras and names are swapped together.
  if (endsWith(rightName, 'L') && endsWith(leftName, 'R')) {
    std::swap(left, right);
    std::swap(leftName, rightName);
  }
  // Rejects endings such as "rigA" and "rigB", and two cameras both named "rigL".
  if (!endsWith(leftName, 'L') || !endsWith(rightName, 'R'))
    return false;
  if (left->getModel() != right->getModel()) {
    QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN,
              "Skipping potential camera pair due to different model: " << leftName << " / " << rightName);
    return false;
  }
  // A third camera with either name makes the choice ambiguous, even one the family's list does
  // not match.
  for (size_t k = 0; k < cameras.size(); ++k) {
    if (k == i || k == j)
      continue;
    const std::string other = cameraName(*cameras[k]);
    if (other == leftName || other == rightName) {
      QZ_TL_LOG(kLogTag, LOG_LEVEL_WARN,
                "Skipping potential camera pair since names are nor unique" << leftName << " / " << rightName);
      return false;
    }
  }
  pair = CameraPair(left, right);
  return true;
}

} // namespace

bool matchesVendorModel(qzg::Device& camera, const VendorModel* list)
{
  const std::string vendor = camera.getVendor();
  const std::string model = camera.getModel();
  // A null list matches nothing; an empty model prefix would match every model of its vendor.
  for (const VendorModel* entry = list; entry && entry->vendor; ++entry) {
    const size_t length = std::strlen(entry->modelPrefix);
    if (vendor == entry->vendor && model.size() >= length && model.compare(0, length, entry->modelPrefix) == 0)
      return true;
  }
  return false;
}

std::vector<CameraPair> findCameraPairs(const CameraList& cameras, const VendorModel* list)
{
  std::vector<CameraPair> pairs;
  for (size_t i = 0; i < cameras.size(); ++i) {
    // Starting after i visits each two cameras once and never pairs a camera with itself.
    for (size_t j = i + 1; j < cameras.size(); ++j) {
      // Reading a camera's features can throw; catching here loses this candidate only.
      try {
        CameraPair pair;
        if (matchesVendorModel(*cameras[i], list) && matchesVendorModel(*cameras[j], list) &&
            pairOf(cameras, i, j, pair))
          pairs.push_back(pair);
      } catch (const std::exception& e) {
        QZ_TL_LOG(kCandidateLogTag, LOG_LEVEL_WARN,
                  e.what() << " (" << cameras[i]->getID() << " / " << cameras[j]->getID() << ")");
      }
    }
  }
  return pairs;
}

} // namespace qz_depth_engine
} // namespace GenTLCore
