// The producer's identity answers that depend on their arguments.
#include <branding_qzst.h>
#include <module_xml.h>
#include <registers/document_digest.h>

#include <gtest/gtest.h>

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

TEST(BrandingQZST, ModuleDocumentsAreServedWithTheirDigests)
{
  const GenTLBrandingQZST branding;
  EXPECT_NE(branding.GetSystemXml().find("<RegisterDescription"), std::string::npos);
  EXPECT_NE(branding.GetStreamXml().find("StreamAuxiliaryBufferCount"), std::string::npos);
  // A consumer can check each document against its digest.
  EXPECT_EQ(branding.GetSystemXmlSha1(), GenTLCore::qz_depth_engine::sha1Digest(branding.GetSystemXml()));
  EXPECT_EQ(branding.GetStreamXmlSha1(), GenTLCore::qz_depth_engine::sha1Digest(branding.GetStreamXml()));
  EXPECT_EQ(GenTLCore::qz_depth_engine::buildSystemXml("<!-- x -->"), "<!-- x -->" + branding.GetSystemXml());
}

} // namespace
