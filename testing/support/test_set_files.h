// Writing the files of test image sets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace qztest {

// A binary PGM (depth 1) or PPM (depth 3) of the given size whose samples
// are value + the sample index (mod 256).
inline void writePnm(const std::string& path, long width, long height, int depth = 1, int value = 0)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << (depth == 3 ? "P6" : "P5") << "\n" << width << " " << height << "\n255\n";
  const long n = width * height * depth;
  std::string data(static_cast<size_t>(n), '\0');
  for (long i = 0; i < n; ++i)
    data[static_cast<size_t>(i)] = static_cast<char>((value + i) & 0xff);
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

// A PNG of grey and alpha samples (two planes, 8 bits), grey value + the
// pixel index (mod 256) and alpha 255, stored without compression.
inline void writeGreyAlphaPng(const std::string& path, uint32_t width, uint32_t height, int value = 0)
{
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xffffffffu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k)
        c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
  };
  auto be32 = [](uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<uint32_t>(data.size())) + type + data + be32(crc(type + data));
  };
  std::string raw; // filter byte 0, then grey and alpha of each pixel
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < width; ++x) {
      raw += static_cast<char>((value + y * width + x) & 0xff);
      raw += static_cast<char>(0xff);
    }
  }
  uint32_t a = 1, b = 0; // Adler-32 of the raw data
  for (unsigned char c : raw) {
    a = (a + c) % 65521u;
    b = (b + a) % 65521u;
  }
  const uint16_t n = static_cast<uint16_t>(raw.size()); // one stored block
  std::string z = "\x78\x01\x01";
  z += static_cast<char>(n & 0xff);
  z += static_cast<char>(n >> 8);
  z += static_cast<char>(~n & 0xff);
  z += static_cast<char>((~n >> 8) & 0xff);
  z += raw + be32((b << 16) | a);
  const std::string header = be32(width) + be32(height) + std::string("\x08\x04\x00\x00\x00", 5);
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << "\x89PNG\r\n\x1a\n" << chunk("IHDR", header) << chunk("IDAT", z) << chunk("IEND", "");
}

inline void writeText(const std::string& path, const std::string& text)
{
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// A parameter file of two cameras 0 and 1 of the given size, the right one
// 0.1 m beside the left one, followed by extra lines.
inline void writeParameters(const std::string& path, long width, long height, const std::string& extra = "")
{
  std::string text;
  for (int id = 0; id < 2; ++id) {
    const std::string key = "camera." + std::to_string(id) + ".";
    text += key + "A=[1000 0 " + std::to_string(width / 2) + "; 0 1000 " + std::to_string(height / 2) +
            "; 0 0 1]\n";
    text += key + "width=" + std::to_string(width) + "\n";
    text += key + "height=" + std::to_string(height) + "\n";
    text += key + "T=" + (id == 0 ? "[0 0 0]" : "[0.1 0 0]") + "\n";
  }
  writeText(path, text + extra);
}

// A complete set in folder: left.pgm, right.pgm (value 100 more) and
// left_param.txt.
inline void writeSimpleSet(const std::string& folder, long width = 8, long height = 6, int depth = 1)
{
  const char* ext = depth == 3 ? ".ppm" : ".pgm";
  writePnm(folder + "/left" + ext, width, height, depth, 0);
  writePnm(folder + "/right" + ext, width, height, depth, 100);
  writeParameters(folder + "/left_param.txt", width, height);
}

} // namespace qztest
