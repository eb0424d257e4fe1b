/*
 * Tests RAW files, which carry no size of their own. It comes either from a suffix on the name,
 * "&" followed by width, height and bytes per pixel joined by "x" with an optional "m" for high
 * byte first, or from a .hdr file beside the .raw file. The tests write counting bytes, load them
 * under different headers and compare pixels or exception texts. Saving is checked through both
 * files it produces and by loading them again.
 */
#include <support/testdir.h>
#include <support/thrown_message.h>

#include <gimage/imageio.h>
#include <gimage/rawimageio.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace gimage;

TEST(RAWTest, HandlesNames)
{
  RAWImageIO io;
  struct Case { const char *name; bool ok; } cases[]=
  {
    {"a.raw", true}, {"a.RAW", true}, {"dir.raw/b.raw", true}, {"img.raw&640x480x1", true},
    {".raw", false}, {"a.Raw", false}, {"a.raw.gz", false},
    // a header is in the file part and is the end of the name
    {"a&b/img.raw&4x3x1", true}, {"left.raw&320x240x1.png", false},
    {"set.raw&4x3x1/left.png", false}, {"a.raw&4x3x1.5", false}
  };

  for (const Case &c : cases)
  {
    EXPECT_EQ(c.ok, io.handlesFile(c.name, true)) << c.name;
  }
}

/* A file of another format, or a file in a folder, whose name holds a '&'
   is read as itself, never as the pixels of another file that a part of its
   name names. */
TEST(RAWTest, NamesWithAnAmpersandReadTheirOwnFile)
{
  TestDir dir;
  // Exactly the 12 bytes that 4x3x1 needs, so a name cut off after its header part would load
  // without error. The other files are empty, so reading them as themselves must throw.
  dir.write("left.raw", bytes(12, 1));
  dir.write("left.raw&4x3x1.png", "");
  dir.write("left.raw&4x3x1.pgm", "");
  // A folder whose name looks like a RAW name with header, to show that only the last part of a
  // path may carry one.
  ASSERT_EQ(0, mkdir(dir.path("left.raw&4x3x1").c_str(), 0700));
  dir.write("left.raw&4x3x1/left.png", "");

  for (const char *name : {"left.raw&4x3x1.png", "left.raw&4x3x1.pgm", "left.raw&4x3x1/left.png"})
  {
    const std::string path=dir.path(name);
    ImageU8 img;
    EXPECT_THROW(getImageIO().load(img, path.c_str()), gutil::IOException) << name;
    long w=0, h=0;
    int d=0;
    EXPECT_THROW(getImageIO().loadHeader(path.c_str(), w, h, d), gutil::IOException) << name;
  }
}

