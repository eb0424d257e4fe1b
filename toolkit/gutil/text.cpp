/*
 * Trims and splits strings and checks a stream for an expected word.
 */
#include <gutil/text.h>

namespace gutil
{

namespace
{

inline bool isSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}

void trim(std::string &text)
{
  size_t start=0;

  while (start < text.size() && isSpace(text[start]))
  {
    start++;
  }

  size_t end=text.size();

  // For a text of white space only, start is already at the end, so the result is empty.
  while (end > start && isSpace(text[end-1]))
  {
    end--;
  }

  text=text.substr(start, end-start);
}

void split(std::vector<std::string> &list, const std::string &text, char delimiter,
           bool skipEmpty)
{
  size_t pos=0;

  while (pos < text.size())
  {
    size_t end=text.find(delimiter, pos);

    if (end == std::string::npos)
    {
      end=text.size();
    }

    if (!skipEmpty || end > pos)
    {
      list.push_back(text.substr(pos, end-pos));
    }

    // For "a," this gives 2, the size, so no empty last part follows; "a,,b" gives "a", "" and
    // "b".
    pos=end+1;
  }
}

bool skip(std::istream &in, const char *word)
{
  if (!in.good())
  {
    return false;
  }

  std::string s;

  if (in >> s && s == word)
  {
    return true;
  }

  // Needed for a wrong word, whose extraction itself succeeded.
  in.setstate(std::ios::failbit);

  return false;
}

}
