// The simulated network stereo camera mirrors the producer's virtual device:
// its features carry the names, kinds and entries of the device table from
// which the build generates the virtual device's description document.
#include <camera_features_qz_marlet.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The cells of the table rows of one "## " section of the device table.
std::vector<std::vector<std::string>> tableRows(const std::string& section)
{
  std::ifstream in(QZ_DEVICE_TABLE);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  bool inside = false;
  bool header = true;
  while (std::getline(in, line)) {
    if (line.compare(0, 3, "## ") == 0) {
      inside = line.substr(3) == section;
      header = true;
      continue;
    }
    if (!inside || line.empty() || line[0] != '|' || line.compare(0, 4, "|---") == 0)
      continue;
    if (header) {
      header = false;
      continue;
    }
    std::vector<std::string> cells;
    std::string body = line.substr(2, line.size() - 4); // without the outer "| " and " |"
    for (size_t at = 0;;) {
      const size_t bar = body.find(" | ", at);
      cells.push_back(body.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos)
        break;
      at = bar + 3;
    }
    rows.push_back(cells);
  }
  return rows;
}

const char* documentKind(simcam::FeatureKind kind)
{
  switch (kind) {
  case simcam::FeatureKind::Integer: return "Integer";
  case simcam::FeatureKind::Float: return "Float";
  case simcam::FeatureKind::Boolean: return "Boolean";
  case simcam::FeatureKind::Enumeration: return "Enumeration";
  case simcam::FeatureKind::Command: return "Command";
  default: return "?";
  }
}

TEST(SimCamQzMarlet, FeaturesMirrorTheVirtualDevice)
{
  std::map<std::string, std::string> kinds;
  for (const auto& row : tableRows("Features"))
    kinds[row.at(0)] = row.at(2);
  std::map<std::string, int64_t> entries; // "feature:entry" -> value
  for (const auto& row : tableRows("Entries"))
    entries[row.at(0) + ":" + row.at(1)] = std::stoll(row.at(2), nullptr, 0);
  ASSERT_GT(kinds.size(), 100u) << QZ_DEVICE_TABLE;
  ASSERT_GT(entries.size(), 100u);

  // The camera's own values that its chunks carry, and its colour format,
  // which the virtual device does not deliver.
  const std::set<std::string> ownFeatures = {"QzNoise", "QzTest", "QzBrightness", "QzOut1Reduction",
                                             "QzAutoExposureAdapting"};
  const std::set<std::string> ownEntries = {"PixelFormat:YCbCr411_8"};
  for (const simcam::FeatureSpec& f : simcam::QzMarletFeatureSet()) {
    if (ownFeatures.count(f.name))
      continue;
    ASSERT_TRUE(kinds.count(f.name)) << f.name;
    EXPECT_EQ(kinds[f.name], documentKind(f.kind)) << f.name;
    for (const simcam::EnumEntrySpec& e : f.entries) {
      const std::string key = f.name + ":" + e.name;
      if (ownEntries.count(key))
        continue;
      ASSERT_TRUE(entries.count(key)) << key;
      EXPECT_EQ(entries[key], e.value) << key;
    }
  }
}

} // namespace
