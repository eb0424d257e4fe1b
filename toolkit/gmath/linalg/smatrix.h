#ifndef GMATH_SMATRIX_H
#define GMATH_SMATRIX_H

#include <gmath/linalg/svector.h>

#include <istream>
#include <ostream>

namespace gmath
{

/**
  Matrix of fixed size R x C, stored row by row: element (i, j) is the
  (C*i+j)-th value. A default matrix is the identity (ones on the main
  diagonal, zeros elsewhere).
*/
template<class T, int R, int C> class SMatrix
{
  public:

    SMatrix()
    {
      for (int i=0; i<R; i++)
      {
        for (int j=0; j<C; j++) v[i][j]=(i == j ? 1 : 0);
      }
    }

    static constexpr int rows() { return R; }
    static constexpr int cols() { return C; }

    /** Row access, so that m[i][j] is the element in row i and column j. */
    T *operator[](int i) { return v[i]; }
    const T *operator[](int i) const { return v[i]; }
    T &operator()(int i, int j) { return v[i][j]; }
    const T &operator()(int i, int j) const { return v[i][j]; }

    SMatrix &operator+=(const SMatrix &a)
    {
      for (int i=0; i<R; i++) for (int j=0; j<C; j++) v[i][j]+=a.v[i][j];
      return *this;
    }

    SMatrix &operator-=(const SMatrix &a)
    {
      for (int i=0; i<R; i++) for (int j=0; j<C; j++) v[i][j]-=a.v[i][j];
      return *this;
    }

    SMatrix &operator+=(T s)
    {
      for (int i=0; i<R; i++) for (int j=0; j<C; j++) v[i][j]+=s;
      return *this;
    }

    SMatrix &operator-=(T s)
    {
      for (int i=0; i<R; i++) for (int j=0; j<C; j++) v[i][j]-=s;
      return *this;
    }

    SMatrix &operator*=(T s)
    {
      for (int i=0; i<R; i++) for (int j=0; j<C; j++) v[i][j]*=s;
      return *this;
    }

    SMatrix &operator/=(T s)
    {
      for (int i=0; i<R; i++) for (int j=0; j<C; j++) v[i][j]/=s;
      return *this;
    }

    SMatrix operator-() const
    {
      SMatrix ret;
      for (int i=0; i<R; i++) for (int j=0; j<C; j++) ret.v[i][j]=-v[i][j];
      return ret;
    }

    bool operator==(const SMatrix &a) const
    {
      for (int i=0; i<R; i++)
      {
        for (int j=0; j<C; j++)
        {
          if (!(v[i][j] == a.v[i][j])) return false;
        }
      }

      return true;
    }

    bool operator!=(const SMatrix &a) const { return !(*this == a); }

  private:

    T v[R][C];
};

template<class T, int R, int C>
inline SMatrix<T, R, C> operator+(SMatrix<T, R, C> a, const SMatrix<T, R, C> &b)
{
  return a+=b;
}

template<class T, int R, int C>
inline SMatrix<T, R, C> operator-(SMatrix<T, R, C> a, const SMatrix<T, R, C> &b)
{
  return a-=b;
}

template<class T, int R, int C> inline SMatrix<T, R, C> operator+(SMatrix<T, R, C> a, T s)
{
  return a+=s;
}

template<class T, int R, int C> inline SMatrix<T, R, C> operator-(SMatrix<T, R, C> a, T s)
{
  return a-=s;
}

template<class T, int R, int C> inline SMatrix<T, R, C> operator*(SMatrix<T, R, C> a, T s)
{
  return a*=s;
}

template<class T, int R, int C> inline SMatrix<T, R, C> operator*(T s, SMatrix<T, R, C> a)
{
  return a*=s;
}

template<class T, int R, int C> inline SMatrix<T, R, C> operator/(SMatrix<T, R, C> a, T s)
{
  return a/=s;
}

/** Matrix times matrix. */
template<class T, int R, int K, int C>
inline SMatrix<T, R, C> operator*(const SMatrix<T, R, K> &a, const SMatrix<T, K, C> &b)
{
  SMatrix<T, R, C> ret;

  for (int i=0; i<R; i++)
  {
    for (int j=0; j<C; j++)
    {
      T s=0;
      for (int k=0; k<K; k++) s+=a[i][k]*b[k][j];
      ret[i][j]=s;
    }
  }

  return ret;
}

/** Matrix times vector. */
template<class T, int R, int C>
inline SVector<T, R> operator*(const SMatrix<T, R, C> &a, const SVector<T, C> &b)
{
  SVector<T, R> ret;

  for (int i=0; i<R; i++)
  {
    T s=0;
    for (int k=0; k<C; k++) s+=a[i][k]*b[k];
    ret[i]=s;
  }

  return ret;
}

template<class T, int R, int C> inline SMatrix<T, C, R> transpose(const SMatrix<T, R, C> &a)
{
  SMatrix<T, C, R> ret;
  for (int i=0; i<R; i++) for (int j=0; j<C; j++) ret[j][i]=a[i][j];
  return ret;
}

/** Writes "[a b c; d e f; g h i]" with the stream's current number format. */
template<class T, int R, int C> std::ostream &operator<<(std::ostream &out, const SMatrix<T, R, C> &a)
{
  out << '[';

  for (int i=0; i<R; i++)
  {
    if (i > 0) out << "; ";

    for (int j=0; j<C; j++)
    {
      if (j > 0) out << ' ';
      out << a[i][j];
    }
  }

  return out << ']';
}

/** Reads "[a b c; d e f; g h i]" (blanks around the brackets and semicolons
    are optional). Any other form sets the fail state of the stream. */
std::istream &operator>>(std::istream &in, SMatrix<double, 3, 3> &a);

}

#endif
