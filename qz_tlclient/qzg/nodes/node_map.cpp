/*
 * Turns a module's first port URL into a connected GenApi node map. allocNodeMap asks the producer
 * for the URL, picks a reader by its scheme, attaches the node map that reader built and only then
 * connects the port by name. The register reader fetches the document through the producer and can
 * store a copy, while the file reader leaves loading to GenApi. The node map is given only a raw
 * port pointer, so the remaining functions manage lifetime: one bundles both objects in a single
 * handle, the other detaches the port before its owner drops it.
 */
#include "node_map.h"

#include "cport.h"

#include <qzg/binding/gentl_exception.h>
#include <qzg/binding/gentl_wrapper.h>
#include <qzg/binding/info_text.h>

#include <GenApi/NodeMapFactory.h>
#include <GenApi/NodeMapRef.h>
#include <GenICam/GCException.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>

namespace qzg {
namespace {

std::string lower(std::string s)
{
  // std::tolower is undefined for negative values other than EOF, so bytes above 127 have to pass
  // through unsigned char.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Case does not matter, so "CAM.ZIP" counts, but a bare ".zip" does not: at least one character
// must precede the extension.
bool isZipName(const std::string& name) { return name.size() > 4 && lower(name.substr(name.size() - 4)) == ".zip"; }

// The last path component of a name the device chose, so that the document is
// stored in the current folder whatever the name says; empty when nothing is left.
std::string finalComponent(const std::string& name)
{
  // Both kinds of slash separate on every platform: "..\..\cam.xml" becomes "cam.xml", and "dir/"
  // leaves nothing.
  const size_t slash = name.find_last_of("/\\");
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (base == "." || base == "..")
    base.clear();
  return base;
}

void storeDocument(const std::string& target, const std::vector<char>& data, size_t size)
{
  if (target.empty())
    return;
  // A target that cannot be opened is passed over silently; storing is a side product and does not
  // stop the node map from being built.
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  if (out)
    out.write(data.data(), static_cast<std::streamsize>(size));
}

// The node map of a "local:" URL's remainder "name;address;length".
GenApi::INodeMap* readRegisterDocument(const std::shared_ptr<const GenTLWrapper>& gentl, GenTL::PORT_HANDLE handle,
                                       const std::string& rest, const char* xmlFile)
{
  std::vector<std::string> fields(3);
  size_t begin = 0;
  for (std::string& field : fields) {
    // After the last field `begin` is one past the end, and substr would throw there. Fields that
    // are absent stay empty.
    if (begin > rest.size())
      break;
    size_t end = rest.find(';', begin);
    if (end == std::string::npos)
      end = rest.size();
    field = rest.substr(begin, end - begin);
    begin = end + 1;
  }
  const std::string& name = fields[0];
  // "cam.zip;1000;2a4" means address 0x1000 and 676 bytes. std::stoull stops at the first
  // character that is no hexadecimal digit, so text following the length is ignored.
  const uint64_t address = std::stoull(fields[1], nullptr, 16);
  const uint64_t length = std::stoull(fields[2], nullptr, 16);
  // A device's word is all there is about the length: refuse what no
  // description can need instead of allocating it (or wrapping length + 1).
  if (length > kMaxDescriptionSize)
    throw GenTLException("allocNodeMap(): Description too large: " + std::to_string(length) + " bytes");

  std::vector<char> data(static_cast<size_t>(length) + 1, 0);
  size_t size = static_cast<size_t>(length);
  if (gentl->GCReadPort(handle, address, data.data(), &size) != GenTL::GC_ERR_SUCCESS)
    throw GenTLException("allocNodeMap()", gentl);
  // A producer reporting more than it was asked for wrote no more than that.
  size = std::min(size, static_cast<size_t>(length));
  // The buffer has one byte more than the length, so this index is valid even when the full length
  // was read.
  data[size] = 0;

  // Stored as downloaded, still zipped if it came zipped, and before parsing, so a document that
  // GenApi rejects is on disk too. Only the device's name is cut to its last component; the
  // caller's path is used as given.
  if (xmlFile)
    storeDocument(*xmlFile ? std::string(xmlFile) : finalComponent(name), data, size);

  if (isZipName(name)) {
    GenApi::CNodeMapFactory factory(GenApi::ContentType_ZippedXml, data.data(), size);
    return factory.CreateNodeMap("Device");
  }
  // Plain XML ends at the first zero byte, which drops zero padding after the text. The zipped
  // branch passes the full size because an archive can contain zero bytes.
  const size_t textLength = std::find(data.begin(), data.begin() + size, 0) - data.begin();
  GenApi::CNodeMapFactory factory(GenApi::ContentType_Xml, data.data(), textLength);
  return factory.CreateNodeMap("Device");
}

GenApi::INodeMap* readFileDocument(const std::string& file)
{
  GenApi::CNodeMapFactory factory(isZipName(file) ? GenApi::ContentType_ZippedXml : GenApi::ContentType_Xml, file);
  return factory.CreateNodeMap("Device");
}

// What follows the scheme: "x" of "scheme:x", "/x" of "scheme:///x" and the
// local URL's "x" of "local:///x" (its names are never paths).
std::string remainder(const std::string& url, size_t schemeLength, bool keepRoot)
{
  if (url.compare(schemeLength, 3, "///") == 0)
    return url.substr(schemeLength + (keepRoot ? 2 : 3));
  return url.substr(schemeLength);
}

} // namespace

std::shared_ptr<GenApi::CNodeMapRef> allocNodeMap(const std::shared_ptr<const GenTLWrapper>& gentl,
                                                  GenTL::PORT_HANDLE handle, CPort* port, const char* xmlFile)
{
  auto nodeMap = std::make_shared<GenApi::CNodeMapRef>("Device");
  try {
    uint32_t urls = 0;
    if (gentl->GCGetNumPortURLs(handle, &urls) != GenTL::GC_ERR_SUCCESS)
      throw GenTLException("allocNodeMap()", gentl);
    if (urls == 0)
      return nullptr;

    char buffer[1024] = {};
    size_t size = sizeof buffer;
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    if (gentl->GCGetPortURLInfo(handle, 0, GenTL::URL_INFO_URL, &type, buffer, &size) != GenTL::GC_ERR_SUCCESS)
      throw GenTLException("allocNodeMap()", gentl);
    const std::string url = boundedText(buffer, sizeof buffer, sizeof buffer);

    if (lower(url.substr(0, 6)) == "local:")
      nodeMap->_Attach(readRegisterDocument(gentl, handle, remainder(url, 6, false), xmlFile));
    else if (lower(url.substr(0, 5)) == "file:")
      nodeMap->_Attach(readFileDocument(remainder(url, 5, true)));
    else
      throw GenTLException("allocNodeMap(): Cannot interpret URL: " + url);

    char name[1024] = {};
    // `size` is both input and output, and the URL query has overwritten it, so it is set to the
    // new buffer's capacity again.
    size = sizeof name;
    if (gentl->GCGetPortInfo(handle, GenTL::PORT_INFO_PORTNAME, &type, name, &size) != GenTL::GC_ERR_SUCCESS)
      throw GenTLException("allocNodeMap()", gentl);
    const std::string portName = boundedText(name, sizeof name, sizeof name);
    if (!nodeMap->_Connect(port, portName.c_str()))
      throw GenTLException("allocNodeMap(): Cannot connect port: " + portName);
  } catch (const GenICam::GenericException& e) {
    throw GenTLException(e.what());
  }
  return nodeMap;
}

std::shared_ptr<GenApi::CNodeMapRef> holdingPort(const std::shared_ptr<GenApi::CNodeMapRef>& nodeMap,
                                                 const std::shared_ptr<CPort>& port)
{
  if (!nodeMap)
    return nodeMap;
  using Both = std::pair<std::shared_ptr<GenApi::CNodeMapRef>, std::shared_ptr<CPort>>;
  // The result points at the node map but shares ownership of the pair, so any copy of it keeps
  // both objects alive.
  auto both = std::make_shared<Both>(nodeMap, port);
  return std::shared_ptr<GenApi::CNodeMapRef>(both, both->first.get());
}

void releasePort(std::shared_ptr<CPort>& port)
{
  // Handles from holdingPort may still own the port, so dropping this reference alone might not
  // end its use; detaching comes first. The owner's pointer is empty afterwards, which makes a
  // second call harmless.
  if (port)
    port->detach();
  port.reset();
}

} // namespace qzg
