/*
 * Checks the search for files by prefix and suffix, syncing a file by name, and the byte order
 * query. The search tests share a fixture that builds a small directory tree for each test and
 * removes it afterwards. A search replaces the caller's set when it succeeds and leaves it alone
 * when the directory can't be opened.
 */
#include <gutil/exception.h>
#include <gutil/file.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

namespace
{

namespace fs=std::filesystem;

class FileList : public testing::Test
{
  protected:

    void SetUp() override
    {
      char name[]="/tmp/qz_filelist_XXXXXX";
      ASSERT_NE(nullptr, mkdtemp(name));
      root=name;

      for (const char *f : {"img1.png", "img2.png", "img1.PNG", "Img3.png", "xyz.png", "aba"})
      {
        std::ofstream(root+"/"+f) << "x";
      }

      // A directory with a matching name: the search goes by name only, so it shows up in the
      // results.
      fs::create_directory(root+"/img4.png");
    }

    void TearDown() override
    {
      fs::remove_all(root);
    }

    std::string root;
};

TEST_F(FileList, MatchesPrefixAndSuffixCaseSensitively)
{
  const std::string dir=root+"/";
  // The old entry must vanish, as results replace the content of the set.
  std::set<std::string> list={"old"};

  gutil::getFileList(list, dir+"img", ".png");
  EXPECT_EQ(std::set<std::string>({dir+"img1.png", dir+"img2.png", dir+"img4.png"}), list);

  // Prefix and suffix may not overlap: "ab" and "ba" need four characters, but "aba" has three.
  // With the suffix "a" below, 2+1 characters just fit.
  gutil::getFileList(list, dir+"ab", "ba");
  EXPECT_TRUE(list.empty());

  gutil::getFileList(list, dir+"ab", "a");
  EXPECT_EQ(std::set<std::string>({dir+"aba"}), list);

  gutil::getFileList(list, dir, "");
  // Six files, one directory and the entries "." and ".." make nine.
  EXPECT_EQ(9u, list.size());
  EXPECT_EQ(1u, list.count(dir+"."));
  EXPECT_EQ(1u, list.count(dir+".."));
}

TEST_F(FileList, PrefixWithoutDirectoryListsCurrentDirectory)
{
  const fs::path cwd=fs::current_path();
  fs::current_path(root);

  std::set<std::string> list;
  gutil::getFileList(list, "img", ".png");
  // The working directory belongs to the whole process, so it is restored before anything is
  // checked.
  fs::current_path(cwd);

  EXPECT_EQ(std::set<std::string>({"img1.png", "img2.png", "img4.png"}), list);
}

TEST_F(FileList, MissingDirectoryThrowsAndKeepsList)
{
  const struct { std::string prefix, message; } cases[]={
    {root+"/none/img", "IO exception: Cannot open directory: "+root+"/none/"},
    {root+"/none\\img", "IO exception: Cannot open directory: "+root+"/none\\"},
  };

  for (const auto &c : cases)
  {
    std::set<std::string> list={"kept"};

    try
    {
      gutil::getFileList(list, c.prefix, ".png");
      ADD_FAILURE() << "no exception for " << c.prefix;
    }
    catch (const gutil::IOException &ex)
    {
      EXPECT_EQ(c.message, ex.what());
    }

    EXPECT_EQ(std::set<std::string>({"kept"}), list);
  }
}

TEST_F(FileList, SyncFileByName)
{
  EXPECT_TRUE(gutil::syncFileByName((root+"/img1.png").c_str()));
  EXPECT_FALSE(gutil::syncFileByName((root+"/missing").c_str()));
}

TEST(ByteOrder, MatchesHost)
{
  const std::uint16_t value=0x0102;
  unsigned char bytes[2];
  std::memcpy(bytes, &value, 2);
  // A host that stores the most significant byte first has 0x01 at the lowest address.
  EXPECT_EQ(bytes[0] == 0x01, gutil::isMSBFirst());
}

}
