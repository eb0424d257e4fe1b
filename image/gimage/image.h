#ifndef GIMAGE_IMAGE_H
#define GIMAGE_IMAGE_H

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

namespace gimage
{

/**
  Value that marks a pixel without a result: 0 for integer pixels, positive
  infinity for floating point pixels. A floating point pixel is valid when it
  is finite.
*/
template<class T> class PixelTraits
{
  public:

    static T invalid()
    {
      if (std::numeric_limits<T>::has_infinity)
      {
        return std::numeric_limits<T>::infinity();
      }

      return 0;
    }

    static bool isValid(T v)
    {
      if (std::numeric_limits<T>::has_infinity)
      {
        return v >= -std::numeric_limits<T>::max() && v <= std::numeric_limits<T>::max();
      }

      return true;
    }
};

/**
  Planar raster image. The planes lie one after another in one block, each
  plane row after row without gaps, so that pixel (x, y) of plane d is
  element (d*height+y)*width+x. Pixels are accessed as image[d][y][x], without
  bounds tests. Colour images have the planes red, green and blue.

  An image either owns its pixel memory or wraps memory of somebody else
  (see wrap()). A wrapper cannot change its size.
*/
template<class T, class Traits=PixelTraits<T> > class Image
{
  public:

    typedef T value_type;

    Image() : depth(1), width(0), height(0), n(0), pixels(0), rows(0), planes(0) { }

    Image(long w, long h, int d=1) : depth(0), width(0), height(0), n(0), pixels(0),
      rows(0), planes(0)
    {
      setSize(w, h, d);
    }

    /** Always an owning copy, also of a wrapper. */
    Image(const Image &img) : depth(0), width(0), height(0), n(0), pixels(0), rows(0),
      planes(0)
    {
      setSize(img.width, img.height, img.depth);
      copyPixels(img);
    }

    ~Image()
    {
      release();
    }

    /** Sizes this image as setSize() does (a wrapper of another size
        throws) and copies the pixels. */
    Image &operator=(const Image &img)
    {
      if (this != &img)
      {
        setSize(img.width, img.height, img.depth);
        copyPixels(img);
      }

      return *this;
    }

    /**
      Gives the image the size. The same size keeps memory and values. A
      wrapper of another size throws std::runtime_error. New pixels are not
      initialised. If an allocation fails, the image keeps its former size
      and contents. Negative sizes or a pixel count that cannot be
      represented throw std::bad_array_new_length.
    */
    void setSize(long w, long h, int d)
    {
      if (w == width && h == height && d == depth)
      {
        return;
      }

      if (n < 0)
      {
        throw std::runtime_error("Cannot change size, because image is used as a wrapper");
      }

      long count=checkedCount(w, h, d);

      std::unique_ptr<T[]> p;
      std::unique_ptr<T*[]> r;
      std::unique_ptr<T**[]> pl;

      if (count > 0)
      {
        p.reset(new T[count]);
        r.reset(new T*[h*d]);
        pl.reset(new T**[d]);
        buildTables(p.get(), r.get(), pl.get(), w, h, d);
      }

      release();

      depth=d;
      width=w;
      height=h;
      n=count;
      pixels=p.release();
      rows=r.release();
      planes=pl.release();
    }

    /**
      Makes the image a wrapper of the given memory of w*h*d elements, which
      stays owned by the caller and must outlive the image. Memory that the
      image owned before is freed.
    */
    void wrap(T *memory, long w, long h, int d)
    {
      long count=checkedCount(w, h, d);

      std::unique_ptr<T*[]> r;
      std::unique_ptr<T**[]> pl;

      if (count > 0)
      {
        r.reset(new T*[h*d]);
        pl.reset(new T**[d]);
        buildTables(memory, r.get(), pl.get(), w, h, d);
      }

      release();

      depth=d;
      width=w;
      height=h;
      n=-count;
      pixels=count > 0 ? memory : 0;
      rows=r.release();
      planes=pl.release();
    }

    /** Sets all pixels to the invalid value of the pixel traits. */
    void clear()
    {
      const long count=n < 0 ? -n : n;
      const T v=Traits::invalid();

      for (long i=0; i<count; i++)
      {
        pixels[i]=v;
      }
    }

    long getWidth() const { return width; }
    long getHeight() const { return height; }
    int getDepth() const { return depth; }

    T **operator[](int d) { return planes[d]; }
    const T * const *operator[](int d) const { return planes[d]; }

  private:

    static long checkedCount(long w, long h, int d)
    {
      if (w < 0 || h < 0 || d < 0)
      {
        throw std::bad_array_new_length();
      }

      long count=0;

      if (__builtin_mul_overflow(w, h, &count) || __builtin_mul_overflow(count, static_cast<long>(d), &count) ||
          count > static_cast<long>(std::numeric_limits<long>::max()/sizeof(T)))
      {
        throw std::bad_array_new_length();
      }

      return count;
    }

    static void buildTables(T *p, T **r, T ***pl, long w, long h, int d)
    {
      for (long i=0; i<h*d; i++)
      {
        r[i]=p+i*w;
      }

      for (int i=0; i<d; i++)
      {
        pl[i]=r+i*h;
      }
    }

    void copyPixels(const Image &img)
    {
      const long count=n < 0 ? -n : n;

      if (count > 0)
      {
        std::memcpy(pixels, img.pixels, sizeof(T)*count);
      }
    }

    void release()
    {
      if (n >= 0)
      {
        delete [] pixels;
      }

      delete [] rows;
      delete [] planes;

      pixels=0;
      rows=0;
      planes=0;
    }

    int  depth;
    long width, height;
    long n;
    T    *pixels;
    T    **rows;
    T    ***planes;
};

/**
  Sets target to the one-plane grey image of the colour image source, which
  must have at least three planes: (9798r+19234g+3736b+16384)>>15. A source
  of fewer planes throws gutil::InvalidArgumentException and leaves the
  target unchanged.
*/
void convertToGrey(Image<unsigned char> &target, const Image<unsigned char> &source);
void convertToGrey(Image<unsigned short> &target, const Image<unsigned short> &source);

/**
  Reduces the source by the integer factor: each result pixel is the mean of
  its factor x factor block, rounded to nearest, where blocks at the right
  and bottom border count only the pixels inside the source. A factor of 1
  or less gives a copy.
*/
Image<unsigned char> downscaleImage(const Image<unsigned char> &source, int factor);
Image<unsigned short> downscaleImage(const Image<unsigned short> &source, int factor);

/** The same, into target (sized as by copy assignment). */
void downscaleImage(Image<unsigned char> &target, const Image<unsigned char> &source, int factor);
void downscaleImage(Image<unsigned short> &target, const Image<unsigned short> &source, int factor);

}

#endif
