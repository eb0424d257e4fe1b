// Naming the image component of a buffer part, and the chunk adapters.
#include "features.h"

#include <qzg/image/pixel_formats.h>
#include <qzg/modules/buffer.h>

#include <GenApi/ChunkAdapterGEV.h>
#include <GenApi/ChunkAdapterGeneric.h>
#include <GenApi/ChunkAdapterU3V.h>
#include <GenApi/NodeMapRef.h>
#include <GenApi/Pointer.h>

namespace qzg {
namespace {

// Tries every entry of the component selector for the one whose part index is
// `part`. The selector is left at the last entry tried.
std::string componentFromChunks(const NodeMapPtr& nodemap, uint32_t part)
{
  std::string name;
  try {
    GenApi::CEnumerationPtr selector = nodemap->_GetNode("ChunkComponentSelector");
    GenApi::CIntegerPtr index = nodemap->_GetNode("ChunkPartIndex");
    if (!selector.IsValid() || !index.IsValid() || !GenApi::IsReadable(selector) || !GenApi::IsWritable(selector) ||
        !GenApi::IsReadable(index))
      return name;
    GenApi::NodeList_t entries;
    selector->GetEntries(entries);
    for (GenApi::INode* node : entries) {
      if (!name.empty())
        break;
      GenApi::CEnumEntryPtr entry = node;
      if (!entry.IsValid() || !GenApi::IsReadable(entry))
        continue;
      selector->SetIntValue(entry->GetValue());
      if (index->GetValue() == static_cast<int64_t>(part))
        name = entry->GetSymbolic().str();
    }
  } catch (...) {
    // What was found so far counts.
  }
  return name;
}

} // namespace

std::string getComponentName(const NodeMapPtr& nodemap, const Buffer* buffer, uint32_t part)
{
  std::string name = nodemap ? componentFromChunks(nodemap, part) : std::string();
  if (!name.empty() || !buffer || !buffer->getImagePresent(part))
    return name;
  switch (buffer->getPixelFormat(part)) {
  case Mono8:
  case YCbCr411_8: return buffer->getWidth(part) < buffer->getHeight(part) ? "IntensityCombined" : "Intensity";
  case Confidence8: return "Confidence";
  case Coord3D_C16: return "Disparity";
  case Error8: return "Error";
  default: return std::string();
  }
}

std::shared_ptr<GenApi::CChunkAdapter> makeChunkAdapter(const NodeMapPtr& nodemap, const std::string& tltype)
{
  GenApi::INodeMap* map = nodemap->_Ptr();
  if (tltype == "GEV")
    return std::make_shared<GenApi::CChunkAdapterGEV>(map, -1);
  if (tltype == "U3V")
    return std::make_shared<GenApi::CChunkAdapterU3V>(map, -1);
  return std::make_shared<GenApi::CChunkAdapterGeneric>(map, -1);
}

std::shared_ptr<GenApi::CChunkAdapter> getChunkAdapter(const NodeMapPtr& nodemap, const std::string& tltype)
{
  if (!setBoolean(nodemap, "ChunkModeActive", true))
    return nullptr;
  return makeChunkAdapter(nodemap, tltype);
}

} // namespace qzg
