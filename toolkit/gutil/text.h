#ifndef GUTIL_TEXT_H
#define GUTIL_TEXT_H

#include <istream>
#include <string>
#include <vector>

namespace gutil
{

/** Removes leading and trailing white space (blank, \t, \n, \v, \f, \r) in
    place. */
void trim(std::string &text);

/**
  Appends the parts of text between delimiters to list, in text order. The
  list is not cleared. A delimiter at the very end gives no empty last part,
  an empty text gives no part. Parts are not trimmed; empty parts are left
  out if skipEmpty is true.
*/
void split(std::vector<std::string> &list, const std::string &text, char delimiter,
           bool skipEmpty=false);

/**
  Reads the next white space separated word of the stream. Returns true if
  it equals word. Otherwise the fail state of the stream is set (the word is
  consumed) and false is returned. Nothing is read from a stream that is not
  good.
*/
bool skip(std::istream &in, const char *word);

}

#endif
