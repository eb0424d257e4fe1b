// What this layer shows from its caches against what Aravis, which keeps no cache, reads from the
// device: after writes of fields that share a register, and after the device changed a value
// that a poll, a selector write or an invalidation must bring into view.

#include <genapi_oracle/OracleSupport.h>
#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qztest::document;
using qztest::intReg;
using qztest::TwoEngines;

// A bit field of the register at the address.
std::string field(const std::string& name, unsigned address, const std::string& bits, const std::string& extra = "") {
    // With BigEndian, bit 0 is the most significant bit: LSB 15 with MSB 0 is the upper half of
    // the register, and Bit 31 has the weight 1. The address goes into the document in decimal, so
    // 0x200 becomes 512, and extra lands beside it, which is where a pIndex belongs.
    return "<MaskedIntReg Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address>" + extra +
           "<Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>" + bits +
           "<Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></MaskedIntReg>\n";
}

// The feature as this layer shows it from its caches, and as Aravis reads it.
void expectShowsTheDevice(TwoEngines& engines, const std::string& name, const std::string& expected) {
    SCOPED_TRACE(name);
    // The false keeps this read on the caches. A read that went to the device would hide a stale
    // value, which is what these tests look for.
    const qztest::Reading ours = engines.readOurs(name, false);
    EXPECT_TRUE(ours.ok) << ours.text;
    EXPECT_EQ(ours.text, engines.readAravis(name).text);
    // The fixed text catches the case where both engines agree on a wrong value.
    EXPECT_EQ(ours.text, expected);
}

// Writes through this layer alone, so Aravis learns of the value only by reading the device. The
// value is given as text: a number for an integer, an entry name for an enumeration. The ASSERT
// leaves only this helper; the calling test goes on after a missing node.
void writeOurs(TwoEngines& engines, const std::string& name, const std::string& value) {
    GenApi::CValuePtr node = engines.ours._GetNode(name.c_str());
    ASSERT_TRUE(node.IsValid()) << name;
    node->FromString(value.c_str());
}

// One feature with its value as text. The same pair serves as a write step and as an expected
// reading.
struct Shown {
    const char* feature;
    const char* value;
};

// One register seen through several nodes. In the first case the register starts as 0x05000400
// (1280 and 1024); writing Width 640 makes it 0x02800400, then Height 480 makes it 0x028001E0. The
// list shown may name features that no step writes, such as TriggerRaw or Low: their cached values
// must follow a write made through another node.
struct FieldCase {
    const char* what;
    std::string nodes;
    unsigned address;
    uint32_t before;
    std::vector<Shown> writes; // in this order, through this layer only
    uint32_t after;            // the register on the device
    std::vector<Shown> shown;  // read from the caches once before the writes, and after them
};

} // namespace

