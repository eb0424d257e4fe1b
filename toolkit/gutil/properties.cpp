/*
 * Moves key=value entries between text and a sorted string map. Loading takes one bounded line at
 * a time, strips comments and blanks and inserts the pair; saving checks all entries before it
 * opens or writes anything. Loading, and saving to a named file, turn stream failures into
 * IOException. The getters share getString for lookup and defaults.
 */
#include <gutil/properties.h>
#include <gutil/regularfile.h>
#include <gutil/text.h>

#include <iostream>

namespace gutil
{

namespace
{

/* The longest line that is read; property lines are short, and a file
   without line ends (or a device that never ends) is no property file. */
const size_t maxLineBytes=1<<20;

/* Reads one line up to a line feed, which is dropped, as std::getline
   does; a line longer than maxLineBytes throws IOException. */
void readLine(std::istream &in, std::string &line, const char *name)
{
  line.clear();

  std::streambuf *buf=in.rdbuf();

  for (;;)
  {
    // An int keeps the byte 0xFF distinct from the end-of-file value.
    const int c=buf->sbumpc();

    if (c == std::char_traits<char>::eof())
    {
      // Reading the buffer directly sets no stream state, so it is set here. A last line without a
      // line feed gets only eofbit and still counts as a line; failbit is added when nothing was
      // read.
      in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
      return;
    }

    if (c == '\n')
    {
      return;
    }

    // Tested before appending, so a line of exactly maxLineBytes still passes if its line feed
    // follows.
    if (line.size() == maxLineBytes)
    {
      throw IOException("Line longer than "+std::to_string(maxLineBytes)+" bytes in "+name);
    }

    line.push_back(static_cast<char>(c));
  }
}

}

void Properties::load(const char *name)
{
  RegularFileReader in(name);

  if (!in.is_open())
  {
    throw IOException(name);
  }

  load(in, name);
}

void Properties::load(std::istream &in, const char *name)
{
  try
  {
    // Only badbit throws, so the failbit that readLine sets at the end of input just ends the
    // loop.
    in.exceptions(std::ios::badbit);

    if (!in.good())
    {
      throw IOException(name);
    }

    std::string line;

    while (in.good())
    {
      readLine(in, line, name);
      // Trimming comes before the comment is cut, so that an indented comment line becomes empty
      // and is skipped instead of failing the search for '='.
      trim(line);

      size_t pos=line.find('#');

      if (pos != std::string::npos)
      {
        line.erase(pos);
      }

      if (line.empty())
      {
        continue;
      }

      // The first '=' separates, so a value may contain more of them: "a=b=c" gives key "a" and
      // value "b=c".
      pos=line.find('=');

      if (pos == std::string::npos)
      {
        throw IOException("Format <key>=<value> expected: "+line);
      }

      std::string key=line.substr(0, pos);
      std::string value=line.substr(pos+1);

      trim(key);
      trim(value);

      emplace(key, value);
    }
  }
  catch (const std::ios_base::failure &ex)
  {
    throw IOException(ex.what());
  }
}

void Properties::checkWritable() const
{
  for (const auto &entry : *this)
  {
    if (entry.first.find_first_of("\r\n") != std::string::npos)
    {
      throw IOException("Line break in key: "+entry.first);
    }

    if (entry.second.find_first_of("\r\n") != std::string::npos)
    {
      throw IOException("Line break in value of key: "+entry.first);
    }
  }
}

void Properties::save(const char *name, const char *comment) const
{
  checkWritable();

  RegularFileWriter out(name, true);

  if (!out.is_open())
  {
    throw IOException("Cannot write "+std::string(name)+": "+out.why());
  }

  try
  {
    out.exceptions(std::ios::failbit | std::ios::badbit);
    writeEntries(out, comment);
    out.flush();
  }
  catch (const std::ios_base::failure &ex)
  {
    throw IOException(ex.what());
  }

  // The result is checked because a failure may be reported only on closing, after the flush
  // succeeded.
  if (!out.close())
  {
    throw IOException("Cannot write "+std::string(name));
  }
}

void Properties::save(std::ostream &out, const char *comment) const
{
  checkWritable();
  writeEntries(out, comment);
}

void Properties::writeEntries(std::ostream &out, const char *comment) const
{
  if (comment != nullptr)
  {
    out << "# " << comment << std::endl;
  }

  for (const auto &entry : *this)
  {
    out << entry.first << '=' << entry.second << std::endl;
  }
}

void Properties::print() const
{
  for (const auto &entry : *this)
  {
    std::cout << entry.first << '=' << entry.second << std::endl;
  }
}

void Properties::getString(const char *key, std::string &value, const char *def) const
{
  const auto it=find(key);

  if (it != end())
  {
    // A key that is present with an empty value gives the empty text, not def.
    value=it->second;
  }
  else if (def != nullptr)
  {
    value=def;
  }
  else
  {
    throw IOException(std::string("Key not found: ")+key);
  }
}

void Properties::putString(const char *key, const std::string &value)
{
  (*this)[key]=value;
}

void Properties::getStringVector(const char *key, std::vector<std::string> &list,
                                 const char *def, char separator) const
{
  std::string text;
  getString(key, text, def);

  // Cleared only after the lookup, so an absent key that throws leaves the caller's list as it
  // was.
  list.clear();
  split(list, text, separator, false);
}

void Properties::getValue(const char *key, double &value, const double &def) const
{
  value=def;

  std::string text;
  // The empty default makes an absent key look like an empty value, so neither throws and def
  // stands; unreadable text still throws in parse.
  getString(key, text, "");

  if (!text.empty())
  {
    parse(key, text, value);
  }
}

bool Properties::operator==(const Properties &p) const
{
  // The casts select the comparison of the base map; without them this operator would call itself
  // without end.
  return static_cast<const std::map<std::string, std::string> &>(*this) ==
    static_cast<const std::map<std::string, std::string> &>(p);
}

}
