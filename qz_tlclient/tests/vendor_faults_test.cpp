// A vendor's producer that misbehaves, played by the forwarding producer over
// the simulated camera producer: devices and streams that vanish from the
// listings while the last reference to them goes, chunk records and filled
// sizes that lie outside the buffer.
#include "forwarder_fixture.h"

namespace qzgtest {
namespace {

using VendorFaults = ForwardedTest;

TEST_F(VendorFaults, DeviceReleasedWhileAListingHidesItClosesAtTheEnd)
{
  std::shared_ptr<qzg::Interface> itf = twoCameras();
  std::shared_ptr<qzg::Device> d = itf->getDevices().at(1);
  ASSERT_EQ(d->getID(), "cam1");
  d->open(qzg::Device::CONTROL);
  resetCounts(path);

  // The last reference goes while the listing runs, which no longer shows the device.
  hide("cam1");
  dropDuring("IFUpdateDeviceList", d);
  const std::vector<std::shared_ptr<qzg::Device>> listed = returning([&] { return itf->getDevices(); });
  EXPECT_EQ(d, nullptr);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]->getID(), "cam0");
  EXPECT_EQ(count(path, "DevClose"), 1);
  // The interface stays open for the listing's own opening.
  EXPECT_NE(itf->getHandle(), nullptr);
}

TEST_F(VendorFaults, StreamReleasedWhileAListingHidesItStopsAtTheEnd)
{
  openStream("");
  stream->startStreaming(-1, 2);
  ASSERT_NE(stream->grab(2000), nullptr);
  const std::string id = stream->getID();
  resetCounts(path);

  hide(id.c_str());
  dropDuring("DevGetNumDataStreams", stream);
  const std::vector<std::shared_ptr<qzg::Stream>> listed = returning([&] { return dev->getStreams(); });
  EXPECT_EQ(stream, nullptr);
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(count(path, "DSStopAcquisition"), 1);
  EXPECT_EQ(count(path, "DSClose"), 1);
  EXPECT_EQ(remoteInteger("TLParamsLocked"), 0);
}

const char* const kChunkCamera = "features = standard chunks\nvalue.ChunkModeActive = 1\nvalue.Width = 32\n"
                                 "value.Height = 4\ntimestampStart = 777\nframeInterval = 1\n";

TEST_F(VendorFaults, ChunkRecordsOutsideTheBufferAreNotRead)
{
  struct Case
  {
    const char* key;
    int64_t value;
  } cases[] = {
    {"chunkOffset", int64_t{1} << 40},  // far behind the buffer
    {"chunkOffset", -(int64_t{1} << 40)}, // before it
    {"chunkLength", int64_t{1} << 40},  // longer than the buffer
    {"chunkLength", -16},               // offset + length wraps around
    {"chunkOffset", 1000000},           // a little behind the buffer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    // A transport layer without a layout of its own: the producer lists the chunks.
    openStream(kChunkCamera, "tltype = gev\n");
    reset(); // each case with its own fault only
    set(c.key, c.value);
    stream->attachChunkNodeMap(true);
    stream->startStreaming();
    const qzg::Buffer* b = stream->grab(2000);
    ASSERT_NE(b, nullptr);
    qzg::NodeMapPtr nm = dev->getRemoteNodeMap();
    EXPECT_EQ(qzg::getInteger(nm, "ChunkTimestamp"), 0);
    EXPECT_EQ(qzg::getInteger(nm, "ChunkWidth"), 0);
    // The buffer answers itself.
    EXPECT_EQ(b->getTimestamp(), 777u);
    EXPECT_EQ(b->getWidth(0), 32u);
    stream.reset();
    dev.reset();
    qzg::System::clearSystems();
  }
}

TEST_F(VendorFaults, FilledSizeBeyondTheBufferIsBoundedByIt)
{
  // The trailers of these layouts are read from the end of the filled data.
  for (const char* type : {"GEV", "U3V"}) {
    SCOPED_TRACE(type);
    openStream(kChunkCamera, std::string("tltype = ") + type + "\n");
    set("filledExtra", int64_t{1} << 40);
    stream->attachChunkNodeMap(true);
    stream->startStreaming();
    const qzg::Buffer* b = stream->grab(2000);
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->getSizeFilled(), b->getBufferSize());
    qzg::NodeMapPtr nm = dev->getRemoteNodeMap();
    EXPECT_EQ(qzg::getInteger(nm, "ChunkTimestamp", nullptr, nullptr, true), 777);
    EXPECT_EQ(qzg::getInteger(nm, "ChunkWidth", nullptr, nullptr, true), 32);
    stream.reset();
    dev.reset();
    qzg::System::clearSystems();
  }
}

} // namespace
} // namespace qzgtest
