// Node maps from the URLs of module ports, and the port under them.
#include <support/simcam_fixture.h>

#include <GenApi/NodeMapRef.h>
#include <GenApi/Pointer.h>

#include <sys/stat.h>

namespace qzgtest {
namespace {

class NodeMaps : public SimCamTest
{
protected:
  // The remote node map of camera cam0 with the given camera lines.
  std::shared_ptr<GenApi::CNodeMapRef> remote(const std::string& cameraLines, const char* file = nullptr)
  {
    writeConfig("[interface if0]\n[camera cam0]\n" + cameraLines);
    path = useProducer();
    dev = device("cam0");
    dev->open(qzg::Device::CONTROL);
    return dev->getRemoteNodeMap(file);
  }

  std::string remoteFailure(const std::string& cameraLines)
  {
    try {
      remote(cameraLines);
    } catch (const qzg::GenTLException& e) {
      return e.what();
    }
    return "(built a node map)";
  }

  // Lets go of everything, so that the next search loads the producer anew.
  void restart()
  {
    dev.reset();
    qzg::System::clearSystems();
  }

  bool exists(const std::string& file)
  {
    struct stat st;
    return stat(file.c_str(), &st) == 0;
  }

  void enter()
  {
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
  void TearDown() override
  {
    if (*cwd) {
      EXPECT_EQ(chdir(cwd), 0);
    }
    SimCamTest::TearDown();
  }

  std::string path;
  std::shared_ptr<qzg::Device> dev;
  char cwd[4096] = {};
};

TEST_F(NodeMaps, RegisterUrlForms)
{
  struct Case
  {
    const char* lines;
  } cases[] = {
    {"xml = plain\n"},
    {"xml = zip\n"},
    {"xml = zip\nurl = LOCAL:///Device.ZIP;{address};{length}\n"},
    {"xml = plain\nurl = local:dev.xml;{address};{length}?SchemaVersion=1.0.0\n"},
    // A name of exactly four characters is no zip name.
    {"xml = plain\nurl = local:.zip;{address};{length}\n"},
  };
  for (const Case& c : cases) {
    std::shared_ptr<GenApi::CNodeMapRef> nodeMap = remote(c.lines);
    ASSERT_NE(nodeMap, nullptr) << c.lines;
    EXPECT_EQ(qzg::getInteger(nodeMap, "Width", nullptr, nullptr, true), 640) << c.lines;
    restart();
  }
}

TEST_F(NodeMaps, NoUrlNoNodeMap) { EXPECT_EQ(remote("url = none\n"), nullptr); }

TEST_F(NodeMaps, UnknownScheme)
{
  EXPECT_EQ(remoteFailure("url = http://host/dev.xml\n"), "allocNodeMap(): Cannot interpret URL: http://host/dev.xml");
}

TEST_F(NodeMaps, ImplausibleLengthIsRefused)
{
  const std::string failure = remoteFailure("url = local:SimCam.xml;{address};ffffffffffffffff\n");
  EXPECT_EQ(failure.rfind("allocNodeMap(): Description too large", 0), 0u) << failure;
}

TEST_F(NodeMaps, FileUrls)
{
  // The document as the camera serves it, stored by a first node map.
  enter();
  ASSERT_NE(remote("", "camera.xml"), nullptr);
  restart();
  const std::string file = dir + "/camera.xml";
  ASSERT_TRUE(exists(file));

  for (const std::string& url : {"file://" + file, "file:" + file, "FILE:" + file}) {
    std::shared_ptr<GenApi::CNodeMapRef> nodeMap = remote("url = " + url + "\n");
    ASSERT_NE(nodeMap, nullptr) << url;
    EXPECT_EQ(qzg::getInteger(nodeMap, "Height", nullptr, nullptr, true), 480) << url;
    restart();
  }
  // A relative name is taken from the current folder, every character of it.
  EXPECT_NE(remote("url = file:camera.xml\n"), nullptr);
}

TEST_F(NodeMaps, StoringTheDocument)
{
  enter();
  // Null: nothing stored; later calls return the same map whatever they ask.
  std::shared_ptr<GenApi::CNodeMapRef> nodeMap = remote("xml = zip\n");
  EXPECT_EQ(dev->getRemoteNodeMap("later.xml"), nodeMap);
  EXPECT_FALSE(exists("later.xml"));
  EXPECT_FALSE(exists("SimCam.zip"));
  restart();

  // Empty: under the URL's name.
  remote("xml = zip\n", "");
  EXPECT_TRUE(exists("SimCam.zip"));
  restart();

  // A name that reaches out of the current folder keeps only its last part.
  mkdir("inner", 0755);
  ASSERT_EQ(chdir("inner"), 0);
  remote("xmlName = ../escaped.xml\n", "");
  EXPECT_TRUE(exists("escaped.xml"));
  EXPECT_FALSE(exists("../escaped.xml"));
}

TEST_F(NodeMaps, ShortReadsAreZeroFilled)
{
  // Three of the eight bytes of the little-endian register arrive.
  std::shared_ptr<GenApi::CNodeMapRef> nodeMap = remote("value.SimRegisterValue = 0x1122334455\nshortRead = SimRegisterValue 3\n");
  EXPECT_EQ(qzg::getInteger(nodeMap, "SimRegisterValue", nullptr, nullptr, true), 0x334455);
}

TEST_F(NodeMaps, EmptyReadFails)
{
  std::shared_ptr<GenApi::CNodeMapRef> nodeMap = remote("shortRead = Width 0\n");
  // Port failures are no GenICam errors: they pass whatever the exception flag.
  try {
    qzg::getInteger(nodeMap, "Width");
    FAIL() << "read";
  } catch (const qzg::GenTLException& e) {
    EXPECT_STREQ(e.what(), "CPort::Read(): Returned size is 0");
  }
}

TEST_F(NodeMaps, RefusedWriteNamesAddressAndLength)
{
  std::shared_ptr<GenApi::CNodeMapRef> nodeMap = remote("refuseWrite = SimRegisterValue\n");
  GenApi::CRegisterPtr reg = nodeMap->_GetNode("SimRegisterValue_Reg");
  ASSERT_TRUE(reg.IsValid());
  char address[32];
  std::snprintf(address, sizeof address, "0x%llx", static_cast<unsigned long long>(reg->GetAddress()));
  try {
    qzg::setInteger(nodeMap, "SimRegisterValue", 5);
    FAIL() << "written";
  } catch (const qzg::GenTLException& e) {
    EXPECT_EQ(std::string(e.what()), std::string("CPort::Write(address=") + address +
                                       ", length=8): simcam: writing SimRegisterValue refused (-1005)");
  }
}

TEST_F(NodeMaps, PortOfAClosedModule)
{
  auto gentl = std::make_shared<const qzg::GenTLWrapper>(install("simcam.cti"));
  void* handle = nullptr;
  qzg::CPort port(gentl, &handle);
  EXPECT_EQ(port.GetAccessMode(), GenApi::NA);
  char buffer[4];
  try {
    port.Read(buffer, 0, 4);
    FAIL() << "read";
  } catch (const qzg::GenTLException& e) {
    EXPECT_STREQ(e.what(), "CPort::Read(): Port has been closed");
  }
  try {
    port.Write(buffer, 0, 4);
    FAIL() << "written";
  } catch (const qzg::GenTLException& e) {
    EXPECT_STREQ(e.what(), "CPort::Write(): Port has been closed");
  }
}

TEST_F(NodeMaps, HeldNodeMapOfAClosedDevice)
{
  std::shared_ptr<GenApi::CNodeMapRef> nodeMap = remote("");
  dev->close();
  EXPECT_EQ(dev->getRemoteNodeMap(), nullptr);
  // The port sees the device closed and is never asked with a stale handle.
  EXPECT_FALSE(qzg::setInteger(nodeMap, "Width", 320));
  resetCounts(path);
  EXPECT_EQ(qzg::getInteger(nodeMap, "Height", nullptr, nullptr, false, true), 0);
  EXPECT_EQ(count(path, "GCReadPort"), 0);
  // The node map keeps its port even when the device object itself is gone.
  restart();
  EXPECT_FALSE(qzg::setInteger(nodeMap, "Width", 320));
}

} // namespace
} // namespace qzgtest
