// The stereo data fetch takes each pair from its own package, so a pair is
// fetched whenever its own package can be, whatever becomes of the other.
#include <support/testdir.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

const char* const kMotorcycle[] = {"motorcycle_left.png", "motorcycle_right.png", "motorcycle_disp.npz"};
const char* const kAloe[] = {"aloeL.jpg", "aloeR.jpg", "aloeGT.png"};

// apt-get and dpkg as the script uses them, for the packages in
// STUB_AVAILABLE only; every download is logged. As the real one, a download
// of several packages fetches none when one of them is missing.
const char* const kAptGet = R"SH(#!/bin/sh
[ "$1" = download ] || exit 100
shift
echo "$*" >> "$STUB_LOG"
for p in "$@"; do
  case " $STUB_AVAILABLE " in *" $p "*) ;; *) echo "E: Unable to locate package $p" >&2; exit 100;; esac
done
for p in "$@"; do echo "$p" > "./${p}_1_all.deb"; done
)SH";
const char* const kDpkg = R"SH(#!/bin/sh
[ "$1" = -x ] || exit 2
case "$(cat "$2")" in
python3-skimage) d="$3/usr/lib/python3/dist-packages/skimage/data"; set -- motorcycle_left.png motorcycle_right.png motorcycle_disp.npz;;
opencv-doc) d="$3/usr/share/doc/opencv-doc/examples/data"; set -- aloeL.jpg aloeR.jpg aloeGT.png;;
*) exit 2;;
esac
mkdir -p "$d"
for f in "$@"; do echo data > "$d/$f"; done
)SH";

struct Fetch
{
  int status = -1;
  std::string downloads;  // the logged package lists, one line per download
};

// A folder with the stubs and the cache folder the script fills.
class Sandbox
{
public:
  Sandbox()
  {
    mkdir(dir.path("bin").c_str(), 0755);
    dir.write("bin/apt-get", kAptGet);
    dir.write("bin/dpkg", kDpkg);
    chmod(dir.path("bin/apt-get").c_str(), 0755);
    chmod(dir.path("bin/dpkg").c_str(), 0755);
  }

  Fetch run(const std::string& available, const std::string& pairs) const
  {
    const std::string command = "PATH='" + dir.path("bin") + "':\"$PATH\" STUB_AVAILABLE='" + available +
                                "' STUB_LOG='" + dir.path("log") + "' bash '" QZ_FETCH_STEREO_DATA "' '" +
                                dir.path("cache") + "' " + pairs + " > /dev/null 2>&1";
    Fetch result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.downloads = dir.read("log");
    return result;
  }

  bool has(const char* const (&files)[3]) const
  {
    for (const char* f : files)
      if (!dir.exists("cache/" + std::string(f)))
        return false;
    return true;
  }

  TestDir dir;
};

TEST(FetchStereoData, EachPairNeedsOnlyItsOwnPackage)
{
  struct Case
  {
    const char* available;
    const char* pairs;
    bool succeeds, motorcycle, aloe;
  };
  const Case cases[] = {
      {"python3-skimage", "motorcycle", true, true, false},
      {"python3-skimage", "", false, true, false},  // both pairs by default
      {"opencv-doc", "motorcycle", false, false, false},
      {"opencv-doc", "aloe", true, false, true},
      {"python3-skimage opencv-doc", "", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.available) + " / " + c.pairs);
    const Sandbox sandbox;
    const Fetch fetch = sandbox.run(c.available, c.pairs);
    EXPECT_EQ(fetch.status == 0, c.succeeds) << fetch.status;
    EXPECT_EQ(sandbox.has(kMotorcycle), c.motorcycle);
    EXPECT_EQ(sandbox.has(kAloe), c.aloe);
  }
}

TEST(FetchStereoData, APairInTheCacheIsNotFetchedAgain)
{
  const Sandbox sandbox;
  mkdir(sandbox.dir.path("cache").c_str(), 0755);
  for (const char* f : kMotorcycle)
    sandbox.dir.write("cache/" + std::string(f), "cached");
  const Fetch fetch = sandbox.run("", "motorcycle");
  EXPECT_EQ(fetch.status, 0);
  EXPECT_EQ(fetch.downloads, "");
  EXPECT_EQ(sandbox.dir.read("cache/motorcycle_left.png"), "cached");
}

TEST(FetchStereoData, RefusesAnUnknownPair)
{
  const Sandbox sandbox;
  const Fetch fetch = sandbox.run("python3-skimage opencv-doc", "motorcycle cones");
  EXPECT_EQ(fetch.status, 2);
  EXPECT_EQ(fetch.downloads, "");
}

} // namespace
