// Chunk adapters: buffers in the GigE Vision and USB3 Vision trailer layouts and chunk records
// attached to a node map whose chunk features read from them.

#include "TestDocuments.h"

#include <GenApi/GenApi.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace GenApi;

// Two chunk ports: frame information (ID 0x4711, width and a 64-bit timestamp) and a counter
// (ID 0xA5A5A5A5); a third port whose chunk the buffers lack (ID 0x99).
std::string chunkDocument(const char* endianess) {
    // A read-only register on the given port; its address counts from the start of that port's
    // chunk.
    auto reg = [&](const char* name, unsigned address, unsigned length, const char* port) {
        return "<IntReg Name=\"" + std::string(name) + "\"><Address>" + std::to_string(address) + "</Address><Length>" +
               std::to_string(length) + "</Length><AccessMode>RO</AccessMode><pPort>" + port + "</pPort><Endianess>" +
               endianess + "</Endianess></IntReg>";
    };
    return qztest::document(
        "<Boolean Name=\"ChunkModeActive\"><Value>1</Value></Boolean>" + reg("ChunkWidth", 0, 4, "FramePort") +
        reg("ChunkTimestamp", 4, 8, "FramePort") + reg("ChunkCounterValue", 0, 4, "CounterPort") +
        reg("ChunkMissing", 0, 4, "MissingPort") + reg("ChunkBeyond", 8, 8, "CounterPort") +
        "<Port Name=\"FramePort\"><ChunkID>4711</ChunkID></Port>"
        "<Port Name=\"CounterPort\"><ChunkID>0xA5A5A5A5</ChunkID></Port>"
        "<Port Name=\"MissingPort\"><ChunkID>99</ChunkID></Port>");
}

/// Builds chunk data in the trailer layout: the values put since the last chunk end become the
/// data of the next chunk, followed by its ID and data length.
class ChunkWriter {
public:
    // The byte order applies to data and trailers alike, as both go through put().
    explicit ChunkWriter(bool bigEndian) : big_(bigEndian) {}
    ChunkWriter& put(uint64_t v, size_t n) {
        // Writes the low n bytes of v: put(0x1234, 2) appends 12 34 in big-endian order and 34 12
        // in little-endian order.
        for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * (big_ ? n - 1 - i : i))));
        return *this;
    }
    ChunkWriter& end(uint32_t id) {
        // Taken before the ID is appended, so the length covers the data alone and not the 8
        // trailer bytes.
        const uint64_t length = bytes.size() - chunkStart_;
        put(id, 4).put(length, 4);
        // The next chunk's data begins right behind this trailer.
        chunkStart_ = bytes.size();
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    bool big_;
    size_t chunkStart_ = 0;
};

int64_t value(CNodeMapRef& map, const char* name) { return CIntegerPtr(map._GetNode(name))->GetValue(); }

