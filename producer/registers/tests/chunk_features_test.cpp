// The chunk features of the description document read what the chunk data
// writer wrote into a buffer.
#include "device_node_map.h"

#include <registers/chunk_data_writer.h>

#include <GenApi/ChunkAdapterGEV.h>

#include <gtest/gtest.h>

#include <vector>

using GenTLCore::qz_depth_engine::ChunkDataWriter;
using qztest::DeviceNodeMap;
namespace Layout = GenTLCore::qz_depth_engine::ChunkLayout;
namespace Reg = GenTLCore::qz_depth_engine::StereoRegister;

namespace {

// A buffer of a pair's intensity (640 x 480 Mono8) and disparity (320 x 240
// Coord3D_C16) parts with the chunks the buffer module writes for them.
struct ChunkBuffer
{
  std::vector<uint8_t> memory;

  ChunkBuffer()
  {
    // 307200 + 153600 = 460800 bytes, a multiple of four, so no padding comes before the chunks.
    const uint64_t used = 640 * 480 + 320 * 240 * 2;
    // Zeroed, so features whose fields are not set below have a known value to read.
    memory.assign(used + ChunkDataWriter::getReservedSize(), 0);
    ChunkDataWriter w;
    // Has to come before the setters, which write into the entries it places.
    w.layout(memory.data(), used, memory.size());
    // The first argument picks the chunk (1 frame, 2 Scan3d, 3 image information), the second the
    // entry within it.
    w.setInt64(1, 0, Layout::ChunkFrameIDVal.offset, 4711);
    // Needs more than 32 bits, so a shortened read would not go unnoticed.
    w.setInt64(1, 0, Layout::ChunkTimeStampVal.offset, 1234567890123ll);
    // Bits 0 and 2: with two outputs that is Out1 on, Out2 off and the first input on.
    w.setInt32(1, 0, Layout::ChunkLineStatusAllVal.offset, 0x5);
    w.setFloat32(1, 0, Layout::ChunkScan3dBaselineVal.offset, 0.065f);
    // One bit per component number: 0 for intensity and 2 for disparity. These bits decide which
    // components can be selected later.
    w.setInt32(1, 0, Layout::ChunkComponentsVal.offset, 0x01 | 0x04);
    w.setFloat32(1, 0, Layout::ChunkExposureTimeVal.offset, 5000);
    w.setFloat32(1, 0, Layout::ChunkGainVal.offset, 3.5f);
    w.setInt32(1, 0, Layout::ChunkLineSourceVal.offset, 0x0301); // Out1 High, Out2 ExposureAlternateActive
    w.setFloat32(1, 0, Layout::ChunkQzNoiseVal.offset, 1.25f);
    w.setInt32(1, 0, Layout::ChunkQzTestVal.offset, 1);
    // A power of two, like the fractions in the other values read back as text, so the float
    // prints exactly. The baseline above is not, and is compared as a float instead.
    w.setFloat32(2, 0, Layout::ChunkScan3dCoordinateScaleVal.offset, 0.0625f);
    w.setInt32(2, 0, Layout::ChunkScan3dInvalidDataFlagVal.offset, 1);
    w.setFloat32(2, 0, Layout::ChunkQzMaxDepthVal.offset, 100);
    const struct
    {
      int component, width, height;
      uint32_t format;
      int part, purpose, decimation;
    } parts[] = {{0, 640, 480, 0x01080001, 0, 1, 1}, {2, 320, 240, 0x011000B8, 1, 8, 2}};
    for (const auto& p : parts) {
      // The entry is chosen by component number, not by part index: the disparity is part 1 but
      // goes to entry 2, and entry 1 stays zero.
      w.setInt32(3, p.component, Layout::ChunkWidthVal.offset, p.width);
      w.setInt32(3, p.component, Layout::ChunkHeightVal.offset, p.height);
      w.setInt32(3, p.component, Layout::ChunkPixelFormatVal.offset, static_cast<int32_t>(p.format));
      w.setInt32(3, p.component, Layout::ChunkComponentIDVal.offset, p.component);
      // Halved resolution halves the focal length in pixels: 1000 for the intensity, 500 for the
      // disparity.
      w.setFloat32(3, p.component, Layout::ChunkScan3dFocalLengthVal.offset, 1000.0f / p.decimation);
      w.setInt32(3, p.component, Layout::ChunkPartIndexVal.offset, p.part);
      w.setInt32(3, p.component, Layout::ChunkComponentIDValueVal.offset, p.purpose);
      w.setInt32(3, p.component, Layout::ChunkDecimationHorizontalVal.offset, p.decimation);
      w.setInt32(3, p.component, Layout::ChunkDecimationVerticalVal.offset, p.decimation);
    }
  }
};

} // namespace

