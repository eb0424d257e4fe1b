// The build refuses a device table whose parts do not fit together, naming
// the line at fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Runs the generator as a separate process on a scratch copy of the device table with one text
// swapped, and judges it by its exit status and captured output. One test passes the table through
// unchanged and expects success. The other makes one edit per case and expects a failure that
// carries the case's own message and a reference into the table.
std::string readFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct GeneratorRun
{
  // What std::system returned, which is a wait status rather than the plain exit code, so it is
  // only compared with 0.
  int status;
  std::string output;
};

// Runs the generator on the table with one text replaced by another.
GeneratorRun generate(const std::string& from, const std::string& to)
{
  std::string table = readFile(QZ_DEVICE_TABLE);
  // An empty text is found at 0, so generate("", "") replaces nothing by nothing and runs the
  // table as it is.
  const size_t at = table.find(from);
  // A case whose text has gone from the table fails here, which tells a stale case from a
  // generator that accepts too much.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos)
    table.replace(at, from.size(), to);
  // The process id keeps test programs that run at the same time out of each other's directory.
  const std::string dir = ::testing::TempDir() + "qz_device_table_" + std::to_string(getpid());
  const std::string path = dir + "/table.md";
  std::system(("mkdir -p '" + dir + "/registers'").c_str());
  // The temporary stream closes at the end of this statement, so the table is on disk before the
  // generator starts.
  std::ofstream(path) << table;
  const std::string log = dir + "/log.txt";
  const int status = std::system(("'" QZ_DEVICE_GEN "' '" + path + "' '" + dir + "' > '" + log + "' 2>&1").c_str());
  // The log must be read before its directory is removed below.
  GeneratorRun run{status, readFile(log)};
  std::system(("rm -rf '" + dir + "'").c_str());
  return run;
}

} // namespace

TEST(DeviceTable, TheTableOfTheTreeIsAccepted)
{
  const GeneratorRun run = generate("", "");
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST(DeviceTable, InconsistenciesAreRefused)
{
  // Each edit breaks one rule only. In the chunk case 0x30 + 4 = 52 just fills the entry of 52
  // bytes, while 0x32 + 4 = 54 runs over it.
  const struct
  {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"| 0x0744 | TriggerSoftwareReg | uint32 | 4 |", "| 0x0742 | TriggerSoftwareReg | uint32 | 4 |",
       "register TriggerSoftwareReg overlaps with TriggerModeReg"},
      {"| DepthQuality | DepthControl | Enumeration | C | - |  | DepthQualityReg |",
       "| DepthQuality | DepthControl | Enumeration | C | - |  | DepthQualityRegister |",
       "the value \"DepthQualityRegister\" names no node"},
      {"| Width | ImageFormatControl | Integer | S | B | RO | funcWidth | min 4, max WidthMaxReg |",
       "| Width | ImageFormatControl | Integer | S | B | RO | funcWidth | min 4, max WidthMax2Reg |",
       "the maximum \"WidthMax2Reg\" names no node"},
      {"| DepthSeg |  | Largest size", "| DepthSegment |  | Largest size",
       "texts of \"DepthSegment\", which is no feature or category"},
      {"| ChunkImageInfoPort | 0x30 | 4 | int |", "| ChunkImageInfoPort | 0x32 | 4 | int |",
       "the field does not fit into an entry of 52 bytes"},
      {"| DeviceUserID | DeviceControl | StringReg | S | B | RW |", "| DeviceUserID | DeviceControl | StringReg | S | B | RO |",
       "the access of DeviceUserID differs from its register's"},
      {"| DepthQuality | High | 2 | C |  |  |", "| DepthQuality | High | 2 | C |  |  |\n| DepthQuality | High | 3 | C |  |  |",
       "entry \"High\" given twice"},
      {"| funcWidth | IntSwissKnife | (DEPTH_COMP=1)?DWIDTH:IWIDTH |", "| funcWidth | IntSwissKnife | (DEPTH_COMP=1)?DWIDTH:0 |",
       "variable IWIDTH does not occur in the formula"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const GeneratorRun run = generate(c.from, c.to);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("table.md:"), std::string::npos) << "names the line: " << run.output;
  }
}
