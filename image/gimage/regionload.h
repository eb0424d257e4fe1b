#ifndef GIMAGE_REGIONLOAD_H
#define GIMAGE_REGIONLOAD_H

#include <gimage/image.h>
#include <gimage/loadlimit.h>

#include <algorithm>
#include <vector>

namespace gimage
{

/** Copies size and values into an image of another pixel type, unscaled.
    Both images together are held to the load limit (name for the message). */
template<class T, class S> void copyValues(Image<T> &target, const Image<S> &source, const char *name)
{
  const long w=source.getWidth();
  const long h=source.getHeight();
  const int depth=source.getDepth();

  checkLoadBytes(addBytes(targetBytes(w, h, depth, sizeof(T)), targetBytes(w, h, depth, sizeof(S))), name);

  target.setSize(w, h, depth);

  for (int d=0; d<source.getDepth(); d++)
  {
    for (long y=0; y<source.getHeight(); y++)
    {
      for (long x=0; x<source.getWidth(); x++)
      {
        target[d][y][x]=source[d][y][x];
      }
    }
  }
}

/**
  Sets the pixels of image outside the rectangle of w x h pixels at column
  x0, row y0 (in all planes) to the invalid value; the pixels inside are left
  alone. A load clears only what it does not write, so that memory of a large
  target is committed as the data is read, not before.
*/
template<class T> void clearOutside(Image<T> &image, long x0, long y0, long w, long h)
{
  const long W=image.getWidth();
  const long H=image.getHeight();
  const long c0=std::min(std::max(x0, 0L), W);
  const long c1=std::max(c0, std::min(x0+std::max(w, 0L), W));
  const long r0=std::min(std::max(y0, 0L), H);
  const long r1=std::max(r0, std::min(y0+std::max(h, 0L), H));
  const T v=PixelTraits<T>::invalid();

  for (int d=0; d<image.getDepth(); d++)
  {
    for (long y=0; y<H; y++)
    {
      T *row=image[d][y];

      if (y < r0 || y >= r1)
      {
        std::fill(row, row+W, v);
      }
      else
      {
        std::fill(row, row+c0, v);
        std::fill(row+c1, row+W, v);
      }
    }
  }
}

/** Rounding of integer block means. */
enum class BlockMean { Truncate, Round };

/** Size of the target of loadRegion for the load arguments w, h (negative:
    the whole reduced extent). */
inline long regionExtent(long size, int ds, long extent)
{
  const long D=std::max(ds, 1);
  return extent < 0 ? (size+D-1)/D : extent;
}

/**
  Bytes that loadRegion holds for a target of T and sums of S, plus held
  bytes of the caller: checked against the load limit before the caller
  allocates anything for the load.
*/
template<class T, class S>
unsigned long long regionLoadBytes(long W0, long H0, int depth, int ds, long w, long h,
                                   unsigned long long held=0)
{
  w=regionExtent(W0, ds, w);
  h=regionExtent(H0, ds, h);

  const long D=std::max(ds, 1);
  const long columns=std::min(W0, w > W0/D ? W0 : D*w);

  unsigned long long bytes=targetBytes(w, h, depth, sizeof(T));
  bytes=addBytes(bytes, imageBytes(columns, 1, depth, sizeof(S)));
  bytes=addBytes(bytes, imageBytes(w, 1, depth, sizeof(S)+sizeof(long)));

  return addBytes(bytes, held);
}

/**
  Loads a region of a source raster of W0 x H0 pixels with depth planes into
  image, with the load arguments ds, x, y, w, h of BasicImageIO. The image
  is sized first, and the pixels that no source pixel reaches are cleared;
  the others are written as their rows are read (after a failure, those
  not reached keep what their memory held). The source is read through

    row(long r, long c0, long nc, S *samples)

  which must deliver nc pixels of source row r starting at column c0, with
  the samples of each pixel plane after plane. Rows are requested in
  increasing order; only the rows and columns that the region needs are
  requested.

  Before the image is sized, the target and the buffers of the load plus
  the caller's held bytes are checked against the load limit (name for the
  message).

  A whole image at ds 1 is copied as read. Otherwise each target pixel gets
  the mean of the samples of its block that lie inside the source. S is the
  sum type: a wide integer for integer samples, float for float samples,
  where non-finite samples are left out of the mean.
*/
template<class T, class S, class RowFn>
void loadRegion(Image<T> &image, long W0, long H0, int depth, int ds, long x, long y,
                long w, long h, BlockMean mean, RowFn row, const char *name,
                unsigned long long held=0)
{
  checkLoadBytes(regionLoadBytes<T, S>(W0, H0, depth, ds, w, h, held), name);

  const long D=std::max(ds, 1);

  w=regionExtent(W0, ds, w);
  h=regionExtent(H0, ds, h);

  image.setSize(w, h, depth);

  if (w == 0 || h == 0 || depth == 0)
  {
    return;
  }

  if (D == 1 && x == 0 && y == 0 && w == W0 && h == H0)
  {
    // every pixel is written
    std::vector<S> buf(static_cast<size_t>(W0)*depth);

    for (long r=0; r<H0; r++)
    {
      row(r, 0, W0, buf.data());

      const S *s=buf.data();

      for (long i=0; i<W0; i++)
      {
        for (int d=0; d<depth; d++)
        {
          image[d][r][i]=static_cast<T>(*s++);
        }
      }
    }

    return;
  }

  const long tx0=std::max(0L, -x);
  const long ty0=std::max(0L, -y);

  const long c0=D*(x+tx0);
  const long nc=std::min(W0, D*(x+w))-c0;

  if (tx0 >= w || ty0 >= h || nc <= 0)
  {
    image.clear();
    return;
  }

  // the target rows whose blocks start inside the source, and the columns
  const long ntx=(nc+D-1)/D;
  const long ty1=std::min(h, (H0+D-1)/D-y);

  clearOutside(image, tx0, ty0, ntx, ty1-ty0);

  std::vector<S> buf(static_cast<size_t>(nc)*depth);
  std::vector<S> sum(static_cast<size_t>(ntx)*depth);
  std::vector<long> count(static_cast<size_t>(ntx)*depth);

  for (long ty=ty0; ty < ty1; ty++)
  {
    std::fill(sum.begin(), sum.end(), S(0));
    std::fill(count.begin(), count.end(), 0L);

    const long s0=D*(y+ty);
    const long s1=std::min(s0+D, H0);

    for (long r=s0; r<s1; r++)
    {
      row(r, c0, nc, buf.data());

      const S *s=buf.data();

      for (long k=0; k<nc; k++)
      {
        const size_t t=static_cast<size_t>(k/D)*depth;

        for (int d=0; d<depth; d++)
        {
          const S v=*s++;

          if (PixelTraits<S>::isValid(v))
          {
            sum[t+d]+=v;
            count[t+d]++;
          }
        }
      }
    }

    for (long t=0; t<ntx; t++)
    {
      for (int d=0; d<depth; d++)
      {
        const size_t i=static_cast<size_t>(t)*depth+d;
        const long c=count[i];

        if (c > 0)
        {
          S v;

          if (std::numeric_limits<S>::is_integer)
          {
            v=(mean == BlockMean::Round) ? (sum[i]+c/2)/c : sum[i]/c;
          }
          else
          {
            v=sum[i]/c;
          }

          image[d][ty][tx0+t]=static_cast<T>(v);
        }
        else
        {
          image[d][ty][tx0+t]=PixelTraits<T>::invalid();   // no valid sample in the block
        }
      }
    }
  }
}

}

#endif
