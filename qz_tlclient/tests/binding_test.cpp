// Listing producer files, binding them by name, and the consumer exception.
#include <support/simcam_fixture.h>

#include <sys/stat.h>

#include <algorithm>
#include <stdexcept>

namespace qzgtest {
namespace {

using Binding = SimCamTest;

std::vector<std::string> sorted(std::vector<std::string> v)
{
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(Binding, FilesOfAPathList)
{
  const std::string d1 = dir + "/d1", d2 = dir + "/d2";
  mkdir(d1.c_str(), 0755);
  mkdir(d2.c_str(), 0755);
  for (const char* name : {"a.cti", "A.CTI", "a.ctix", ".cti", "cti"})
    writeFile(d1 + "/" + name, "");
  writeFile(d2 + "/b.cti", "");

  // A named file is taken as written, without looking for it.
  EXPECT_EQ(qzg::getGenTLFiles("abcde.cti"), std::vector<std::string>{"abcde.cti"});
  // Only names ending exactly in ".cti" count, the bare ".cti" included.
  EXPECT_EQ(sorted(qzg::getGenTLFiles(d1.c_str())), sorted({d1 + "/.cti", d1 + "/a.cti"}));
  // Empty entries are skipped, the order of the path is kept.
  const std::string both = d1 + "::" + d2 + ":";
  std::vector<std::string> files = qzg::getGenTLFiles(both.c_str());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files.back(), d2 + "/b.cti");
  EXPECT_TRUE(qzg::getGenTLFiles("").empty());
  EXPECT_TRUE(qzg::getGenTLFiles(nullptr).empty());
  EXPECT_TRUE(qzg::getGenTLFiles((dir + "/missing").c_str()).empty());
}

TEST_F(Binding, FourCharacterNameIsAFolder)
{
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  mkdir(".cti", 0755);
  writeFile(".cti/x.cti", "");
  const std::vector<std::string> files = qzg::getGenTLFiles(".cti");
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(files, std::vector<std::string>{".cti/x.cti"});
}

TEST_F(Binding, AProducerLackingABoundFunctionStaysUnloaded)
{
  try {
    qzg::GenTLWrapper w(QZ_STUB_NO_PARTINFO_CTI);
    FAIL() << "loaded";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot resolve GenTL symbol: ", 0), 0u) << e.what();
    EXPECT_NE(std::string(e.what()).find("DSGetBufferPartInfo"), std::string::npos) << e.what();
  }
  EXPECT_EQ(dlopen(QZ_STUB_NO_PARTINFO_CTI, RTLD_NOW | RTLD_NOLOAD), nullptr);

  // The functions of GenTL 1.6 that the library does not use may be missing.
  qzg::GenTLWrapper flowless(QZ_STUB_NO_FLOWS_CTI);
  EXPECT_NE(flowless.lib, nullptr);
  EXPECT_NE(flowless.DSGetBufferPartInfo, nullptr);
}

TEST_F(Binding, AFileThatIsNoLibraryIsRefused)
{
  writeFile(dir + "/broken.cti", "not a library");
  try {
    qzg::GenTLWrapper w(dir + "/broken.cti");
    FAIL() << "loaded";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot open GenTL library: ", 0), 0u) << e.what();
  }
}

TEST_F(Binding, ExceptionCarriesTheProducersLastError)
{
  auto gentl = std::make_shared<const qzg::GenTLWrapper>(install("simcam.cti"));
  ASSERT_EQ(gentl->GCInitLib(), GenTL::GC_ERR_SUCCESS);
  // No failure yet: the producer reports code 0.
  EXPECT_STREQ(qzg::GenTLException("", gentl).what(), "No Error (0)");
  EXPECT_STREQ(qzg::GenTLException("System::open()", gentl).what(), "System::open()");
  EXPECT_STREQ(qzg::GenTLException("plain").what(), "plain");

  ASSERT_EQ(gentl->TLClose(nullptr), GenTL::GC_ERR_INVALID_HANDLE);
  EXPECT_STREQ(qzg::GenTLException("System::open()", gentl).what(),
               "System::open(): Close/Unregister: requested handle not found in the pool (-1006)");
  gentl->GCCloseLib();
}

TEST_F(Binding, ErrorTextWithoutTerminatorIsBounded)
{
  // The stub fills the whole 1024-byte buffer and writes no zero byte.
  auto gentl = std::make_shared<const qzg::GenTLWrapper>(QZ_STUB_NO_FLOWS_CTI);
  EXPECT_EQ(std::string(qzg::GenTLException("m", gentl).what()), "m: " + std::string(1024, 'E') + " (-1001)");
}

} // namespace
} // namespace qzgtest
