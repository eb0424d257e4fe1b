/*
 * Stateless helpers that cut paths, convert and split text, print bytes and sleep.
 */
#include <gentlcore/os/string_utils.h>

#include <unistd.h>

#include <cctype>
#include <cstring>
#include <sstream>

namespace GenTLCore {

std::string PathBaseName(const std::string& path)
{
  // Both separators count on every platform: "a\b/c" gives "c", and a path ending in a separator
  // gives an empty name.
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string PathDirName(const std::string& path)
{
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at);
}

std::string StringFromBuffer(const char* buffer, size_t capacity)
{
  if (!buffer || capacity == 0)
    return {};
  // The search stops at capacity, so a buffer without a terminating zero is taken whole and not
  // read past its end.
  const void* zero = std::memchr(buffer, 0, capacity);
  return std::string(buffer, zero ? static_cast<const char*>(zero) - buffer : capacity);
}

std::string ToLowerCase(const std::string& text)
{
  std::string out(text);
  // tolower is undefined for negative values other than EOF, hence the cast for characters above
  // 127.
  for (char& c : out)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void SleepMilliseconds(int32_t milliseconds)
{
  if (milliseconds <= 0)
    return;
  // The product in 64 bits; usleep takes at most one second, so sleep in steps.
  uint64_t micros = static_cast<uint64_t>(milliseconds) * 1000u;
  while (micros > 0) {
    // 2500 ms is 2500000 microseconds, slept as 999999, 999999 and 500002.
    const uint64_t step = micros > 999999u ? 999999u : micros;
    usleep(static_cast<useconds_t>(step));
    micros -= step;
  }
}

std::string FormatBytes(const void* data, size_t count)
{
  if (!data)
    return "{ null }";
  static const char digits[] = "0123456789abcdef";
  const auto* bytes = static_cast<const uint8_t*>(data);
  std::string out = "{ ";
  // Bytes 1f 02 give "{ 1f 02 }", a count of 0 gives "{ }", and a ninth byte shows only as "... ".
  for (size_t i = 0; i < count && i < 8; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
    out += ' ';
  }
  if (count > 8)
    out += "... ";
  out += "}";
  return out;
}

void SplitLines(const std::string& text, char delimiter, std::vector<std::string>& out)
{
  out.clear();
  std::istringstream in(text);
  std::string piece;
  // With ';' as delimiter, "a;;b;" gives "a" and "b".
  while (std::getline(in, piece, delimiter))
    if (!piece.empty())
      out.push_back(piece);
}

} // namespace GenTLCore
