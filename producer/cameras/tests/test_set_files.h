// Writing the files of test image sets.
#pragma once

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
