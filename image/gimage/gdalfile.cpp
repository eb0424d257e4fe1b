/*
 * Lets GDAL read a file through a descriptor that is already open, using a virtual file system of
 * its own. Each GDALFile enters its descriptor in a shared map under a new number, and GDAL's
 * callbacks look the number up there. Every open creates a Handle with a private position and a
 * share in the OpenFile, so the descriptor is closed only when the map entry and the last handle
 * are gone. The mutex guards the map alone.
 */
#include <gimage/gdalfile.h>

#include <gutil/regularfile.h>

#include <cpl_vsi.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace gimage
{

namespace
{

const char * const prefix="/vsiqzimage/";

struct OpenFile
{
  int fd;
  // Taken once when the file is opened; stat and SEEK_END do not notice later growth.
  vsi_l_offset size;
};

/* The opened files by their names in the file system (without its prefix). */
std::mutex filesMutex;
std::map<std::string, std::shared_ptr<OpenFile>> files;

/* GDAL passes names to the file system without its prefix. */
std::shared_ptr<OpenFile> find(const char *name)
{
  // Accepts both forms: "/vsiqzimage/7" and "7" give the key "7".
  const std::string key=std::strncmp(name, prefix, std::strlen(prefix)) == 0 ? name+std::strlen(prefix) : name;
  std::lock_guard<std::mutex> lock(filesMutex);
  const auto it=files.find(key);
  return it == files.end() ? nullptr : it->second;
}

/* One handle that GDAL opened: its own position in a shared file. */
struct Handle
{
  std::shared_ptr<OpenFile> file;
  vsi_l_offset position;
  // Set when a read hits the end or an error, cleared by a seek.
  bool atEnd;
};

int statFile(void *, const char *name, VSIStatBufL *buf, int)
{
  const std::shared_ptr<OpenFile> file=find(name);

  if (!file)
  {
    errno=ENOENT;
    return -1;
  }

  *buf=VSIStatBufL();
  buf->st_mode=S_IFREG | 0444;
  buf->st_size=file->size;
  return 0;
}

void *openFile(void *, const char *name, const char *access)
{
  const std::shared_ptr<OpenFile> file=find(name);

  // Read access only: "rb" passes, "r+" and "w" give EACCES, and an unknown name gives ENOENT.
  if (!file || access == nullptr || access[0] != 'r' || std::string(access).find('+') != std::string::npos)
  {
    errno=file ? EACCES : ENOENT;
    return nullptr;
  }

  return new Handle{file, 0, false};
}

vsi_l_offset tellFile(void *h)
{
  return static_cast<Handle *>(h)->position;
}

int seekFile(void *h, vsi_l_offset offset, int whence)
{
  Handle *f=static_cast<Handle *>(h);

  if (whence == SEEK_SET)
  {
    f->position=offset;
  }
  else if (whence == SEEK_CUR)
  {
    // The offset is unsigned, so a move back arrives wrapped and the sum wraps again: 10 plus 2^64
    // - 4 gives 6.
    f->position+=offset;
  }
  else if (whence == SEEK_END)
  {
    f->position=f->file->size+offset;
  }
  else
  {
    return -1;
  }

  f->atEnd=false;
  return 0;
}

size_t readFile(void *h, void *buffer, size_t size, size_t count)
{
  Handle *f=static_cast<Handle *>(h);

  if (size == 0 || count == 0)
  {
    return 0;
  }

  const size_t want=size*count;
  size_t got=0;

  while (got < want)
  {
    // pread may deliver less than requested, hence the loop. It leaves the descriptor's own
    // position alone, so handles on one file do not disturb each other.
    const ssize_t n=pread(f->file->fd, static_cast<char *>(buffer)+got, want-got,
                          static_cast<off_t>(f->position+got));

    if (n < 0 && errno == EINTR)
    {
      continue;
    }

    // Zero is the end of the file, a negative value an error; both stop here, and bytes already
    // read still count.
    if (n <= 0)
    {
      f->atEnd=true;
      break;
    }

    got+=static_cast<size_t>(n);
  }

  /* whole elements count; the position moves past them only */
  const size_t elements=got/size;
  // With elements of 4 bytes and 10 bytes read, 2 elements count and the position moves by 8.
  f->position+=elements*size;
  return elements;
}

int eofFile(void *h)
{
  return static_cast<Handle *>(h)->atEnd ? 1 : 0;
}

int closeFile(void *h)
{
  delete static_cast<Handle *>(h);
  return 0;
}

void installFileSystem()
{
  static std::once_flag once;

  std::call_once(once, []
  {
    VSIFilesystemPluginCallbacksStruct *cb=VSIAllocFilesystemPluginCallbacksStruct();
    cb->stat=statFile;
    cb->open=openFile;
    cb->tell=tellFile;
    cb->seek=seekFile;
    cb->read=readFile;
    cb->eof=eofFile;
    cb->close=closeFile;
    VSIInstallPluginHandler(prefix, cb);
    VSIFreeFilesystemPluginCallbacksStruct(cb);
  });
}

// Numbers are not reused, so an old name cannot lead to a file opened later.
std::atomic<unsigned long long> counter(0);

}

GDALFile::GDALFile(const char *name)
{
  list[0]=0;
  list[1]=0;

  const int fd=gutil::openRegularFile(name, reason);

  if (fd < 0)
  {
    return;
  }

  struct stat st;

  if (fstat(fd, &st) != 0)
  {
    // No OpenFile owns the descriptor yet, so it must be closed by hand.
    close(fd);
    reason="cannot be examined";
    return;
  }

  installFileSystem();

  own=std::to_string(counter.fetch_add(1));
  const std::string full=prefix+own;

  // The deleter closes the descriptor along with the last reference, whether that is the map or a
  // handle.
  std::shared_ptr<OpenFile> file(new OpenFile{fd, static_cast<vsi_l_offset>(st.st_size)},
                                 [](OpenFile *f) { close(f->fd); delete f; });

  {
    std::lock_guard<std::mutex> lock(filesMutex);
    files[own]=file;
  }

  gdalName=full;
  // Points into own, which must not change from here on. list[1] stays null and ends the list.
  list[0]=own.c_str();
}

GDALFile::~GDALFile()
{
  if (isOpen())
  {
    std::lock_guard<std::mutex> lock(filesMutex);
    // Drops only the map's share: handles still open go on reading, while new opens of this name
    // fail.
    files.erase(own);
  }
}

}
