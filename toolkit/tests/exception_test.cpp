/*
 * Checks that the exceptions build their message as kind, separator and text, keep it when they
 * are caught as std::exception or copied, and print it as one line to standard error.
 */
#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

struct ExceptionCase
{
  // Held through the base type, so that different kinds fit into one table without being sliced.
  std::shared_ptr<gutil::Exception> ex;
  const char *message;
};

TEST(Exception, MessageIsKindSeparatorAndText)
{
  const ExceptionCase cases[]={
    {std::make_shared<gutil::IOException>(""), "IO exception: "},
    {std::make_shared<gutil::IOException>("Key not found: a"), "IO exception: Key not found: a"},
    {std::make_shared<gutil::InvalidArgumentException>("x"), "Invalid argument: x"},
    {std::make_shared<gutil::Exception>("GPU exception", "y"), "GPU exception: y"},
  };

  for (const auto &c : cases)
  {
    EXPECT_STREQ(c.message, c.ex->what());
    EXPECT_STREQ("", c.ex->where());

    // Callers that know only std::exception must get the full message through the virtual what().
    const std::exception &base=*c.ex;
    EXPECT_STREQ(c.message, base.what());
  }
}

TEST(Exception, CaughtAsStdExceptionAndCopied)
{
  try
  {
    throw gutil::IOException("Cannot open directory: x/");
  }
  catch (const std::exception &ex)
  {
    EXPECT_STREQ("IO exception: Cannot open directory: x/", ex.what());
  }

  gutil::InvalidArgumentException a("a");
  gutil::InvalidArgumentException b(a);
  EXPECT_STREQ(a.what(), b.what());
}

TEST(Exception, PrintWritesOneLineToStandardError)
{
  // Capturing has to start before the first output. The null message adds just a line end, hence
  // the empty last line.
  testing::internal::CaptureStderr();
  gutil::IOException("abc").print();
  gutil::showError("second");
  gutil::showError(nullptr);
  EXPECT_EQ("IO exception: abc\nsecond\n\n", testing::internal::GetCapturedStderr());
}

}
