// The discovery record of a device's one data stream.
#pragma once

#include <gentlcore/modules/tags.h>
#include <gentlcore/service/handle_ptr.h>

#include <string>

namespace GenTLCore {
namespace qz_depth_engine {

// The stream's ID is the text given at creation; the local device passes its own device ID, which
// is enough to tell streams apart as long as each device has just one.
class StreamTagQZST : public StreamTag
{
public:
  explicit StreamTagQZST(const std::string& deviceId) : id(deviceId) {}
  static HandlePtr<StreamTagQZST> create(const std::string& deviceId)
  {
    return HandlePtr<StreamTagQZST>(new StreamTagQZST(deviceId));
  }

  std::string GetID() const override { return id; }
  // The number is fixed because there is no second stream to count.
  std::string GetStreamNumber() const override { return "0"; }
  std::string GetStreamTypeName() const override { return "Stream"; }
  // No probe ever matches, whatever the two texts are.
  bool MatchesProbe(const std::string&, const std::string&) const override { return false; }

private:
  std::string id;
};

} // namespace qz_depth_engine
} // namespace GenTLCore
