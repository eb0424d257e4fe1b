#ifndef GMATH_IDWTREE_H
#define GMATH_IDWTREE_H

#include <gutil/semaphore.h>

#include <atomic>
#include <memory>

/**
  Square of a quadtree of samples for inverse-distance-weighted
  interpolation. The square has the corner (x, y) and the edge length size,
  a power of two; x and y are multiples of size. count, value and weight
  summarise all samples of the square (value and weight as count-weighted
  means). Child k covers the right half when bit 0 of k is set and the lower
  half when bit 1 is set. A single sample is a leaf of size 1 that may hang
  in a quadrant of any size; inner nodes exist only where two samples must
  be told apart. Positions are below 2^31.
*/
class IDWNode
{
  public:

    unsigned int x, y;
    unsigned int size;
    float maxDist2;
    float cx, cy;
    int count;
    float value;
    float weight;
    IDWNode *child[4];

    /** Leaf holding one sample at (x, y). */
    IDWNode(unsigned int x, unsigned int y, float value, float weight);

    /**
      Inner node of the given size with child as its only child. Throws
      gutil::InvalidArgumentException "IDWNode: Illegal location" if x or y is
      not a multiple of size and "IDWNode: Child is not covered by parent" if
      the corner of child lies outside the square.
    */
    IDWNode(unsigned int x, unsigned int y, unsigned int size, IDWNode *child);

    ~IDWNode();

    IDWNode(const IDWNode &)=delete;
    IDWNode &operator=(const IDWNode &)=delete;

    /**
      Inserts the sample and returns the root of the sub-tree, which replaces
      the node that it was called on (the tree grows upward when the position
      lies outside the square). A sample at the position of an existing one
      replaces its value and weight. A coordinate of 2^31 or more throws
      gutil::InvalidArgumentException; the tree is then unchanged.
    */
    IDWNode *add(unsigned int px, unsigned int py, float value, float weight);

    /**
      Adds the contributions of the samples for (px, py) to the sums of
      weighted values and of weights. Nodes at least five node sizes away
      count as one sample at their centre. An exact hit on a sample replaces
      the sums by that sample with the weight 1000000.
    */
    void interpolate(unsigned int px, unsigned int py, float &sumVW, float &sumW) const;

  private:

    bool covers(unsigned int px, unsigned int py) const;
    void summarise();
};

/**
  Thread-safe holder of one interpolation quadtree. Samples can be added from
  any number of threads at once; getCount, interpolate and getValue must only
  be called after all additions finished. The label is the user's tag of the
  tree and is not used by the tree itself.

  Trees can be moved (so that they can be kept in a std::vector), but not
  while another thread uses either of them; the moved-from tree is empty and
  can be used again.
*/
class IDWTree
{
  public:

    explicit IDWTree(int label=-1);
    ~IDWTree();

    IDWTree(IDWTree &&other);
    IDWTree &operator=(IDWTree &&other);

    IDWTree(const IDWTree &)=delete;
    IDWTree &operator=(const IDWTree &)=delete;

    int getLabel() const { return label.load(); }
    void setLabel(int l) { label.store(l); }

    /**
      Adds the sample (x, y) with value and weight. Negative coordinates
      throw gutil::InvalidArgumentException "IDWTree: Position out of range:
      " + x + ", " + y and leave the tree unchanged.
    */
    void add(int x, int y, float value, float weight);

    /** Number of samples (one per position). */
    int getCount() const;

    /** Interpolated value at (x, y); 0 for an empty tree or when the weights
        sum to 0. Negative coordinates throw as in add. */
    float interpolate(int x, int y) const;

    /** Mean value of all samples; 0 when empty. */
    float getValue() const;

  private:

    std::unique_ptr<gutil::Semaphore> lock;
    std::atomic<int> label;
    IDWNode *root;
};

#endif
