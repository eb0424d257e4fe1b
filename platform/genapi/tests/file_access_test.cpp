// GenICam file access: the protocol adapter and the output stream over a test device that keeps
// its files in memory.

#include "FileDevice.h"

#include <GenApi/GenApi.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GenApi;
using qztest::FileDevice;

// The tests call build first, which creates the device with the wanted buffer size and connects a
// node map with the matching file features to it.
class FileAccessTest : public ::testing::Test {
protected:
    void build(size_t bufferSize, const std::string& extra = "") {
        device = std::make_unique<FileDevice>(bufferSize);
        map = qztest::load(qztest::document(FileDevice::features(bufferSize) + extra));
        ASSERT_TRUE(map._Connect(device.get(), "Device"));
    }
    // Test data in which a block at the wrong place is noticed: the byte values repeat only after
    // 256 bytes, so data shifted by 16, 32 or 64 bytes differs everywhere.
    static std::string pattern(size_t n) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 1);
        return s;
    }
    // Index 0 is the file "UserFile" and index 1 is "UserData".
    std::string content(int file) const { return std::string(device->files[file].begin(), device->files[file].end()); }

    // Members are destroyed in reverse order, so the map goes before the device it is connected
    // to. Keep this order.
    std::unique_ptr<FileDevice> device;
    CNodeMapRef map;
};

TEST_F(FileAccessTest, WritesAndReadsInBlocksOfTheAccessBuffer) {
    build(64);
    FileProtocolAdapter adapter;
    ASSERT_TRUE(adapter.attach(map._Ptr()));
    EXPECT_EQ(adapter.getBufSize("UserFile", std::ios_base::out), 64);
    const std::string data = pattern(150);
    ASSERT_TRUE(adapter.openFile("UserFile", std::ios_base::out));
    EXPECT_EQ(adapter.write(data.data(), 0, static_cast<int64_t>(data.size()), "UserFile"), 150);
    EXPECT_EQ(device->writeOperations, 3) << "blocks of 64, 64 and 22 bytes";
    EXPECT_EQ(adapter.write(data.data(), 150, 0, "UserFile"), 0);
    EXPECT_TRUE(adapter.closeFile("UserFile"));
    EXPECT_EQ(content(0), data);
    EXPECT_EQ(CIntegerPtr(map._GetNode("FileSize"))->GetValue(), 150);

    ASSERT_TRUE(adapter.openFile("UserFile", std::ios_base::in));
    // The buffer is larger than the file and filled with a marker, so that a write past the 150
    // bytes read would show.
    std::string back(200, 'x');
    EXPECT_EQ(adapter.read(&back[0], 0, 200, "UserFile"), 150) << "the read ends at the end of the file";
    EXPECT_EQ(back.substr(0, 150), data);
    EXPECT_EQ(back.substr(150), std::string(50, 'x')) << "nothing beyond the bytes read is touched";
    std::string part(40, '\0');
    EXPECT_EQ(adapter.read(&part[0], 100, 40, "UserFile"), 40);
    EXPECT_EQ(part, data.substr(100, 40));
    // A read that starts exactly at the end of the file gives 0 bytes and no error.
    EXPECT_EQ(adapter.read(&part[0], 150, 40, "UserFile"), 0);
    EXPECT_TRUE(adapter.closeFile("UserFile"));
    EXPECT_FALSE(adapter.closeFile("UserFile")) << "the device refuses to close a closed file";

    EXPECT_TRUE(adapter.deleteFile("UserFile"));
    // The file is gone after the first call, and the adapter passes on the refusal of the second.
    EXPECT_FALSE(adapter.deleteFile("UserFile"));
}

