/*
 * Interpolates scattered samples by inverse squared distance, using a quadtree to treat far groups
 * as one sample. IDWTree owns the root and serialises additions with its semaphore; IDWNode does
 * the recursive work, and every insertion refreshes the summaries on the path back up. Because
 * insertion can put a new node above the old one, callers must store the pointer that IDWNode::add
 * returns. Reading takes no lock.
 */
#include <gmath/fitting/idwtree.h>

#include <gutil/exception.h>

#include <string>

namespace
{

const unsigned int IDW_POSITION_LIMIT=1u<<31;

float maxDistance2(unsigned int size)
{
  const float s=static_cast<float>(size);
  // Square of five edge lengths: size 4 gives 400, a distance of 20. Comparing squares avoids a
  // root.
  return 25.0f*s*s;
}

}

IDWNode::IDWNode(unsigned int _x, unsigned int _y, float _value, float _weight)
  : x(_x), y(_y), size(1), maxDist2(25.0f), cx(static_cast<float>(_x)),
    cy(static_cast<float>(_y)), count(1), value(_value), weight(_weight),
    child{nullptr, nullptr, nullptr, nullptr}
{ }

IDWNode::IDWNode(unsigned int _x, unsigned int _y, unsigned int _size, IDWNode *c)
  : child{nullptr, nullptr, nullptr, nullptr}
{
  if (_size == 0 || _x%_size != 0 || _y%_size != 0)
  {
    throw gutil::InvalidArgumentException("IDWNode: Illegal location");
  }

  // Computed in 64 bits because a corner and size of 2^31 each add up to 2^32, which does not fit
  // into 32 bits.
  const unsigned long long xend=static_cast<unsigned long long>(_x)+_size;
  const unsigned long long yend=static_cast<unsigned long long>(_y)+_size;

  if (c == nullptr || c->x < _x || c->x >= xend || c->y < _y || c->y >= yend)
  {
    throw gutil::InvalidArgumentException("IDWNode: Child is not covered by parent");
  }

  x=_x;
  y=_y;
  size=_size;
  maxDist2=maxDistance2(_size);
  // Mean of the covered integer positions: x=8 and size 4 cover 8 ... 11, so the centre is 9.5.
  cx=static_cast<float>(_x+_size*0.5-0.5);
  cy=static_cast<float>(_y+_size*0.5-0.5);

  const unsigned int half=_size/2;
  const int k=(c->x >= _x+half ? 1 : 0)+(c->y >= _y+half ? 2 : 0);
  // The node owns the child from here on and deletes it in its destructor.
  child[k]=c;

  count=c->count;
  value=c->value;
  weight=c->weight;
}

IDWNode::~IDWNode()
{
  for (IDWNode *c : child) delete c;
}

bool IDWNode::covers(unsigned int px, unsigned int py) const
{
  // The differences are taken after the lower bound check, so they cannot wrap, and no sum x+size
  // is needed that could overflow.
  return px >= x && px-x < size && py >= y && py-y < size;
}

void IDWNode::summarise()
{
  int n=0;
  float v=0, w=0;

  for (const IDWNode *c : child)
  {
    if (c != nullptr)
    {
      n+=c->count;
      v+=c->count*c->value;
      w+=c->count*c->weight;
    }
  }

  // Needs at least one child, which add guarantees. Counts 3 and 1 with values 2 and 6 give
  // (6+6)/4=3.
  const float f=1.0f/n;

  count=n;
  value=v*f;
  weight=w*f;
}

