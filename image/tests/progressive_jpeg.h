#ifndef GIMAGE_TESTS_PROGRESSIVE_JPEG_H
#define GIMAGE_TESTS_PROGRESSIVE_JPEG_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

/**
  A progressive grey JPEG of w x h pixels of a smooth pattern, written by
  libjpeg's simple progression (DC scans first, then AC scans).
*/
inline std::string progressiveJpeg(int w, int h)
{
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err=jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);

  unsigned char *out=nullptr;
  unsigned long size=0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width=static_cast<JDIMENSION>(w);
  cinfo.image_height=static_cast<JDIMENSION>(h);
  cinfo.input_components=1;
  cinfo.in_color_space=JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);

  std::vector<JSAMPLE> row(static_cast<size_t>(w));
  for (int y=0; y<h; y++)
  {
    for (int x=0; x<w; x++)
    {
      row[x]=static_cast<JSAMPLE>((x*5+y*3)%200+20);
    }
    JSAMPROW p=row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }

  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  const std::string data(reinterpret_cast<const char *>(out), size);
  std::free(out);
  return data;
}

/** The JPEG without its DC scans: only AC scans are left, which libjpeg
    decodes with a warning and zero DC coefficients. */
inline std::string withoutDCScans(const std::string &jpeg)
{
  std::string result;
  size_t i=0;

  while (i+4 <= jpeg.size())
  {
    if (static_cast<unsigned char>(jpeg[i]) != 0xFF || static_cast<unsigned char>(jpeg[i+1]) != 0xDA)
    {
      const size_t next=jpeg.find("\xff\xda", i+1);
      const size_t end=next == std::string::npos ? jpeg.size() : next;
      result.append(jpeg, i, end-i);
      i=end;
      continue;
    }

    // a scan: its header, then entropy data up to the next marker
    const size_t length=(static_cast<unsigned char>(jpeg[i+2])<<8)+static_cast<unsigned char>(jpeg[i+3]);
    const int components=static_cast<unsigned char>(jpeg[i+4]);
    const int ss=static_cast<unsigned char>(jpeg[i+5+2*components]);
    size_t end=i+2+length;

    while (end+1 < jpeg.size() && !(static_cast<unsigned char>(jpeg[end]) == 0xFF &&
                                    static_cast<unsigned char>(jpeg[end+1]) != 0x00 &&
                                    (static_cast<unsigned char>(jpeg[end+1]) < 0xD0 ||
                                     static_cast<unsigned char>(jpeg[end+1]) > 0xD7)))
    {
      end++;
    }

    if (ss != 0)
    {
      result.append(jpeg, i, end-i);
    }

    i=end;
  }

  result.append(jpeg, i, std::string::npos);
  return result;
}

/** The JPEG with its frame header (progressive or baseline) declaring
    w x h pixels. */
inline std::string declaringSize(std::string jpeg, unsigned w, unsigned h)
{
  size_t sof=jpeg.find("\xff\xc2");
  if (sof == std::string::npos)
  {
    sof=jpeg.find("\xff\xc0");
  }
  if (sof != std::string::npos)
  {
    jpeg[sof+5]=static_cast<char>(h>>8);
    jpeg[sof+6]=static_cast<char>(h&0xff);
    jpeg[sof+7]=static_cast<char>(w>>8);
    jpeg[sof+8]=static_cast<char>(w&0xff);
  }
  return jpeg;
}

#endif
