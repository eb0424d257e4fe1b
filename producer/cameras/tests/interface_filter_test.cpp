/*
 * Checks how a filter string is split into tokens and how such a list then admits or refuses an
 * interface ID.
 */
#include <cameras/genicam/interface_filter.h>

#include <gtest/gtest.h>

using namespace GenTLCore::qz_depth_engine;

TEST(InterfaceFilter, TokensAreRunsBetweenBlanksAndCommas)
{
  using List = std::vector<std::string>;
  // Blanks split even inside an ID, so "Basler GigE{1}" becomes two tokens. Order and repeats are
  // kept.
  const struct
  {
    const char* value;
    List tokens;
  } cases[] = {
    {nullptr, {}},
    {"", {}},
    {" ,\t,\n\v\f\r ,", {}},
    {"eth1,eth0", {"eth1", "eth0"}},
    {"  eth1 ,, eth0\teth1 ", {"eth1", "eth0", "eth1"}},
    {"Basler GigE{1}", {"Basler", "GigE{1}"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(parseInterfaceFilter(c.value), c.tokens) << (c.value ? c.value : "(null)");
}

TEST(InterfaceFilter, EmptyFilterAdmitsAllOthersOnlyTheirIds)
{
  EXPECT_TRUE(admitsInterface({}, "eth7"));
  EXPECT_TRUE(admitsInterface({"eth1", "eth0"}, "eth0"));
  EXPECT_FALSE(admitsInterface({"eth1", "eth0"}, "eth2"));
  // The comparison is exact: a trailing blank makes another ID.
  EXPECT_FALSE(admitsInterface({"eth1"}, "eth1 "));
}
