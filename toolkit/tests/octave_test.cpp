/*
 * Compares the Octave text written by Properties::saveOctave with complete expected strings, so a
 * missing blank line fails a test just as a wrong value does. The tests fill a Properties object
 * with putString, where dots in a key open nested structures, and pass it to exportOctave. Values
 * that have no numeric Octave form are expected to vanish, and the length in a structure header
 * has to agree with what is left.
 */
#include <gutil/properties.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{

// A null comment is passed on unchanged and selects the heading "# Converted properties".
std::string exportOctave(const gutil::Properties &prop, const char *comment=nullptr)
{
  std::ostringstream out;
  prop.saveOctave(out, comment);
  return out.str();
}

// length is the number of fields that appear directly in the structure, not the number of keys
// stored below it.
std::string structHeader(const char *name, int length)
{
  return std::string("# name: ")+name+"\n# type: scalar struct\n# ndims: 2\n  1 1\n# length: "+
    std::to_string(length)+"\n";
}

TEST(OctaveExport, WritesNestedStructuresLineByLine)
{
  gutil::Properties prop;
  // The path part 0 is expected as x0, because an Octave name can't start with a digit. The three
  // numbers in one row come out as a column, 3 rows by 1.
  prop.putString("camera.0.T", "[0.1 0 0]");
  prop.putString("origin.d", "5");

  // Closing an element adds two line ends. After the values of T come three such pairs, for T, x0
  // and camera. After the 5 they stand for d, origin and the set as a whole.
  const std::string expected=
    "# Converted properties\n"
    "# name: camera\n"
    "# type: scalar struct\n"
    "# ndims: 2\n"
    "  1 1\n"
    "# length: 1\n"
    "# name: x0\n"
    "# type: scalar struct\n"
    "# ndims: 2\n"
    "  1 1\n"
    "# length: 1\n"
    "# name: T\n"
    "# type: matrix\n"
    "# rows: 3\n"
    "# columns: 1\n"
    " 0.1\n"
    " 0\n"
    " 0\n"
    "\n\n"
    "\n\n"
    "\n\n"
    "# name: origin\n"
    "# type: scalar struct\n"
    "# ndims: 2\n"
    "  1 1\n"
    "# length: 1\n"
    "# name: d\n"
    "# type: scalar\n"
    "5\n"
    "\n\n"
    "\n\n"
    "\n\n";

  EXPECT_EQ(expected, exportOctave(prop));
}

TEST(OctaveExport, CommentAndEmptySet)
{
  gutil::Properties prop;
  // With no entries even the closing pair of line ends is missing, so the heading is the whole
  // output.
  EXPECT_EQ("# Converted properties\n", exportOctave(prop));
  EXPECT_EQ("# my calibration\n", exportOctave(prop, "my calibration"));
}

TEST(OctaveExport, LeavesAndNames)
{
  // Scalars keep their text, as 1e-3 and the leading space of " 7" show. Matrix elements are
  // converted and printed again, so 1e-5 becomes 1e-05 and 1e-20 becomes 9.999999999999999e-21. An
  // empty expectation marks a value that is left out: uneven rows, a word, trailing letters, or
  // nothing at all.
  struct Case { const char *key; const char *value; const char *expected; } cases[]={
    {"1x", "3", "# name: x1x\n# type: scalar\n3\n\n\n"},
    {"s", "1e-3", "# name: s\n# type: scalar\n1e-3\n\n\n"},
    {"s", " 7", "# name: s\n# type: scalar\n 7\n\n\n"},
    {"m", "[1 2; 3 4]", "# name: m\n# type: matrix\n# rows: 2\n# columns: 2\n 1 2\n 3 4\n\n\n"},
    {"v", "[1 2 3]", "# name: v\n# type: matrix\n# rows: 3\n# columns: 1\n 1\n 2\n 3\n\n\n"},
    {"p", "[0.1 1e-5 123456789.125 1e-20]",
     "# name: p\n# type: matrix\n# rows: 4\n# columns: 1\n 0.1\n 1e-05\n 123456789.125\n"
     " 9.999999999999999e-21\n\n\n"},
    {"u", "[1 2; 3]", ""},
    {"w", "left", ""},
    {"n", "5x", ""},
    {"e", "", ""},
    {"z", "[]", ""},
  };

  for (const Case &c : cases)
  {
    gutil::Properties prop;
    prop.putString(c.key, c.value);
    // The last two line ends close the set and are expected even if its only leaf was left out.
    EXPECT_EQ(std::string("# Converted properties\n")+c.expected+"\n\n", exportOctave(prop))
      << c.key << "=" << c.value;
  }
}

TEST(OctaveExport, StructureValueIsNotWritten)
{
  gutil::Properties prop;
  // The key a is both a value and a structure. The structure wins, the 1 is dropped, and length
  // counts b alone.
  prop.putString("a", "1");
  prop.putString("a.b", "2");

  EXPECT_EQ("# Converted properties\n"+structHeader("a", 1)+
            "# name: b\n# type: scalar\n2\n\n\n"
            "\n\n"
            "\n\n",
            exportOctave(prop));
}

TEST(OctaveExport, LengthCountsOnlyWrittenFields)
{
  gutil::Properties prop;
  // Of four fields, the word and the uneven matrix are left out, which gives length 2. "[2]" stays
  // a matrix of 1 by 1 and doesn't turn into a scalar.
  prop.putString("c.a", "1");
  prop.putString("c.b", "word");
  prop.putString("c.d", "[1 2; 3]");
  prop.putString("c.e", "[2]");

  EXPECT_EQ("# Converted properties\n"+structHeader("c", 2)+
            "# name: a\n# type: scalar\n1\n\n\n"
            "# name: e\n# type: matrix\n# rows: 1\n# columns: 1\n 2\n\n\n"
            "\n\n"
            "\n\n",
            exportOctave(prop));

  // a structure without a name (from two dots in a row) writes its fields
  // into the structure above, so they count there
  gutil::Properties dots;
  dots.putString("g..h", "1");
  dots.putString("g..i", "2");
  dots.putString("g.j", "no");

  // The nameless structure has no header, but it still closes with its own pair of line ends,
  // hence three pairs after i.
  EXPECT_EQ("# Converted properties\n"+structHeader("g", 2)+
            "# name: h\n# type: scalar\n1\n\n\n"
            "# name: i\n# type: scalar\n2\n\n\n"
            "\n\n"
            "\n\n"
            "\n\n",
            exportOctave(dots));
}

}