// The order within a case matters: set the register, fill the caches, write, check the device,
// then check what the caches show.
TEST(OracleCache, FieldWritesKeepTheOtherFieldsOfTheRegister) {
    const std::string lineSelector = "<Integer Name=\"LineSelector\"><Value>1</Value><Min>0</Min><Max>3</Max></Integer>\n";
    // LineSelector is 1, so the fields lie at 0x200 + 1 * 4 = 0x204, the address this case presets
    // and checks.
    const std::string byLine = "<pIndex Offset=\"4\">LineSelector</pIndex>";
    // The values after the writes follow from the bit positions. LineSource 5 in bits 16 to 23
    // gives 0x500, and LineInverter in bit 31 adds 1. Line2 is 2 in the lowest byte and On sets
    // bit 0, which gives 0x80000002, or 2147483650 for the whole register. Whole 196612 is
    // 0x00030004, so Low must change from 2 to 4 without having been written itself.
    const FieldCase cases[] = {
        {"two halves of a register at a fixed address",
         field("Width", 0x100, "<LSB>15</LSB><MSB>0</MSB>") + field("Height", 0x100, "<LSB>31</LSB><MSB>16</MSB>"),
         0x100,
         0x05000400,
         {{"Width", "640"}, {"Height", "480"}},
         0x028001E0,
         {{"Width", "640"}, {"Height", "480"}}},
        {"fields of the register a selector chooses",
         lineSelector + field("LineInverter", 0x200, "<Bit>31</Bit>", byLine) +
             field("LineSource", 0x200, "<LSB>23</LSB><MSB>16</MSB>", byLine),
         0x204,
         0x00000300,
         {{"LineSource", "5"}, {"LineInverter", "1"}},
         0x00000501,
         {{"LineSource", "5"}, {"LineInverter", "1"}}},
        {"enumerations over fields, beside a register over the whole of it",
         "<Enumeration Name=\"TriggerSource\"><EnumEntry Name=\"Freerun\"><Value>0</Value></EnumEntry>"
         "<EnumEntry Name=\"Line1\"><Value>1</Value></EnumEntry><EnumEntry Name=\"Line2\"><Value>2</Value></EnumEntry>"
         "<pValue>TriggerSourceReg</pValue></Enumeration>\n"
         "<Enumeration Name=\"TriggerMode\"><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
         "<EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><pValue>TriggerModeReg</pValue></Enumeration>\n" +
             field("TriggerSourceReg", 0x300, "<LSB>31</LSB><MSB>24</MSB>") +
             field("TriggerModeReg", 0x300, "<Bit>0</Bit>") + intReg("TriggerRaw", 0x300),
         0x300,
         0x00000000,
         {{"TriggerSource", "Line2"}, {"TriggerMode", "On"}},
         0x80000002,
         {{"TriggerSource", "Line2"}, {"TriggerMode", "On"}, {"TriggerRaw", "2147483650"}}},
        {"a field after a write of the whole register",
         field("Low", 0x400, "<LSB>31</LSB><MSB>16</MSB>") + intReg("Whole", 0x400),
         0x400,
         0x00010002,
         {{"Whole", "196612"}},
         0x00030004,
         {{"Low", "4"}, {"Whole", "196612"}}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        // New engines for each case, so no cached value is carried over from the case before.
        TwoEngines engines(document(c.nodes), 0x1000);
        ASSERT_NE(engines.arv, nullptr);
        engines.port.putBE(c.address, c.before, 4);
        // Fills the caches with the old values; the readings themselves are not checked. Without
        // this the later reads could fetch from the device and a missed invalidation would go
        // unnoticed.
        for (const Shown& s : c.shown) engines.readOurs(s.feature, false);
        // The second write has to build on the first. Merged into the old 0x05000400, Height 480
        // would give 0x050001E0 and Width 640 would be lost.
        for (const Shown& w : c.writes) writeOurs(engines, w.feature, w.value);
        // Looks at the bytes of the port itself, so the result depends on neither engine's
        // reading.
        EXPECT_EQ(engines.port.getBE(c.address, 4), c.after);
        for (const Shown& s : c.shown) expectShowsTheDevice(engines, s.feature, s.value);
    }
}

namespace {

// A feature X read from the register R at 0x40; {extra} marks where X's own elements go.
struct Kind {
    const char* what;
    std::string nodes;
    // Raw register contents, not the value of X: the Float case stores the bit pattern of 1.5, the
    // Converter case stores 15 and shows 1.5.
    uint32_t before;
    uint32_t after;
    const char* shownBefore;
    const char* shownAfter;
};

// The events after which X must show the device again although its old value was cached.
enum class Trigger { Poll, SelectorWrite, Invalidation };

// Takes the nodes by value, so the template of a kind stays intact for the next trigger. An empty
// extra just removes the mark. The mark must be present: without it find returns npos and replace
// throws std::out_of_range.
std::string withExtra(std::string nodes, const std::string& extra) {
    const std::string mark = "{extra}";
    nodes.replace(nodes.find(mark), mark.size(), extra);
    return nodes;
}

} // namespace

TEST(OracleCache, PollsSelectorWritesAndInvalidationsShowTheDevice) {
    const std::string r = intReg("R", 0x40);
    // The shown texts follow from the formulas: the Converter divides the register by 10, so 15
    // and 60 show as 1.5 and 6, and the IntSwissKnife triples it, so 5 and 7 show as 15 and 21.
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
    // The selector has its own register at 0x80, so writing it leaves R at 0x40 alone. The
    // pSelected link is its only tie to X.
    const std::string selector =
        "<Enumeration Name=\"Selector\"><pSelected>X</pSelected><EnumEntry Name=\"All\"><Value>0</Value></EnumEntry>"
        "<EnumEntry Name=\"AnalogAll\"><Value>1</Value></EnumEntry><pValue>SelectorReg</pValue></Enumeration>\n" +
        intReg("SelectorReg", 0x80);
    for (const Kind& k : kinds) {
        for (Trigger t : {Trigger::Poll, Trigger::SelectorWrite, Trigger::Invalidation}) {
            SCOPED_TRACE(std::string(k.what) + (t == Trigger::Poll            ? ", polled"
                                                : t == Trigger::SelectorWrite ? ", selected"
                                                                              : ", invalidated"));
            // PollingTime and the selector are added only for the trigger that needs them, so that
            // neither can refresh X in the other runs.
            const std::string nodes = withExtra(k.nodes, t == Trigger::Poll ? "<PollingTime>100</PollingTime>" : "") +
                                      (t == Trigger::SelectorWrite ? selector : "");
            TwoEngines engines(document(nodes), 0x1000);
            ASSERT_NE(engines.arv, nullptr);
            engines.port.putBE(0x40, k.before, 4);
            // Also fills the caches, so that the new value can appear below only if the trigger
            // took effect.
            expectShowsTheDevice(engines, "X", k.shownBefore);
            switch (t) {
            case Trigger::Poll:
                engines.port.putBE(0x40, k.after, 4);
                // The polling time is 100 ms and each call reports 60 ms elapsed. One call is not
                // enough; the two together, 120 ms, are, so the node map has to add up the time
                // between calls.
                engines.ours._Poll(60);
                engines.ours._Poll(60);
                break;
            case Trigger::SelectorWrite:
                // The device shows the newly selected item at the same address.
                writeOurs(engines, "Selector", "AnalogAll");
                // Changed after the selector write, so X must be read again on the next access. A
                // value fetched during the write would still be the old one.
                engines.port.putBE(0x40, k.after, 4);
                break;
            case Trigger::Invalidation:
                engines.port.putBE(0x40, k.after, 4);
                // Only X is invalidated, though its value lies in R; the next read has to get as
                // far as the register to show the change.
                engines.ours._GetNode("X")->InvalidateNode();
                break;
            }
            expectShowsTheDevice(engines, "X", k.shownAfter);
        }
    }
}
