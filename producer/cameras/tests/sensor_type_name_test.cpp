/*
 * Checks the names makeSensorTypeName() builds from a calibration, the left camera's node map, a
 * scale and a mono flag. The fixture configures five simulated cameras, opens those a test asks
 * for and closes them before the base class cleans up. One test walks a table of names; the other
 * two look at the exceptions for malformed calibration values, a camera without sensor size and a
 * scale of 0.
 */
#include <cameras/genicam/sensor_type_name.h>

#include <support/genicam_fixture.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace GenTLCore::qz_depth_engine;

namespace {

// Left cameras of the families, each with the features its node map offers.
class SensorTypeName : public qzcamtest::GenICamTest
{
protected:
  void SetUp() override
  {
    GenICamTest::SetUp();
    const std::string sensor = "feature = WidthMax integer RO value=2448 min=0 max=100000\n"
                               "feature = HeightMax integer RO value=2048 min=0 max=100000\n";
    const std::string pixel = "feature = SensorPixelWidth float RO value=2.74\n"
                              "feature = SensorPixelHeight float RO value=2.74\n";
    const std::string mono = "feature = PixelFormat enum RW value=Mono8 entries=Mono8:0x01080001\n";
    // The cameras differ in what they lack: ace and other have no pixel size, bare has no sensor
    // size, and only fox and cougar list pixel formats.
    writeConfig("[interface simif0]\n"
                "[camera ace]\nmodel = a2A2448-23gcBAS\n" + sensor +
                "[camera fox]\nmodel = mvBlueFOX3-2124aG\n" + sensor + pixel + mono +
                "[camera cougar]\nmodel = mvBlueCOUGAR-X104\n" + sensor + pixel +
                "feature = PixelFormat enum RW value=Mono8 entries=Mono8:0x01080001,BayerRG8:0x01080009\n"
                "[camera other]\nmodel = acA1300-200uc\n" + sensor +
                "[camera bare]\nmodel = a2A2840-48ucBAS\n" + pixel);
    cameras = allCameras();
  }

  void TearDown() override
  {
    for (const std::shared_ptr<qzg::Device>& d : opened)
      d->close();
    GenICamTest::TearDown();
  }

  qzg::NodeMapPtr nodeMap(const std::string& id)
  {
    std::shared_ptr<qzg::Device> d = camera(cameras, id);
    d->open(qzg::Device::CONTROL);
    // Kept for TearDown(). Table rows that share a camera open it anew, so ace is entered four
    // times and closed four times.
    opened.push_back(d);
    return d->getRemoteNodeMap();
  }

  static gutil::Properties calibration(const char* t, const char* a)
  {
    gutil::Properties p;
    if (t)
      p.putString("camera.1.T", t);
    if (a)
      p.putString("camera.0.A", a);
    return p;
  }

  std::vector<std::shared_ptr<qzg::Device>> cameras;
  std::vector<std::shared_ptr<qzg::Device>> opened;
};

// Focal lengths in pixels: at 2.74 um each, 1460 make 4.0 mm and 4000 make 10.96 mm, which the
// names show as 4 and 10.
const char* const kA1460 = "[1460 0 1224; 0 1460 1024; 0 0 1]";
const char* const kA4000 = "[4000 0 1224; 0 4000 1024; 0 0 1]";

} // namespace

TEST_F(SensorTypeName, FromCalibrationAndLeftCamera)
{
  // In the first row a baseline of 0.1603 m gives 160, colour gives c, the focal length 4 and 2448
  // x 2048 pixels 5M. Scale 2 doubles the focal length to 8 and halves each side to 1224 x 1024,
  // hence 1M. The fox row turns 62.5 mm into 65, and gets its m without the flag because that
  // camera offers Mono8 only.
  const struct
  {
    const char* camera;
    const char* t;
    const char* a;
    int scale;
    bool mono;
    std::string text;
  } cases[] = {
    // The ace 2 GigE node map has no pixel size: 2.74 um from the model.
    {"ace", "[-0.1603 0 0]", kA1460, 1, false, "qz_kelvore 160c-4-5M-H3"},
    {"ace", "[-0.1603 0 0]", kA1460, 1, true, "qz_kelvore 160m-4-5M-H3"},
    {"ace", "[-0.1603 0 0]", kA1460, 2, false, "qz_kelvore 160c-8-1M-H3"},
    {"ace", nullptr, nullptr, 1, false, "qz_kelvore 0c-0-5M-H3"},
    {"fox", "[-0.0625 0.001 0]", kA4000, 1, false, "qz_kelvore 65m-10-5M-H2"},
    {"cougar", "", kA1460, 1, false, "qz_kelvore 0c-4-5M-H1"},
    {"cougar", "[0.1 0 0]", kA1460, 1, true, "qz_kelvore 100m-4-5M-H1"},
    // Neither pixel size features nor a model of known pixel size.
    {"other", "[0.1 0 0]", kA4000, 1, false, "qz_kelvore 100c-0-5M-Hx"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(makeSensorTypeName("qz_kelvore", calibration(c.t, c.a), nodeMap(c.camera), c.scale, c.mono), c.text)
        << c.camera << " " << (c.t ? c.t : "-") << " k=" << c.scale << " mono=" << c.mono;
}

TEST_F(SensorTypeName, MalformedCalibrationValues)
{
  const qzg::NodeMapPtr ace = nodeMap("ace");
  try {
    makeSensorTypeName("qz_kelvore", calibration("[1 2", kA1460), ace, 1, false);
    ADD_FAILURE() << "no exception";
  } catch (const gutil::IOException& e) {
    EXPECT_NE(std::string(e.what()).find("Format error: camera.1.T=[1 2"), std::string::npos) << e.what();
  }
  try {
    // The translation is well formed here, so the error has to come from camera.0.A, three numbers
    // where a 3x3 matrix belongs.
    makeSensorTypeName("qz_kelvore", calibration("[1 0 0]", "[1 0 0]"), ace, 1, false);
    ADD_FAILURE() << "no exception";
  } catch (const gutil::IOException& e) {
    EXPECT_NE(std::string(e.what()).find("Format error: camera.0.A=[1 0 0]"), std::string::npos) << e.what();
  }
}

TEST_F(SensorTypeName, MissingFeaturesAndScale)
{
  try {
    makeSensorTypeName("qz_kelvore", calibration("[0.1 0 0]", kA1460), nodeMap("bare"), 1, false);
    ADD_FAILURE() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_EQ(std::string(e.what()), "Feature not found: WidthMax");
  }
  // ace has both size features, so the scale of 0 is what raises this exception.
  EXPECT_THROW(makeSensorTypeName("qz_kelvore", calibration("[0.1 0 0]", kA1460), nodeMap("ace"), 0, false),
               std::invalid_argument);
}
