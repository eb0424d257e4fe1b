// Reading, writing and executing GenICam features by name.
//
// Every function looks the feature up, checks its access and kind, and makes
// one GenApi access. A failure either throws std::invalid_argument with a
// fixed message (exception flag true) or gives a default: false, 0 or an
// empty text (flag false). Malformed value texts throw std::invalid_argument
// or std::out_of_range whatever the flag. Reads use GenApi's cache unless the
// ignore-cache flag is set; writes and commands are verified by GenApi.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GenApi {
class CChunkAdapter;
class CNodeMapRef;
}

namespace qzg {

class Buffer;

using NodeMapPtr = std::shared_ptr<GenApi::CNodeMapRef>;

bool setBoolean(const NodeMapPtr& nodemap, const char* name, bool value, bool exception = false);
bool setInteger(const NodeMapPtr& nodemap, const char* name, int64_t value, bool exception = false);
bool setFloat(const NodeMapPtr& nodemap, const char* name, double value, bool exception = false);
// Executes the command; does not wait for it to complete.
bool callCommand(const NodeMapPtr& nodemap, const char* name, bool exception = false);
// "a.b.c.d" with four decimal fields of 0 to 255, to an integer feature.
bool setIPv4Address(const NodeMapPtr& nodemap, const char* name, const char* value, bool exception = false);
bool setEnum(const NodeMapPtr& nodemap, const char* name, const char* value, bool exception = false);
// The text converted for the feature's kind and representation.
bool setString(const NodeMapPtr& nodemap, const char* name, const char* value, bool exception = false);

bool getBoolean(const NodeMapPtr& nodemap, const char* name, bool exception = false, bool igncache = false);
// Enumerations answer the integer value of their current entry. Minimum and
// maximum are set to 0 first and then read where asked for.
int64_t getInteger(const NodeMapPtr& nodemap, const char* name, int64_t* vmin = nullptr, int64_t* vmax = nullptr,
                   bool exception = false, bool igncache = false);
double getFloat(const NodeMapPtr& nodemap, const char* name, double* vmin = nullptr, double* vmax = nullptr,
                bool exception = false, bool igncache = false);
// The symbolic name of the current entry.
std::string getEnum(const NodeMapPtr& nodemap, const char* name, bool exception = false);
// The same, and the names of the available entries in `list` (emptied first).
std::string getEnum(const NodeMapPtr& nodemap, const char* name, std::vector<std::string>& list,
                    bool exception = false);
// Any value feature as text (IPv4 and MAC addresses dotted and coloned,
// HexNumber integers in hexadecimal).
std::string getString(const NodeMapPtr& nodemap, const char* name, bool exception = false, bool igncache = false);
// Throws std::invalid_argument "<name> == <value> expected: <current>" when
// the feature's current text is not empty and differs from `value`.
void checkFeature(const NodeMapPtr& nodemap, const char* name, const char* value, bool igncache = false);

// The name of the image component in part `part` of the buffer: from the
// camera's ChunkComponentSelector and ChunkPartIndex when it has them, else
// from the part's pixel format ("Intensity", "IntensityCombined" for images
// higher than wide, "Confidence", "Disparity", "Error"); empty when unknown.
std::string getComponentName(const NodeMapPtr& nodemap, const Buffer* buffer, uint32_t part);
// Switches the camera's chunk mode on and gives the chunk adapter of the TL
// type ("GEV", "U3V", any other: generic); empty when chunk mode cannot be set.
std::shared_ptr<GenApi::CChunkAdapter> getChunkAdapter(const NodeMapPtr& nodemap, const std::string& tltype);
// The chunk adapter of the TL type over the node map, without touching the camera.
std::shared_ptr<GenApi::CChunkAdapter> makeChunkAdapter(const NodeMapPtr& nodemap, const std::string& tltype);

// The value of an IPV4Address text; std::invalid_argument unless it is four
// decimal fields of 0 to 255.
int64_t parseIPv4Address(const std::string& text);
// The value of a MACAddress text; std::invalid_argument unless it is six
// hexadecimal fields of 0 to ff separated by ":".
int64_t parseMACAddress(const std::string& text);

} // namespace qzg
