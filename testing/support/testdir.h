#ifndef GIMAGE_TESTS_TESTDIR_H
#define GIMAGE_TESTS_TESTDIR_H

#include <functional>
#include <string>

/** A fresh temporary directory, removed with its contents at the end. */
class TestDir
{
  public:

    TestDir();
    ~TestDir();

    TestDir(const TestDir &)=delete;
    TestDir &operator=(const TestDir &)=delete;

    /** The directory with a trailing '/' followed by name. */
    std::string path(const std::string &name) const;

    /** Writes the bytes into the file name of the directory. */
    void write(const std::string &name, const std::string &bytes) const;

    /** Contents of the file name of the directory ("" if missing). */
    std::string read(const std::string &name) const;

    bool exists(const std::string &name) const;

  private:

    std::string dir;
};

/** The bytes of a base64 text (padding optional). */
std::string fromBase64(const std::string &text);

/** n bytes with the values start, start+1, ... */
std::string bytes(int n, int start=0);

#endif
