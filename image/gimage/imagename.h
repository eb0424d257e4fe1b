#ifndef GIMAGE_IMAGENAME_H
#define GIMAGE_IMAGENAME_H

#include <string>

namespace gimage
{

/**
  Splits a tiled image name prefix:suffix at its last ':', unless that ':'
  starts ":\" (a drive letter). A ':' at the end gives an empty suffix.
  Returns false for names without a tile suffix.
*/
bool splitTileName(const std::string &name, std::string &prefix, std::string &suffix);

/** Position of the '.' that starts the extension of the file part of the
    name (after the last '/' or '\'), or npos. */
std::string::size_type findExtension(const std::string &name);

/** The name without the extension of its file part. */
std::string removeExtension(const std::string &name);

/** Name of the property side file that saving writes: from the first ':'
    (not ":\") on, or else the extension, replaced by ".hdr". */
std::string getSideFileName(const std::string &name);

/** True if name is at least minlen characters long and ends in one of the
    null-terminated list of suffixes (case-sensitive). */
bool hasSuffix(const std::string &name, std::string::size_type minlen,
               const char * const *suffixes);

/** Size of the named file in bytes, or -1 if it cannot be determined. */
long long getFileSize(const char *name);

}

#endif
