/*
 * Parses bracketed matrix text of unknown size by collecting the elements in one flat list and
 * sizing the target once the closing bracket is found.
 */
#include <gmath/linalg/matrix.h>

#include <vector>

namespace gmath
{

std::istream &operator>>(std::istream &in, Matrix<double> &M)
{
  char c=0;

  if (!(in >> c) || c != '[')
  {
    in.setstate(std::ios::failbit);
    return in;
  }

  std::vector<double> values;
  size_t columns=0;
  int rows=0;
  bool end=false;

  while (!end)
  {
    if (!(in >> c))
    {
      return in;
    }

    if (c == ']')
    {
      break;
    }

    // a new row

    size_t length=0;

    // A semicolon at this point stands for an empty row. One right before the closing bracket adds
    // no row, so [1 2;] has one row.
    if (c != ';')
    {
      in.putback(c);

      while (true)
      {
        if (!(in >> c))
        {
          return in;
        }

        if (c == ';')
        {
          break;
        }

        if (c == ']')
        {
          end=true;
          break;
        }

        in.putback(c);

        double v;

        if (!(in >> v))
        {
          return in;
        }

        values.push_back(v);
        length++;
      }
    }

    if (rows == 0)
    {
      columns=length;
    }
    else if (length != columns)
    {
      in.setstate(std::ios::failbit);
      return in;
    }

    rows++;
  }

  // M is first touched here. The equal row lengths ensure that values holds exactly rows*columns
  // elements.
  M.setSize(rows, static_cast<int>(columns));
  if (!values.empty())
  {
    std::copy(values.begin(), values.end(), M.getData());
  }

  return in;
}

}
