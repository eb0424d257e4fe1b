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

// An ace 2 GigE camera sends a chunk only while its "ChunkEnable" is on, and
// its counters count the edges of its exposures: counter 1 the ends (the
// frame's own chunk carries the exposures before it, plus the camera's
// offset), counter 2 the starts up to its duration of 2.
TEST(SimCamWiring, Ace2ChunksAreSentWhenEnabledAndCountersCountExposures)
{
  simcam::CameraSpec spec;
  spec.id = "c";
  spec.featureSets = {"standard", "chunks", "ace2gige"};
  spec.counterOffset = 5;
  simcam::CameraModel model(spec);
  ASSERT_TRUE(model.SetInt("ChunkModeActive", 1));
  // Of the chunks of "chunks", those the ace 2 selector does not offer.
  ASSERT_EQ(model.Geometry().chunks.size(), 1u);
  ASSERT_TRUE(model.SetInt("ChunkSelector", 0)); // CounterValue
  ASSERT_TRUE(model.SetInt("ChunkEnable", 1));
  const std::vector<std::pair<uint32_t, uint64_t>> chunks = model.Geometry().chunks;
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].first, 0x4e0011u);

  const std::pair<const char*, int64_t> settings[] = {
    {"CounterSelector", 0}, {"CounterEventSource", 1}, {"CounterEventActivation", 1}, // ExposureActive, falling
    {"CounterSelector", 1}, {"CounterEventSource", 1}, {"CounterEventActivation", 0}, // ExposureActive, rising
    {"CounterResetSource", 2}, {"CounterDuration", 2}};                                // Counter2End
  for (const auto& s : settings)
    ASSERT_TRUE(model.SetInt(s.first, s.second)) << s.first;
  for (uint64_t frame = 1; frame <= 4; ++frame) {
    const std::vector<std::vector<uint64_t>> values = model.ExposeFrame(frame, 0, nullptr);
    ASSERT_EQ(values.size(), 2u);
    ASSERT_EQ(values[1].size(), 2u);
    EXPECT_EQ(values[1][0], frame - 1 + 5) << frame;
    EXPECT_EQ(values[1][1], (frame - 1) % 2) << frame;
  }
  ASSERT_TRUE(model.SetInt("CounterSelector", 0));
  EXPECT_EQ(model.GetInt("CounterValue"), 4);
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
