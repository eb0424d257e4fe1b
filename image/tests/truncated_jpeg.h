#ifndef GIMAGE_TESTS_TRUNCATED_JPEG_H
#define GIMAGE_TESTS_TRUNCATED_JPEG_H

#include <support/testdir.h>

#include <gimage/jpegimageio.h>

#include <string>

/**
  Writes a grey JPEG of 239 x 64 pixels through libjpeg, makes its frame
  header declare 239 x 64296 pixels and cuts the file to 387 bytes: the
  header is whole, the image data ends after a few rows. Returns the path.
*/
inline std::string writeTruncatedJpeg(const TestDir &dir, const std::string &name)
{
  gimage::ImageU8 img(239, 64, 1);

  for (long y=0; y<64; y++)
    for (long x=0; x<239; x++)
      img[0][y][x]=static_cast<unsigned char>((x*7+y*3)&255);

  const std::string path=dir.path(name);
  gimage::JPEGImageIO().save(img, path.c_str());

  std::string data=dir.read(name);

  for (size_t i=0; i+8 < data.size(); i++)
  {
    if (static_cast<unsigned char>(data[i]) == 0xFF && static_cast<unsigned char>(data[i+1]) == 0xC0)
    {
      data[i+5]=static_cast<char>(64296>>8);
      data[i+6]=static_cast<char>(64296&0xFF);
      break;
    }
  }

  dir.write(name, data.substr(0, 387));

  return path;
}

#endif
