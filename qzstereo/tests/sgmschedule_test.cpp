// How the rows of a pass are dealt as bands.
#include <qzstereo/sgm/sgmaggregate.h>
#include <qzstereo/sgm/sgmshared.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

TEST(SgmSchedule, BandsSpreadTheRowsEvenlyOverTheWorkers)
{
  for (long rows : {1l, 2l, 7l, 8l, 9l, 17l, 100l, 240l, 480l, 500l, 555l, 960l, 1001l})
  {
    for (int threads : {1, 2, 4, 15})
    {
      SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(threads) + " threads");
      qzstereo::MatchShared shared;
      shared.rows = rows;
      shared.bands = qzstereo::aggregationBands(rows, threads);
      ASSERT_GE(shared.bands, 1);
      ASSERT_LE(shared.bands, rows);
      if (threads > 1 && rows >= threads)
      {
        // Every worker gets as many bands as any other.
        EXPECT_EQ(shared.bands % threads, 0);
      }

      // The bands cover the rows in order and differ by one row at most. On
      // one worker they hold about the rows aimed at; on several, they are
      // as many per worker as aimed at, or fewer and about as tall as aimed
      // at where the rows are few.
      const long target = threads > 1 ? qzstereo::aggregationBandRows : qzstereo::singleWorkerBandRows;
      EXPECT_EQ(shared.bandBegin(0), 0);
      EXPECT_EQ(shared.bandBegin(shared.bands), rows);
      long smallest = rows, largest = 0;
      for (long b = 0; b < shared.bands; b++)
      {
        const long n = shared.bandBegin(b + 1) - shared.bandBegin(b);
        smallest = std::min(smallest, n);
        largest = std::max(largest, n);
      }
      EXPECT_GE(smallest, 1);
      EXPECT_LE(largest - smallest, 1);
      if (threads == 1 && rows >= target)
      {
        EXPECT_LE(largest, 2 * target);
        EXPECT_GE(2 * smallest, target);
      }
      if (threads > 1)
      {
        const long perWorker = qzstereo::aggregationBandsPerWorker;
        EXPECT_LE(shared.bands, perWorker * threads);
        if (rows >= target * threads)
        {
          EXPECT_GE(2 * smallest, target);
        }
        if (rows >= perWorker * target * threads)
        {
          EXPECT_EQ(shared.bands, perWorker * threads);
        }
        else if (rows >= target * threads)
        {
          EXPECT_LE(largest, 2 * target);
        }
      }
    }
  }
}

}
