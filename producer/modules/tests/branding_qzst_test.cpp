// The producer's identity answers that depend on their arguments.
#include <branding_qzst.h>
#include <module_xml.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using GenTLCore::qz_depth_engine::GenTLBrandingQZST;

TEST(BrandingQZST, NamesFollowTheirArguments)
{
  const GenTLBrandingQZST branding;
  EXPECT_EQ(branding.GetDeviceDisplayName("1000", "Left pair", "qz_test"), "Left pair");
  EXPECT_EQ(branding.GetDeviceDisplayName("1000", "", "qz_test"), "qz_test");
  EXPECT_EQ(branding.GetDeviceModuleId("1000", "vendor", "model"), "1000");
  EXPECT_EQ(branding.GetStreamModuleId("1000", "0"), "0");
  EXPECT_EQ(branding.GetInterfaceDisplayName("qz_test", "/data/"), "/data/");
  EXPECT_TRUE(branding.GetDeviceProbeKeys(true).empty());
  EXPECT_TRUE(branding.GetDeviceProbeKeys(false).empty());
}

TEST(BrandingQZST, DisplayNameNamesTheMatcherOnce)
{
  const GenTLBrandingQZST branding;
  const std::string first = branding.GetTLDisplayName();
  EXPECT_EQ(first.rfind("Depth Engine, ", 0), 0u) << first;
  EXPECT_GT(first.size(), std::string("Depth Engine, ").size());
  EXPECT_EQ(branding.GetTLDisplayName(), first);
}

// The SHA-1 digest of a text as the system's sha1sum computes it, in lower-case hexadecimal.
std::string sha1sumOf(const std::string& text)
{
  char path[] = "/tmp/qz_digest_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0)
    return "(no temporary file)";
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  std::string out;
  if (written) {
    if (FILE* pipe = popen(("sha1sum " + std::string(path)).c_str(), "r")) {
      char line[128] = {};
      if (std::fgets(line, sizeof line, pipe))
        out.assign(line, std::strcspn(line, " \n"));
      pclose(pipe);
    }
  }
  std::remove(path);
  return out;
}

std::string hex(const std::vector<uint8_t>& bytes)
{
  std::string out;
  char two[3];
  for (uint8_t b : bytes) {
    std::snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

TEST(BrandingQZST, ModuleDocumentsAreServedWithTheirDigests)
{
  const GenTLBrandingQZST branding;
  EXPECT_NE(branding.GetSystemXml().find("<RegisterDescription"), std::string::npos);
  EXPECT_NE(branding.GetStreamXml().find("StreamAuxiliaryBufferCount"), std::string::npos);
  ASSERT_EQ(sha1sumOf("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d") << "sha1sum is not usable here";
  // A consumer can check each document against its digest, computed here by another program.
  const std::pair<std::string, std::vector<uint8_t>> documents[] = {
    {branding.GetSystemXml(), branding.GetSystemXmlSha1()},
    {branding.GetInterfaceXml(), branding.GetInterfaceXmlSha1()},
    {branding.GetDeviceXml(), branding.GetDeviceXmlSha1()},
    {branding.GetStreamXml(), branding.GetStreamXmlSha1()},
  };
  for (const auto& d : documents) {
    ASSERT_FALSE(d.first.empty());
    EXPECT_EQ(hex(d.second), sha1sumOf(d.first)) << d.first.substr(0, 200);
  }
  EXPECT_EQ(GenTLCore::qz_depth_engine::buildSystemXml("<!-- x -->"), "<!-- x -->" + branding.GetSystemXml());
}

} // namespace
