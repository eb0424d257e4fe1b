// What this layer shows from its caches against what Aravis, which keeps no cache, reads from the
// device: after the device changed a value that a poll, a selector write or an invalidation must
// bring into view.

#include <genapi_oracle/OracleSupport.h>
#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qztest::document;
using qztest::intReg;
using qztest::TwoEngines;

// The feature as this layer shows it from its caches, and as Aravis reads it.
void expectShowsTheDevice(TwoEngines& engines, const std::string& name, const std::string& expected) {
    SCOPED_TRACE(name);
    const qztest::Reading ours = engines.readOurs(name, false);
    EXPECT_TRUE(ours.ok) << ours.text;
    EXPECT_EQ(ours.text, engines.readAravis(name).text);
    EXPECT_EQ(ours.text, expected);
}

void writeOurs(TwoEngines& engines, const std::string& name, const std::string& value) {
    GenApi::CValuePtr node = engines.ours._GetNode(name.c_str());
    ASSERT_TRUE(node.IsValid()) << name;
    node->FromString(value.c_str());
}

// A feature X read from the register R at 0x40; {extra} marks where X's own elements go.
struct Kind {
    const char* what;
    std::string nodes;
    uint32_t before;
    uint32_t after;
    const char* shownBefore;
    const char* shownAfter;
};

enum class Trigger { Poll, SelectorWrite, Invalidation };

std::string withExtra(std::string nodes, const std::string& extra) {
    const std::string mark = "{extra}";
    nodes.replace(nodes.find(mark), mark.size(), extra);
    return nodes;
}

} // namespace

TEST(OracleCache, PollsSelectorWritesAndInvalidationsShowTheDevice) {
    const std::string r = intReg("R", 0x40);
    const Kind kinds[] = {
        {"Integer", "<Integer Name=\"X\">{extra}<pValue>R</pValue></Integer>\n" + r, 5, 7, "5", "7"},
        {"Float",
         "<Float Name=\"X\">{extra}<pValue>R</pValue></Float>\n"
         "<FloatReg Name=\"R\"><Address>0x40</Address><Length>4</Length><AccessMode>RW</AccessMode>"
         "<pPort>Device</pPort><Endianess>BigEndian</Endianess></FloatReg>\n",
         0x3FC00000, // 1.5
         0x40C00000, // 6
         "1.5", "6"},
        {"Enumeration",
         "<Enumeration Name=\"X\">{extra}<EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
         "<EnumEntry Name=\"Once\"><Value>1</Value></EnumEntry><pValue>R</pValue></Enumeration>\n" + r,
         1, 0, "Once", "Off"},
        {"Converter",
         "<Converter Name=\"X\">{extra}<FormulaTo>FROM*10</FormulaTo><FormulaFrom>TO/10</FormulaFrom>"
         "<pValue>R</pValue></Converter>\n" + r,
         15, 60, "1.5", "6"},
        {"IntSwissKnife",
         "<IntSwissKnife Name=\"X\">{extra}<pVariable Name=\"A\">R</pVariable><Formula>A*3</Formula></IntSwissKnife>\n" + r,
         5, 7, "15", "21"},
    };
    const std::string selector =
        "<Enumeration Name=\"Selector\"><pSelected>X</pSelected><EnumEntry Name=\"All\"><Value>0</Value></EnumEntry>"
        "<EnumEntry Name=\"AnalogAll\"><Value>1</Value></EnumEntry><pValue>SelectorReg</pValue></Enumeration>\n" +
        intReg("SelectorReg", 0x80);
    for (const Kind& k : kinds) {
        for (Trigger t : {Trigger::Poll, Trigger::SelectorWrite, Trigger::Invalidation}) {
            SCOPED_TRACE(std::string(k.what) + (t == Trigger::Poll            ? ", polled"
                                                : t == Trigger::SelectorWrite ? ", selected"
                                                                              : ", invalidated"));
            const std::string nodes = withExtra(k.nodes, t == Trigger::Poll ? "<PollingTime>100</PollingTime>" : "") +
                                      (t == Trigger::SelectorWrite ? selector : "");
            TwoEngines engines(document(nodes), 0x1000);
            ASSERT_NE(engines.arv, nullptr);
            engines.port.putBE(0x40, k.before, 4);
            expectShowsTheDevice(engines, "X", k.shownBefore);
            switch (t) {
            case Trigger::Poll:
                engines.port.putBE(0x40, k.after, 4);
                engines.ours._Poll(60);
                engines.ours._Poll(60);
                break;
            case Trigger::SelectorWrite:
                // The device shows the newly selected item at the same address.
                writeOurs(engines, "Selector", "AnalogAll");
                engines.port.putBE(0x40, k.after, 4);
                break;
            case Trigger::Invalidation:
                engines.port.putBE(0x40, k.after, 4);
                engines.ours._GetNode("X")->InvalidateNode();
                break;
            }
            expectShowsTheDevice(engines, "X", k.shownAfter);
        }
    }
}
