#pragma once
// Builds node maps from a GenICam description document, plain or zipped, from a file or from memory.

#include <GenApi/INodeMap.h>

#include <cstddef>
#include <memory>

namespace GenApi {

enum EContentType { ContentType_Xml = 0, ContentType_ZippedXml = 1 };

enum ECacheUsage { CacheUsage_Automatic = 0, CacheUsage_ForceWrite = 1, CacheUsage_ForceRead = 2, CacheUsage_Ignore = 3 };

class CNodeMapFactory {
public:
    /// Reads the document from a file. Raises a GenICam exception when the file cannot be read or unzipped.
    CNodeMapFactory(EContentType contentType, const gcstring& fileName, ECacheUsage cacheUsage = CacheUsage_Automatic);
    /// Takes the document from memory (the bytes are copied).
    CNodeMapFactory(EContentType contentType, const void* data, size_t size, ECacheUsage cacheUsage = CacheUsage_Automatic);
    ~CNodeMapFactory();
    CNodeMapFactory(const CNodeMapFactory&) = delete;
    CNodeMapFactory& operator=(const CNodeMapFactory&) = delete;

    /// A new node map built from the document; the caller owns it (CNodeMapRef takes it over).
    /// Raises a GenICam exception for a malformed or inconsistent document.
    INodeMap* CreateNodeMap(const gcstring& deviceName = "Device", bool releaseDocument = true);

    /// The plain XML text of the document (after unzipping).
    const std::string& GetXmlText() const;

private:
    struct Data;
    std::unique_ptr<Data> data_;
};

} // namespace GenApi
