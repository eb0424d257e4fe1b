#include <support/testdir.h>
#include <support/thrown_message.h>

#include <gimage/imageio.h>
#include <gimage/pnmimageio.h>

#include <gutil/exception.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace gimage;

namespace
{

/* Handler with only an 8-bit load: a 2x1 image with the values 0 and 255
   whatever the name. */
class ByteOnlyIO : public BasicImageIO
{
  public:

    BasicImageIO *clone() const override { return new ByteOnlyIO(); }

    bool handlesFile(const char *name, bool) const override
    {
      std::string s(name);
      return s.size() > 5 && s.compare(s.size()-5, 5, ".byte") == 0;
    }

    using BasicImageIO::load;

    void load(ImageU8 &image, const char *, int, long, long, long, long) const override
    {
      image.setSize(2, 1, 1);
      image[0][0][0]=0;
      image[0][0][1]=255;
    }
};

/* Takes names ending in ".pgm" and writes 42 into every loaded pixel. */
class PgmOverrideIO : public ByteOnlyIO
{
  public:

    BasicImageIO *clone() const override { return new PgmOverrideIO(); }

    bool handlesFile(const char *name, bool) const override
    {
      std::string s(name);
      return s.size() > 4 && s.compare(s.size()-4, 4, ".pgm") == 0;
    }

    using BasicImageIO::load;

    void load(ImageU8 &image, const char *, int, long, long, long, long) const override
    {
      image.setSize(1, 1, 1);
      image[0][0][0]=42;
    }
};

}

TEST(ImageIOTest, UnknownTypeIsRefused)
{
  EXPECT_EQ("IO exception: Unknown image type (image.xyz)",
            qztest::thrownMessage([] { getImageIO().getHandler("image.xyz", true); }));
  EXPECT_FALSE(getImageIO().handlesFile("image.xyz", true));
  EXPECT_TRUE(getImageIO().handlesFile("a.pgm", false));
  EXPECT_TRUE(getImageIO().handlesFile("a.raw", false));
  EXPECT_EQ(&getImageIO(), &getImageIO());
}

TEST(ImageIOTest, BaseRefusalsAndConversions)
{
  ByteOnlyIO io;
  long w, h;
  int d;

  EXPECT_EQ("IO exception: Loading the header of this image type is not implemented! (x.byte)",
            qztest::thrownMessage([&] { io.loadHeader("x.byte", w, h, d); }));

  ImageU16 i16;
  ImageFloat f;
  EXPECT_EQ("IO exception: Saving this image type is not implemented! (x.byte)",
            qztest::thrownMessage([&] { io.save(i16, "x.byte"); }));
  EXPECT_EQ("IO exception: Saving this image type is not implemented! (x.byte)",
            qztest::thrownMessage([&] { io.save(f, "x.byte"); }));

  io.load(i16, "x.byte", 1, 0, 0, -1, -1);
  EXPECT_EQ(255, i16[0][0][1]);

  io.load(f, "x.byte", 1, 0, 0, -1, -1);
  EXPECT_EQ(0.0f, f[0][0][0]);
  EXPECT_EQ(255.0f, f[0][0][1]);

  // a wrapper of another size is refused and keeps its memory
  float mem[3]={1, 2, 3};
  ImageFloat wrapped;
  wrapped.wrap(mem, 3, 1, 1);
  EXPECT_THROW(io.load(wrapped, "x.byte", 1, 0, 0, -1, -1), std::runtime_error);
  EXPECT_EQ(3, wrapped.getWidth());
  EXPECT_EQ(1.0f, mem[0]);
}

TEST(ImageIOTest, SavePropertiesWritesHdr)
{
  TestDir dir;
  PNMImageIO io;

  gutil::Properties empty;
  io.saveProperties(empty, dir.path("img.pgm").c_str());
  EXPECT_FALSE(dir.exists("img.hdr"));

  gutil::Properties prop;
  prop.putString("a", "1");

  struct Case { const char *name, *file; } cases[]=
  {
    {"img.pgm", "img.hdr"},
    {"noext", "noext.hdr"},
    {"scan:part.pgm", "scan.hdr"},
    {"dir.v1/img", "dir.v1/img.hdr"},
  };

  std::filesystem::create_directory(dir.path("dir.v1"));

  for (const Case &c : cases)
  {
    std::string name=dir.path(c.name);
    io.saveProperties(prop, name.c_str());
    ASSERT_TRUE(dir.exists(c.file)) << c.name;

    std::string text=dir.read(c.file);
    EXPECT_EQ("# Properties of image "+name+"\na=1\n", text) << c.name;
  }

  EXPECT_FALSE(dir.exists("dir.hdr"));
}