TEST_F(FileAccessTest, WhatCannotBeOpenedOrWrittenIsReported) {
    build(32);
    FileProtocolAdapter adapter;
    ASSERT_TRUE(adapter.attach(map._Ptr()));
    EXPECT_FALSE(adapter.openFile("NoSuchFile", std::ios_base::in));
    EXPECT_FALSE(adapter.openFile(nullptr, std::ios_base::in));
    EXPECT_EQ(device->operations, 0) << "an unknown file is refused before anything is executed";
    ASSERT_TRUE(adapter.openFile("UserData", std::ios_base::out));
    EXPECT_FALSE(adapter.openFile("UserData", std::ios_base::out)) << "the device reports the failure";
    // Two blocks of 32 bytes are taken and the third is refused, so write returns the 64 bytes
    // that arrived instead of the 100 requested.
    device->acceptedWrites = 2;
    const std::string data = pattern(100);
    EXPECT_EQ(adapter.write(data.data(), 0, 100, "UserData"), 64) << "the device refused the third block";
    EXPECT_EQ(content(1), data.substr(0, 64));
    char byte = 0;
    EXPECT_EQ(adapter.read(&byte, 0, 1, "UserData"), 0) << "a file open for writing is not read";
    EXPECT_TRUE(adapter.closeFile("UserData"));

    // FileSize alone is not enough for file access, so attach fails. The adapter must then answer
    // every call with false or 0 and not touch a node map it does not have.
    CNodeMapRef bare = qztest::load(qztest::document(qztest::intReg("FileSize", 0x10)));
    FileProtocolAdapter none;
    EXPECT_FALSE(none.attach(bare._Ptr()));
    EXPECT_FALSE(none.attach(nullptr));
    EXPECT_FALSE(none.openFile("UserFile", std::ios_base::in));
    EXPECT_EQ(none.getBufSize("UserFile", std::ios_base::in), 0);
    EXPECT_EQ(none.read(&byte, 0, 1, "UserFile"), 0);
}

TEST_F(FileAccessTest, OutputStreamWritesLineByLine) {
    build(16);
    {
        ODevFileStreamBase<char, std::char_traits<char>> out;
        out.open(map._Ptr(), "UserFile");
        ASSERT_TRUE(out.is_open());
        // The line has 20 characters with its end and the buffer takes 16, so the flush must also
        // send the incomplete second block.
        out << "camera.0.width=1280" << std::endl;
        EXPECT_EQ(content(0), "camera.0.width=1280\n") << "a flush hands the line to the device";
        // Nothing is flushed explicitly here; close has to hand over what is still buffered.
        out << "camera.0.height=960\n" << std::string(40, 'z') << "\n";
        out.close();
        EXPECT_TRUE(out.good());
        EXPECT_FALSE(out.is_open());
    }
    EXPECT_EQ(content(0), "camera.0.width=1280\ncamera.0.height=960\n" + std::string(40, 'z') + "\n");

    // Longer old content makes truncation visible: without it, "short" would be followed by 95
    // bytes of 'o'.
    device->files[0] = std::vector<uint8_t>(100, 'o');
    {
        ODevFileStream out(map._Ptr(), "UserFile");
        out << "short";
    }
    EXPECT_EQ(content(0), "short") << "opening for writing truncates; destruction flushes and closes";
    EXPECT_TRUE(device->openModes.empty());
}

TEST_F(FileAccessTest, OutputStreamFailsQuietly) {
    build(16);
    ODevFileStream unknown(map._Ptr(), "NoSuchFile");
    // A failed open shows in the stream state only. Later output is dropped without an exception,
    // and no operation reaches the device.
    EXPECT_TRUE(unknown.fail());
    unknown << "lost" << std::endl;
    EXPECT_EQ(device->operations, 0);

    CNodeMapRef bare = qztest::load(qztest::document(qztest::intReg("Other", 0x10)));
    ODevFileStream noAccess(bare._Ptr(), "UserFile");
    EXPECT_TRUE(noAccess.fail());
    noAccess << "lost";

    // The 40 characters need blocks of 16, 16 and 8 bytes. Only the first is accepted, so the file
    // ends up with 16 characters.
    device->acceptedWrites = 1;
    ODevFileStream refused(map._Ptr(), "UserData");
    ASSERT_TRUE(refused.good());
    refused << std::string(40, 'r') << std::flush;
    EXPECT_TRUE(refused.bad()) << "a device that takes fewer bytes breaks the stream";
    EXPECT_EQ(content(1), std::string(16, 'r'));
    // A stream in the bad state must still close its file, or the device would keep it open.
    refused.close();
    EXPECT_TRUE(device->openModes.empty()) << "the file is closed all the same";
}

TEST_F(FileAccessTest, PortErrorsPassThrough) {
    build(32);
    FileProtocolAdapter adapter;
    ASSERT_TRUE(adapter.attach(map._Ptr()));
    ASSERT_TRUE(adapter.openFile("UserFile", std::ios_base::out));
    // The port is shut off after the file is open, so the error strikes in the write itself. It
    // arrives as an exception, unlike a refusal by the device, which gives a short count.
    device->mode = NA;
    const std::string data = pattern(10);
    EXPECT_THROW(adapter.write(data.data(), 0, 10, "UserFile"), GenICam::AccessException);
}

} // namespace