TEST(ChunkAdapter, TrailerLayoutsOfBothByteOrders) {
    for (bool big : {true, false}) {
        SCOPED_TRACE(big ? "GEV" : "U3V");
        // The registers must use the byte order of the layout under test, because the chunk data
        // is written in it too.
        CNodeMapRef map = qztest::load(chunkDocument(big ? "BigEndian" : "LittleEndian"));
        std::unique_ptr<CChunkAdapter> adapter;
        if (big) adapter.reset(new CChunkAdapterGEV(map._Ptr()));
        else adapter.reset(new CChunkAdapterU3V(map._Ptr(), -1));
        EXPECT_FALSE(IsAvailable(map._GetNode("ChunkWidth"))) << "nothing attached yet";

        ChunkWriter w(big);
        // 20 data bytes under an ID that differs from the counter port's only in its last digit,
        // so a loose comparison of IDs would show up.
        w.put(0, 8).put(0, 8).put(0, 4).end(0xA5A5A5A4u);            // image data: no port takes it
        // Width at offset 0 and timestamp at offset 4, as the two registers on FramePort expect.
        w.put(1280, 4).put(0x0102030405060708ull, 8).end(0x4711);  // frame information
        w.put(42, 4).end(0xA5A5A5A5u);                             // counter
        AttachStatistics_t stats;
        adapter->AttachBuffer(w.bytes.data(), static_cast<int64_t>(w.bytes.size()), &stats);
        // The "Device" port that document() adds has no ChunkID and is not counted.
        EXPECT_EQ(stats.NumChunkPorts, 3);
        EXPECT_EQ(stats.NumChunks, 3);
        // The image chunk is counted in NumChunks but finds no port, which leaves the frame
        // information and the counter.
        EXPECT_EQ(stats.NumAttachedChunks, 2);
        EXPECT_EQ(value(map, "ChunkWidth"), 1280);
        EXPECT_EQ(value(map, "ChunkTimestamp"), 0x0102030405060708ll);
        EXPECT_EQ(value(map, "ChunkCounterValue"), 42);
        EXPECT_FALSE(IsAvailable(map._GetNode("ChunkMissing"))) << "the buffer has no chunk 0x99";
        // The port itself is attached, so this read fails on its range and not for lack of access.
        EXPECT_THROW(value(map, "ChunkBeyond"), GenICam::OutOfRangeException) << "bytes 8..16 of a 4-byte chunk";

        // The next buffer replaces the values, also those the node map had cached.
        ChunkWriter next(big);
        // Holds the counter alone, so the frame port must lose the chunk it had from the first
        // buffer.
        next.put(43, 4).end(0xA5A5A5A5u);
        adapter->AttachBuffer(next.bytes.data(), static_cast<int64_t>(next.bytes.size()));
        // 42 was read before, so a register cache that survived the attach would still return it.
        EXPECT_EQ(value(map, "ChunkCounterValue"), 43);
        EXPECT_FALSE(IsAvailable(map._GetNode("ChunkWidth")));

        adapter->DetachBuffer();
        EXPECT_FALSE(IsAvailable(map._GetNode("ChunkCounterValue")));
        // The pointer is valid and only the length is 0, which is accepted as a buffer without
        // chunks.
        adapter->AttachBuffer(next.bytes.data(), 0);
        EXPECT_FALSE(IsAvailable(map._GetNode("ChunkCounterValue"))) << "an empty buffer has no chunks";
    }
}

