/*
 * Tests inverse distance weighted interpolation on a quadtree, through IDWTree and directly on its
 * IDWNode objects. A sample has a position, a value and a weight; the tree reports the number of
 * samples, their plain mean and interpolated values. The node tests pin how squares grow and which
 * positions are allowed, and the last test compares the tree with a direct sum over all samples.
 */
#include <gmath/fitting/idwtree.h>
#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

TEST(IDWTree, SingleSampleEverywhere)
{
  IDWTree tree(-1);
  EXPECT_EQ(0, tree.getCount());
  // An empty tree answers 0 instead of dividing by a zero weight sum.
  EXPECT_EQ(0, tree.interpolate(3, 3));
  EXPECT_EQ(0, tree.getValue());

  tree.add(10, 10, 4, 1);
  EXPECT_EQ(1, tree.getCount());
  EXPECT_FLOAT_EQ(4, tree.interpolate(10, 10));
  // With a single sample the distance weight cancels out, so its value holds everywhere.
  EXPECT_FLOAT_EQ(4, tree.interpolate(0, 0));
  EXPECT_FLOAT_EQ(4, tree.interpolate(1000, 20));
}

TEST(IDWTree, TwoSamplesAndExactHit)
{
  IDWTree tree;
  tree.add(0, 0, 1, 1);
  tree.add(2, 0, 3, 1);

  // Both samples are at distance 1 and weigh the same: (1+3)/2=2.
  EXPECT_FLOAT_EQ(2, tree.interpolate(1, 0));

  // the exact hit replaces the sums by the weight 1e6; the sample at (2, 0)
  // is visited afterwards and adds 3 * 0.25 / (1e6 + 0.25)
  const float expected=(1.0f*1000000.0f+3.0f*0.25f)/(1000000.0f+0.25f);
  EXPECT_FLOAT_EQ(expected, tree.interpolate(0, 0));
  EXPECT_NEAR(1.0000005, tree.interpolate(0, 0), 1e-7);
}

TEST(IDWTree, ZeroWeightsGiveZero)
{
  IDWTree tree;
  tree.add(0, 0, 5, 0);
  tree.add(4, 0, 7, 0);
  // All weights are zero, so the quotient would be 0/0; the result is defined as 0.
  EXPECT_EQ(0, tree.interpolate(2, 0));
}

TEST(IDWTree, SamePositionReplacesSample)
{
  IDWTree tree;
  tree.add(3, 4, 1, 1);
  tree.add(7, 4, 1, 1);
  tree.add(3, 4, 5, 2);

  // The third addition hits an occupied position: the count stays 2 and the mean becomes
  // (5+1)/2=3.
  EXPECT_EQ(2, tree.getCount());
  EXPECT_FLOAT_EQ(3, tree.getValue());
  EXPECT_FLOAT_EQ(5, tree.interpolate(3, 4));
}

TEST(IDWTree, MeanValueIgnoresWeights)
{
  IDWTree tree;
  tree.add(1, 1, 1, 0.5f);
  tree.add(100, 7, 2, 3);
  tree.add(40, 300, 6, 10);
  EXPECT_EQ(3, tree.getCount());
  // (1+2+6)/3=3, whereas a weighted mean would be about 4.9.
  EXPECT_FLOAT_EQ(3, tree.getValue());
}

TEST(IDWNode, GrowsIntoAlignedSquares)
{
  IDWNode *root=new IDWNode(0, 0, 1, 1);
  // Adding may put a new, larger node on top, so the returned pointer has to replace the old root.
  root=root->add(5, 3, 2, 1);
  // Squares have a power of two as size and start at a multiple of it. Positions 0 and 5 first
  // share one at size 8.
  EXPECT_EQ(8u, root->size);
  EXPECT_EQ(0u, root->x);
  EXPECT_EQ(0u, root->y);
  // The centre of the cells 0 to 7, not of the interval from 0 to 8.
  EXPECT_FLOAT_EQ(3.5f, root->cx);
  EXPECT_FLOAT_EQ(1600.0f, root->maxDist2);

  // the leaves hang directly in the quadrants 0 and 1 (right, upper half)
  EXPECT_NE(nullptr, root->child[0]);
  ASSERT_NE(nullptr, root->child[1]);
  EXPECT_EQ(1u, root->child[1]->size);

  root=root->add(9, 0, 3, 1);
  // Position 9 lies outside 0 to 7, so the root doubles to 16. The value is the mean of 1, 2 and
  // 3.
  EXPECT_EQ(16u, root->size);
  EXPECT_EQ(3, root->count);
  EXPECT_FLOAT_EQ(2, root->value);

  // far away from the corner: the common aligned square of both
  root=root->add(100, 40, 1, 1);
  EXPECT_EQ(128u, root->size);
  EXPECT_EQ(4, root->count);

  delete root;
}

