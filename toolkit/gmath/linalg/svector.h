/*
 * Small fixed-size vector arithmetic on a plain array held inside the object. The binary
 * arithmetic operators take a vector operand by value and apply the matching compound member to
 * that copy, so the caller's operands stay unchanged and the element loops exist once. Indexing is
 * unchecked: an index must lie in 0 to N-1.
 */
#ifndef GMATH_SVECTOR_H
#define GMATH_SVECTOR_H

#include <cmath>
#include <istream>
#include <ostream>

namespace gmath
{

/**
  Vector of fixed size N. Element 0 is x, 1 is y and 2 is z. A default
  vector is all zeros.
*/
template<class T, int N> class SVector
{
  public:

    SVector()
    {
      for (int i=0; i<N; i++) v[i]=0;
    }

    SVector(T x, T y)
    {
      /* A member of a class template is compiled only where it is used, so this check leaves other
         sizes valid and rejects just a two-argument construction of them. */
      static_assert(N == 2, "Two elements need a vector of size 2");
      v[0]=x;
      v[1]=y;
    }

    SVector(T x, T y, T z)
    {
      static_assert(N == 3, "Three elements need a vector of size 3");
      v[0]=x;
      v[1]=y;
      v[2]=z;
    }

    static constexpr int size() { return N; }

    T &operator[](int i) { return v[i]; }
    const T &operator[](int i) const { return v[i]; }
    T &operator()(int i) { return v[i]; }
    const T &operator()(int i) const { return v[i]; }

    SVector &operator+=(const SVector &a)
    {
      for (int i=0; i<N; i++) v[i]+=a.v[i];
      return *this;
    }

    SVector &operator-=(const SVector &a)
    {
      for (int i=0; i<N; i++) v[i]-=a.v[i];
      return *this;
    }

    /* Adds the scalar to each element: [1 2 3] += 2 gives [3 4 5]. */
    SVector &operator+=(T s)
    {
      for (int i=0; i<N; i++) v[i]+=s;
      return *this;
    }

    SVector &operator-=(T s)
    {
      for (int i=0; i<N; i++) v[i]-=s;
      return *this;
    }

    SVector &operator*=(T s)
    {
      for (int i=0; i<N; i++) v[i]*=s;
      return *this;
    }

    SVector &operator/=(T s)
    {
      /* An integer T truncates here: [7 8] divided by 2 gives [3 4]. */
      for (int i=0; i<N; i++) v[i]/=s;
      return *this;
    }

    SVector operator-() const
    {
      SVector ret;
      for (int i=0; i<N; i++) ret.v[i]=-v[i];
      return ret;
    }

    bool operator==(const SVector &a) const
    {
      for (int i=0; i<N; i++)
      {
        /* A not-a-number element equals nothing, so a vector that holds one differs even from
           itself. */
        if (!(v[i] == a.v[i])) return false;
      }

      return true;
    }

    bool operator!=(const SVector &a) const { return !(*this == a); }

  private:

    T v[N];
};

template<class T, int N> inline SVector<T, N> operator+(SVector<T, N> a, const SVector<T, N> &b)
{
  return a+=b;
}

template<class T, int N> inline SVector<T, N> operator-(SVector<T, N> a, const SVector<T, N> &b)
{
  return a-=b;
}

template<class T, int N> inline SVector<T, N> operator+(SVector<T, N> a, T s)
{
  return a+=s;
}

template<class T, int N> inline SVector<T, N> operator-(SVector<T, N> a, T s)
{
  return a-=s;
}

template<class T, int N> inline SVector<T, N> operator*(SVector<T, N> a, T s)
{
  return a*=s;
}

template<class T, int N> inline SVector<T, N> operator*(T s, SVector<T, N> a)
{
  return a*=s;
}

template<class T, int N> inline SVector<T, N> operator/(SVector<T, N> a, T s)
{
  return a/=s;
}

/** Dot product. */
template<class T, int N> inline T dot(const SVector<T, N> &a, const SVector<T, N> &b)
{
  /* [1 2 3] and [4 5 6] give 4+10+18 = 32. */
  T ret=0;
  for (int i=0; i<N; i++) ret+=a[i]*b[i];
  return ret;
}

/** Euclidean length. */
template<class T, int N> inline T norm(const SVector<T, N> &a)
{
  /* For an integer T, std::sqrt yields a double that the return truncates: [1 1] gives 1. */
  return std::sqrt(dot(a, a));
}

/** Cross product of 3-vectors. */
template<class T> inline SVector<T, 3> cross(const SVector<T, 3> &a, const SVector<T, 3> &b)
{
  /* The order of the operands matters: [1 0 0] and [0 1 0] give [0 0 1], swapped they give [0 0
     -1]. */
  return SVector<T, 3>(a[1]*b[2]-a[2]*b[1], a[2]*b[0]-a[0]*b[2], a[0]*b[1]-a[1]*b[0]);
}

/** Writes "[x y z]" with the stream's current number format. */
template<class T, int N> std::ostream &operator<<(std::ostream &out, const SVector<T, N> &a)
{
  /* A field width set on the stream is used up by this bracket and does not reach the elements. */
  out << '[';

  for (int i=0; i<N; i++)
  {
    if (i > 0) out << ' ';
    out << a[i];
  }

  return out << ']';
}

/** Reads "[x y z]" (blanks around the brackets are optional). Any other form
    sets the fail state of the stream. */
std::istream &operator>>(std::istream &in, SVector<double, 3> &a);

}

#endif
