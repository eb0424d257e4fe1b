#ifndef QZIMAGE_LABELFOREST_H
#define QZIMAGE_LABELFOREST_H

// The union-find steps of the raster labelling passes: every entry of p points
// to an entry with a smaller or equal index, roots point to themselves.

namespace qzimage
{

// Root of j; every visited entry is pointed to its grandparent on the way.
inline unsigned int findLabelRoot(unsigned int* p, unsigned int j)
{
  while (p[j] != j)
  {
    const unsigned int next = p[j];
    p[j] = p[next];
    j = next;
  }
  return j;
}

// Joins the root r of the left neighbour into t, the label found so far for
// pixel i (t == i while it is still its own); returns the new label of i.
inline unsigned int joinLabelRoots(unsigned int* p, unsigned int i, unsigned int t, unsigned int r)
{
  if (t == i)
    return r;
  if (t < r)
    p[r] = t;
  else if (r < t)
  {
    p[t] = r;
    return r;
  }
  return t;
}

}

#endif
