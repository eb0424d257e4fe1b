// Listing producer files, binding them by name, and the consumer exception.
#include <support/simcam_fixture.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST_F(Binding, OnlyRegularFilesAreLoaded)
{
  // A FIFO that is held open for writing and holds more bytes than an ELF
  // header: a loader that opened it would read them and fail (without a
  // writer it would block forever).
  const std::string fifo = dir + "/vendor.cti";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  const std::string held(4096, 'x');
  ASSERT_EQ(write(fd, held.data(), held.size()), static_cast<ssize_t>(held.size()));
  const std::string folder = dir + "/folder.cti";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  const std::string toFifo = dir + "/link.cti";
  ASSERT_EQ(symlink(fifo.c_str(), toFifo.c_str()), 0);

  for (const std::string& file : {fifo, folder, toFifo}) {
    SCOPED_TRACE(file);
    try {
      qzg::GenTLWrapper w(file);
      FAIL() << "loaded";
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open GenTL library: " + file + ": not a regular file");
    }
  }
  char back[8192];
  EXPECT_EQ(read(fd, back, sizeof back), static_cast<ssize_t>(held.size()));
  close(fd);

  // A link to a library is loaded as the library.
  const std::string toLibrary = dir + "/stub.cti";
  ASSERT_EQ(symlink(QZ_STUB_NO_FLOWS_CTI, toLibrary.c_str()), 0);
  qzg::GenTLWrapper linked(toLibrary);
  EXPECT_NE(linked.lib, nullptr);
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
