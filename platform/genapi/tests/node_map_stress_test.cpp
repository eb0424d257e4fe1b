// Several threads on one node map: reads, writes, selector changes, polling and invalidation.

#include <support/MemoryPort.h>
#include "ReferenceFiles.h"
#include "TestDocuments.h"

#include <GenApi/GenApi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace GenApi;

// Worker threads share one node map, and atomics count the results that no consistent map could
// give. The first test mixes writes, selector changes, polling and invalidation over a memory
// port. The second attaches chunk buffers through an adapter while readers poll one feature. Both
// join their threads before the final checks, so these run alone.
TEST(NodeMapStress, ConcurrentAccessIsSerialised) {
    std::string xml;
    QZ_READ_REFERENCE_FILE("thirdparty-fake-camera.xml", xml);
    CNodeMapFactory factory(ContentType_Xml, xml.data(), xml.size());
    CNodeMapRef map(factory.CreateNodeMap());
    qztest::MemoryPort port(0x1000);
    port.putBE(0x118, 1000, 4);
    port.putBE(0x11c, 1000, 4);
    port.putBE(0x128, 17301505, 4);
    port.putBE(0x104, 10, 4);
    ASSERT_TRUE(map._Connect(&port, "Device"));

    std::atomic<int> failures{0};
    auto worker = [&](int id) {
        try {
            CIntegerPtr width = map._GetNode("Width");
            CIntegerPtr payload = map._GetNode("PayloadSize");
            CEnumerationPtr selector = map._GetNode("TriggerSelector");
            CEnumerationPtr mode = map._GetNode("TriggerMode");
            for (int i = 0; i < 1500; ++i) {
                // In the same round each thread writes its own value: for i = 0 they write 1, 2, 3
                // and 4. The remainder keeps the value within 1 to 999, the range checked after
                // the join.
                const int64_t w = 1 + (i * 7 + id) % 999;
                width->SetValue(w);
                if (payload->GetValue() < 1) ++failures;
                selector->FromString(i % 2 ? "FrameStart" : "AcquisitionStart");
                // Another thread may have moved the selector since the line above, so the loop can
                // only require that some entry is current, not which one.
                mode->SetIntValue(i % 2);
                if (mode->GetCurrentEntry() == nullptr) ++failures;
                if (i % 100 == 0) map._Poll(10);
                if (i % 50 == 0) width->InvalidateNode();
            }
        } catch (const GenICam::GenericException& e) {
            ADD_FAILURE() << e.GetDescription();
            ++failures;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(worker, t);
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // The second argument ignores the cache, so the check sees what the port holds after the last
    // write.
    const int64_t width = CIntegerPtr(map._GetNode("Width"))->GetValue(false, true);
    EXPECT_GE(width, 1);
    EXPECT_LE(width, 999);
}

// Buffers attached in one thread while others read the chunk feature: a reader sees the value of
// one of the buffers or finds the feature not available, never other bytes.
TEST(NodeMapStress, ChunkBuffersAttachedWhileRead) {
    const std::string xml = qztest::document(
        "<IntReg Name=\"ChunkCounterValue\"><Address>0</Address><Length>4</Length><AccessMode>RO</AccessMode>"
        "<pPort>CounterPort</pPort><Endianess>BigEndian</Endianess></IntReg>"
        "<Port Name=\"CounterPort\"><ChunkID>A5A5A5A5</ChunkID></Port>");
    CNodeMapRef map = qztest::load(xml);
    CChunkAdapterGEV adapter(map._Ptr());
    // Two buffers of one chunk each: the counter value, then the trailer (ID, length 4).
    std::vector<std::vector<uint8_t>> buffers = {{0, 0, 0, 11, 0xA5, 0xA5, 0xA5, 0xA5, 0, 0, 0, 4},
                                                 {0, 0, 0, 22, 0xA5, 0xA5, 0xA5, 0xA5, 0, 0, 0, 4}};
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t) {
        readers.emplace_back([&] {
            CIntegerPtr counter = map._GetNode("ChunkCounterValue");
            while (!done) {
                try {
                    // An AccessException is expected while no buffer is attached, and the loop
                    // goes on. Any other exception would leave the thread function and end the
                    // whole program.
                    const int64_t v = counter->GetValue();
                    if (v != 11 && v != 22) ++bad;
                } catch (const GenICam::AccessException&) {
                }
            }
        });
    }
    for (int i = 0; i < 3000; ++i) {
        adapter.AttachBuffer(buffers[i % 2].data(), 12);
        if (i % 100 == 0) adapter.DetachBuffer();
    }
    // Must come before the joins, or the readers would never leave their loops.
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
}

} // namespace
