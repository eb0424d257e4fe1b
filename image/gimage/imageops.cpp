#include <gimage/image.h>

#include <gutil/exception.h>

#include <algorithm>
#include <string>
#include <vector>

namespace gimage
{

namespace
{

template<class T> void greyImpl(Image<T> &target, const Image<T> &source)
{
  if (source.getDepth() < 3)
  {
    throw gutil::InvalidArgumentException("convertToGrey(): The source needs three planes (got "+
                                          std::to_string(source.getDepth())+")");
  }

  if (&target == &source)
  {
    Image<T> tmp(source);
    greyImpl(target, tmp);
    return;
  }

  const long w=source.getWidth();
  const long h=source.getHeight();
  const long maxv=std::numeric_limits<T>::max();

  target.setSize(w, h, 1);

  if (w == 0 || h == 0)
  {
    return;
  }

  for (long y=0; y<h; y++)
  {
    const T *r=source[0][y];
    const T *g=source[1][y];
    const T *b=source[2][y];
    T *t=target[0][y];

    for (long x=0; x<w; x++)
    {
      long v=(9798L*r[x]+19234L*g[x]+3736L*b[x]+16384L)>>15;
      t[x]=static_cast<T>(std::min(std::max(v, 0L), maxv));
    }
  }
}

/* One row of block sums per block row: every source row is visited once
   and in memory order, for all factors. Sums are 64 bit wide. */
// One target row of the reduction by 2 from the source rows r0 and r1 (null
// below the last row) of width sw: the rounded means of the 2 x 2 blocks,
// of 2 x 1 or 1 x 2 at the right and bottom edges and of 1 x 1 in the
// corner, as the general reduction gives them. The camera pairs of the
// depth path are halved so before every match at the qualities below Full.
template<class T> void halveRow(T *t, const T *r0, const T *r1, long sw)
{
  const long n=sw/2;

  if (r1 != nullptr)
  {
    for (long tx=0; tx<n; tx++)
    {
      const unsigned int v=static_cast<unsigned int>(r0[2*tx])+r0[2*tx+1]+r1[2*tx]+r1[2*tx+1];
      t[tx]=static_cast<T>((v+2)>>2);
    }

    if (sw%2 != 0)
    {
      t[n]=static_cast<T>((static_cast<unsigned int>(r0[sw-1])+r1[sw-1]+1)>>1);
    }
  }
  else
  {
    for (long tx=0; tx<n; tx++)
    {
      t[tx]=static_cast<T>((static_cast<unsigned int>(r0[2*tx])+r0[2*tx+1]+1)>>1);
    }

    if (sw%2 != 0)
    {
      t[n]=r0[sw-1];
    }
  }
}

template<class T> void downscaleImpl(Image<T> &target, const Image<T> &source, int factor)
{
  if (factor <= 1)
  {
    target=source;
    return;
  }

  if (&target == &source)
  {
    Image<T> tmp(source);
    downscaleImpl(target, tmp, factor);
    return;
  }

  const long f=factor;
  const long sw=source.getWidth();
  const long sh=source.getHeight();
  const int depth=source.getDepth();
  const long tw=(sw+f-1)/f;
  const long th=(sh+f-1)/f;

  target.setSize(tw, th, depth);

  if (tw == 0 || th == 0 || depth == 0)
  {
    return;
  }

  if (f == 2)
  {
    for (int d=0; d<depth; d++)
    {
      for (long ty=0; ty<th; ty++)
      {
        halveRow(target[d][ty], source[d][2*ty], 2*ty+1 < sh ? source[d][2*ty+1] : nullptr, sw);
      }
    }
    return;
  }

  std::vector<unsigned long> sum(tw);

  for (int d=0; d<depth; d++)
  {
    for (long ty=0; ty<th; ty++)
    {
      std::fill(sum.begin(), sum.end(), 0);

      const long y0=ty*f;
      const long y1=std::min(y0+f, sh);

      for (long y=y0; y<y1; y++)
      {
        const T *s=source[d][y];
        long x=0;

        for (long tx=0; tx<tw; tx++)
        {
          const long x1=std::min(x+f, sw);
          unsigned long v=0;

          for (; x<x1; x++)
          {
            v+=s[x];
          }

          sum[tx]+=v;
        }
      }

      T *t=target[d][ty];
      const unsigned long mh=static_cast<unsigned long>(y1-y0);

      for (long tx=0; tx<tw; tx++)
      {
        const unsigned long m=mh*static_cast<unsigned long>(std::min((tx+1)*f, sw)-tx*f);
        t[tx]=static_cast<T>((sum[tx]+m/2)/m);
      }
    }
  }
}

}

void convertToGrey(Image<unsigned char> &target, const Image<unsigned char> &source)
{
  greyImpl(target, source);
}

void convertToGrey(Image<unsigned short> &target, const Image<unsigned short> &source)
{
  greyImpl(target, source);
}

Image<unsigned char> downscaleImage(const Image<unsigned char> &source, int factor)
{
  Image<unsigned char> ret;
  downscaleImpl(ret, source, factor);
  return ret;
}

Image<unsigned short> downscaleImage(const Image<unsigned short> &source, int factor)
{
  Image<unsigned short> ret;
  downscaleImpl(ret, source, factor);
  return ret;
}

void downscaleImage(Image<unsigned char> &target, const Image<unsigned char> &source, int factor)
{
  downscaleImpl(target, source, factor);
}

void downscaleImage(Image<unsigned short> &target, const Image<unsigned short> &source, int factor)
{
  downscaleImpl(target, source, factor);
}

}
