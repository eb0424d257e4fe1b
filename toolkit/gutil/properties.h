#ifndef GUTIL_PROPERTIES_H
#define GUTIL_PROPERTIES_H

#include <gutil/exception.h>
#include <gmath/linalg/smatrix.h>
#include <gmath/linalg/svector.h>

#include <istream>
#include <locale>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace gutil
{

/**
  Ordered set of key=value text entries with a line-oriented file form. Keys
  are ordered byte-wise. The map operations (iteration, size, find, count,
  erase) are available directly.

  File form: "#" starts a comment anywhere in a line, lines, keys and values
  are trimmed, empty lines are skipped and the first occurrence of a key
  wins. Entries are written in key order after an optional comment line.
*/
class Properties : public std::map<std::string, std::string>
{
  public:

    /** Reads the named file, only a regular file (a FIFO or a device is
        never read, and the open never blocks). A file that cannot be opened
        throws IOException with the file name as text. */
    void load(const char *name);

    /** Reads the stream into the properties. Keys that are already present
        keep their values. Entries read before a failure are kept. */
    void load(std::istream &in, const char *name="stream");

    /**
      Writes all entries to the named regular file (created or truncated;
      anything else throws IOException "Cannot write " + name + ": " and the
      reason), after the
      comment line "# " + comment if comment is not null. A key or value with
      a line break (CR or LF) cannot be written and throws IOException before
      anything is written.
    */
    void save(const char *name, const char *comment=nullptr) const;
    void save(std::ostream &out, const char *comment=nullptr) const;

    /**
      Writes the properties as Octave text data after the comment line "# " +
      comment ("Converted properties" for a null comment): dotted keys become
      nested structures, numbers scalars and matrix texts matrices; other
      values are left out.
    */
    void saveOctave(std::ostream &out, const char *comment=nullptr) const;

    /** Writes one line key=value per entry to standard output. */
    void print() const;

    /** Value of the key, def if the key is absent. An absent key with a null
        def throws IOException "Key not found: " + key. */
    void getString(const char *key, std::string &value, const char *def=nullptr) const;

    /** Sets the key to the value, which is stored unchanged. */
    void putString(const char *key, const std::string &value);

    /** The value as getString gives it, split at separator into list (which
        is cleared first). */
    void getStringVector(const char *key, std::vector<std::string> &list,
                         const char *def=nullptr, char separator=',') const;

    /**
      Typed read of the text that getString gives, by the standard stream
      extraction for T: leading blanks are skipped, text behind what was read
      is ignored, bool is "0" or "1". Text that cannot be read throws
      IOException "Format error: " + key + "=" + text.
    */
    template<class T> void getValue(const char *key, T &value, const char *def=nullptr) const
    {
      std::string text;
      getString(key, text, def);
      parse(key, text, value);
    }

    /** Typed read with a numeric default, which is kept for an absent key
        and for an empty value. */
    void getValue(const char *key, double &value, const double &def) const;

    /** Stores the value as written to a new string stream (six significant
        digits for floating point numbers). */
    template<class T> void putValue(const char *key, const T &value)
    {
      std::ostringstream out;
      out.imbue(std::locale::classic());
      out << value;
      putString(key, out.str());
    }

    /** True if both hold the same keys with byte-equal values. */
    bool operator==(const Properties &p) const;
    bool operator!=(const Properties &p) const { return !(*this == p); }

  private:

    /** Throws IOException if a key or value holds a line break, which would
        not read back as one entry. */
    void checkWritable() const;
    void writeEntries(std::ostream &out, const char *comment) const;

    template<class T> static void parse(const char *key, const std::string &text, T &value)
    {
      std::istringstream in(text);
      in.imbue(std::locale::classic());

      if (!(in >> value))
      {
        throw IOException(std::string("Format error: ")+key+"="+text);
      }
    }
};

}

#endif
