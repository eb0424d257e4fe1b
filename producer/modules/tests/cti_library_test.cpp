// What GCInitLib hands the consumer library that loads the vendors'
// producers: the search path and the producer's own file name. Run in a
// process of its own with QZ_SGM_GENTL64_PATH empty, logging at INFO into
// QZ_DEPTH_ENGINE_LOG.
#include "cti_fixture.h"

#include <support/own_process.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

using namespace qztest;

TEST(CtiLibrary, OwnProcess_EmptySearchPathMeansTheFolderBesideTheProducer)
{
  QZ_OWN_PROCESS_ONLY();
  const Cti& p = LoadedCti();
  ASSERT_NE(p.library, nullptr) << dlerror();
  ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
  p.GCCloseLib();
  const char* logFile = std::getenv("QZ_DEPTH_ENGINE_LOG");
  ASSERT_NE(logFile, nullptr);
  std::ifstream in(logFile);
  std::stringstream log;
  log << in.rdbuf();
  const std::filesystem::path cti = std::filesystem::canonical(QZ_DEPTH_ENGINE_CTI);
  EXPECT_NE(log.str().find("Path for finding producers: " + cti.parent_path().string() + "/qz_tlclient\n"),
            std::string::npos)
      << log.str();
  EXPECT_NE(log.str().find("Own producer name to ignore: " + cti.filename().string() + "\n"), std::string::npos)
      << log.str();
}

} // namespace
