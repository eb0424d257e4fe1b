/*
 * Simulates a device's file access on top of a memory register space. A client sets the selector,
 * operation, offset and length registers, fills the buffer if needed, and writes 1 to the execute
 * register. Write() notices this, lets carryOut() work on the in-memory files, and leaves status,
 * result and size in registers to be read back. features() describes the same registers as nodes,
 * so its addresses and enumeration values must stay in step with carryOut().
 */
#pragma once
// Test device with GenICam file access: a register space whose file operation command carries out
// open, close, read, write and delete on files kept in memory, and the description document of its
// file access features.

#include <support/MemoryPort.h>
#include "TestDocuments.h"

#include <map>
#include <string>
#include <vector>

namespace qztest {

class FileDevice : public MemoryPort {
public:
    // Shared by features() and the device logic. The registers are 4 bytes wide and big-endian;
    // the buffer starts at 0x1000, clear of them.
    static constexpr size_t kSelector = 0x100, kOperation = 0x104, kOpenMode = 0x108, kOffset = 0x10c,
                            kLength = 0x110, kExecute = 0x114, kStatus = 0x118, kResult = 0x11c, kSize = 0x120,
                            kBuffer = 0x1000;

    /// Files "UserFile" (0) and "UserData" (1); the access buffer holds bufferSize bytes.
    explicit FileDevice(size_t bufferSize) : bufferSize(bufferSize) {}

    /// The document of the file access features (the access buffer of bufferSize bytes).
    static std::string features(size_t bufferSize) {
        // Builds an enumeration and the register behind it. An entry's value is its position in
        // the list, so reordering entries changes what carryOut() sees: "Delete", the fifth
        // operation, is 4.
        auto enumeration = [](const char* name, size_t address, std::vector<std::string> entries, const char* extra = "") {
            std::string e = "<Enumeration Name=\"" + std::string(name) + "\">" + extra;
            for (size_t i = 0; i < entries.size(); ++i)
                e += "<EnumEntry Name=\"" + entries[i] + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
            return e + "<pValue>" + name + "Reg</pValue></Enumeration>" +
                   intReg(std::string(name) + "Reg", static_cast<unsigned>(address), "<Cachable>NoCache</Cachable>");
        };
        // Registers that the device itself changes are marked NoCache, or the node map could go on
        // showing the value from before an operation.
        return enumeration("FileSelector", kSelector, {"UserFile", "UserData"}) +
               enumeration("FileOperationSelector", kOperation, {"Open", "Close", "Read", "Write", "Delete"}) +
               enumeration("FileOpenMode", kOpenMode, {"Read", "Write", "ReadWrite"}) +
               enumeration("FileOperationStatus", kStatus, {"Success", "Failure"}) +
               intReg("FileAccessOffset", kOffset) +
               intReg("FileAccessLength", kLength) +
               intReg("FileOperationResult", kResult, "<Cachable>NoCache</Cachable>", "RO") +
               intReg("FileSize", kSize, "<Cachable>NoCache</Cachable>", "RO") +
               "<Command Name=\"FileOperationExecute\"><pValue>FileOperationExecuteReg</pValue>"
               "<CommandValue>1</CommandValue></Command>" +
               intReg("FileOperationExecuteReg", kExecute, "<Cachable>NoCache</Cachable>") +
               "<Register Name=\"FileAccessBuffer\"><Address>" + std::to_string(kBuffer) + "</Address><Length>" +
               std::to_string(bufferSize) + "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
               "<Cachable>NoCache</Cachable></Register>";
    }

    void Write(const void* buffer, int64_t address, int64_t length) override {
        // The bytes are stored first, since the checks below read the new values back from the
        // registers.
        MemoryPort::Write(buffer, address, length);
        // Selecting a file refreshes its size; one that does not exist shows 0.
        if (address == static_cast<int64_t>(kSelector)) {
            auto it = files.find(file());
            putBE(kSize, it == files.end() ? 0 : it->second.size(), 4);
        }
        // Matches the CommandValue in features(); other values are stored without starting
        // anything.
        if (address == static_cast<int64_t>(kExecute) && getBE(kExecute, 4) == 1) {
            ++operations;
            const bool ok = carryOut();
            // 0 and 1 are the positions of "Success" and "Failure" in FileOperationStatus.
            putBE(kStatus, ok ? 0 : 1, 4);
            // Cleared only once the status is in place, so an execute register back at 0 means the
            // outcome can be read.
            putBE(kExecute, 0, 4);
        }
    }

    // Keyed by the selector value. A test can fill it beforehand or inspect it afterwards.
    std::map<int, std::vector<uint8_t>> files;
    std::map<int, int> openModes; // file -> open mode, for open files
    size_t bufferSize;
    // Counts every executed operation, failed ones included, whereas writeOperations counts only
    // accepted writes.
    int operations = 0;
    int writeOperations = 0;
    /// Write operations the device carries out before it refuses every further one (-1: no limit).
    int acceptedWrites = -1;

private:
    int file() const { return static_cast<int>(getBE(kSelector, 4)); }

    bool carryOut() {
        const int f = file();
        const uint64_t offset = getBE(kOffset, 4);
        const uint64_t length = getBE(kLength, 4);
        // Reset up front, so a failed operation reports 0 bytes.
        putBE(kResult, 0, 4);
        // Handled before files[f] below, which would create the missing file. Deleting fails for
        // an open or unknown file.
        if (getBE(kOperation, 4) == 4) return !openModes.count(f) && files.erase(f) == 1; // Delete
        std::vector<uint8_t>& content = files[f];
        switch (getBE(kOperation, 4)) {
        case 0: // Open
            if (openModes.count(f)) return false;
            openModes[f] = static_cast<int>(getBE(kOpenMode, 4));
            // Mode 1 (Write) starts with an empty file; Read and ReadWrite keep the content.
            if (openModes[f] == 1) content.clear();
            return true;
        case 1: // Close
            return openModes.erase(f) == 1;
        case 2: { // Read
            // Fails if the file is not open, is open for writing only, or the length exceeds the
            // access buffer.
            if (!openModes.count(f) || openModes[f] == 1 || length > bufferSize) return false;
            // Reading is cut at the end of the file: 10 bytes of content, offset 8 and length 4
            // give 2. At the end the operation succeeds with 0.
            const uint64_t n = offset >= content.size() ? 0 : std::min<uint64_t>(length, content.size() - offset);
            std::copy(content.begin() + static_cast<long>(offset), content.begin() + static_cast<long>(offset + n),
                      bytes.begin() + static_cast<long>(kBuffer));
            putBE(kResult, n, 4);
            return true;
        }
        case 3: { // Write
            if (!openModes.count(f) || openModes[f] == 0 || length > bufferSize) return false;
            // With acceptedWrites = 2 the third write fails, which lets a test break a transfer
            // midway.
            if (acceptedWrites >= 0 && writeOperations >= acceptedWrites) return false;
            ++writeOperations;
            // Grows the file but never shrinks it, and a gap is filled with zeros: 3 bytes of
            // content with 2 written at offset 5 make 7.
            if (content.size() < offset + length) content.resize(offset + length);
            std::copy(bytes.begin() + static_cast<long>(kBuffer), bytes.begin() + static_cast<long>(kBuffer + length),
                      content.begin() + static_cast<long>(offset));
            putBE(kResult, length, 4);
            putBE(kSize, content.size(), 4);
            return true;
        }
        }
        return false;
    }
};

} // namespace qztest
