#ifndef GUTIL_PROPERTYNODE_H
#define GUTIL_PROPERTYNODE_H

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace gutil
{

/**
  Node of the structure tree that Properties::saveOctave writes: dotted keys
  become nested structures. A name that begins with a digit gets the prefix
  "x", as Octave field names must not begin with a digit.
*/
class PropertyNode
{
  public:

    explicit PropertyNode(const std::string &name);

    const std::string &getName() const { return name; }

    /** Enters the dotted key with its value below this node; parts of the key
        that already exist are found again by their name. */
    void addChild(const std::string &key, const std::string &value);

    /**
      Writes this node and everything below it in Octave's text format: a
      node with children as scalar struct (without header for an empty name),
      a leaf whose value is a number as scalar, a leaf holding a matrix text
      as matrix (a row vector as column vector). Other leaves are left out and
      are not counted in the "# length: " of their structure.
    */
    void saveOctave(std::ostream &out) const;

  private:

    /** Number of fields this node adds to the structure that holds it. */
    int countFields() const;
    int countChildFields() const;

    std::string name;
    std::string value;
    std::vector<std::shared_ptr<PropertyNode> > children;
};

}

#endif
