/*
 * Checks the key/value store in its text form, in its typed access and in comparison. Properties
 * is a map from string to string, so at, size and erase work on the stored text, while putValue
 * and getValue convert on the way in and out. Stream tests go through fromText and toText, and
 * file tests use a temporary directory that they remove at the end. Failures are compared by their
 * complete message where the text doesn't depend on the system.
 */
#include <support/thrown_message.h>

#include <gutil/properties.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{

using gmath::SMatrix;
using gmath::SVector;
using gutil::IOException;
using gutil::Properties;
using M3=SMatrix<double, 3, 3>;
using V3=SVector<double, 3>;
using Map=std::map<std::string, std::string>;

// Starts with an empty object, because load doesn't replace entries that are already there.
Properties fromText(const std::string &text)
{
  Properties p;
  std::istringstream in(text);
  p.load(in);
  return p;
}

std::string toText(const Properties &p, const char *comment=nullptr)
{
  std::ostringstream out;
  p.save(out, comment);
  return out.str();
}

TEST(Properties, LoadTrimsCutsCommentsAndKeepsFirstKey)
{
  // The first a wins and a=2 is ignored. Text from # on is cut, space around key and value is
  // removed, and space inside them stays, so "d e" is one key.
  const Properties p=fromText("# comment\n\na = 1 \na=2\nb=x#y\nc=\n  d e = f g  \n");

  EXPECT_EQ(4u, p.size());
  EXPECT_EQ("1", p.at("a"));
  EXPECT_EQ("x", p.at("b"));
  EXPECT_EQ("", p.at("c"));
  EXPECT_EQ("f g", p.at("d e"));
}

