#ifndef GIMAGE_SAMPLECODEC_H
#define GIMAGE_SAMPLECODEC_H

#include <cstring>

namespace gimage
{

/** Two bytes as an unsigned 16-bit value in the given byte order. */
inline unsigned short decodeU16(const unsigned char *p, bool msbFirst)
{
  return msbFirst ? static_cast<unsigned short>((p[0]<<8)|p[1]) :
    static_cast<unsigned short>((p[1]<<8)|p[0]);
}

inline void encodeU16(unsigned char *p, unsigned short v, bool msbFirst)
{
  const unsigned char hi=static_cast<unsigned char>(v>>8);
  const unsigned char lo=static_cast<unsigned char>(v&0xff);

  p[0]=msbFirst ? hi : lo;
  p[1]=msbFirst ? lo : hi;
}

/** Four bytes in the given byte order as a float, bits unchanged. */
inline float decodeF32(const unsigned char *p, bool msbFirst)
{
  unsigned int u;

  if (msbFirst)
  {
    u=(static_cast<unsigned int>(p[0])<<24)|(static_cast<unsigned int>(p[1])<<16)|
      (static_cast<unsigned int>(p[2])<<8)|p[3];
  }
  else
  {
    u=(static_cast<unsigned int>(p[3])<<24)|(static_cast<unsigned int>(p[2])<<16)|
      (static_cast<unsigned int>(p[1])<<8)|p[0];
  }

  float v;
  std::memcpy(&v, &u, sizeof(v));

  return v;
}

/** A float as four bytes, most significant first, bits unchanged. */
inline void encodeF32MSB(unsigned char *p, float v)
{
  unsigned int u;
  std::memcpy(&u, &v, sizeof(u));

  p[0]=static_cast<unsigned char>(u>>24);
  p[1]=static_cast<unsigned char>(u>>16);
  p[2]=static_cast<unsigned char>(u>>8);
  p[3]=static_cast<unsigned char>(u);
}

}

#endif