TEST(ChunkFeatures, ReadWhatTheWriterWrote)
{
  DeviceNodeMap device;
  // The output count gives the line selector its entries Out1 and Out2.
  device.map.setUInt32(Reg::LineOutCountReg, 2, true);
  ChunkBuffer buffer;
  EXPECT_FALSE(device.readable("ChunkFrameID")); // no buffer yet
  // A consumer attaches each grabbed buffer, as GigE Vision chunk data.
  GenApi::CChunkAdapterGEV adapter(device.nodes._Ptr());
  GenApi::AttachStatistics_t statistics;
  adapter.AttachBuffer(buffer.memory.data(), static_cast<int64_t>(buffer.memory.size()), &statistics);
  // The document has ports for three chunks. The image data is found as a fourth chunk but has no
  // port, hence four chunks and three attached.
  EXPECT_EQ(statistics.NumChunkPorts, 3);
  EXPECT_EQ(statistics.NumChunks, 4); // the image data, frame, Scan3d and image information
  EXPECT_EQ(statistics.NumAttachedChunks, 3);

  // The output mode, the distance unit, the auto exposure flag and the reduced range flag were not
  // written; their expected values are what zero stands for.
  const std::pair<const char*, const char*> expected[] = {
      {"ChunkFrameID", "4711"},
      {"ChunkTimestamp", "1234567890123"},
      {"ChunkLineStatusAll", "5"},
      {"ChunkComponents", "5"},
      {"ChunkExposureTime", "5000"},
      {"ChunkGain", "3.5"},
      {"ChunkQzNoise", "1.25"},
      {"ChunkQzTest", "1"},
      {"ChunkQzAutoExposureAdapting", "0"},
      {"ChunkScan3dCoordinateScale", "0.0625"},
      {"ChunkScan3dInvalidDataFlag", "1"},
      {"ChunkScan3dOutputMode", "DisparityC"},
      {"ChunkScan3dDistanceUnit", "Pixel"},
      {"ChunkQzMaxDepth", "100"},
      {"ChunkQzReducedDepthRange", "0"},
  };
  for (const auto& e : expected)
    EXPECT_EQ(device.read(e.first), e.second) << e.first;
  // 0.065 has no exact binary form, so its text is not compared.
  GenApi::CFloatPtr baseline = device.node("ChunkScan3dBaseline");
  EXPECT_FLOAT_EQ(static_cast<float>(baseline->GetValue()), 0.065f);

  // Only the components in the buffer can be selected; each reads its own entry.
  EXPECT_EQ(device.entries("ChunkComponentSelector"), "Intensity,Disparity");
  const struct
  {
    const char* component;
    const char* width;
    const char* height;
    const char* format;
    const char* id;
    const char* part;
    const char* purpose;
    const char* decimation;
  } parts[] = {{"Intensity", "640", "480", "Mono8", "Intensity", "0", "1", "1"},
               {"Disparity", "320", "240", "Coord3D_C16", "Disparity", "1", "8", "2"}};
  for (const auto& p : parts) {
    SCOPED_TRACE(p.component);
    // An empty string means the write succeeded. Without the selection the reads below would check
    // the wrong entry, so the test stops here on failure.
    ASSERT_EQ(device.write("ChunkComponentSelector", p.component), "");
    EXPECT_EQ(device.read("ChunkWidth"), p.width);
    EXPECT_EQ(device.read("ChunkHeight"), p.height);
    EXPECT_EQ(device.read("ChunkPixelFormat"), p.format);
    EXPECT_EQ(device.read("ChunkComponentID"), p.id);
    EXPECT_EQ(device.read("ChunkPartIndex"), p.part);
    EXPECT_EQ(device.read("ChunkComponentIDValue"), p.purpose);
    EXPECT_EQ(device.read("ChunkDecimationHorizontal"), p.decimation);
    EXPECT_EQ(device.read("ChunkDecimationVertical"), p.decimation);
    // Not written for either component, so it shows the zero of the cleared buffer.
    EXPECT_EQ(device.read("ChunkOffsetX"), "0");
  }
  // Confidence is component 3, and its bit 0x08 is missing from the mask 0x05, so selecting it
  // must give an error text.
  EXPECT_NE(device.write("ChunkComponentSelector", "Confidence"), "");

  // Lines: one byte of source per output; status bits of the outputs, then the inputs.
  EXPECT_EQ(device.entries("ChunkLineSelector"), "Out1,Out2");
  ASSERT_EQ(device.write("ChunkLineSelector", "Out2"), "");
  // The source word is 0x0301: its second byte, 3, belongs to Out2 and its lowest, 1, to Out1.
  EXPECT_EQ(device.read("ChunkLineSource"), "ExposureAlternateActive");
  // Bit 1 of the status value 0x5 is clear; bit 0, read for Out1 below, is set.
  EXPECT_EQ(device.read("ChunkLineStatus"), "0");
  ASSERT_EQ(device.write("ChunkLineSelector", "Out1"), "");
  EXPECT_EQ(device.read("ChunkLineSource"), "High");
  EXPECT_EQ(device.read("ChunkLineStatus"), "1");

  // Without chunk data the chunk features cannot be read.
  adapter.DetachBuffer();
  // One feature from the frame chunk and one that goes through the component selector, so both
  // kinds are seen to lose their data.
  EXPECT_FALSE(device.readable("ChunkFrameID"));
  EXPECT_FALSE(device.readable("ChunkWidth"));
}

// Components that only some buffers carry: raw and calibration images.
TEST(ChunkFeatures, EveryComponentHasItsChunkComponentID)
{
  DeviceNodeMap device;
  // The 64 bytes take the place of an image; their content plays no part here.
  std::vector<uint8_t> memory(64 + ChunkDataWriter::getReservedSize());
  ChunkDataWriter w;
  w.layout(memory.data(), 64, memory.size());
  // Seven bits set, so that each of the seven components can be selected.
  w.setInt32(1, 0, Layout::ChunkComponentsVal.offset, 0x7F);
  // Listed by component number: the position in this array is both the entry and the ID written
  // below.
  const char* names[] = {"Intensity", "IntensityCombined", "Disparity", "Confidence", "Error", "RawCombined", "Calibration"};
  for (int c = 0; c < 7; ++c)
    w.setInt32(3, c, Layout::ChunkComponentIDVal.offset, c);
  GenApi::CChunkAdapterGEV adapter(device.nodes._Ptr());
  adapter.AttachBuffer(memory.data(), static_cast<int64_t>(memory.size()));
  for (const char* name : names) {
    ASSERT_EQ(device.write("ChunkComponentSelector", name), "") << name;
    // Each entry holds its own number, so a selector value leading to the wrong entry would read
    // back another name.
    EXPECT_EQ(device.read("ChunkComponentID"), name);
  }
}
