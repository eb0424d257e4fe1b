/*
 * Gives a test a directory of its own under /tmp, plus byte strings to fill files with. The
 * constructor creates the directory, the file methods all build their names through path(), and
 * the destructor removes the whole tree.
 */
#include "testdir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TestDir::TestDir()
{
  char tmpl[]="/tmp/qz_image_test_XXXXXX";

  // Replaces the X characters in place, so the template must be a writable array.
  if (mkdtemp(tmpl) == 0)
  {
    throw std::runtime_error("Cannot create temporary directory");
  }

  dir=tmpl;
}

TestDir::~TestDir()
{
  // With an error code remove_all reports a failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

std::string TestDir::path(const std::string &name) const
{
  return dir+"/"+name;
}

void TestDir::write(const std::string &name, const std::string &bytes) const
{
  std::ofstream out(path(name).c_str(), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TestDir::read(const std::string &name) const
{
  std::ifstream in(path(name).c_str(), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TestDir::exists(const std::string &name) const
{
  return std::filesystem::exists(path(name));
}

std::string bytes(int n, int start)
{
  std::string s;

  // Values wrap at 256: bytes(3, 254) gives FE FF 00.
  for (int i=0; i<n; i++) s.push_back(static_cast<char>(start+i));

  return s;
}

std::string fromBase64(const std::string &text)
{
  static const std::string digits="ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned int acc=0;
  int bits=0;

  for (char c : text)
  {
    const std::string::size_type v=digits.find(c);
    if (v == std::string::npos)
    {
      continue;
    }
    // Each digit adds 6 bits, and a byte leaves as soon as 8 are there. For "QUI=", Q and U (16,
    // 20) make 1044 with 12 bits, and 1044>>4 is 65, 'A'; I (8) then gives 'B', and '=' is skipped
    // above.
    acc=(acc<<6)|static_cast<unsigned int>(v);
    bits+=6;
    if (bits >= 8)
    {
      bits-=8;
      out.push_back(static_cast<char>((acc>>bits)&0xFF));
    }
  }

  return out;
}
