/*
 * Turns flat dotted keys into a tree and writes that tree as Octave text. Properties::saveOctave
 * enters every entry below a root with an empty name, then the recursive PropertyNode::saveOctave
 * prints the tree depth first. A struct header states its number of fields before the fields
 * follow, so the counting methods must accept exactly the leaves that the writer prints; both
 * sides decide this with isNumber and readMatrix.
 */
#include <gutil/propertynode.h>
#include <gutil/properties.h>

#include <gmath/linalg/matrix.h>

#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace gutil
{

namespace
{

// An empty name passes unchanged, which keeps the root nameless; "3d" becomes "x3d".
std::string fieldName(const std::string &name)
{
  if (!name.empty() && name[0] >= '0' && name[0] <= '9')
  {
    return "x"+name;
  }

  return name;
}

bool isNumber(const std::string &value)
{
  const char *s=value.c_str();
  char *end=nullptr;

  std::strtod(s, &end);

  // The whole text must be consumed: "1.5" passes, while "1.5 2" stops at the blank and is no
  // number.
  return end != s && *end == '\0';
}

/** Reads a matrix text with at least one element; a row vector becomes a
    column vector. */
bool readMatrix(const std::string &value, gmath::Matrix<double> &M)
{
  std::istringstream in(value);
  // Keeps the decimal point a dot, whatever the global locale is.
  in.imbue(std::locale::classic());

  if (!(in >> M) || M.getRows() < 1 || M.getCols() < 1)
  {
    return false;
  }

  if (M.getRows() == 1)
  {
    gmath::Matrix<double> C(M.getCols(), 1);
    for (int i=0; i<M.getCols(); i++) C(i, 0)=M(0, i);
    M=std::move(C);
  }

  return true;
}

}

PropertyNode::PropertyNode(const std::string &n) : name(fieldName(n))
{ }

void PropertyNode::addChild(const std::string &key, const std::string &v)
{
  const size_t pos=key.find('.');
  const std::string head=(pos == std::string::npos ? key : key.substr(0, pos));
  // Children store the prefixed name, so the search must use it too: a second key below "1" finds
  // the node "x1".
  const std::string field=fieldName(head);

  std::shared_ptr<PropertyNode> child;

  for (const auto &c : children)
  {
    if (c->name == field)
    {
      child=c;
      break;
    }
  }

  if (!child)
  {
    child=std::make_shared<PropertyNode>(head);
    children.push_back(child);
  }

  if (pos == std::string::npos)
  {
    // A repeated key overwrites the earlier value.
    child->value=v;
  }
  else
  {
    // Only the first dot splits at this level: "a.b.c" goes to child "a", which then enters "b.c".
    child->addChild(key.substr(pos+1), v);
  }
}

int PropertyNode::countChildFields() const
{
  int n=0;
  // Sums contributions instead of taking children.size(), since a leaf that is not written adds 0.
  for (const auto &c : children) n+=c->countFields();

  return n;
}

int PropertyNode::countFields() const
{
  if (!children.empty())
  {
    // a structure without a name writes its fields into the one above
    return name.empty() ? countChildFields() : 1;
  }

  if (name.empty() || value.empty())
  {
    return 0;
  }

  gmath::Matrix<double> M;
  return (isNumber(value) || readMatrix(value, M)) ? 1 : 0;
}

void PropertyNode::saveOctave(std::ostream &out) const
{
  if (!children.empty())
  {
    if (!name.empty())
    {
      out << "# name: " << name << std::endl;
      out << "# type: scalar struct" << std::endl;
      out << "# ndims: 2" << std::endl;
      out << "  1 1" << std::endl;
      out << "# length: " << countChildFields() << std::endl;
    }

    for (const auto &c : children) c->saveOctave(out);

    out << std::endl;
    out << std::endl;
    return;
  }

  if (name.empty() || value.empty())
  {
    return;
  }

  if (isNumber(value))
  {
    out << "# name: " << name << std::endl;
    out << "# type: scalar" << std::endl;
    // The text goes out as entered, so a scalar loses no digits to a conversion.
    out << value << std::endl;
    out << std::endl;
    out << std::endl;
    return;
  }

  gmath::Matrix<double> M;

  if (!readMatrix(value, M))
  {
    return;
  }

  out << "# name: " << name << std::endl;
  out << "# type: matrix" << std::endl;
  out << "# rows: " << M.getRows() << std::endl;
  out << "# columns: " << M.getCols() << std::endl;

  for (int i=0; i<M.getRows(); i++)
  {
    std::string line;

    for (int j=0; j<M.getCols(); j++)
    {
      char number[32];
      // The longest result has 24 characters (blank, sign, 16 digits, point, exponent such as
      // e-308), which fits the buffer.
      std::snprintf(number, sizeof(number), " %.16g", M(i, j));
      line+=number;
    }

    out << line << std::endl;
  }

  out << std::endl;
  out << std::endl;
}

void Properties::saveOctave(std::ostream &out, const char *comment) const
{
  PropertyNode root("");

  for (const auto &entry : *this)
  {
    root.addChild(entry.first, entry.second);
  }

  out << "# " << (comment != nullptr ? comment : "Converted properties") << std::endl;
  root.saveOctave(out);
}

}