TEST(IDWNode, InnerNodeChecksItsArguments)
{
  // The first two squares don't start at a multiple of their size. In the last two the child is
  // just outside: 8 is not within 0 to 7, and 7 is not within 8 to 15.
  struct Case { unsigned int x, y, size, cx, cy; const char *message; } cases[]={
    {4, 0, 8, 4, 0, "Invalid argument: IDWNode: Illegal location"},
    {0, 3, 2, 0, 3, "Invalid argument: IDWNode: Illegal location"},
    {0, 0, 8, 8, 0, "Invalid argument: IDWNode: Child is not covered by parent"},
    {8, 8, 8, 7, 9, "Invalid argument: IDWNode: Child is not covered by parent"},
  };

  for (const Case &c : cases)
  {
    IDWNode leaf(c.cx, c.cy, 1, 1);

    try
    {
      IDWNode node(c.x, c.y, c.size, &leaf);
      // Reached only if the constructor didn't throw. The pointers are cleared so that the node's
      // destructor never sees the leaf, which lives on the stack.
      node.child[0]=node.child[1]=node.child[2]=node.child[3]=nullptr;
      ADD_FAILURE() << "no exception for " << c.x << ", " << c.y << ", " << c.size;
    }
    catch (const gutil::InvalidArgumentException &ex)
    {
      EXPECT_STREQ(c.message, ex.what());
    }
  }
}

TEST(IDWTree, RejectsPositionsOutsideTheRange)
{
  IDWTree tree;
  tree.add(1, 1, 2, 1);

  EXPECT_THROW(tree.add(-1, 0, 1, 1), gutil::InvalidArgumentException);
  EXPECT_THROW(tree.add(0, -5, 1, 1), gutil::InvalidArgumentException);
  EXPECT_THROW(tree.interpolate(-1, 0), gutil::InvalidArgumentException);
  EXPECT_EQ(1, tree.getCount());

  IDWNode *root=new IDWNode(0, 0, 1, 1);
  // 2^31 is the first position out of range. The refused addition must leave the node as it was,
  // since root is still used below.
  EXPECT_THROW(root->add(1u<<31, 0, 1, 1), gutil::InvalidArgumentException);
  EXPECT_EQ(1, root->count);

  // the largest positions still work
  root=root->add(0x7fffffffu, 0x7fffffffu, 3, 1);
  // The square that covers both 0 and 2^31-1 has size 2^31, which still fits into an unsigned int.
  EXPECT_EQ(1u<<31, root->size);
  EXPECT_EQ(2, root->count);
  delete root;

  tree.add(0x7fffffff, 0, 4, 1);
  EXPECT_EQ(2, tree.getCount());
}

TEST(IDWTree, CanBeKeptInAVector)
{
  std::vector<IDWTree> trees;

  for (int i=0; i<20; i++)
  {
    trees.emplace_back(i);
    trees.back().add(i, 2*i, static_cast<float>(i), 1);
  }

  // Growing the vector relocates the trees, so each must keep its label and samples. The five new
  // ones are default constructed with label -1.
  trees.resize(25);

  for (int i=0; i<20; i++)
  {
    EXPECT_EQ(i, trees[i].getLabel());
    EXPECT_EQ(1, trees[i].getCount());
    EXPECT_FLOAT_EQ(static_cast<float>(i), trees[i].interpolate(0, 0));
  }

  EXPECT_EQ(-1, trees[24].getLabel());
  EXPECT_EQ(0, trees[24].getCount());

  IDWTree moved(std::move(trees[3]));
  EXPECT_EQ(3, moved.getLabel());
  EXPECT_EQ(1, moved.getCount());
  EXPECT_EQ(0, trees[3].getCount());

  // the moved-from tree is usable again
  trees[3].add(5, 5, 2, 1);
  EXPECT_EQ(1, trees[3].getCount());

  trees[0]=std::move(moved);
  // Move assignment takes over the label as well: tree 0 now has the label and the sample of tree
  // 3.
  EXPECT_EQ(3, trees[0].getLabel());
  EXPECT_FLOAT_EQ(3, trees[0].getValue());

  trees[1].setLabel(-1);
  EXPECT_EQ(-1, trees[1].getLabel());
}

TEST(IDWTree, FarGroupsApproximateBruteForce)
{
  IDWTree tree;
  std::vector<float> xs, ys, vs;

  for (int y=0; y<40; y+=3)
  {
    for (int x=0; x<40; x+=2)
    {
      const float v=std::sin(0.1f*x)+0.05f*y;
      tree.add(x, y, v, 1);
      xs.push_back(static_cast<float>(x));
      ys.push_back(static_cast<float>(y));
      vs.push_back(v);
    }
  }

  // None of these points is a sample position, as samples have an even x and y a multiple of 3.
  // The direct sum below therefore never divides by zero.
  const int points[][2]={{1, 1}, {21, 17}, {100, 80}, {39, 2}};

  for (const auto &p : points)
  {
    double sw=0, svw=0;

    for (size_t i=0; i<xs.size(); i++)
    {
      const double dx=p[0]-xs[i], dy=p[1]-ys[i];
      const double w=1/(dx*dx+dy*dy);
      sw+=w;
      svw+=w*vs[i];
    }

    // The tolerance leaves room for the tree's approximation; it isn't expected to match the
    // direct sum exactly.
    EXPECT_NEAR(svw/sw, tree.interpolate(p[0], p[1]), 0.05) << p[0] << ", " << p[1];
  }
}

}