IDWNode *IDWNode::add(unsigned int px, unsigned int py, float v, float w)
{
  if (px >= IDW_POSITION_LIMIT || py >= IDW_POSITION_LIMIT)
  {
    throw gutil::InvalidArgumentException("IDWNode: Position out of range: "+
                                          std::to_string(px)+", "+std::to_string(py));
  }

  IDWNode *node=this;

  // Grow upward until the square covers the position. All coordinates are
  // below 2^31, so the square of size 2^31 at (0, 0) ends the search.

  while (!node->covers(px, py))
  {
    unsigned int s=node->size;

    // Doubles the edge until both positions fall into the same grid square. From leaf (5, 2) to
    // (6, 2), size 2 separates them (5/2=2, 6/2=3) and size 4 joins them in the square at (4, 0).
    do
    {
      s<<=1;
    }
    while ((node->x/s) != (px/s) || (node->y/s) != (py/s));

    node=new IDWNode(node->x/s*s, node->y/s*s, s, node);
  }

  // A covered square of size 1 is the very position of the sample, so it is overwritten and the
  // count stays.
  if (node->size == 1)
  {
    node->value=v;
    node->weight=w;
    return node;
  }

  const unsigned int half=node->size/2;
  const int k=(px >= node->x+half ? 1 : 0)+(py >= node->y+half ? 2 : 0);

  if (node->child[k] != nullptr)
  {
    // The child may be a smaller square that does not cover the position; it then grows within
    // this quadrant, and its new top must replace it here.
    node->child[k]=node->child[k]->add(px, py, v, w);
  }
  else
  {
    node->child[k]=new IDWNode(px, py, v, w);
  }

  node->summarise();

  return node;
}

void IDWNode::interpolate(unsigned int px, unsigned int py, float &sumVW, float &sumW) const
{
  const float dx=static_cast<float>(px)-cx;
  const float dy=static_cast<float>(py)-cy;
  const float d2=dx*dx+dy*dy;

  // Near groups are opened; a single sample is used directly at any distance.
  if (count != 1 && d2 < maxDist2)
  {
    for (const IDWNode *c : child)
    {
      if (c != nullptr)
      {
        c->interpolate(px, py, sumVW, sumW);
      }
    }

    return;
  }

  if (d2 > 0)
  {
    // A leaf with weight 1 at distance 2 contributes 1/4.
    const float wi=count*weight/d2;
    sumVW+=value*wi;
    sumW+=wi;
  }
  else
  {
    // Nodes visited later still add their share, which is small next to 1000000 as long as their
    // count*weight/d2 is.
    sumVW=value*1000000.0f;
    sumW=1000000.0f;
  }
}

IDWTree::IDWTree(int l) : lock(new gutil::Semaphore(1)), label(l), root(nullptr)
{ }

IDWTree::~IDWTree()
{
  delete root;
}

IDWTree::IDWTree(IDWTree &&other)
  : lock(new gutil::Semaphore(1)), label(other.label.load()), root(other.root)
{
  other.root=nullptr;
}

IDWTree &IDWTree::operator=(IDWTree &&other)
{
  if (this != &other)
  {
    delete root;
    root=other.root;
    other.root=nullptr;
    label.store(other.label.load());
  }

  return *this;
}

namespace
{

void checkPosition(int x, int y)
{
  if (x < 0 || y < 0)
  {
    throw gutil::InvalidArgumentException("IDWTree: Position out of range: "+
                                          std::to_string(x)+", "+std::to_string(y));
  }
}

}

void IDWTree::add(int x, int y, float value, float weight)
{
  // Checked before the lock is taken, so this exception leaves nothing to release. A non-negative
  // int is also below the node's limit of 2^31.
  checkPosition(x, y);

  lock->wait();

  try
  {
    if (root == nullptr)
    {
      root=new IDWNode(static_cast<unsigned int>(x), static_cast<unsigned int>(y), value,
                       weight);
    }
    else
    {
      root=root->add(static_cast<unsigned int>(x), static_cast<unsigned int>(y), value,
                     weight);
    }
  }
  catch (...)
  {
    // Without this post an exception would block all later additions.
    lock->post();
    throw;
  }

  lock->post();
}

int IDWTree::getCount() const
{
  return root != nullptr ? root->count : 0;
}

float IDWTree::interpolate(int x, int y) const
{
  checkPosition(x, y);

  if (root == nullptr)
  {
    return 0;
  }

  float sumVW=0, sumW=0;
  root->interpolate(static_cast<unsigned int>(x), static_cast<unsigned int>(y), sumVW, sumW);

  if (sumW == 0)
  {
    return 0;
  }

  return sumVW/sumW;
}

float IDWTree::getValue() const
{
  return root != nullptr ? root->value : 0;
}
