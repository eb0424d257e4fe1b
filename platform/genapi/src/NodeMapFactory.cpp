/*
 * Turns a description document into node maps in two steps. The constructors bring the document to
 * plain XML text, from a file or from memory and unzipped if needed, and keep it in Data;
 * CreateNodeMap then hands that text to the loader. Failures in the first step surface from the
 * constructor, so a factory that exists holds its text.
 */
#include <GenApi/NodeMapFactory.h>

#include "core/NodeMapImpl.h"
#include "xml/DocumentLoader.h"
#include "xml/ZipReader.h"

#include <GenICam/GCException.h>

#include <fstream>
#include <iterator>

namespace GenApi {

struct CNodeMapFactory::Data {
    std::string xml;
};

namespace {

std::string readFile(const gcstring& fileName) {
    // Binary mode keeps zip bytes from being altered by newline translation.
    std::ifstream in(fileName.c_str(), std::ios::binary);
    if (!in) throw GenICam::RuntimeException("Cannot open the description document '" + fileName.str() + "'");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw GenICam::RuntimeException("Cannot read the description document '" + fileName.str() + "'");
    return content;
}

std::string documentText(EContentType type, const void* data, size_t size) {
    if (type == ContentType_ZippedXml) return impl::unzipDocument(data, size);
    if (!data && size) throw GenICam::InvalidArgumentException("No data for the description document");
    return std::string(static_cast<const char*>(data), size);
}

} // namespace

CNodeMapFactory::CNodeMapFactory(EContentType contentType, const gcstring& fileName, ECacheUsage)
    : data_(new Data) {
    const std::string content = readFile(fileName);
    data_->xml = documentText(contentType, content.data(), content.size());
}

CNodeMapFactory::CNodeMapFactory(EContentType contentType, const void* data, size_t size, ECacheUsage)
    : data_(new Data) {
    data_->xml = documentText(contentType, data, size);
}

// Defined here because unique_ptr needs the complete Data type to delete it.
CNodeMapFactory::~CNodeMapFactory() = default;

INodeMap* CNodeMapFactory::CreateNodeMap(const gcstring& deviceName, bool) {
    return impl::loadDocument(data_->xml, deviceName.str()).release();
}

const std::string& CNodeMapFactory::GetXmlText() const { return data_->xml; }

} // namespace GenApi
