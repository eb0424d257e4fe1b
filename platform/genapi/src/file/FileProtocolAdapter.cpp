#include <GenApi/FileProtocolAdapter.h>

#include <GenApi/Pointer.h>
#include <GenICam/GCException.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace GenApi {

namespace {

// A device acknowledges a file operation when it has carried it out; one that still reports the
// command as running after this long is given up on.
constexpr auto kOperationTimeout = std::chrono::seconds(10);

} // namespace

struct FileProtocolAdapter::Nodes {
    CEnumerationPtr selector;
    CEnumerationPtr operation;
    CEnumerationPtr openMode;
    CIntegerPtr offset;
    CIntegerPtr length;
    CRegisterPtr buffer;
    CCommandPtr execute;
    CEnumerationPtr status;
    CIntegerPtr result;

    /// Sets an enumeration to the named entry; false when it has no such entry or the entry is
    /// not available.
    static bool choose(const CEnumerationPtr& e, const char* entry) {
        IEnumEntry* found = e->GetEntryByName(entry);
        if (!found || !IsAvailable(found)) return false;
        e->SetIntValue(found->GetValue());
        return true;
    }

    /// Selects the file and the operation; false when either is unknown to the device.
    bool prepare(const char* fileName, const char* op) {
        return fileName && choose(selector, fileName) && choose(operation, op);
    }

    /// Executes the selected operation and waits for its end; true when the device reports success.
    bool run() {
        execute->Execute();
        const auto deadline = std::chrono::steady_clock::now() + kOperationTimeout;
        while (!execute->IsDone()) {
            if (std::chrono::steady_clock::now() > deadline)
                throw GenICam::TimeoutException("File operation did not complete within " +
                                                std::to_string(kOperationTimeout.count()) + " s");
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        IEnumEntry* entry = status->GetCurrentEntry(false, true);
        return entry && entry->GetSymbolic() == "Success";
    }

    /// The bytes of one block: the access buffer's length, bounded by the largest access length.
    int64_t block() {
        int64_t n = buffer->GetLength();
        if (IsReadable(length)) n = std::min(n, length->GetMax());
        return n;
    }

    /// Bytes the last operation moved, bounded by what was asked for.
    int64_t moved(int64_t asked) {
        const int64_t n = result->GetValue(false, true);
        return n < 0 ? 0 : std::min(n, asked);
    }
};

FileProtocolAdapter::FileProtocolAdapter() = default;
FileProtocolAdapter::~FileProtocolAdapter() = default;

bool FileProtocolAdapter::attach(INodeMap* nodeMap) {
    nodes_.reset();
    if (!nodeMap) return false;
    auto nodes = std::make_unique<Nodes>();
    nodes->selector = nodeMap->GetNode("FileSelector");
    nodes->operation = nodeMap->GetNode("FileOperationSelector");
    nodes->openMode = nodeMap->GetNode("FileOpenMode");
    nodes->offset = nodeMap->GetNode("FileAccessOffset");
    nodes->length = nodeMap->GetNode("FileAccessLength");
    nodes->buffer = nodeMap->GetNode("FileAccessBuffer");
    nodes->execute = nodeMap->GetNode("FileOperationExecute");
    nodes->status = nodeMap->GetNode("FileOperationStatus");
    nodes->result = nodeMap->GetNode("FileOperationResult");
    if (!nodes->selector || !nodes->operation || !nodes->openMode || !nodes->offset || !nodes->length ||
        !nodes->buffer || !nodes->execute || !nodes->status || !nodes->result)
        return false;
    nodes_ = std::move(nodes);
    return true;
}

bool FileProtocolAdapter::openFile(const char* fileName, std::ios_base::openmode mode) {
    if (!nodes_ || !nodes_->prepare(fileName, "Open")) return false;
    const bool in = (mode & std::ios_base::in) != 0;
    const bool out = (mode & (std::ios_base::out | std::ios_base::app | std::ios_base::trunc)) != 0;
    const char* openMode = in && out ? "ReadWrite" : out ? "Write" : "Read";
    if (!Nodes::choose(nodes_->openMode, openMode)) return false;
    return nodes_->run();
}

bool FileProtocolAdapter::closeFile(const char* fileName) {
    return nodes_ && nodes_->prepare(fileName, "Close") && nodes_->run();
}

bool FileProtocolAdapter::deleteFile(const char* fileName) {
    return nodes_ && nodes_->prepare(fileName, "Delete") && nodes_->run();
}

int64_t FileProtocolAdapter::getBufSize(const char* /*fileName*/, std::ios_base::openmode /*mode*/) {
    return nodes_ ? nodes_->block() : 0;
}

std::streamsize FileProtocolAdapter::write(const char* buffer, int64_t offset, int64_t length, const char* fileName) {
    if (!nodes_ || !buffer || length <= 0 || offset < 0 || !nodes_->prepare(fileName, "Write")) return 0;
    const int64_t block = nodes_->block();
    if (block <= 0) return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(nodes_->buffer->GetLength()), 0);
    int64_t done = 0;
    while (done < length) {
        const int64_t n = std::min(block, length - done);
        std::fill(bytes.begin(), bytes.end(), uint8_t(0));
        std::memcpy(bytes.data(), buffer + done, static_cast<size_t>(n));
        nodes_->buffer->Set(bytes.data(), static_cast<int64_t>(bytes.size()));
        nodes_->offset->SetValue(offset + done);
        nodes_->length->SetValue(n);
        if (!nodes_->run()) break;
        const int64_t taken = nodes_->moved(n);
        done += taken;
        if (taken < n) break;
    }
    return static_cast<std::streamsize>(done);
}

std::streamsize FileProtocolAdapter::read(char* buffer, int64_t offset, std::streamsize length, const char* fileName) {
    if (!nodes_ || !buffer || length <= 0 || offset < 0 || !nodes_->prepare(fileName, "Read")) return 0;
    const int64_t block = nodes_->block();
    if (block <= 0) return 0;
    int64_t done = 0;
    while (done < length) {
        const int64_t n = std::min<int64_t>(block, length - done);
        nodes_->offset->SetValue(offset + done);
        nodes_->length->SetValue(n);
        if (!nodes_->run()) break;
        const int64_t got = nodes_->moved(n);
        if (got > 0) nodes_->buffer->Get(reinterpret_cast<uint8_t*>(buffer + done), got, false, true);
        done += got;
        if (got < n) break;
    }
    return static_cast<std::streamsize>(done);
}

} // namespace GenApi