TEST(ImageIOTest, LoadPropertiesReadsSideFiles)
{
  TestDir dir;
  PNMImageIO io;

  dir.write("img.hdr", "a=1\n");
  dir.write("img_param.txt", "a=2\nb=3\n");
  dir.write("scan.hdr", "s=1\n");
  dir.write("other:part_param.txt", "t=2\n");

  gutil::Properties prop;
  prop.putString("b", "0");
  io.loadProperties(prop, dir.path("img.pgm").c_str());
  EXPECT_EQ("1", prop["a"]);
  EXPECT_EQ("0", prop["b"]);

  gutil::Properties p2;
  io.loadProperties(p2, dir.path("img.pgm").c_str());
  EXPECT_EQ("3", p2["b"]);

  gutil::Properties p3;
  io.loadProperties(p3, dir.path("scan:part.pgm").c_str());
  EXPECT_EQ("1", p3["s"]);

  // neither prefix file exists: the name without its extension is tried
  gutil::Properties p4;
  io.loadProperties(p4, dir.path("other:part.pgm").c_str());
  EXPECT_EQ("2", p4["t"]);

  // a '.' in a directory name is no extension
  std::filesystem::create_directory(dir.path("d.v1"));
  dir.write("d.hdr", "wrong=1\n");
  dir.write("d.v1/left.hdr", "right=1\n");
  gutil::Properties p5;
  io.loadProperties(p5, dir.path("d.v1/left").c_str());
  EXPECT_EQ(1u, p5.count("right"));
  EXPECT_EQ(0u, p5.count("wrong"));

  gutil::Properties p6;
  io.loadProperties(p6, dir.path("missing.pgm").c_str());
  EXPECT_TRUE(p6.empty());
}

namespace
{

/* A FIFO that holds data which a reader would take (a reader that opened it
   gets data at once and never waits): the data left in it afterwards shows
   whether anything read it. */
class FilledFifo
{
  public:

    explicit FilledFifo(const std::string &path)
    {
      if (mkfifo(path.c_str(), 0600) == 0)
      {
        fd=open(path.c_str(), O_RDWR | O_NONBLOCK);
      }

      const std::string data(4096, 'x');

      for (ssize_t n=1; fd >= 0 && n > 0; )
      {
        n=write(fd, data.data(), data.size());
        filled+=n > 0 ? n : 0;
      }
    }

    ~FilledFifo()
    {
      if (fd >= 0) close(fd);
    }

    FilledFifo(const FilledFifo &)=delete;
    FilledFifo &operator=(const FilledFifo &)=delete;

    bool ready() const { return fd >= 0 && filled > 0; }

    long long size() const { return filled; }

    /** Bytes that are still in the FIFO; takes them out. */
    long long drain()
    {
      std::vector<char> buf(65536);
      long long left=0;

      for (ssize_t n=1; n > 0; )
      {
        n=read(fd, buf.data(), buf.size());
        left+=n > 0 ? n : 0;
      }

      return left;
    }

  private:

    int fd=-1;
    long long filled=0;
};

}

/* No path of the registry opens a FIFO (or anything but a regular file) in
   the place of an image or of a tile: the open would wait for a writer.
   Here each FIFO holds data, so that a reader would not wait, and the data
   is still there afterwards. */
TEST(ImageIOTest, OnlyRegularFilesAreOpened)
{
  TestDir dir;
  dir.write("r.hdr", "image.width=2\nimage.height=2\nimage.pixelsize=1\n");
  const std::vector<std::string> fifos={"a.pgm", "a.png", "a.jpg", "a.tif", "a.bmp", "r.raw", "i.raw",
                                        "t_00_00_x.pgm", "t_00_00_x.png", "t_00_00_x.jpg"};
  std::vector<std::unique_ptr<FilledFifo>> held;

  for (const std::string &f : fifos)
  {
    held.emplace_back(new FilledFifo(dir.path(f)));
    ASSERT_TRUE(held.back()->ready()) << f;
  }

  for (const char *name : {"a.pgm", "a.png", "a.jpg", "a.tif", "a.bmp", "r.raw", "i.raw&2x2x1",
                                  "t:x.pgm", "t:x.png", "t:x.jpg"})
  {
    SCOPED_TRACE(name);
    const std::string path=dir.path(name);
    ImageU8 img;
    EXPECT_THROW(getImageIO().load(img, path.c_str()), gutil::IOException);
    long w=0, h=0;
    int d=0;
    try
    {
      getImageIO().loadHeader(path.c_str(), w, h, d);   // a RAW header is read from its name or its .hdr
    }
    catch (const gutil::IOException &)
    {
    }
  }

  for (size_t i=0; i<held.size(); i++)
  {
    EXPECT_EQ(held[i]->size(), held[i]->drain()) << fifos[i] << " was read";
  }
}

