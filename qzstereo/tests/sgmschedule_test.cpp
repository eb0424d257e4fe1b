// How the rows of a pass are dealt as bands.
#include <qzstereo/sgm/sgmaggregate.h>
#include <qzstereo/sgm/sgmshared.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

TEST(SgmSchedule, BandsSpreadTheRowsOverTheWorkers)
{
  for (long rows : {1l, 2l, 7l, 8l, 9l, 17l, 100l, 240l, 480l, 500l, 555l, 960l, 1001l})
  {
    for (int threads : {1, 2, 4, 6, 15})
    {
      SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(threads) + " threads");
      qzstereo::MatchShared shared;
      qzstereo::setAggregationBands(shared, rows, threads);
      EXPECT_EQ(shared.rows, rows);
      ASSERT_GE(shared.bands, 1);
      ASSERT_LE(shared.bands, rows);
      ASSERT_EQ(static_cast<long>(shared.bandStarts.size()), shared.bands + 1);
      if (threads > 1 && rows >= threads)
      {
        // Every worker gets as many bands as any other.
        EXPECT_EQ(shared.bands % threads, 0);
      }

      // The bands cover the rows in order, none empty; bandRows is the
      // largest.
      EXPECT_EQ(shared.bandBegin(0), 0);
      EXPECT_EQ(shared.bandBegin(shared.bands), rows);
      std::vector<long> n;
      for (long b = 0; b < shared.bands; b++)
      {
        n.push_back(shared.bandBegin(b + 1) - shared.bandBegin(b));
      }
      ASSERT_GE(*std::min_element(n.begin(), n.end()), 1);
      EXPECT_EQ(shared.bandRows, *std::max_element(n.begin(), n.end()));

      // Where the rows give every worker its full count of bands, the bands
      // at both ends of the pass ramp from thin to the others' height over
      // one band per worker (each to a row: the rows are whole); the others
      // are as tall as that count of bands of one height would be.
      const long target = threads > 1 ? qzstereo::aggregationBandRows : qzstereo::singleWorkerBandRows;
      const long perWorker = qzstereo::aggregationBandsPerWorker;
      const bool ramps = threads > 1 && 2 * rows >= (2 * perWorker - 1) * target * threads;
      const long ramp = ramps ? threads : 0;
      const long inner = shared.bands - 2 * ramp;
      ASSERT_GE(inner, 1);
      const auto middle = n.begin() + ramp;
      const long smallest = *std::min_element(middle, middle + inner);
      const long largest = *std::max_element(middle, middle + inner);
      EXPECT_LE(largest - smallest, 1);
      if (ramps)
      {
        ASSERT_EQ(shared.bands, (perWorker + 1) * threads);
        const long height = rows / (perWorker * threads);
        EXPECT_GE(smallest, height - 1);
        EXPECT_LE(largest, height + 1);
        for (long b = 0; b < ramp; b++)
        {
          EXPECT_LE(n[b], n[b + 1] + 1) << "band " << b;
          EXPECT_LE(n[shared.bands - 1 - b], n[shared.bands - 2 - b] + 1) << "band " << shared.bands - 1 - b;
        }
        // The first and the last band hold a fraction of the others' rows.
        EXPECT_LE(2 * n.front(), smallest);
        EXPECT_LE(2 * n.back(), smallest);
      }
      else if (threads == 1 && rows >= target)
      {
        // On one worker the bands hold about the rows aimed at.
        EXPECT_LE(largest, 2 * target);
        EXPECT_GE(2 * smallest, target);
      }
      else if (threads > 1)
      {
        // Fewer bands per worker, about as tall as aimed at where the rows
        // are enough for a band per worker of that height.
        EXPECT_LT(shared.bands, perWorker * threads);
        if (rows >= target * threads)
        {
          EXPECT_GE(2 * smallest, target);
          EXPECT_LE(largest, 2 * target);
        }
      }
    }
  }
}

}
