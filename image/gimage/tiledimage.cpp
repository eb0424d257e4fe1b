/*
 * Composes one image, or a region of it, from a grid of tile files that share a prefix and a
 * suffix. loadTiledHeader lists the tiles and derives the grid and the whole size, TiledGeometry
 * keeps that result, and loadTiledImpl picks one of two ways to fill the target. Tiles without a
 * border at full scale are copied straight into place by copyTiles; everything else goes through
 * blendTiles, which builds weighted means. Tiles missing from the grid are skipped, and their area
 * stays cleared unless a neighbour's border covers it.
 */
#include <gimage/imageio.h>
#include <gimage/imagename.h>
#include <gimage/loadlimit.h>

#include <gutil/exception.h>
#include <gutil/file.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace gimage
{

namespace
{

/* Row and column of a tile name, false if the name is no tile. */
bool parseTile(const std::string &name, const std::string &prefix, const std::string &suffix,
               int &row, int &column)
{
  // Only the length is tested, which keeps the substr below in range. That the name really has
  // this prefix and suffix is left to the caller's file list.
  if (name.size() < prefix.size()+suffix.size())
  {
    return false;
  }

  std::istringstream in(name.substr(prefix.size(), name.size()-prefix.size()-suffix.size()));
  char a=0, b=0, c=0;

  in >> a >> row >> b >> column >> c;

  // For _02_13_ this gives row 2 and column 13. The sign of the numbers is not checked here;
  // loadTiledHeader does that.
  return !in.fail() && !in.eof() && a == '_' && b == '_' && c == '_';
}

void loadSideFile(gutil::Properties &prop, const std::string &file)
{
  try
  {
    prop.load(file.c_str());
  }
  catch (const std::exception &)
  {
    // missing or unreadable side files leave the defaults
  }
}

// Layout of a tiled image: tw and th are the tile size with border, b is the border on each side,
// W and H are the size of the whole image without the outer border.
struct TiledGeometry
{
  std::set<std::string> list;
  std::string prefix, suffix;
  long tw, th, b, W, H;
  int depth;

  TiledGeometry(const BasicImageIO &io, const char *name)
  {
    if (!splitTileName(name, prefix, suffix))
    {
      throw gutil::IOException(std::string("This is not a tiled image: ")+name);
    }

    ImageIO::loadTiledHeader(io, list, prefix, suffix, tw, th, b, W, H, depth);
  }

  // The step from one tile to the next. loadTiledHeader refuses borders that would make it zero or
  // negative, so the loaders can divide by it.
  long innerWidth() const { return tw-2*b; }
  long innerHeight() const { return th-2*b; }

  bool has(long r, long c, std::string &tile) const
  {
    // The range is tested on the long values, before the casts to int. Callers may ask for
    // positions beyond the grid and get false.
    if (r < 0 || c < 0 || r > 99999 || c > 99999)
    {
      return false;
    }

    tile=ImageIO::getTileName(prefix, static_cast<int>(r), static_cast<int>(c), suffix);
    return list.count(tile) > 0;
  }
};

/* Loads a region of one tile and checks that the tile delivered it. */
template<class T> void loadTile(const BasicImageIO &io, Image<T> &tile, const std::string &name,
                                long u, long v, long cols, long rows, int depth)
{
  io.load(tile, name.c_str(), 1, u, v, cols, rows);

  // The loops of the callers index the tile by these sizes and by the depth of the first tile, so
  // a deviating tile must stop here.
  if (tile.getWidth() != cols || tile.getHeight() != rows || tile.getDepth() != depth)
  {
    throw gutil::IOException("Tile does not match the size and depth of the first tile ("+
                             name+")");
  }
}

// One invalid plane rejects the whole pixel, because blendTiles keeps a single weight for all
// planes of a pixel.
template<class T> bool isFinitePixel(const Image<T> &img, long x, long y)
{
  for (int d=0; d<img.getDepth(); d++)
  {
    if (!PixelTraits<T>::isValid(img[d][y][x]))
    {
      return false;
    }
  }

  return true;
}

template<class T> void copyTiles(const BasicImageIO &io, const TiledGeometry &g, Image<T> &image,
                                 long x, long y, long w, long h, const char *imageName)
{
  const long iw=g.innerWidth();
  const long ih=g.innerHeight();

  /* The composed image and one tile beside it. */
  checkLoadBytes(addBytes(targetBytes(w, h, g.depth, sizeof(T)),
                          targetBytes(std::min(w, iw), std::min(h, ih), g.depth, sizeof(T))), imageName);

  image.setSize(w, h, g.depth);
  image.clear();

  // Division truncates toward zero, so a region that ends left of or above the image would
  // otherwise still visit column or row 0.
  if (x+w <= 0 || y+h <= 0)
  {
    return;
  }

  Image<T> tile;
  std::string name;

  for (long r=std::max(y, 0L)/ih; r <= (y+h-1)/ih; r++)
  {
    for (long c=std::max(x, 0L)/iw; c <= (x+w-1)/iw; c++)
    {
      if (!g.has(r, c, name))
      {
        continue;
      }

      // u and v are the start inside the tile, cols and rows the part that the region needs. With
      // iw=100, x=150 and w=100, tile 1 gives u=50, cols=50 and tile 2 gives u=0, cols=50.
      const long u=std::max(0L, x-c*iw);
      const long v=std::max(0L, y-r*ih);
      const long cols=std::min(iw-u, x+w-c*iw-u);
      const long rows=std::min(ih-v, y+h-r*ih-v);

      if (cols <= 0 || rows <= 0)
      {
        continue;
      }

      loadTile(io, tile, name, u, v, cols, rows, g.depth);

      for (int d=0; d<g.depth; d++)
      {
        for (long j=0; j<rows; j++)
        {
          // Tile positions are turned into whole image positions and then made relative to the
          // region. In the example above the two tiles land at target columns 0 and 50; a negative
          // x shifts them right.
          T *t=image[d][r*ih+v+j-y]+(c*iw+u-x);
          const T *s=tile[d][j];

          std::copy(s, s+cols, t);
        }
      }
    }
  }
}

// Weight of position t in a tile of the given size, rising linearly over 2*b pixels from each
// edge. With size=100 and b=10 the inner size is 80, and whole image column 75 is t=85 in tile 0
// (0.75) and t=5 in tile 1 (0.25), which add up to 1. The lower bound keeps the weight positive at
// t=0, so a pixel covered by one tile only still counts. b must not be 0.
float edgeWeight(long size, long t, long b)
{
  float g=static_cast<float>(std::min(size-t, t))/static_cast<float>(2*b);
  return std::min(1.0f, std::max(1e-6f, g));
}

template<class T> void blendTiles(const BasicImageIO &io, const TiledGeometry &g,
                                  Image<T> &image, long ds, long x, long y, long w, long h,
                                  const char *imageName)
{
  const long iw=g.innerWidth();
  const long ih=g.innerHeight();
  const long b=g.b;
  const int depth=g.depth;

  /* The sums and weights of the blend, one tile and the composed image. */
  unsigned long long bytes=imageBytes(w, h, depth+1, sizeof(float));
  bytes=addBytes(bytes, targetBytes(std::min(g.tw, ds*w), std::min(g.th, ds*h), depth, sizeof(T)));
  checkLoadBytes(addBytes(bytes, targetBytes(w, h, depth, sizeof(T))), imageName);

  // The planes of a pixel lie next to each other in sum, while weight has one entry per pixel.
  std::vector<float> sum(static_cast<size_t>(w)*h*depth, 0.0f);
  std::vector<float> weight(static_cast<size_t>(w)*h, 0.0f);

  // part of the whole image that the region covers
  const long xa=std::max(ds*x, 0L), xb=std::min(ds*(x+w), g.W);
  const long ya=std::max(ds*y, 0L), yb=std::min(ds*(y+h), g.H);

  Image<T> tile;
  std::string name;

  if (xa < xb && ya < yb)
  {
    for (long r=std::max(0L, ya-b)/ih; r <= (yb-1+b)/ih; r++)
    {
      // Tiles reach b pixels beyond their inner part, so the range is widened by b. With iw=80,
      // b=10 and columns 85 to 99 it runs from 75/80=0 to 109/80=1, since tile 0 extends to column
      // 89.
      for (long c=std::max(0L, xa-b)/iw; c <= (xb-1+b)/iw; c++)
      {
        if (!g.has(r, c, name))
        {
          continue;
        }

        // Whole image position of the tile's first pixel, border included. It is -b for row or
        // column 0; clipping with xa and ya drops the part outside the image.
        const long X0=c*iw-b, Y0=r*ih-b;
        const long c0=std::max(xa, X0), c1=std::min(xb, X0+g.tw);
        const long r0=std::max(ya, Y0), r1=std::min(yb, Y0+g.th);

        if (c0 >= c1 || r0 >= r1)
        {
          continue;
        }

        const long u=c0-X0, v=r0-Y0;

        loadTile(io, tile, name, u, v, c1-c0, r1-r0, depth);

        for (long j=0; j<r1-r0; j++)
        {
          const long ty=v+j;
          // The clipping makes the dividend at least 0, so the division rounds down. At ds 2,
          // source rows 6 and 7 both go to target row 3 when y is 0.
          const long py=(Y0+ty-ds*y)/ds;
          const float gy=b > 0 ? edgeWeight(g.th, ty, b) : 1.0f;

          for (long k=0; k<c1-c0; k++)
          {
            if (!isFinitePixel(tile, k, j))
            {
              continue;
            }

            const long tx=u+k;
            const long px=(X0+tx-ds*x)/ds;
            const float gg=(b > 0 ? edgeWeight(g.tw, tx, b) : 1.0f)*gy;
            const size_t i=static_cast<size_t>(py)*w+px;

            for (int d=0; d<depth; d++)
            {
              sum[i*depth+d]+=static_cast<float>(tile[d][j][k])*gg;
            }

            // Added once per source pixel, outside the plane loop, to match the single weight that
            // divides every plane.
            weight[i]+=gg;
          }
        }
      }
    }
  }

  // The target is touched only after all tiles have been read, so a failing tile leaves the
  // caller's image unchanged. A region outside the whole image also ends up here and is just
  // cleared.
  image.setSize(w, h, depth);
  image.clear();

  for (long py=0; py<h; py++)
  {
    for (long px=0; px<w; px++)
    {
      const size_t i=static_cast<size_t>(py)*w+px;

      // A zero weight means that no tile gave a valid pixel; the cleared value stays and a
      // division by zero is avoided.
      if (weight[i] > 0)
      {
        for (int d=0; d<depth; d++)
        {
          image[d][py][px]=static_cast<T>(sum[i*depth+d]/weight[i]);
        }
      }
    }
  }
}

template<class T> void loadTiledImpl(const BasicImageIO &io, Image<T> &image, const char *name,
                                     int ds, long x, long y, long w, long h)
{
  TiledGeometry g(io, name);

  const long D=std::max(ds, 1);

  // Zero counts as the whole extent here, just like negative values. Rounding up keeps a partial
  // last block: 1001 columns at ds 2 give 501.
  if (w <= 0) w=(g.W+D-1)/D;
  if (h <= 0) h=(g.H+D-1)/D;

  // Without a border but with D above 1, blendTiles uses weight 1 throughout, which makes it a
  // plain block mean.
  if (g.b == 0 && D == 1)
  {
    copyTiles(io, g, image, x, y, w, h, name);
  }
  else
  {
    blendTiles(io, g, image, D, x, y, w, h, name);
  }
}

}

std::string ImageIO::getTileName(const std::string &prefix, int row, int column,
                                 const std::string &suffix)
{
  char s[32];
  // At least two digits, more when needed: row 3 and column 120 give _03_120_. Two ints of any
  // value fit into the buffer.
  std::snprintf(s, sizeof(s), "_%02d_%02d_", row, column);

  return prefix+s+suffix;
}

void ImageIO::loadTiledHeader(const BasicImageIO &io, std::set<std::string> &list,
                              const std::string &prefix, const std::string &suffix, long &tw,
                              long &th, long &border, long &width, long &height, int &depth)
{
  list.clear();
  tw=th=border=width=height=0;
  depth=0;

  gutil::Properties prop;
  loadSideFile(prop, prefix+".hdr");
  loadSideFile(prop, prefix+"_param.txt");

  std::string text;
  prop.getString("border", text, "0");

  {
    std::istringstream in(text);

    if (!(in >> border))
    {
      // A number out of range would leave the limit of long in border, so it is reset before the
      // throw.
      border=0;
      throw gutil::IOException("Format error: border="+text);
    }
  }

  gutil::getFileList(list, prefix, suffix);

  if (list.empty())
  {
    throw gutil::IOException("There are no tiles: "+prefix+":"+suffix);
  }

  // The grid follows from the largest indices, not from the number of files: tiles at 0,0 and 2,1
  // alone give 3 rows and 2 columns with four gaps.
  long rows=0, cols=0;
  std::string first;

  for (const std::string &name : list)
  {
    int r, c;

    if (parseTile(name, prefix, suffix, r, c) && r >= 0 && c >= 0)
    {
      if (first.empty())
      {
        first=name;
      }

      rows=std::max(rows, static_cast<long>(r)+1);
      cols=std::max(cols, static_cast<long>(c)+1);
    }
  }

  if (rows == 0 || cols == 0)
  {
    throw gutil::IOException("This is not a tiled image: "+prefix+":"+suffix);
  }

  // Only the first tile is opened for the size and depth; loadTile compares the others when they
  // are needed.
  io.loadHeader(first.c_str(), tw, th, depth);

  if (border < 0 || tw-2*border <= 0 || th-2*border <= 0)
  {
    std::ostringstream s;
    s << "Border " << border << " does not fit tiles of " << tw << "x" << th << " pixels ("
      << prefix << ":" << suffix << ")";
    throw gutil::IOException(s.str());
  }

  // The borders are not counted: tiles 100 wide with border 10 in 3 columns give 240.
  width=(tw-2*border)*cols;
  height=(th-2*border)*rows;
}

void ImageIO::loadTiled(const BasicImageIO &io, ImageU8 &image, const char *name, int ds,
                        long x, long y, long w, long h)
{
  loadTiledImpl(io, image, name, ds, x, y, w, h);
}

void ImageIO::loadTiled(const BasicImageIO &io, ImageU16 &image, const char *name, int ds,
                        long x, long y, long w, long h)
{
  loadTiledImpl(io, image, name, ds, x, y, w, h);
}

// The float target keeps the fraction of a blended mean, which the cast in blendTiles cuts off for
// the integer targets.
void ImageIO::loadTiled(const BasicImageIO &io, ImageFloat &image, const char *name, int ds,
                        long x, long y, long w, long h)
{
  loadTiledImpl(io, image, name, ds, x, y, w, h);
}

}