TEST(RAWTest, InlineHeader)
{
  TestDir dir;
  RAWImageIO io;

  dir.write("img.raw", bytes(12, 1));

  ImageU8 img;
  io.load(img, (dir.path("img.raw")+"&4x3x1").c_str(), 1, 0, 0, -1, -1);
  // Loading with an inline header must not leave a header file behind.
  EXPECT_FALSE(dir.exists("img.hdr"));
  ASSERT_EQ(4, img.getWidth());
  ASSERT_EQ(3, img.getHeight());
  EXPECT_EQ(12, img[0][2][3]);

  // The same 12 bytes read as 2x3 pixels of two bytes. Bytes 1 and 2 give 0x0201, or 0x0102 with
  // "m", and the last pixel is made of the bytes 11 and 12.
  ImageU16 lsb, msb;
  io.load(lsb, (dir.path("img.raw")+"&2x3x2").c_str(), 1, 0, 0, -1, -1);
  io.load(msb, (dir.path("img.raw")+"&2x3x2m").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(0x0201, lsb[0][0][0]);
  EXPECT_EQ(0x0102, msb[0][0][0]);
  EXPECT_EQ(0x0b0c, msb[0][2][1]);

  long w, h;
  int d;
  io.loadHeader((dir.path("img.raw")+"&4x3x1").c_str(), w, h, d);
  EXPECT_EQ(4, w);
  EXPECT_EQ(3, h);
  EXPECT_EQ(1, d);

  // The form is strict: three numbers, no spaces, a lower case "x". The text quotes the name
  // together with its suffix.
  for (const char *bad : {"&4x3", "&4 x3x1", "&4X3X1", "&x3x1", "&4x3x"})
  {
    std::string name=dir.path("img.raw")+bad;
    EXPECT_EQ("IO exception: Wrong format of RAW header information ("+name+")",
              qztest::thrownMessage([&] { io.load(img, name.c_str(), 1, 0, 0, -1, -1); })) << bad;
  }

  // Negative sizes and zero bytes per pixel must fail too; here only the exception type is fixed.
  for (const char *bad : {"&-4x3x1", "&4x-3x1", "&4x3x0"})
  {
    std::string name=dir.path("img.raw")+bad;
    EXPECT_THROW(io.load(img, name.c_str(), 1, 0, 0, -1, -1), gutil::IOException) << bad;
  }
}

TEST(RAWTest, HeaderFile)
{
  TestDir dir;
  RAWImageIO io;
  ImageU16 img;

  // h.raw stays the same throughout while h.hdr is rewritten, so each load has to read the header
  // file again.
  dir.write("h.raw", std::string("\x01\x02\x03\x04", 4));
  dir.write("h.hdr", "image.width=2\nimage.height=1\nimage.pixelsize=2\n");
  io.load(img, dir.path("h.raw").c_str(), 1, 0, 0, -1, -1);
  // Without image.msbfirst the low byte comes first.
  EXPECT_EQ(0x0201, img[0][0][0]);

  ImageU8 u8;
  EXPECT_EQ("IO exception: A 16 bit image cannot be loaded as 8 bit image ("+dir.path("h.raw")+
            ")", qztest::thrownMessage([&] { io.load(u8, dir.path("h.raw").c_str(), 1, 0, 0, -1, -1); }));

  dir.write("h.hdr", "image.width=2\nimage.height=1\nimage.pixelsize=2\nimage.msbfirst=1\n");
  io.load(img, dir.path("h.raw").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(0x0102, img[0][0][0]);

  // The flag is numeric, so the word "true" is a format error and not taken as 0 or 1.
  dir.write("h.hdr", "image.width=2\nimage.height=1\nimage.pixelsize=2\nimage.msbfirst=true\n");
  EXPECT_EQ("IO exception: Format error: image.msbfirst=true",
            qztest::thrownMessage([&] { io.load(img, dir.path("h.raw").c_str(), 1, 0, 0, -1, -1); }));

  dir.write("h.hdr", "image.width=2\nimage.pixelsize=2\n");
  EXPECT_EQ("IO exception: Key not found: image.height",
            qztest::thrownMessage([&] { io.load(img, dir.path("h.raw").c_str(), 1, 0, 0, -1, -1); }));

  dir.write("h.hdr", "image.width=-2\nimage.height=1\nimage.pixelsize=1\n");
  EXPECT_THROW(io.load(img, dir.path("h.raw").c_str(), 1, 0, 0, -1, -1), gutil::IOException);

  // pixel size 1 loads into 16 bit unscaled
  dir.write("h.hdr", "image.width=4\nimage.height=1\nimage.pixelsize=1\n");
  // All four bytes are now separate pixels, and the last one is 4.
  io.load(img, dir.path("h.raw").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(4, img[0][0][3]);

  ImageFloat f;
  io.load(f, dir.path("h.raw").c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(3.0f, f[0][0][2]);
}

TEST(RAWTest, RefusesShortAndHugeFiles)
{
  TestDir dir;
  RAWImageIO io;
  ImageU8 img;

  dir.write("s.raw", bytes(10));
  // The header asks for 12 bytes and the file has 10.
  std::string name=dir.path("s.raw")+"&4x3x1";
  EXPECT_EQ("IO exception: Image data is shorter than its header announces ("+name+")",
            qztest::thrownMessage([&] { io.load(img, name.c_str(), 1, 0, 0, -1, -1); }));

  // 1.6*10^19 bytes exceed the signed 64 bit range, though each size alone fits.
  name=dir.path("s.raw")+"&4000000000x4000000000x1";
  EXPECT_THROW(io.load(img, name.c_str(), 1, 0, 0, -1, -1), gutil::IOException);

  // Doubling the largest signed 64 bit number overflows, which is reported as a size problem and
  // not as a short file.
  name=dir.path("s.raw")+"&9223372036854775807x2x1";
  EXPECT_EQ("IO exception: Image size cannot be represented ("+name+")",
            qztest::thrownMessage([&] { io.load(img, name.c_str(), 1, 0, 0, -1, -1); }));
}

TEST(RAWTest, RegionsAndReduction)
{
  TestDir dir;
  RAWImageIO io;
  ImageU8 img;

  dir.write("r.raw", bytes(15));
  std::string name=dir.path("r.raw")+"&5x3x1";

  io.load(img, name.c_str(), 2, 0, 0, -1, -1);
  ASSERT_EQ(3, img.getWidth());
  ASSERT_EQ(2, img.getHeight());
  // The block at the right edge has two existing pixels, and their mean 6.5 is truncated to 6.
  EXPECT_EQ((4+9)/2, img[0][0][2]);
  EXPECT_EQ(14, img[0][1][2]);

  // The width stays 5 although the region starts at column 2, so the last two columns lie outside
  // and are 0.
  io.load(img, name.c_str(), 1, 2, 0, -1, -1);
  ASSERT_EQ(5, img.getWidth());
  EXPECT_EQ(2, img[0][0][0]);
  EXPECT_EQ(4, img[0][0][2]);
  EXPECT_EQ(0, img[0][0][3]);

  // The file starts at result column 2, whose pixel happens to be 0 as well. Column 4 shows the
  // shift, as it holds file column 2.
  io.load(img, name.c_str(), 1, -2, 0, -1, -1);
  EXPECT_EQ(0, img[0][0][1]);
  EXPECT_EQ(0, img[0][0][2]);
  EXPECT_EQ(2, img[0][0][4]);

  ImageU16 i16;
  dir.write("r16.raw", bytes(8));
  io.load(i16, (dir.path("r16.raw")+"&2x2x2m").c_str(), 2, 0, 0, -1, -1);
  // Bytes must be joined to samples before averaging: 1+515+1029+1543=3088, and 3088/4=772.
  EXPECT_EQ((0x0001+0x0203+0x0405+0x0607)/4, i16[0][0][0]);
}

TEST(RAWTest, SaveAndProperties)
{
  TestDir dir;
  RAWImageIO io;

  ImageU16 img(3, 2, 1);

  for (long i=0; i<6; i++) img[0][i/3][i%3]=static_cast<unsigned short>(1000*i+1);

  std::string name=dir.path("x.raw");
  io.save(img, name.c_str());
  // Saving also writes x.hdr, with the keys in alphabetical order and the name in its first line.
  EXPECT_EQ("# Header information of RAW File: "+name+
            "\nimage.height=2\nimage.msbfirst=0\nimage.pixelsize=2\nimage.width=3\n",
            dir.read("x.hdr"));
  // The low byte comes first, matching image.msbfirst=0: 1 is 01 00 and 1001=0x03e9 is e9 03.
  EXPECT_EQ(std::string("\x01\x00\xe9\x03", 4), dir.read("x.raw").substr(0, 4));

  ImageU16 back;
  io.load(back, name.c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(5001, back[0][1][2]);

  // properties saved for the image keep the header keys
  gutil::Properties prop;
  prop.putString("camera", "left");
  // A wrong width on purpose. The header key already stored must win, otherwise the pixel data
  // could no longer be read correctly.
  prop.putString("image.width", "99");
  getImageIO().saveProperties(prop, name.c_str());

  io.load(back, name.c_str(), 1, 0, 0, -1, -1);
  EXPECT_EQ(3, back.getWidth());

  gutil::Properties read;
  getImageIO().loadProperties(read, name.c_str());
  // The additional key is stored next to the header keys, and the width is still the real one.
  EXPECT_EQ("left", read["camera"]);
  EXPECT_EQ("3", read["image.width"]);

  ImageU8 three(2, 2, 3);
  EXPECT_EQ("IO exception: Can only save RAW images with depth 1 ("+name+")",
            qztest::thrownMessage([&] { io.save(three, name.c_str()); }));

  ImageFloat f(1, 1, 1);
  EXPECT_EQ("IO exception: Saving this image type is not implemented! ("+name+")",
            qztest::thrownMessage([&] { io.save(f, name.c_str()); }));
}
