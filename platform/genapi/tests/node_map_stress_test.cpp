// Several threads on one node map: reads, writes, selector changes, polling and invalidation.

#include "MemoryPort.h"

#include <GenApi/GenApi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using namespace GenApi;

TEST(NodeMapStress, ConcurrentAccessIsSerialised) {
    std::ifstream in(std::string(QZ_SHARED_DIR) + "/genicam/thirdparty-fake-camera.xml", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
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
                const int64_t w = 1 + (i * 7 + id) % 999;
                width->SetValue(w);
                if (payload->GetValue() < 1) ++failures;
                selector->FromString(i % 2 ? "FrameStart" : "AcquisitionStart");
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
    const int64_t width = CIntegerPtr(map._GetNode("Width"))->GetValue(false, true);
    EXPECT_GE(width, 1);
    EXPECT_LE(width, 999);
}

} // namespace