TEST(ChunkAdapter, BrokenLayoutsAreRefusedByName) {
    CNodeMapRef map = qztest::load(chunkDocument("BigEndian"));
    CChunkAdapterGEV adapter(map._Ptr());
    ChunkWriter good(true);
    good.put(7, 4).end(0xA5A5A5A5u);
    // Attached first, so that the end of the test can tell whether refused buffers disturbed it.
    adapter.AttachBuffer(good.bytes.data(), static_cast<int64_t>(good.bytes.size()));
    ASSERT_EQ(value(map, "ChunkCounterValue"), 7);

    ChunkWriter tooLong(true);
    tooLong.put(7, 4).end(0xA5A5A5A5u);
    // The last byte is the lowest of the big-endian length. It turns 4 into 200, while only 4 data
    // bytes lie before the trailer.
    tooLong.bytes[tooLong.bytes.size() - 1] = 200; // a length reaching before the start
    std::vector<uint8_t> leading(3, 0);
    // 15 bytes in all: the chunk found from the end covers 12, which leaves 3 at the start.
    leading.insert(leading.end(), good.bytes.begin(), good.bytes.end()); // 3 bytes no chunk covers
    // Each case pairs a buffer with the part of the message that names its particular defect; 5
    // zero bytes are too few even for one 8-byte trailer.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"length beyond the start", tooLong.bytes, "claims 200 data bytes"},
        {"uncovered start", leading, "3 bytes at the start are no chunk"},
        {"no trailer", std::vector<uint8_t>(5, 0), "5 bytes at the start are no chunk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The table entries are const, so each buffer is copied to get a writable pointer.
        std::vector<uint8_t> bytes = c.bytes;
        try {
            adapter.AttachBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            // Reached only if no exception came; the loop still goes on to the other cases.
            ADD_FAILURE() << "accepted";
        } catch (const GenICam::RuntimeException& e) {
            EXPECT_NE(std::string(e.what()).find("Invalid GEV chunk data layout"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A null pointer with a length and a negative length are refused like a broken layout.
    EXPECT_THROW(adapter.AttachBuffer(nullptr, 16), GenICam::RuntimeException);
    EXPECT_THROW(adapter.AttachBuffer(good.bytes.data(), -1), GenICam::RuntimeException);
    EXPECT_TRUE(IsAvailable(map._GetNode("ChunkCounterValue"))) << "a refused buffer leaves the attached one";
}

TEST(ChunkAdapter, GenericAdapterTakesChunkRecords) {
    CNodeMapRef map = qztest::load(chunkDocument("LittleEndian"));
    CChunkAdapterGeneric adapter(map._Ptr());
    std::vector<uint8_t> buffer(64, 0);
    // Read in little-endian order, bytes 10 to 13 (34 12 00 00) give the width 0x1234.
    buffer[10] = 0x34;
    buffer[11] = 0x12;
    buffer[40] = 9;
    SingleChunkData_t records[2];
    records[0].ChunkID = 0x4711;
    records[0].ChunkOffset = 10;
    // 12 bytes cover the width (4) and the timestamp (8).
    records[0].ChunkLength = 12;
    records[1].ChunkID = 0xA5A5A5A5u;
    // The record's offset is added to the register's address 0, so the counter is read from byte
    // 40.
    records[1].ChunkOffset = 40;
    records[1].ChunkLength = 4;
    AttachStatistics_t stats;
    adapter.AttachBuffer(buffer.data(), records, 2, &stats);
    EXPECT_EQ(stats.NumAttachedChunks, 2);
    EXPECT_EQ(value(map, "ChunkWidth"), 0x1234);
    EXPECT_EQ(value(map, "ChunkCounterValue"), 9);

    // This overload passes no records. The call succeeds but drops the chunks attached before.
    adapter.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()), &stats);
    EXPECT_EQ(stats.NumChunks, 0) << "bytes alone tell no chunks";
    EXPECT_FALSE(IsAvailable(map._GetNode("ChunkWidth")));
    // A chunk may start at the buffer's first byte.
    buffer[0] = 0x78;
    buffer[1] = 0x56;
    // Offset 0 must count as a real position and not as a missing one; the width now comes from
    // bytes 78 56 00 00.
    records[0].ChunkOffset = 0;
    adapter.AttachBuffer(buffer.data(), records, 2, &stats);
    EXPECT_EQ(stats.NumAttachedChunks, 2);
    EXPECT_EQ(value(map, "ChunkWidth"), 0x5678);
    // A negative offset would point before the buffer.
    records[1].ChunkOffset = -4;
    EXPECT_THROW(adapter.AttachBuffer(buffer.data(), records, 2), GenICam::InvalidArgumentException);
    // Null records are refused when the count says there is one.
    EXPECT_THROW(adapter.AttachBuffer(buffer.data(), nullptr, 1), GenICam::InvalidArgumentException);
}

TEST(ChunkAdapter, AdapterAndNodeMapMayGoInEitherOrder) {
    ChunkWriter w(true);
    w.put(5, 4).end(0xA5A5A5A5u);
    {
        CNodeMapRef map = qztest::load(chunkDocument("BigEndian"));
        {
            // The inner scope destroys the adapter while the node map lives on.
            CChunkAdapterGEV adapter(map._Ptr());
            adapter.AttachBuffer(w.bytes.data(), static_cast<int64_t>(w.bytes.size()));
            EXPECT_EQ(value(map, "ChunkCounterValue"), 5);
        }
        // The port must be disconnected by now, or it would still lead to the destroyed adapter's
        // chunk.
        EXPECT_FALSE(IsAvailable(map._GetNode("ChunkCounterValue"))) << "a destroyed adapter leaves no port behind";
    }
    // Declared outside the block, so that it outlives the node map created inside.
    std::unique_ptr<CChunkAdapterU3V> adapter;
    {
        CNodeMapRef map = qztest::load(chunkDocument("BigEndian"));
        adapter.reset(new CChunkAdapterU3V(map._Ptr()));
    }
    // Passes if destroying the adapter does not touch the released node map; there is no value
    // left to compare.
    adapter.reset(); // the node map is gone: the adapter leaves it alone
}

} // namespace
