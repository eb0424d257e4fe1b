// Chunk data of grabbed buffers through the chunk adapters, and naming the
// image components of multi-part buffers.
#include <support/simcam_stream_fixture.h>

#include <GenApi/ChunkAdapter.h>

namespace qzgtest {
namespace {

using Chunks = StreamTest;

// Chunk mode is already on in this camera's start values. Timestamps run 777, 782, 787 and so on,
// and every third frame arrives incomplete, so frames 1, 2 and 4 carry usable chunks and frame 3
// does not. The expected numbers below depend on these lines.
const char* const kChunkCamera = "features = standard chunks\nvalue.ChunkModeActive = 1\nvalue.Width = 32\n"
                                 "value.Height = 4\ntimestampStart = 777\ntimestampStep = 5\n"
                                 "value.ExposureTime = 1234.5\nincompleteEvery = 3\nframeInterval = 1\n";

TEST_F(Chunks, ValuesOfEveryLayout)
{
  // GigE Vision and USB3 Vision trailers, and a chunk list from the producer for any other type.
  for (const char* type : {"GEV", "U3V", "gev"}) {
    // The lower-case gev is the other type of this loop: it matches neither trailer format by
    // exact spelling, so its chunks come through the producer's list. All three must give the same
    // values.
    openStream(kChunkCamera, std::string("tltype = ") + type + "\n");
    // Attached before the first grab, so that frame 1 already fills the chunk nodes.
    stream->attachChunkNodeMap(true);
    stream->startStreaming();
    // Fetched once per type: the same node map shows the values of whichever buffer was grabbed
    // last.
    qzg::NodeMapPtr nm = dev->getRemoteNodeMap();
    const qzg::Buffer* b = stream->grab(2000);
    ASSERT_NE(b, nullptr) << type;
    EXPECT_TRUE(b->getContainsChunkdata()) << type;
    EXPECT_EQ(qzg::getInteger(nm, "ChunkTimestamp", nullptr, nullptr, true), 777) << type;
    EXPECT_EQ(qzg::getInteger(nm, "ChunkWidth", nullptr, nullptr, true), 32) << type;
    EXPECT_DOUBLE_EQ(qzg::getFloat(nm, "ChunkExposureTime", nullptr, nullptr, true), 1234.5) << type;
    EXPECT_EQ(b->getTimestamp(), 777u) << type;
    EXPECT_EQ(b->getWidth(0), 32u) << type;
    EXPECT_EQ(b->getHeight(0), 4u) << type;
    EXPECT_EQ(b->getPixelFormat(0), qzg::Mono8) << type;
    EXPECT_TRUE(b->getImagePresent(0)) << type;

    b = stream->grab(2000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(qzg::getInteger(nm, "ChunkFrameID", nullptr, nullptr, true), 2) << type;
    // The third frame arrives incomplete: its chunks are not attached.
    b = stream->grab(2000);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->getIsIncomplete());
    // Read without the exception flag, so a chunk value that is not available gives 0. A leftover
    // from the frame before would give 2.
    EXPECT_EQ(qzg::getInteger(nm, "ChunkFrameID"), 0) << type;
    b = stream->grab(2000);
    ASSERT_NE(b, nullptr);
    // An incomplete frame interrupts the chunk values for that frame only; frame 4 attaches again.
    EXPECT_EQ(qzg::getInteger(nm, "ChunkFrameID", nullptr, nullptr, true), 4) << type;

    // Detached: the chunk values are gone, the buffer answers itself.
    stream->attachChunkNodeMap(false);
    EXPECT_EQ(qzg::getInteger(nm, "ChunkFrameID"), 0) << type;
    // Released from the stream up to the systems, so that the next type opens with its own
    // configuration.
    stream.reset();
    dev.reset();
    qzg::System::clearSystems();
  }
}

TEST_F(Chunks, AdapterOnlyInChunkMode)
{
  // This camera is configured without chunk features, so there is no chunk mode to turn on and no
  // adapter.
  openStream("");
  EXPECT_EQ(qzg::getChunkAdapter(dev->getRemoteNodeMap(), "GEV"), nullptr);
  stream.reset();
  dev.reset();
  qzg::System::clearSystems();

  openStream("features = standard chunks\n");
  qzg::NodeMapPtr nm = dev->getRemoteNodeMap();
  EXPECT_FALSE(qzg::getBoolean(nm, "ChunkModeActive"));
  // Asking for the adapter has a side effect: it switches chunk mode on, as the uncached read on
  // the next line confirms.
  EXPECT_NE(qzg::getChunkAdapter(nm, "U3V"), nullptr);
  EXPECT_TRUE(qzg::getBoolean(nm, "ChunkModeActive", true, true));
}

TEST_F(Chunks, ComponentNamesFromPixelFormats)
{
  // The two large Mono8 parts differ only in height, 1920 against 960 lines, and just the taller
  // one is named IntensityCombined.
  openStream("payload = multipart\nparts = Mono8:1280x1920 Mono8:1280x960 Confidence8 Coord3D_C16 Error8 RGB8\n"
             "value.Width = 16\nvalue.Height = 8\n");
  stream->startStreaming();
  const qzg::Buffer* b = stream->grab(2000);
  ASSERT_NE(b, nullptr);
  qzg::NodeMapPtr nm = dev->getRemoteNodeMap();
  const char* expected[] = {"IntensityCombined", "Intensity", "Confidence", "Disparity", "Error", ""};
  for (uint32_t part = 0; part < 6; ++part)
    EXPECT_EQ(qzg::getComponentName(nm, b, part), expected[part]) << part;
  // One past the last part gives an empty name, not an exception.
  EXPECT_EQ(qzg::getComponentName(nm, b, 6), "");
}

TEST_F(Chunks, ComponentNamesFromTheCamera)
{
  // The values 2|0|1 belong to the entries in order: Intensity is part 2, Disparity part 0 and
  // Confidence part 1. The camera's answer outranks the pixel format, so the Coord3D_C16 part 1 is
  // called Confidence. Part 2 gets its name although the buffer has only two parts.
  openStream("payload = multipart\nparts = Mono8 Coord3D_C16\nvalue.Width = 16\nvalue.Height = 8\n"
             "feature = ChunkComponentSelector enum RW entries=Intensity,Disparity,Confidence\n"
             "feature = ChunkPartIndex integer RO selector=ChunkComponentSelector value=2|0|1\n");
  stream->startStreaming();
  const qzg::Buffer* b = stream->grab(2000);
  ASSERT_NE(b, nullptr);
  qzg::NodeMapPtr nm = dev->getRemoteNodeMap();
  EXPECT_EQ(qzg::getComponentName(nm, b, 0), "Disparity");
  EXPECT_EQ(qzg::getComponentName(nm, b, 1), "Confidence");
  EXPECT_EQ(qzg::getComponentName(nm, b, 2), "Intensity");
  // No component has part 3, and the buffer has no such part to name.
  EXPECT_EQ(qzg::getComponentName(nm, b, 3), "");
}

} // namespace
} // namespace qzgtest
