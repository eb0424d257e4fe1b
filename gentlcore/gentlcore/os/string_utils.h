// Small text and path helpers of the framework.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTLCore {

// The part after the last "/" or "\"; the whole path when it holds neither.
std::string PathBaseName(const std::string& path);
// The part before the last "/" or "\"; empty when it holds neither.
std::string PathDirName(const std::string& path);
inline bool IsHostLittleEndian() { return true; }
// The characters up to the first zero byte, at most `capacity` of them.
std::string StringFromBuffer(const char* buffer, size_t capacity);
std::string ToLowerCase(const std::string& text);
void SleepMilliseconds(int32_t milliseconds);
// "{ 01 02 ... }": at most 8 bytes, "... " when there are more; "{ null }" for null.
std::string FormatBytes(const void* data, size_t count);
// The non-empty pieces between delimiters, in order.
void SplitLines(const std::string& text, char delimiter, std::vector<std::string>& out);

} // namespace GenTLCore
