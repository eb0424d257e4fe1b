#include <gutil/text.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

TEST(Text, Trim)
{
  const struct { const char *in, *out; } cases[]={
    {"  a b \r\n", "a b"},
    {"   ", ""},
    {"", ""},
    {"\t\v\fx\t", "x"},
    {"a", "a"},
    {"a \t b", "a \t b"},
  };

  for (const auto &c : cases)
  {
    std::string s=c.in;
    gutil::trim(s);
    EXPECT_EQ(c.out, s) << "input '" << c.in << "'";
  }
}

TEST(Text, SplitAppendsParts)
{
  using V=std::vector<std::string>;
  const struct { const char *text; bool skipEmpty; V parts; } cases[]={
    {"a,,b", false, {"a", "", "b"}},
    {"a,,b", true, {"a", "b"}},
    {"a,b,", false, {"a", "b"}},
    {",a", false, {"", "a"}},
    {",a", true, {"a"}},
    {"", false, {}},
    {",", false, {""}},
    {" a , b", false, {" a ", " b"}},
  };

  for (const auto &c : cases)
  {
    V list;
    gutil::split(list, c.text, ',', c.skipEmpty);
    EXPECT_EQ(c.parts, list) << "text '" << c.text << "' skipEmpty " << c.skipEmpty;
  }

  V list={"x"};
  gutil::split(list, "a.b", '.', false);
  EXPECT_EQ(V({"x", "a", "b"}), list);
}

TEST(Text, Skip)
{
  std::istringstream in("  end x");
  EXPECT_TRUE(gutil::skip(in, "end"));
  EXPECT_EQ(' ', in.get());
  EXPECT_EQ('x', in.get());

  std::istringstream other("  end x");
  EXPECT_FALSE(gutil::skip(other, "begin"));
  EXPECT_TRUE(other.fail());

  std::istringstream empty("");
  EXPECT_FALSE(gutil::skip(empty, ""));
  EXPECT_TRUE(empty.fail());

  std::istringstream bad("end");
  bad.setstate(std::ios::failbit);
  EXPECT_FALSE(gutil::skip(bad, "end"));
  bad.clear();
  EXPECT_TRUE(gutil::skip(bad, "end")); // nothing was read before
}

}