TEST(Properties, LoadLineForms)
{
  // A line is split at its first equals sign, so k=a=b has the value a=b, and the key may be
  // empty. The carriage return of a Windows line end is dropped, and a last line without a line
  // end still counts.
  const struct { const char *text; Map entries; } cases[]={
    {"=v\nk=a=b\n", {{"", "v"}, {"k", "a=b"}}},
    {"a=1\r\nb=2\r\n", {{"a", "1"}, {"b", "2"}}},
    {"a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
    {"   \n\t\n", {}},
    {"", {}},
    {"#only=comment\n", {}},
  };

  for (const auto &c : cases)
  {
    const Properties p=fromText(c.text);
    EXPECT_EQ(c.entries, static_cast<const Map &>(p))
      << "text '" << c.text << "'";
  }
}

TEST(Properties, LoadKeepsExistingEntries)
{
  Properties p;
  p.putString("a", "old");

  // Entries present before load win over the stream, by the same rule as repeated keys. Values set
  // beforehand thus act as overrides.
  std::istringstream in("a=new\nb=1\n");
  p.load(in);

  EXPECT_EQ("old", p.at("a"));
  EXPECT_EQ("1", p.at("b"));
}

TEST(Properties, LoadFailures)
{
  Properties p;
  // Loading stops at the first malformed line. Entries read before it stay in the object, so after
  // an exception it can be partly filled.
  std::istringstream in("x=1\nkey\ny=2\n");
  EXPECT_EQ("IO exception: Format <key>=<value> expected: key",
            qztest::thrownMessage<IOException>([&] { p.load(in); }));
  EXPECT_EQ(1u, p.size());
  EXPECT_EQ("1", p.at("x"));

  // The comment is cut before the equals sign is looked for, so the one in "# a=b" doesn't count.
  // The space in front of # remains in the message.
  std::istringstream in2("  word # a=b\n");
  EXPECT_EQ("IO exception: Format <key>=<value> expected: word ",
            qztest::thrownMessage<IOException>([&] { p.load(in2); }));

  std::istringstream done("");
  // A stream that has already failed is reported as an error and not taken for an empty one. The
  // second argument only names the source in messages.
  done.setstate(std::ios::failbit);
  EXPECT_EQ("IO exception: stream", qztest::thrownMessage<IOException>([&] { p.load(done); }));
  EXPECT_EQ("IO exception: mine", qztest::thrownMessage<IOException>([&] { p.load(done, "mine"); }));

  EXPECT_EQ("IO exception: /nonexistent/p.txt",
            qztest::thrownMessage<IOException>([&] { p.load("/nonexistent/p.txt"); }));
}

TEST(Properties, LinesAreBounded)
{
  // The fault: a line was read whole whatever its length, so a file without
  // line ends (a link to /dev/zero) grew the line without end.
  const std::string longest(1<<20, 'v');

  // 1 MiB of line is read; one byte more ends the reading with the entries before it.
  Properties p=fromText("a=1\n"+longest.substr(2)+"=x\n");
  // substr(2) makes room for "=x": 1048574 + 2 = 1048576 bytes, exactly the longest line allowed.
  EXPECT_EQ(2u, p.size());

  Properties q;
  // The prefix "b=" makes this line two bytes too long. The entry a from the line before is kept,
  // and c is never reached.
  std::istringstream in("a=1\nb="+longest+"\nc=3\n");
  EXPECT_EQ("IO exception: Line longer than 1048576 bytes in mine", qztest::thrownMessage<IOException>([&] { q.load(in, "mine"); }));
  EXPECT_EQ(Map({{"a", "1"}}), static_cast<const Map &>(q));

  // The same at the end of the stream without a line end.
  std::istringstream last("k"+longest);
  // "k" makes the line one byte too long. The limit has to be reported here, not the missing
  // equals sign.
  EXPECT_EQ("IO exception: Line longer than 1048576 bytes in stream", qztest::thrownMessage<IOException>([&] { q.load(last); }));
}

TEST(Properties, SaveWritesSortedEntriesAfterComment)
{
  Properties p;
  p.putString("b", "2");
  p.putString("a", "1");
  p.putString("a.b", " x");

  // Entries follow the key order of the map, so a.b stands between a and b. The leading space of a
  // value is written as it is.
  EXPECT_EQ("a=1\na.b= x\nb=2\n", toText(p));
  EXPECT_EQ("# hello\na=1\na.b= x\nb=2\n", toText(p, "hello"));
  // An empty comment still writes its line; only a null pointer leaves it out.
  EXPECT_EQ("# \na=1\na.b= x\nb=2\n", toText(p, ""));
}

TEST(Properties, SaveRefusesLineBreaks)
{
  // The file form has no escapes. Written as it is, the value "1\nb=2" would come back as two
  // entries, a and b.
  const struct { const char *key, *value, *message; } cases[]={
    {"a", "1\nb=2", "IO exception: Line break in value of key: a"},
    {"a", "1\r", "IO exception: Line break in value of key: a"},
    {"x\ny", "1", "IO exception: Line break in key: x\ny"},
    {"x\ry", "1", "IO exception: Line break in key: x\ry"},
  };

  char dir[]="/tmp/qz_props_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string name=std::string(dir)+"/p.txt";

  for (const auto &c : cases)
  {
    Properties p;
    // Key 0 sorts before the refused keys, so a check made while writing would already have put
    // out this entry. The empty output below shows that the check covers the whole map before the
    // first byte, the comment included.
    p.putString("0", "first");
    p.putString(c.key, c.value);

    std::ostringstream out;
    EXPECT_EQ(c.message, qztest::thrownMessage<IOException>([&] { p.save(out, "c"); }));
    EXPECT_EQ("", out.str());

    // The temporary stream closes at the end of the statement, so the content is on disk before
    // save runs. Opening the file for writing would empty it, hence the check has to come before
    // the open.
    std::ofstream(name) << "keep=1\n";
    EXPECT_EQ(c.message, qztest::thrownMessage<IOException>([&] { p.save(name.c_str()); }));

    Properties q;
    q.load(name.c_str());
    EXPECT_EQ("1", q.at("keep")) << "the file must not be touched";
  }

  std::filesystem::remove_all(dir);
}

TEST(Properties, FileRoundTrip)
{
  // mkdtemp writes the final name into the array, so this can't be a pointer to a string literal.
  char dir[]="/tmp/qz_props_XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(dir));
  const std::string name=std::string(dir)+"/p.txt";

  Properties p;
  p.putValue("camera.0.A", M3());
  p.putValue("camera.0.T", V3(1, -2, 0.5));
  p.putValue("camera.0.width", 1280);
  p.putString("text", "a b");

  p.save(name.c_str(), "calibration");

  Properties q;
  q.load(name.c_str());
  // The comparison covers the stored texts. The comment line of the file leaves no entry behind.
  EXPECT_EQ(p, q);

  // The directory "none" doesn't exist. Only the 14 characters of the prefix are compared, since
  // the rest may depend on the system.
  const std::string msg=qztest::thrownMessage<IOException>([&] { p.save((std::string(dir)+"/none/p.txt").c_str()); });
  EXPECT_EQ("IO exception: ", msg.substr(0, 14)) << msg;

  std::filesystem::remove_all(dir);
}

TEST(Properties, ValuesThatDoNotSurviveTheFileForm)
{
  Properties p;
  // These entries change on the way through the file: # starts a comment, outer spaces are
  // trimmed, and k=1=v is split at the first equals sign into k and 1=v.
  p.putString("a", "x#y");
  p.putString("b", " x ");
  p.putString("k=1", "v");

  const Properties q=fromText(toText(p));
  EXPECT_EQ("x", q.at("a"));
  EXPECT_EQ("x", q.at("b"));
  EXPECT_EQ("1=v", q.at("k"));
}

TEST(Properties, GetString)
{
  Properties p;
  p.putString("e", "");
  p.putString("a", " v ");

  std::string s;
  // getString returns the text unchanged, spaces included. The default replaces an absent key
  // only, so the empty value of e stays empty.
  p.getString("a", s);
  EXPECT_EQ(" v ", s);
  p.getString("e", s, "def");
  EXPECT_EQ("", s);
  p.getString("x", s, "def");
  EXPECT_EQ("def", s);
  EXPECT_EQ("IO exception: Key not found: x", qztest::thrownMessage<IOException>([&] { p.getString("x", s); }));
}

TEST(Properties, PutValueWritesSixSignificantDigits)
{
  // Doubles are rounded to six significant digits: 1234.56789 is stored as 1234.57. A value that
  // needs more digits doesn't come back exactly from putValue and getValue.
  const struct { double value; const char *text; } cases[]={
    {1234.56789, "1234.57"}, {1234567.0, "1.23457e+06"}, {0.00001, "1e-05"},
    {2.0, "2"}, {-0.5, "-0.5"}, {0.0001, "0.0001"}, {123456.0, "123456"},
  };

  Properties p;
  for (const auto &c : cases)
  {
    // Unlike load, putValue replaces the value of an existing key.
    p.putValue("d", c.value);
    EXPECT_EQ(c.text, p.at("d"));
  }

  p.putValue("i", -42);
  EXPECT_EQ("-42", p.at("i"));
  // Integers aren't limited to six digits. The shift needs a long of 64 bits.
  p.putValue("l", 1L << 40);
  EXPECT_EQ("1099511627776", p.at("l"));
  // A default matrix is the identity and a default vector is zero, which the tables below rely on
  // for expected values.
  p.putValue("m", M3());
  EXPECT_EQ("[1 0 0; 0 1 0; 0 0 1]", p.at("m"));
  p.putValue("v", V3());
  EXPECT_EQ("[0 0 0]", p.at("v"));
  p.putValue("v", V3(1234.56789, -0.5, 1e-5));
  EXPECT_EQ("[1234.57 -0.5 1e-05]", p.at("v"));
}

// If ok is false, the text must be refused and the value next to it in a table isn't looked at.
struct TypedCase
{
  const char *text;
  bool ok;
};

// Both branches pass a default although the key exists. It must neither replace a readable text
// nor hide a malformed one, even where "0" itself would convert.
template<class T> void expectReads(const TypedCase &c, const T &expected)
{
  Properties p;
  p.putString("k", c.text);

  T value{};

  if (c.ok)
  {
    p.getValue("k", value, "unused");
    EXPECT_EQ(expected, value) << "text '" << c.text << "'";
  }
  else
  {
    EXPECT_EQ(std::string("IO exception: Format error: k=")+c.text,
              qztest::thrownMessage<IOException>([&] { p.getValue("k", value, "0"); }));
  }
}

TEST(Properties, GetValueInt)
{
  // Reading takes the number at the start and ignores what follows, so 12abc gives 12 and 0x10
  // gives 0, as it stops at the x. A number outside the range of int is an error and isn't
  // clamped.
  const struct { TypedCase c; int value; } cases[]={
    {{"12abc", true}, 12}, {{"0x10", true}, 0}, {{" -7", true}, -7},
    {{"2147483647", true}, INT_MAX}, {{"-2147483648", true}, INT_MIN},
    {{"2147483648", false}, 0}, {{"", false}, 0}, {{"abc", false}, 0},
  };

  for (const auto &c : cases) expectReads(c.c, c.value);
}

TEST(Properties, GetValueLongBoolDoubleString)
{
  expectReads<long>({"2147483648", true}, 2147483648L);
  expectReads<long>({"99999999999999999999", false}, 0);

  // Only 0 and 1 are read as bool; the word true is refused.
  const struct { TypedCase c; bool value; } bools[]={
    {{"1", true}, true}, {{"0", true}, false}, {{"2", false}, false}, {{"true", false}, false},
  };

  for (const auto &c : bools) expectReads(c.c, c.value);

  const struct { TypedCase c; double value; } doubles[]={
    {{"1.5e3", true}, 1500}, {{"-.25", true}, -0.25}, {{"3x", true}, 3},
    {{"inf", false}, 0}, {{"nan", false}, 0}, {{"", false}, 0},
  };

  for (const auto &c : doubles) expectReads(c.c, c.value);

  expectReads<float>({"0.5", true}, 0.5f);
  // Read as a typed value, a string ends at the first space and an empty text is an error.
  // getString has neither limit.
  expectReads<std::string>({"left right", true}, std::string("left"));
  expectReads<std::string>({"", false}, std::string());
}

TEST(Properties, GetValueUsesTextDefaultOnlyForAbsentKey)
{
  Properties p;
  int i=0;
  // A default given as text is converted like a stored value, so the default "abc" fails with a
  // format error of its own.
  p.getValue("x", i, "17");
  EXPECT_EQ(17, i);
  EXPECT_EQ("IO exception: Key not found: x", qztest::thrownMessage<IOException>([&] { p.getValue("x", i); }));
  EXPECT_EQ("IO exception: Format error: x=abc", qztest::thrownMessage<IOException>([&] { p.getValue("x", i, "abc"); }));
}

TEST(Properties, GetValueDoubleWithNumericDefault)
{
  Properties p;
  p.putString("e", "");
  p.putString("s", "abc");
  p.putString("v", "2.5");

  double d=0;
  // With a numeric default, an empty value counts as absent too: e is "" and gives 2.5. Text that
  // isn't a number remains an error.
  p.getValue("x", d, 1.5);
  EXPECT_EQ(1.5, d);
  p.getValue("e", d, 2.5);
  EXPECT_EQ(2.5, d);
  p.getValue("v", d, 0.0);
  EXPECT_EQ(2.5, d);
  EXPECT_EQ("IO exception: Format error: s=abc", qztest::thrownMessage<IOException>([&] { p.getValue("s", d, 0.0); }));
}

TEST(Properties, GetValueVector)
{
  // Brackets and exactly three numbers separated by spaces are required. Text after the closing
  // bracket is ignored, while commas or a fourth number are refused.
  const struct { TypedCase c; V3 value; } cases[]={
    {{"[0 0 0]", true}, V3()},
    {{"[1.5 -2 3e2]", true}, V3(1.5, -2, 300)},
    {{"  [1 2 3]x", true}, V3(1, 2, 3)},
    {{"[ 1 2 3 ]", true}, V3(1, 2, 3)},
    {{"1 2 3", false}, V3()},
    {{"[1 2]", false}, V3()},
    {{"[1, 2, 3]", false}, V3()},
    {{"[1 2 3 4]", false}, V3()},
    {{"[1 2 3", false}, V3()},
  };

  for (const auto &c : cases) expectReads(c.c, c.value);
}

TEST(Properties, GetValueMatrix)
{
  // The identity with two elements changed isn't symmetric, so swapped rows and columns would be
  // noticed.
  M3 a;
  a[0][1]=2;
  a[2][0]=-3.5;

  // Semicolons have to separate the rows: nine numbers in one row are refused although their count
  // is right.
  const struct { TypedCase c; M3 value; } cases[]={
    {{"[1 0 0; 0 1 0; 0 0 1]", true}, M3()},
    {{"[1 0 0;0 1 0;0 0 1]", true}, M3()},
    {{"[1 2 0 ; 0 1 0 ; -3.5 0 1] rest", true}, a},
    {{"[1 0 0 0 1 0 0 0 1]", false}, M3()},
    {{"[1 0 0; 0 1 0]", false}, M3()},
    {{"[1 0 0; 0 1 0; 0 0 1", false}, M3()},
    {{"1 0 0; 0 1 0; 0 0 1]", false}, M3()},
    {{"[1, 0, 0; 0, 1, 0; 0, 0, 1]", false}, M3()},
  };

  for (const auto &c : cases) expectReads(c.c, c.value);

  Properties p;
  p.putValue("a", a);
  M3 b;
  p.getValue("a", b);
  EXPECT_EQ(a, b);
}

TEST(Properties, GetStringVector)
{
  using V=std::vector<std::string>;
  // A separator ends an element, so "0,1," has two elements and not three, while the gap in "0,,1"
  // is kept as an empty one.
  const struct { const char *text; V list; } cases[]={
    {"0,1", {"0", "1"}}, {"0,,1", {"0", "", "1"}}, {"0,1,", {"0", "1"}}, {"", {}},
  };

  for (const auto &c : cases)
  {
    Properties p;
    p.putString("match", c.text);

    // The old element has to disappear, also for the empty text, which gives an empty list.
    V list={"old"};
    p.getStringVector("match", list, nullptr, ',');
    EXPECT_EQ(c.list, list) << "text '" << c.text << "'";
  }

  Properties p;
  V list;
  // The default is split with the same separator as a stored value.
  p.getStringVector("x", list, "a;b", ';');
  EXPECT_EQ(V({"a", "b"}), list);
  EXPECT_EQ("IO exception: Key not found: x", qztest::thrownMessage<IOException>([&] { p.getStringVector("x", list); }));
}

TEST(Properties, Equality)
{
  Properties a;
  a.putString("a", "1");
  a.putString("b", "2");

  Properties same=a;
  Properties extra=a;
  extra.putString("c", "3");
  Properties value=a;
  value.putString("b", "3");
  Properties key;
  key.putString("a", "1");
  key.putString("c", "2");

  EXPECT_TRUE(a == same);
  // Tested in both directions, since a comparison that walks through one map only could overlook
  // the additional entry of the other.
  EXPECT_FALSE(a == extra);
  EXPECT_FALSE(extra == a);
  EXPECT_FALSE(a == value);
  EXPECT_FALSE(a == key);

  same.erase("b");
  // Erasing an absent key does nothing.
  same.erase("none");
  EXPECT_EQ(1u, same.size());
}

TEST(Properties, PrintWritesEntriesToStandardOutput)
{
  Properties p;
  p.putString("b", "2");
  p.putString("a", "1");

  testing::internal::CaptureStdout();
  p.print();
  EXPECT_EQ("a=1\nb=2\n", testing::internal::GetCapturedStdout());
}

}