/* Side files, and side files of tiled images, that are devices add
   nothing: a device that never ends is not read. */
TEST(ImageIOTest, SideFilesThatAreNoRegularFilesAreNotRead)
{
  TestDir dir;
  ImageU8 src(2, 2, 1);
  src.clear();
  getImageIO().save(src, dir.path("p.pgm").c_str());
  getImageIO().save(src, dir.path("t_00_00_x.pgm").c_str());
  for (const char *side : {"p.hdr", "p_param.txt", "t.hdr", "t_param.txt"})
  {
    ASSERT_EQ(0, symlink("/dev/zero", dir.path(side).c_str())) << side;
  }

  gutil::Properties prop;
  EXPECT_EQ("", qztest::thrownMessage([&] { getImageIO().loadProperties(prop, dir.path("p.pgm").c_str()); }));
  EXPECT_EQ("", qztest::thrownMessage([&] { getImageIO().loadProperties(prop, dir.path("t:x.pgm").c_str()); }));
  EXPECT_TRUE(prop.empty());

  long w=0, h=0;
  int d=0;
  EXPECT_EQ("", qztest::thrownMessage([&] { getImageIO().loadHeader(dir.path("t:x.pgm").c_str(), w, h, d); }));
  EXPECT_EQ(2, w);
}

TEST(ImageIOTest, NewImageName)
{
  TestDir dir;

  dir.write("shot_000.png", "");
  ASSERT_EQ(0, mkfifo(dir.path("shot_001.png").c_str(), 0600));  // a name taken by a FIFO is not free

  std::string prefix=dir.path("shot.png");
  EXPECT_EQ(dir.path("shot_002.png"), getNewImageName(prefix));
  EXPECT_EQ(dir.path("shot"), prefix);

  prefix=dir.path("out.pgm");
  EXPECT_EQ(dir.path("out_000.pgm"), getNewImageName(prefix));

  // five characters are no extension; the registry chooses one
  prefix=dir.path("a.b.c.jpeg");
  std::string n=getNewImageName(prefix);
  EXPECT_EQ(dir.path("a.b.c.jpeg_000"), n.substr(0, n.size()-4));

  // a '.' in the directory part is no extension
  std::filesystem::create_directory(dir.path("a.b"));
  prefix=dir.path("a.b/x");
  n=getNewImageName(prefix);
  EXPECT_EQ(dir.path("a.b/x"), prefix);
  EXPECT_EQ(dir.path("a.b/x_000"), n.substr(0, n.size()-4));
}

TEST(ImageIOTest, AddedHandlerComesFirst)
{
  TestDir dir;
  ImageIO io;

  ImageU8 img(2, 2, 1);
  img.clear();
  std::string name=dir.path("a.pgm");
  io.save(img, name.c_str());

  io.addHandler(PgmOverrideIO());

  ImageU8 r;
  io.load(r, name.c_str());
  EXPECT_EQ(1, r.getWidth());
  EXPECT_EQ(42, r[0][0][0]);
}

TEST(ImageIOTest, TiledNameFallsBackToPlainName)
{
  TestDir dir;
  std::string name=dir.path("nothing:x.xyz");
  ImageU8 img;

  EXPECT_EQ("IO exception: Unknown image type ("+name+")",
            qztest::thrownMessage([&] { getImageIO().load(img, name.c_str()); }));

  // a file whose name contains a ':' loads as a plain file
  ImageU8 src(3, 1, 1);
  src[0][0][0]=1; src[0][0][1]=2; src[0][0][2]=3;
  std::string plain=dir.path("a:b.pgm");
  getImageIO().save(src, plain.c_str());
  getImageIO().load(img, plain.c_str());
  EXPECT_EQ(3, img[0][0][2]);

  long w, h;
  int d;
  getImageIO().loadHeader(plain.c_str(), w, h, d);
  EXPECT_EQ(3, w);
}
