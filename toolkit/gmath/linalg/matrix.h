#ifndef GMATH_MATRIX_H
#define GMATH_MATRIX_H

#include <algorithm>
#include <istream>

namespace gmath
{

/**
  Matrix of run-time size with owned data, stored row by row: element (i, j)
  is data[i*cols+j]. Copies are deep. Giving a matrix a size (by
  construction or setSize) fills it with the identity pattern: 1 at (k, k),
  0 elsewhere.
*/
template<class T> class Matrix
{
  public:

    Matrix() : rows(0), cols(0), count(0), data(nullptr) { }

    Matrix(int r, int c) : rows(0), cols(0), count(0), data(nullptr)
    {
      setSize(r, c);
    }

    Matrix(const Matrix &a) : rows(0), cols(0), count(0), data(nullptr)
    {
      *this=a;
    }

    Matrix(Matrix &&a) noexcept : rows(a.rows), cols(a.cols), count(a.count), data(a.data)
    {
      a.rows=a.cols=a.count=0;
      a.data=nullptr;
    }

    ~Matrix()
    {
      delete [] data;
    }

    Matrix &operator=(const Matrix &a)
    {
      if (this != &a)
      {
        T *d=(a.count > 0 ? new T [a.count] : nullptr);
        if (d != nullptr) std::copy(a.data, a.data+a.count, d);

        delete [] data;
        rows=a.rows;
        cols=a.cols;
        count=a.count;
        data=d;
      }

      return *this;
    }

    Matrix &operator=(Matrix &&a) noexcept
    {
      if (this != &a)
      {
        delete [] data;
        rows=a.rows;
        cols=a.cols;
        count=a.count;
        data=a.data;
        a.rows=a.cols=a.count=0;
        a.data=nullptr;
      }

      return *this;
    }

    /** Sets the size (negative values count as 0) and fills the identity
        pattern. */
    void setSize(int r, int c)
    {
      r=std::max(r, 0);
      c=std::max(c, 0);

      const long n=static_cast<long>(r)*c;
      T *d=(n > 0 ? new T [n] : nullptr);

      delete [] data;
      rows=r;
      cols=c;
      count=static_cast<int>(n);
      data=d;

      std::fill(data, data+count, T(0));
      for (int k=0; k<std::min(r, c); k++) data[k*cols+k]=T(1);
    }

    int getRows() const { return rows; }
    int getCols() const { return cols; }
    int getCount() const { return count; }

    T *getData() { return data; }
    const T *getData() const { return data; }

    /** Row access: m[i][j] is element (i, j). */
    T *operator[](int i) { return data+static_cast<long>(i)*cols; }
    const T *operator[](int i) const { return data+static_cast<long>(i)*cols; }

    T &operator()(int i, int j) { return data[static_cast<long>(i)*cols+j]; }
    const T &operator()(int i, int j) const { return data[static_cast<long>(i)*cols+j]; }

  private:

    int rows;
    int cols;
    int count;
    T *data;
};

/** Vector of run-time size with owned data; copies are deep. A new size
    fills it with zeros. */
template<class T> class Vector
{
  public:

    Vector() : count(0), data(nullptr) { }

    explicit Vector(int n) : count(0), data(nullptr)
    {
      setSize(n);
    }

    Vector(const Vector &a) : count(0), data(nullptr)
    {
      *this=a;
    }

    ~Vector()
    {
      delete [] data;
    }

    Vector &operator=(const Vector &a)
    {
      if (this != &a)
      {
        T *d=(a.count > 0 ? new T [a.count] : nullptr);
        if (d != nullptr) std::copy(a.data, a.data+a.count, d);

        delete [] data;
        count=a.count;
        data=d;
      }

      return *this;
    }

    void setSize(int n)
    {
      n=std::max(n, 0);
      T *d=(n > 0 ? new T [n] : nullptr);

      delete [] data;
      count=n;
      data=d;

      std::fill(data, data+count, T(0));
    }

    int getCount() const { return count; }

    T *getData() { return data; }
    const T *getData() const { return data; }

    T &operator[](int i) { return data[i]; }
    const T &operator[](int i) const { return data[i]; }

  private:

    int count;
    T *data;
};

/**
  Reads a matrix text: "[", the elements of each row separated by blanks,
  rows separated by ";", "]". All rows must have the same length; "[]" gives
  a matrix without rows and columns. On any error the stream fails and M is
  unchanged. Text after the closing bracket is not read.
*/
std::istream &operator>>(std::istream &in, Matrix<double> &M);

}

#endif
