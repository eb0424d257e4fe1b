#include <records/raw_image_pair.h>

#include <gtest/gtest.h>

using namespace GenTLCore::qz_depth_engine;

TEST(ImagePool, LendsImagesLastInFirstOut)
{
  auto pool = std::make_shared<ImagePool<unsigned char>>();
  auto a = pool->getImage();
  auto b = pool->getImage();
  ASSERT_NE(a, b);
  EXPECT_EQ(a->getDepth(), 1);
  EXPECT_EQ(a->getWidth(), 0);
  EXPECT_EQ(a->getHeight(), 0);

  std::shared_ptr<gimage::Image<unsigned char>> left, right;
  {
    RawImagePair pair(pool);
    left = pair.left;
    right = pair.right;
    pair.left->setSize(4, 2, 1);
  }
  // The pair gave back its left, then its right image.
  EXPECT_EQ(pool->getImage(), right);
  auto again = pool->getImage();
  EXPECT_EQ(again, left);
  EXPECT_EQ(again->getWidth(), 4); // memory and size are kept
  EXPECT_NE(pool->getImage(), left);
}

TEST(ImagePool, PairOutlivesTheOwnerOfThePool)
{
  auto pool = std::make_shared<ImagePool<unsigned char>>();
  std::weak_ptr<ImagePool<unsigned char>> watch = pool;
  auto pair = std::make_shared<RawImagePair>(pool);
  pool.reset(); // the driver is gone
  EXPECT_FALSE(watch.expired());
  pair.reset(); // the images go back, then the pool ends
  EXPECT_TRUE(watch.expired());
}

TEST(RawImagePair, ImagesAreCopiedOrTurnedGrey)
{
  gimage::Image<unsigned char> colour(2, 1, 3);
  const unsigned char rgb[2][3] = {{255, 255, 255}, {255, 0, 0}};
  for (int x = 0; x < 2; ++x)
    for (int p = 0; p < 3; ++p)
      colour[p][0][x] = rgb[x][p];

  RawImagePair pair(std::make_shared<ImagePool<unsigned char>>());
  pair.setLeftFromImage(colour, true);
  ASSERT_EQ(pair.left->getDepth(), 3);
  EXPECT_EQ((*pair.left)[0][0][1], 255);
  EXPECT_EQ((*pair.left)[1][0][1], 0);
  pair.setRightFromImage(colour, false);
  ASSERT_EQ(pair.right->getDepth(), 1);
  EXPECT_EQ((*pair.right)[0][0][0], 255); // white stays white
  EXPECT_EQ((*pair.right)[0][0][1], 76);  // pure red

  // A grey image ignores the colour flag.
  gimage::Image<unsigned char> grey(3, 2, 1);
  grey[0][1][2] = 9;
  pair.setLeftFromImage(grey, true);
  EXPECT_EQ(pair.left->getDepth(), 1);
  EXPECT_EQ(pair.left->getWidth(), 3);
  EXPECT_EQ((*pair.left)[0][1][2], 9);
}
