#pragma once
// GenICam file access: reads and writes a file that a device keeps in its own memory through the
// features FileSelector, FileOperationSelector, FileOpenMode, FileAccessOffset, FileAccessLength,
// FileAccessBuffer, FileOperationExecute, FileOperationStatus and FileOperationResult.

#include <GenApi/INodeMap.h>

#include <cstdint>
#include <ios>
#include <memory>

namespace GenApi {

class FileProtocolAdapter {
public:
    FileProtocolAdapter();
    ~FileProtocolAdapter();
    FileProtocolAdapter(const FileProtocolAdapter&) = delete;
    FileProtocolAdapter& operator=(const FileProtocolAdapter&) = delete;

    /// Takes the file access features of the node map; false (and nothing to work with) when the
    /// node map lacks one of them.
    bool attach(INodeMap* nodeMap);

    /// Opens the file (an entry of FileSelector) for reading (in), writing (out) or both. False when
    /// the adapter is not attached, the file or the open mode is unknown to the device or not
    /// available, or the device reports a failure.
    bool openFile(const char* fileName, std::ios_base::openmode mode);
    /// Closes the file; false when the device reports a failure.
    bool closeFile(const char* fileName);

    /// Writes length bytes at the file offset, in blocks of the access buffer's size. Returns the
    /// number of bytes the device took, which is smaller when it refused a block.
    std::streamsize write(const char* buffer, int64_t offset, int64_t length, const char* fileName);
    /// Reads up to length bytes from the file offset into the buffer, in blocks of the access
    /// buffer's size. Returns the number of bytes read (0 when the device delivered nothing).
    std::streamsize read(char* buffer, int64_t offset, std::streamsize length, const char* fileName);

    /// The size of the device's access buffer in bytes (0 when not attached).
    int64_t getBufSize(const char* fileName, std::ios_base::openmode mode);
    /// Deletes the file; false when the device reports a failure.
    bool deleteFile(const char* fileName);

private:
    struct Nodes;
    std::unique_ptr<Nodes> nodes_;
};

} // namespace GenApi
