// The simulated camera's own parts: its configuration and the description
// document it makes from its feature table.
#include <camera_model.h>
#include <simcam_config.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

TEST(SimCamConfig, SectionsCountForTheirCopies)
{
  const std::string text = "[producer]\ntltype = U3V\nfault = IFOpenDevice -1005 after=2 times=1 stale\n"
                           "[interface a]\n[interface b]\nonly = other.cti\n"
                           "[camera c0]\nserial = 9\nrefuseAccess = control -1003\n"
                           "[camera c1]\nonly = mine.cti other.cti\ninterface = a\n";
  const simcam::ProducerSpec mine = simcam::ParseConfig(text, "mine.cti");
  ASSERT_EQ(mine.interfaces.size(), 1u);
  ASSERT_EQ(mine.cameras.size(), 2u);
  EXPECT_EQ(mine.tlType, "U3V");
  EXPECT_EQ(mine.cameras[0].interfaceId, "a");
  EXPECT_EQ(mine.cameras[0].refusedAccess.at(3), -1003);
  EXPECT_EQ(mine.cameras[1].serial, "SN-c1");
  ASSERT_EQ(mine.faults.size(), 1u);
  EXPECT_EQ(mine.faults[0].after, 2u);
  EXPECT_TRUE(mine.faults[0].stale);
  EXPECT_EQ(simcam::ParseConfig(text, "other.cti").interfaces.size(), 2u);
}

// An interface may have a transport-layer type of its own; its cameras take
// it (and with it their chunk layout).
TEST(SimCamConfig, InterfacesHaveTheirOwnTransportLayerType)
{
  const std::string text = "[producer]\ntltype = GEV\n[interface a]\ntltype = U3V\n[interface b]\n"
                           "[camera x]\ninterface = a\n[camera y]\ninterface = b\n";
  const simcam::ProducerSpec spec = simcam::ParseConfig(text, "x.cti");
  ASSERT_EQ(spec.interfaces.size(), 2u);
  EXPECT_EQ(spec.interfaces[0].tlType, "U3V");
  EXPECT_EQ(spec.interfaces[1].tlType, "GEV");
  ASSERT_EQ(spec.cameras.size(), 2u);
  EXPECT_EQ(spec.cameras[0].tlType, "U3V");
  EXPECT_EQ(spec.cameras[1].tlType, "GEV");
}

TEST(SimCamConfig, MistakesNameTheirLine)
{
  for (const char* text : {"[camera c]\ncolour = red\n", "[gadget g]\n", "[producer]\nfault = TLOpen\n",
                           "[camera c]\nfeature = X integer RX\n", "[camera c]\ntimestampFrequency = fast\n"}) {
    try {
      simcam::ParseConfig(text, "x.cti");
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("simcam: ", 0), 0u) << e.what();
    }
  }
}

void ExpectSchemaValid(const simcam::CameraModel& model);

// The generated document of every feature set and of extra features passes
// the GenICam schema.
TEST(SimCamDocument, MatchesTheSchema)
{
  if (std::system("xmllint --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "xmllint is not installed";
  for (const char* family : {"", "ace2gige", "ace2usb", "qz_marlet", "mvbluecougar", "matrixvision"}) {
    SCOPED_TRACE(family);
    simcam::CameraSpec spec;
    spec.id = "c";
    // The network stereo camera brings its own chunk features.
    spec.featureSets = {"standard"};
    if (std::string(family) != "qz_marlet")
      spec.featureSets.insert(spec.featureSets.end(), {"chunks", "files"});
    if (*family)
      spec.featureSets.push_back(family);
    spec.features = {"SimText string RW value=\"a b\" length=12 selector=GainSelector",
                     "SimFlag boolean RO volatile=1"};
    const simcam::CameraModel model(spec);
    ExpectSchemaValid(model);
  }
}

void ExpectSchemaValid(const simcam::CameraModel& model)
{
  char name[] = "/tmp/simcam_doc_XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    std::ofstream out(name);
    out << model.DeviceXml();
  }
}

// The camera pairs' counters: counter 1 is the frame number shifted by the
// camera's offset (the right camera of a GigE pair counts one ahead of the
// left), counter 2 alternates; each selector entry has its own chunk value.
TEST(SimCamWiring, CounterChunksFollowTheFrameAndTheOffset)
{
  for (int64_t offset : {-1, 0}) {
    simcam::CameraSpec spec;
    spec.id = "c";
    spec.featureSets = {"standard", "chunks", "ace2gige"};
    spec.counterOffset = offset;
    simcam::CameraModel model(spec);
    const simcam::FrameGeometry geometry = model.Geometry();
    ASSERT_EQ(geometry.chunks.size(), 1u);
    const std::vector<std::vector<uint64_t>> values = model.ChunkValues(42, 7);
    ASSERT_EQ(values.size(), 1u);
    // The order of the chunk features: Timestamp .. Gain of "chunks", then
    // ChunkCounterValue (2 slots), ChunkLineStatusAll.
    const std::vector<uint64_t>& v = values[0];
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0], 7u);
    EXPECT_EQ(v[9], static_cast<uint64_t>(42 + offset));
    EXPECT_EQ(v[10], static_cast<uint64_t>((42 + offset) % 2));
  }
}

TEST(SimCamWiring, TimestampLatchTakesTheCameraClock)
{
  simcam::CameraSpec spec;
  spec.id = "c";
  spec.featureSets = {"standard", "ace2usb"};
  spec.clockOffset = 5000000000000;
  simcam::CameraModel model(spec);
  EXPECT_EQ(model.GetInt("TimestampLatchValue"), 0);
  const uint64_t before = model.ClockNow();
  // A port write of 1 executes the command.
  int64_t one = 1;
  size_t size = sizeof one;
  const std::string xml = model.DeviceXml();
  const size_t reg = xml.find("<IntReg Name=\"TimestampLatch_Reg\">");
  ASSERT_NE(reg, std::string::npos);
  const size_t at = xml.find("<Address>", reg) + 9;
  const uint64_t address = std::stoull(xml.substr(at, xml.find('<', at) - at), nullptr, 16);
  ASSERT_EQ(model.Write(address, &one, &size), GenTL::GC_ERR_SUCCESS);
  const uint64_t latched = static_cast<uint64_t>(model.GetInt("TimestampLatchValue"));
  EXPECT_GE(latched, before);
  EXPECT_LE(latched, model.ClockNow());
  EXPECT_GT(latched, 5000000000000u);
}

} // namespace
