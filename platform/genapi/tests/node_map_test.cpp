// Behaviour of the node kinds over a register space in memory.

#include <support/MemoryPort.h>
#include "TestDocuments.h"

#include <gtest/gtest.h>

namespace {

using namespace GenApi;
using qztest::document;
using qztest::intReg;
using qztest::MemoryPort;

// Builds a small node map from XML text, connects it to a register space in memory and checks what
// reads and writes do on both sides. The fixture tests call build first, then fill registers
// directly through the port, which the map does not notice, and work through typed node pointers.
// A cached register therefore shows a directly changed value only after an invalidation or a read
// that ignores the cache. The port's bytes and its read counter tell whether an access reached the
// device. Port and map are made anew for each test.
class NodeMapTest : public ::testing::Test {
protected:
    // ASSERT_TRUE returns from build only, so a failed connection marks the test as failed while
    // its body goes on. A second call replaces the map but leaves the port and its bytes as they
    // are.
    void build(const std::string& nodes) {
        map = qztest::load(document(nodes));
        ASSERT_TRUE(map._Connect(&port, "Device"));
    }
    // Declared before the map and so destroyed after it, because the map is connected to this port
    // by address.
    MemoryPort port;
    CNodeMapRef map;
};

TEST_F(NodeMapTest, CachedReadsLeaveThePortAloneUntilInvalidated) {
    // Each register stands for one way of caching. Cached names no mode and turns out to be
    // write-through below. Dependent and ViaFront differ in their invalidator: one names the
    // register Trigger itself, the other the Integer in front of it.
    build(intReg("Cached", 0x10) + intReg("Uncached", 0x14, "<Cachable>NoCache</Cachable>") +
          intReg("Around", 0x18, "<Cachable>WriteAround</Cachable>") +
          intReg("Dependent", 0x1c, "<pInvalidator>Trigger</pInvalidator>") + intReg("Trigger", 0x20) +
          "<Integer Name=\"Front\"><pValue>Trigger</pValue></Integer>" +
          intReg("ViaFront", 0x24, "<pInvalidator>Front</pInvalidator>"));
    port.putBE(0x10, 5, 4);
    CIntegerPtr cached = map._GetNode("Cached");
    EXPECT_EQ(cached->GetValue(), 5);
    // Later counts are compared with this snapshot, so the test does not depend on how many reads
    // came before it.
    const int reads = port.reads;
    EXPECT_EQ(cached->GetValue(), 5);
    EXPECT_EQ(port.reads, reads) << "a cached read touches the port";
    port.putBE(0x10, 6, 4);
    EXPECT_EQ(cached->GetValue(), 5);
    EXPECT_EQ(cached->GetValue(false, true), 6) << "an ignore-cache read reads the port";
    EXPECT_EQ(port.reads, reads + 1);
    cached->SetValue(9);
    EXPECT_EQ(cached->GetValue(), 9);
    EXPECT_EQ(port.reads, reads + 1) << "write-through keeps the written value";

    // Without a cache each of the two reads reaches the port, which takes the count from reads + 1
    // to reads + 3.
    CIntegerPtr uncached = map._GetNode("Uncached");
    uncached->GetValue();
    uncached->GetValue();
    EXPECT_EQ(port.reads, reads + 3);

    CIntegerPtr around = map._GetNode("Around");
    around->SetValue(3);
    // Taken after the write, so that only the read that follows is counted.
    const int beforeAround = port.reads;
    EXPECT_EQ(around->GetValue(), 3);
    EXPECT_EQ(port.reads, beforeAround + 1) << "write-around reads the port after a write";

    CIntegerPtr dependent = map._GetNode("Dependent");
    CIntegerPtr viaFront = map._GetNode("ViaFront");
    port.putBE(0x1c, 1, 4);
    port.putBE(0x24, 1, 4);
    // These two reads fill the caches. Without them the checks after the write to Front would pass
    // on a first read and prove nothing about invalidation.
    EXPECT_EQ(dependent->GetValue(), 1);
    EXPECT_EQ(viaFront->GetValue(), 1);
    port.putBE(0x1c, 2, 4);
    port.putBE(0x24, 2, 4);
    EXPECT_EQ(dependent->GetValue(), 1);
    // One write has to serve both dependents: it goes through Front, which ViaFront names, and
    // lands in Trigger, which Dependent names.
    CIntegerPtr(map._GetNode("Front"))->SetValue(1);
    EXPECT_EQ(dependent->GetValue(), 2) << "writing through the invalidator reads the port again";
    EXPECT_EQ(viaFront->GetValue(), 2);

    port.putBE(0x10, 11, 4);
    // Cached still holds the 9 written earlier while the register now has 11. It has no
    // PollingTime, so even a large elapsed time must not drop the value; the explicit
    // InvalidateNode below does.
    map._Poll(1000);
    EXPECT_EQ(cached->GetValue(), 9) << "no polling time, no invalidation";
    cached->InvalidateNode();
    EXPECT_EQ(cached->GetValue(), 11);
}

// A write-around register that holds a cached value reads the device again
// after a write, not the value it read before.
TEST_F(NodeMapTest, WriteAroundForgetsItsCachedValueOnAWrite) {
    build(intReg("Around", 0x18, "<Cachable>WriteAround</Cachable>"));
    port.putBE(0x18, 4, 4);
    CIntegerPtr around = map._GetNode("Around");
    EXPECT_EQ(around->GetValue(), 4);
    // The read above has put 4 into the cache, so a write that left the cache alone would make the
    // next read return 4 instead of 3.
    around->SetValue(3);
    EXPECT_EQ(around->GetValue(), 3);
}

// A Boolean whose register holds neither its on nor its off value reads as
// false, and a verified read refuses it.
TEST_F(NodeMapTest, BooleanOfAnotherValueIsFalseOrRefusedWhenVerified) {
    // The register is not cached, so each value that the loop puts into the port is seen by the
    // next read without an invalidation.
    build("<Boolean Name=\"Flag\"><pValue>FlagReg</pValue><OnValue>5</OnValue><OffValue>2</OffValue></Boolean>" +
          intReg("FlagReg", 0x30, "<Cachable>NoCache</Cachable>"));
    CBooleanPtr flag = map._GetNode("Flag");
    // 5 is the on value, 2 the off value and 7 neither. Only 7 tells the two kinds of read apart:
    // unverified it gives false, like 2, and verified it raises.
    for (const uint64_t value : {5u, 2u, 7u}) {
        port.putBE(0x30, value, 4);
        EXPECT_EQ(flag->GetValue(false), value == 5) << value;
        if (value == 7)
            EXPECT_THROW(flag->GetValue(true), GenICam::OutOfRangeException);
        else
            EXPECT_EQ(flag->GetValue(true), value == 5) << value;
    }
}

TEST_F(NodeMapTest, PollingInvalidatesAfterItsTime) {
    build(intReg("Polled", 0x10, "<PollingTime>100</PollingTime>"));
    CIntegerPtr polled = map._GetNode("Polled");
    EXPECT_EQ(polled->GetValue(), 0);
    port.putBE(0x10, 4, 4);
    // Elapsed times add up over the calls. The first 60 stays below the polling time of 100 and
    // the cached 0 survives; the second makes 120 and the value is dropped.
    map._Poll(60);
    EXPECT_EQ(polled->GetValue(), 0);
    map._Poll(60);
    EXPECT_EQ(polled->GetValue(), 4);
}

TEST_F(NodeMapTest, SelectorsChangeWhatSelectedFeaturesRead) {
    // The selector enters both features through pIndex. GainReg lies at 0x100 + Selector * 0x10,
    // so the values 0, 1 and 2 read 0x100, 0x110 and 0x120. ModeValue gives 1 for index 1 and its
    // default 0 for other indexes.
    build("<Integer Name=\"Selector\"><Value>0</Value><Min>0</Min><Max>2</Max><pSelected>Gain</pSelected>"
          "<pSelected>Mode</pSelected></Integer>"
          "<Integer Name=\"Gain\"><pValue>GainReg</pValue></Integer>" +
          intReg("GainReg", 0x100, "<pIndex Offset=\"0x10\">Selector</pIndex>") +
          "<Enumeration Name=\"Mode\"><EnumEntry Name=\"A\"><Value>0</Value></EnumEntry>"
          "<EnumEntry Name=\"B\"><Value>1</Value></EnumEntry><pValue>ModeValue</pValue></Enumeration>"
          "<Integer Name=\"ModeValue\"><pIndex>Selector</pIndex><ValueIndexed Index=\"1\">1</ValueIndexed>"
          "<ValueDefault>0</ValueDefault></Integer>");
    port.putBE(0x100, 10, 4);
    port.putBE(0x110, 20, 4);
    port.putBE(0x120, 30, 4);
    CIntegerPtr selector = map._GetNode("Selector");
    CIntegerPtr gain = map._GetNode("Gain");
    CEnumerationPtr mode = map._GetNode("Mode");
    EXPECT_EQ(gain->GetValue(), 10);
    EXPECT_EQ(mode->ToString(), "A");
    // Nothing is written to the registers of Gain here, yet its cached 10 belongs to the old index
    // and must not be returned. The same holds for the entry that Mode shows.
    selector->SetValue(1);
    EXPECT_EQ(gain->GetValue(), 20);
    EXPECT_EQ(mode->ToString(), "B");
    gain->SetValue(21);
    EXPECT_EQ(port.getBE(0x110, 4), 21u);
    selector->SetValue(2);
    EXPECT_EQ(gain->GetValue(), 30);
    // Going back to index 1 has to find the 21 written there, not the 20 first read and not the 30
    // of index 2.
    selector->SetValue(1);
    EXPECT_EQ(gain->GetValue(), 21);

    EXPECT_TRUE(selector->IsSelector());
    FeatureList_t selected;
    selector->GetSelectedFeatures(selected);
    ASSERT_EQ(selected.size(), 2u);
    // The list follows the order of the pSelected elements, so Gain comes before Mode.
    EXPECT_EQ(selected[0]->GetNode()->GetName(), "Gain");
    FeatureList_t selecting;
    // Gain itself names no selector; the link back is derived from the pSelected element of
    // Selector.
    gain->GetSelectingFeatures(selecting);
    ASSERT_EQ(selecting.size(), 1u);
    EXPECT_EQ(selecting[0]->GetNode()->GetName(), "Selector");
}

TEST_F(NodeMapTest, WritesAreVerified) {
    // The first nodes cover ranges, with fixed limits or a limit taken from another node, and the
    // sizes of registers. The nodes after Gate cover access modes: they depend on the value of
    // Gate or on an imposed mode.
    build("<Integer Name=\"Ranged\"><Value>10</Value><Min>10</Min><Max>100</Max><Inc>5</Inc></Integer>"
          "<Integer Name=\"Limit\"><Value>50</Value></Integer>"
          "<Integer Name=\"NodeRanged\"><Value>0</Value><Min>0</Min><pMax>Limit</pMax></Integer>"
          "<Float Name=\"Real\"><Value>1.0</Value><Min>-1.5</Min><Max>2.5</Max></Float>" +
          intReg("ReadOnly", 0x10, "", "RO") + intReg("Narrow", 0x14, "", "RW", 1) +
          "<Integer Name=\"Gate\"><Value>0</Value></Integer>"
          "<Integer Name=\"Gated\"><pIsAvailable>Gate</pIsAvailable><Value>1</Value></Integer>"
          "<Integer Name=\"Hidden\"><pIsImplemented>Gate</pIsImplemented><Value>1</Value></Integer>"
          "<Integer Name=\"Locked\"><pIsLocked>Gate</pIsLocked><Value>1</Value></Integer>"
          "<Integer Name=\"Imposed\"><ImposedAccessMode>RO</ImposedAccessMode><Value>1</Value></Integer>"
          "<StringReg Name=\"Text\"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort></StringReg>");
    CIntegerPtr ranged = map._GetNode("Ranged");
    // The increment counts from the minimum: 15 = 10 + 1 * 5 is accepted, while 12 lies within the
    // range but between two steps. 105 fits the step and fails only because of the maximum.
    struct Case {
        int64_t value;
        bool ok;
    } cases[] = {{10, true}, {15, true}, {100, true}, {9, false}, {105, false}, {12, false}, {-5, false}};
    for (const Case& c : cases) {
        if (c.ok) EXPECT_NO_THROW(ranged->SetValue(c.value)) << c.value;
        else EXPECT_THROW(ranged->SetValue(c.value), GenICam::OutOfRangeException) << c.value;
    }
    // 100 is the last accepted value. The four refused ones come after it and must leave it
    // unchanged.
    EXPECT_EQ(ranged->GetValue(), 100);
    CIntegerPtr nodeRanged = map._GetNode("NodeRanged");
    // NodeRanged has no maximum of its own and takes 50 from the value of Limit, so 51 is the
    // first value refused.
    EXPECT_EQ(nodeRanged->GetMax(), 50);
    EXPECT_THROW(nodeRanged->SetValue(51), GenICam::OutOfRangeException);
    CFloatPtr real = map._GetNode("Real");
    EXPECT_THROW(real->SetValue(2.6), GenICam::OutOfRangeException);
    EXPECT_NO_THROW(real->SetValue(-1.5));
    // The register is one byte long, so 255 is the largest value it holds and 256 the first that
    // does not fit.
    EXPECT_THROW(CIntegerPtr(map._GetNode("Narrow"))->SetValue(256), GenICam::OutOfRangeException);
    EXPECT_THROW(CStringPtr(map._GetNode("Text"))->SetValue("12345"), GenICam::OutOfRangeException);
    // All four bytes may be text: a terminating zero is not required, and the read ends at the
    // register's length.
    EXPECT_NO_THROW(CStringPtr(map._GetNode("Text"))->SetValue("1234")) << "a text may fill its register";
    EXPECT_EQ(CStringPtr(map._GetNode("Text"))->GetValue(), "1234");

    CIntegerPtr readOnly = map._GetNode("ReadOnly");
    EXPECT_EQ(readOnly->GetAccessMode(), RO);
    EXPECT_THROW(readOnly->SetValue(1), GenICam::AccessException);
    // With Gate at 0 the three conditions act differently. Gated exists but is not available,
    // Hidden is not implemented, and Locked stays writable because pIsLocked restricts its node
    // only when it is nonzero.
    CIntegerPtr gated = map._GetNode("Gated");
    EXPECT_EQ(gated->GetAccessMode(), NA);
    EXPECT_THROW(gated->SetValue(2), GenICam::AccessException);
    EXPECT_THROW(gated->GetValue(), GenICam::AccessException);
    EXPECT_EQ(CIntegerPtr(map._GetNode("Hidden"))->GetAccessMode(), NI);
    EXPECT_EQ(CIntegerPtr(map._GetNode("Locked"))->GetAccessMode(), RW);
    // An Integer with a value of its own is otherwise writable, as Gated is once its gate opens;
    // the imposed mode narrows it to read only.
    EXPECT_EQ(CIntegerPtr(map._GetNode("Imposed"))->GetAccessMode(), RO);
    // The modes were already asked for while the gate was closed, so they must follow the new
    // value and not an earlier answer. Gated opens and Locked closes on the same write.
    CIntegerPtr(map._GetNode("Gate"))->SetValue(1);
    EXPECT_EQ(gated->GetAccessMode(), RW);
    EXPECT_EQ(CIntegerPtr(map._GetNode("Locked"))->GetAccessMode(), RO);
    EXPECT_NO_THROW(gated->SetValue(2));
}

TEST_F(NodeMapTest, MaskedRegistersInBothByteOrders) {
    // In a big-endian register bit 0 is the most significant, so bit 31 of four bytes is the
    // lowest and LSB 15 with MSB 8 is the second byte. In a little-endian register bit 0 is the
    // least significant.
    build("<MaskedIntReg Name=\"BigBit\"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><Bit>31</Bit><Endianess>BigEndian</Endianess></MaskedIntReg>"
          "<MaskedIntReg Name=\"BigField\"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><LSB>15</LSB><MSB>8</MSB><Endianess>BigEndian</Endianess></MaskedIntReg>"
          "<MaskedIntReg Name=\"LittleField\"><Address>0x20</Address><Length>2</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><LSB>4</LSB><MSB>7</MSB><Sign>Signed</Sign><Endianess>LittleEndian</Endianess>"
          "</MaskedIntReg>"
          "<StructReg Comment=\"S\"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><Endianess>BigEndian</Endianess>"
          "<StructEntry Name=\"Low\"><LSB>31</LSB><MSB>16</MSB></StructEntry>"
          "<StructEntry Name=\"High\"><LSB>15</LSB><MSB>0</MSB><AccessMode>RO</AccessMode></StructEntry>"
          "</StructReg>");
    port.putBE(0x10, 0x00AB0001, 4);
    EXPECT_EQ(CIntegerPtr(map._GetNode("BigBit"))->GetValue(), 1);
    EXPECT_EQ(CIntegerPtr(map._GetNode("BigField"))->GetValue(), 0xAB);
    // BigBit and BigField share one register, so the write may replace only its own bits:
    // 0x00AB0001 becomes 0x00120001, with the last bit kept.
    CIntegerPtr(map._GetNode("BigField"))->SetValue(0x12);
    EXPECT_EQ(port.getBE(0x10, 4), 0x00120001u);
    EXPECT_EQ(CIntegerPtr(map._GetNode("BigField"))->GetMax(), 255);
    // Bits 4 to 7 of 0x90 are binary 1001, which is 9 unsigned and 9 - 16 = -7 as a signed field
    // of four bits. Such a field ranges from -8 to 7.
    port.putLE(0x20, 0x0090, 2);
    CIntegerPtr little = map._GetNode("LittleField");
    EXPECT_EQ(little->GetValue(), -7);
    EXPECT_EQ(little->GetMin(), -8);
    little->SetValue(3);
    // The 3 is shifted into the upper half of the first byte, which gives 0x30; the lower half was
    // 0 before and stays so.
    EXPECT_EQ(port.bytes[0x20], 0x30);
    port.putBE(0x30, 0x12345678, 4);
    // The entries take address, port and byte order from the StructReg around them. Low covers
    // bits 16 to 31, the lower half of the value in big-endian counting, and High the upper half.
    // High narrows the access mode for itself alone.
    CIntegerPtr low = map._GetNode("Low");
    CIntegerPtr high = map._GetNode("High");
    EXPECT_EQ(low->GetValue(), 0x5678);
    EXPECT_EQ(high->GetValue(), 0x1234);
    EXPECT_EQ(high->GetAccessMode(), RO);
    low->SetValue(0x1111);
    EXPECT_EQ(port.getBE(0x30, 4), 0x12341111u);
    EXPECT_EQ(high->GetValue(), 0x1234);
    // High was read after the last write to Low and is cached again, so the next read must not
    // touch the port.
    const int reads = port.reads;
    EXPECT_EQ(high->GetValue(), 0x1234);
    EXPECT_EQ(port.reads, reads);
    // Other bits of the register may have changed on the device, so a field's write cannot rely on
    // cached ones. It costs one read, and the read of High after it costs another, since its
    // cached value is gone.
    low->SetValue(0x3333);
    EXPECT_EQ(port.reads, reads + 1) << "a field's write takes the other bits from the device";
    EXPECT_EQ(high->GetValue(), 0x1234);
    EXPECT_EQ(port.reads, reads + 2) << "a write to one entry drops the cache of the others";
}

TEST_F(NodeMapTest, ValueKindsAndTexts) {
    build(intReg("Hex", 0x10, "<Representation>HexNumber</Representation>") +
          intReg("Ip", 0x14, "<Representation>IPV4Address</Representation>") +
          intReg("Mac", 0x18, "<Representation>MACAddress</Representation>", "RW", 8) +
          "<FloatReg Name=\"Real4\"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><Endianess>LittleEndian</Endianess></FloatReg>"
          "<FloatReg Name=\"Real8\"><Address>0x28</Address><Length>8</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><Endianess>BigEndian</Endianess></FloatReg>"
          "<Boolean Name=\"Flag\"><pValue>FlagReg</pValue><OnValue>5</OnValue><OffValue>2</OffValue></Boolean>" +
          intReg("FlagReg", 0x30) +
          "<Command Name=\"Go\"><pValue>GoReg</pValue><CommandValue>7</CommandValue></Command>" + intReg("GoReg", 0x34) +
          "<Register Name=\"Raw\"><Address>0x40</Address><Length>3</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort></Register>"
          "<String Name=\"Label\"><Value>abc</Value></String>"
          "<SwissKnife Name=\"Half\"><pVariable Name=\"R\">Real8</pVariable><Formula>R/2</Formula></SwissKnife>"
          "<Converter Name=\"Scaled\"><pVariable Name=\"K\">Hex</pVariable><FormulaTo>FROM*K</FormulaTo>"
          "<FormulaFrom>TO/K</FormulaFrom><pValue>Ip</pValue></Converter>"
          "<IntConverter Name=\"Doubled\"><FormulaTo>FROM/2</FormulaTo><FormulaFrom>TO*2</FormulaFrom>"
          "<pValue>FlagReg</pValue></IntConverter>");
    CIntegerPtr hex = map._GetNode("Hex");
    // Either case of hexadecimal digit is read, but the text given back is in lower case.
    hex->FromString("0x1F");
    EXPECT_EQ(hex->GetValue(), 31);
    EXPECT_EQ(hex->ToString(), "0x1f");
    CIntegerPtr ip = map._GetNode("Ip");
    // The first part goes into the most significant byte: 192, 168, 0 and 10 are 0xC0, 0xA8, 0x00
    // and 0x0A.
    ip->FromString("192.168.0.10");
    EXPECT_EQ(port.getBE(0x14, 4), 0xC0A8000Au);
    EXPECT_EQ(ip->ToString(), "192.168.0.10");
    EXPECT_EQ(ip->GetRepresentation(), IPV4Address);
    CIntegerPtr mac = map._GetNode("Mac");
    // The six bytes of the address fill the lower part of the eight-byte register, and the text
    // leaves out the two upper bytes.
    mac->FromString("01:02:03:0a:0b:0c");
    EXPECT_EQ(mac->GetValue(), 0x0102030a0b0cLL);
    EXPECT_EQ(mac->ToString(), "01:02:03:0a:0b:0c");
    EXPECT_THROW(ip->FromString("1.2.3"), GenICam::InvalidArgumentException);

    CFloatPtr real4 = map._GetNode("Real4");
    real4->SetValue(1.5);
    // 1.5 as a four-byte float is 0x3FC00000. In little-endian order its top byte comes last, at
    // 0x20 + 3.
    EXPECT_EQ(port.bytes[0x23], 0x3f);
    EXPECT_DOUBLE_EQ(real4->GetValue(), 1.5);
    CFloatPtr real8 = map._GetNode("Real8");
    real8->SetValue(-2.25);
    // The eight-byte form of -2.25 begins with 0xC0, and in big-endian order that byte lies at the
    // register's own address.
    EXPECT_EQ(port.bytes[0x28], 0xc0);
    EXPECT_DOUBLE_EQ(CFloatPtr(map._GetNode("Half"))->GetValue(), -1.125);

    CBooleanPtr flag = map._GetNode("Flag");
    flag->SetValue(true);
    EXPECT_EQ(port.getBE(0x30, 4), 5u);
    EXPECT_TRUE(flag->GetValue());
    flag->SetValue(false);
    EXPECT_EQ(port.getBE(0x30, 4), 2u);
    // FormulaFrom makes the node's value out of the register: 2 * 2 = 4. FormulaTo works the other
    // way on a write, so 10 is stored as 10 / 2 = 5.
    EXPECT_EQ(CIntegerPtr(map._GetNode("Doubled"))->GetValue(), 4);
    CIntegerPtr(map._GetNode("Doubled"))->SetValue(10);
    EXPECT_EQ(port.getBE(0x30, 4), 5u);

    CCommandPtr go = map._GetNode("Go");
    go->Execute();
    EXPECT_EQ(port.getBE(0x34, 4), 7u);
    // The command counts as pending while its register still holds the command value 7. Putting 0
    // into the port plays the part of the device, and IsDone has to notice it without an
    // invalidation, although GoReg has no NoCache setting.
    EXPECT_FALSE(go->IsDone());
    port.putBE(0x34, 0, 4);
    EXPECT_TRUE(go->IsDone());

    CRegisterPtr raw = map._GetNode("Raw");
    const uint8_t bytes[3] = {1, 2, 0xfe};
    raw->Set(bytes, 3);
    EXPECT_EQ(raw->ToString(), "0x0102fe");
    EXPECT_EQ(raw->GetAddress(), 0x40);
    // A register is set as a whole: two bytes for a length of three are refused and not padded.
    EXPECT_THROW(raw->Set(bytes, 2), GenICam::OutOfRangeException);

    CStringPtr label = map._GetNode("Label");
    EXPECT_EQ(label->GetValue(), "abc");
    label->SetValue("xyz");
    EXPECT_EQ(label->ToString(), "xyz");

    // These are the inputs of Scaled: K is 4 and the underlying value 100, so it reads 100 / 4 =
    // 25. Writing 30 stores 30 * 4 = 120 in Ip.
    hex->SetValue(4);
    ip->SetValue(100);
    CFloatPtr scaled = map._GetNode("Scaled");
    EXPECT_DOUBLE_EQ(scaled->GetValue(), 25.0);
    scaled->SetValue(30.0);
    EXPECT_EQ(ip->GetValue(), 120);
}

TEST_F(NodeMapTest, EnumerationEntriesAndAvailability) {
    build("<Integer Name=\"Gate\"><Value>0</Value></Integer>"
          "<Enumeration Name=\"Format\"><EnumEntry Name=\"Mono8\"><Value>1</Value></EnumEntry>"
          "<EnumEntry Name=\"Mono16\"><pIsAvailable>Gate</pIsAvailable><Value>2</Value></EnumEntry>"
          "<EnumEntry Name=\"Rgb\"><pIsImplemented>Gate</pIsImplemented><Value>3</Value></EnumEntry>"
          "<pValue>FormatReg</pValue></Enumeration>" +
          intReg("FormatReg", 0x10));
    port.putBE(0x10, 1, 4);
    CEnumerationPtr format = map._GetNode("Format");
    EXPECT_EQ(format->GetPrincipalInterfaceType(), intfIEnumeration);
    EXPECT_EQ(format->GetCurrentEntry()->GetSymbolic(), "Mono8");
    // Only available entries are listed by name, whereas GetEntries below also returns those that
    // are not available or not implemented, in document order.
    StringList_t names;
    format->GetSymbolics(names);
    EXPECT_EQ(names, (StringList_t{"Mono8"}));
    NodeList_t entries;
    format->GetEntries(entries);
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(CEnumEntryPtr(entries[1])->GetAccessMode(), NA);
    EXPECT_EQ(CEnumEntryPtr(entries[2])->GetAccessMode(), NI);
    // A lookup by name also finds an entry that cannot be chosen now. A name that does not exist
    // gives null and no exception.
    EXPECT_EQ(format->GetEntryByName("Mono16")->GetValue(), 2);
    EXPECT_EQ(format->GetEntryByName("Nothing"), nullptr);
    // Three refusals, three exceptions: the value 2 has an entry that is not available, the value
    // 9 has no entry, and an unknown name is an invalid argument.
    EXPECT_THROW(format->SetIntValue(2), GenICam::AccessException);
    EXPECT_THROW(format->SetIntValue(9), GenICam::OutOfRangeException);
    EXPECT_THROW(format->FromString("Nothing"), GenICam::InvalidArgumentException);
    CIntegerPtr(map._GetNode("Gate"))->SetValue(1);
    *format = "Mono16";
    EXPECT_EQ(port.getBE(0x10, 4), 2u);
    EXPECT_EQ(format->ToString(), "Mono16");
    port.putBE(0x10, 7, 4);
    // The cache still holds the 2 written above, so the read must ignore it to see the 7. As no
    // entry has this value, the current entry is null, while ToString has no text to return and
    // raises.
    EXPECT_EQ(format->GetCurrentEntry(false, true), nullptr);
    EXPECT_THROW(format->ToString(false, true), GenICam::OutOfRangeException);
}

// Entries told apart by pIsImplemented share a value: only implemented entries match it, the
// first of them in document order.
TEST_F(NodeMapTest, EnumerationEntriesSharingAValue) {
    // At the start Global is not implemented, as GlobalShutter is 0, and FastA is available, as
    // Gate is 1. The register value 1 therefore means Rolling, although Global comes first in the
    // document.
    build("<Integer Name=\"GlobalShutter\"><Value>0</Value></Integer>"
          "<Integer Name=\"Gate\"><Value>1</Value></Integer>"
          "<Enumeration Name=\"Shutter\"><pValue>ShutterReg</pValue>"
          "<EnumEntry Name=\"Global\"><pIsImplemented>GlobalShutter</pIsImplemented><Value>1</Value></EnumEntry>"
          "<EnumEntry Name=\"Rolling\"><Value>1</Value></EnumEntry>"
          "<EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
          "<EnumEntry Name=\"FastA\"><pIsAvailable>Gate</pIsAvailable><Value>2</Value></EnumEntry>"
          "<EnumEntry Name=\"FastB\"><Value>2</Value></EnumEntry></Enumeration>" +
          intReg("ShutterReg", 0x10));
    port.putBE(0x10, 1, 4);
    CEnumerationPtr shutter = map._GetNode("Shutter");
    EXPECT_EQ(shutter->ToString(), "Rolling");
    EXPECT_EQ(shutter->GetCurrentEntry()->GetSymbolic(), "Rolling");
    EXPECT_EQ(shutter->GetEntry(1)->GetSymbolic(), "Rolling");
    StringList_t names;
    shutter->GetSymbolics(names);
    EXPECT_EQ(names, (StringList_t{"Rolling", "Off", "FastA", "FastB"}));
    // The name leads to its own entry. That Rolling has the same value and could be written does
    // not help.
    EXPECT_THROW(shutter->FromString("Global"), GenICam::AccessException);
    *shutter = "Off";
    *shutter = "Rolling";
    // The register held 1 from the start; writing Off in between makes sure that this 1 comes from
    // the assignment of Rolling.
    EXPECT_EQ(port.getBE(0x10, 4), 1u);

    // The value 2 may be written while one of its entries is available.
    CIntegerPtr(map._GetNode("Gate"))->SetValue(0);
    // FastA is closed now, but FastB has the same value and is available, which is enough for a
    // write by value. Reading back still gives FastA, because implementation decides the name and
    // availability does not.
    EXPECT_NO_THROW(shutter->SetIntValue(2));
    EXPECT_EQ(shutter->ToString(), "FastA") << "the first implemented entry names the value";
    EXPECT_THROW(shutter->FromString("FastA"), GenICam::AccessException);

    CIntegerPtr(map._GetNode("GlobalShutter"))->SetValue(1);
    // Both entries of value 1 are implemented from here on, so the earlier one in the document
    // wins, for the current entry as well as for GetEntry.
    shutter->SetIntValue(1);
    EXPECT_EQ(shutter->ToString(), "Global");
    EXPECT_EQ(shutter->GetEntry(1)->GetSymbolic(), "Global");
}

// The variables of an IntSwissKnife are integers: a float variable is truncated toward zero
// before the formula uses it. A SwissKnife computes with the float values.
TEST_F(NodeMapTest, IntSwissKnifeVariablesAreIntegers) {
    // All four formulas read the same float. Despite its name, IsZero gives 0 when the variable is
    // zero and 1 otherwise.
    build("<Float Name=\"G\"><Value>2.75</Value></Float>"
          "<IntSwissKnife Name=\"Twice\"><pVariable Name=\"G\">G</pVariable><Formula>G*2</Formula></IntSwissKnife>"
          "<IntSwissKnife Name=\"IsZero\"><pVariable Name=\"G\">G</pVariable><Formula>(G=0)?0:1</Formula></IntSwissKnife>"
          "<IntSwissKnife Name=\"Mixed\"><pVariable Name=\"G\">G</pVariable><Formula>G*1.5</Formula></IntSwissKnife>"
          "<SwissKnife Name=\"FloatTwice\"><pVariable Name=\"G\">G</pVariable><Formula>G*2</Formula></SwissKnife>");
    CFloatPtr g = map._GetNode("G");
    CIntegerPtr twice = map._GetNode("Twice");
    CIntegerPtr isZero = map._GetNode("IsZero");
    // For -2.75 the integer variable is -2, so Twice is -4 and Mixed is -2 * 1.5 = -3, while
    // FloatTwice is -5.5. For 0.5 the variable is 0 and IsZero gives 0. For 3.0 Mixed computes 4.5
    // and returns 4: the result is made an integer as well.
    const struct {
        double g;
        int64_t twice, isZero, mixed;
        double floatTwice;
    } cases[] = {
        {2.75, 4, 1, 3, 5.5}, {0.5, 0, 0, 0, 1.0}, {-2.75, -4, 1, -3, -5.5}, {-0.5, 0, 0, 0, -1.0}, {3.0, 6, 1, 4, 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.g);
        g->SetValue(c.g);
        EXPECT_EQ(twice->GetValue(), c.twice);
        EXPECT_EQ(isZero->GetValue(), c.isZero);
        EXPECT_EQ(CIntegerPtr(map._GetNode("Mixed"))->GetValue(), c.mixed) << "literals keep their kind";
        EXPECT_DOUBLE_EQ(CFloatPtr(map._GetNode("FloatTwice"))->GetValue(), c.floatTwice);
    }
}

// A node that computes its value from another node (pIndex, pAddress, pLength, pVariable, an
// address formula) is not available while that node cannot be read: access mode, IsReadable and
// a read agree. A pIsImplemented that reads such a node then makes its node not implemented.
TEST_F(NodeMapTest, NodesWithUnreadableInputsAreNotAvailable) {
    // Gate controls every input: at 0 Sel is not implemented, and Base and Len are not available.
    // The nodes under test take one or two of them each, through a different element, and have no
    // condition of their own.
    build("<Integer Name=\"Gate\"><Value>0</Value></Integer>"
          "<Integer Name=\"Sel\"><pIsImplemented>Gate</pIsImplemented><Value>1</Value></Integer>"
          "<Integer Name=\"Base\"><pIsAvailable>Gate</pIsAvailable><Value>0x40</Value></Integer>"
          "<Integer Name=\"Len\"><pIsAvailable>Gate</pIsAvailable><Value>4</Value></Integer>" +
          intReg("Indexed", 0x10, "<pIndex Offset=\"4\">Sel</pIndex>") +
          intReg("Offset", 0x10, "<pIndex pOffset=\"Len\">Gate</pIndex>") +
          "<IntReg Name=\"Addressed\"><pAddress>Base</pAddress><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>Device</pPort><Endianess>BigEndian</Endianess></IntReg>"
          "<StringReg Name=\"Sized\"><Address>0x20</Address><pLength>Len</pLength><AccessMode>RO</AccessMode>"
          "<pPort>Device</pPort></StringReg>"
          "<IntReg Name=\"Formula\"><Address>0x10</Address><IntSwissKnife><pVariable Name=\"S\">Sel</pVariable>"
          "<Formula>S*4</Formula></IntSwissKnife><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>"
          "<Endianess>BigEndian</Endianess></IntReg>"
          "<IntSwissKnife Name=\"Knife\"><pVariable Name=\"S\">Sel</pVariable><pVariable Name=\"B\">Base</pVariable>"
          "<Formula>S ? B : 0</Formula></IntSwissKnife>"
          "<SwissKnife Name=\"FloatKnife\"><pVariable Name=\"S\">Sel</pVariable><Formula>S/2</Formula></SwissKnife>"
          "<Converter Name=\"Conv\"><pVariable Name=\"B\">Base</pVariable><FormulaTo>FROM</FormulaTo>"
          "<FormulaFrom>TO+B</FormulaFrom><pValue>Gate</pValue></Converter>"
          "<Integer Name=\"Dependent\"><pIsImplemented>Knife</pIsImplemented><Value>1</Value></Integer>");
    // Three registers meet at 0x14 once Gate is 1: Indexed at 0x10 + 4 * 1, Offset at 0x10 + Len *
    // Gate = 0x10 + 4 * 1, and Formula at 0x10 + 1 * 4. Addressed takes its whole address, 0x40,
    // from Base.
    port.putBE(0x14, 21, 4);
    port.putBE(0x40, 64, 4);
    port.putText(0x20, "abcd");
    port.putBE(0x24, 4, 4);
    // The second member is the mode expected once the inputs can be read. The formula nodes are
    // read only, as they have nothing to write to, whereas Conv writes through to Gate.
    const struct {
        const char* name;
        EAccessMode open;
    } cases[] = {{"Indexed", RW}, {"Offset", RW}, {"Addressed", RW}, {"Sized", RO}, {"Formula", RO},
                 {"Knife", RO},   {"FloatKnife", RO}, {"Conv", RW}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // CValuePtr fits nodes of each kind in the table, so one loop can ask for the mode and the
        // text of integers, strings and floats.
        CValuePtr node = map._GetNode(c.name);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->GetAccessMode(), NA);
        EXPECT_FALSE(IsReadable(node));
        EXPECT_THROW(node->ToString(), GenICam::AccessException);
    }
    EXPECT_EQ(map._GetNode("Dependent")->GetAccessMode(), NI);

    // A single write opens all inputs. The nodes were asked while closed, so this also checks that
    // their earlier answer is not kept.
    CIntegerPtr(map._GetNode("Gate"))->SetValue(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CValuePtr node = map._GetNode(c.name);
        EXPECT_EQ(node->GetAccessMode(), c.open);
        EXPECT_NO_THROW(node->ToString());
    }
    EXPECT_EQ(CIntegerPtr(map._GetNode("Indexed"))->GetValue(), 21);
    EXPECT_EQ(CIntegerPtr(map._GetNode("Offset"))->GetValue(), 21);
    EXPECT_EQ(CIntegerPtr(map._GetNode("Addressed"))->GetValue(), 64);
    EXPECT_EQ(CStringPtr(map._GetNode("Sized"))->GetValue(), "abcd");
    EXPECT_EQ(CIntegerPtr(map._GetNode("Formula"))->GetValue(), 21);
    // Sel is 1, so the formula takes the branch of Base and gives 0x40. This is nonzero, which
    // makes Dependent implemented.
    EXPECT_EQ(CIntegerPtr(map._GetNode("Knife"))->GetValue(), 0x40);
    EXPECT_EQ(map._GetNode("Dependent")->GetAccessMode(), RW);
}

TEST_F(NodeMapTest, NamedPortsAndChunkPorts) {
    build("<IntReg Name=\"Other\"><Address>0x4</Address><Length>4</Length><AccessMode>RW</AccessMode>"
          "<pPort>InterfacePort</pPort><Endianess>LittleEndian</Endianess></IntReg>"
          "<Port Name=\"InterfacePort\"/>"
          "<IntReg Name=\"ChunkValue\"><Address>0x0</Address><Length>2</Length><AccessMode>RO</AccessMode>"
          "<pPort>ChunkPort</pPort><Endianess>LittleEndian</Endianess></IntReg>"
          "<Port Name=\"ChunkPort\"><ChunkID>4711abcd</ChunkID></Port>");
    CIntegerPtr other = map._GetNode("Other");
    // build connects only the port named Device, so a register on another port is not available
    // until that port gets its own connection.
    EXPECT_EQ(other->GetAccessMode(), NA);
    MemoryPort second(16);
    second.putLE(4, 77, 4);
    EXPECT_TRUE(map._Connect(&second, "InterfacePort"));
    // A name without a port in the document is reported by the return value, not by an exception.
    EXPECT_FALSE(map._Connect(&second, "NoSuchPort"));
    EXPECT_EQ(other->GetValue(), 77);

    CIntegerPtr chunk = map._GetNode("ChunkValue");
    EXPECT_FALSE(IsReadable(chunk));
    NodeList_t nodes;
    map._GetNodes(nodes);
    IChunkPort* chunkPort = nullptr;
    for (INode* n : nodes) {
        CChunkPortPtr p = n;
        // For a node of another kind the conversion gives an empty pointer, and a call through an
        // empty pointer raises, so p has to be tested first.
        if (p && p->GetChunkID() == "4711abcd") chunkPort = p;
    }
    ASSERT_NE(chunkPort, nullptr);
    MemoryPort chunkData(2);
    chunkData.putLE(0, 0x1234, 2);
    // The node's own name is used, so a caller who knows only the chunk ID can connect the data.
    EXPECT_TRUE(map._Connect(&chunkData, CNodePtr(chunkPort)->GetName()));
    EXPECT_EQ(chunkPort->IsConnected(), true);
    EXPECT_EQ(chunk->GetValue(), 0x1234);
    MemoryPort nextChunk(2);
    nextChunk.putLE(0, 0x99, 2);
    map._Connect(&nextChunk, "ChunkPort");
    EXPECT_EQ(chunk->GetValue(), 0x99) << "connecting new chunk data drops the cached value";
    // Null disconnects the port. The read then has to raise and must not fall back on the 0x99 it
    // has cached.
    map._Connect(nullptr, "ChunkPort");
    EXPECT_THROW(chunk->GetValue(), GenICam::AccessException);
}

TEST_F(NodeMapTest, AddressesFromNodesAndFormulas) {
    // The address is the sum of its parts: 0x10 + Base + Base / 0x80, which for 0x100 is 0x10 +
    // 0x100 + 2 = 0x112. The CDATA section lets the second formula use < and && without escapes.
    build("<Integer Name=\"Base\"><Value>0x100</Value></Integer>"
          "<IntReg Name=\"Computed\"><Address>0x10</Address><pAddress>Base</pAddress>"
          "<IntSwissKnife Name=\"Extra\"><pVariable Name=\"B\">Base</pVariable><Formula>B/0x80</Formula></IntSwissKnife>"
          "<Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort><Endianess>BigEndian</Endianess></IntReg>"
          "<IntSwissKnife Name=\"Small\"><pVariable Name=\"B\">Base</pVariable>"
          "<Formula><![CDATA[(B < 0x180) && (B > 0) ? 1 : 2]]></Formula></IntSwissKnife>");
    port.putBE(0x112, 42, 4);
    CIntegerPtr computed = map._GetNode("Computed");
    EXPECT_EQ(CRegisterPtr(computed)->GetAddress(), 0x112);
    EXPECT_EQ(computed->GetValue(), 42);
    // The address for a Base of 0x200, where the formula gives 4 and no longer 2: 0x10 + 0x200 + 4
    // = 0x214. Both the address and the value cached from 0x112 must be given up when Base
    // changes.
    port.putBE(0x212 + 2, 43, 4);
    CIntegerPtr small = map._GetNode("Small");
    EXPECT_EQ(small->GetValue(), 1);
    CIntegerPtr(map._GetNode("Base"))->SetValue(0x200);
    EXPECT_EQ(computed->GetValue(), 43);
    EXPECT_EQ(small->GetValue(), 2);
}

TEST_F(NodeMapTest, ReferenceCyclesRaiseInsteadOfRecursing) {
    // The cycles run through two values, one node that names itself, a formula variable, an
    // availability condition and an expression that uses itself. Reading A reaches each of them;
    // in the last case A lies outside the cycle and only leads to it.
    const std::string cycles[] = {
        "<Integer Name=\"A\"><pValue>B</pValue></Integer><Integer Name=\"B\"><pValue>A</pValue></Integer>",
        "<Integer Name=\"A\"><pValue>A</pValue></Integer><Integer Name=\"B\"><pValue>A</pValue></Integer>",
        "<IntSwissKnife Name=\"A\"><pVariable Name=\"X\">B</pVariable><Formula>X+1</Formula></IntSwissKnife>"
        "<Integer Name=\"B\"><pValue>A</pValue></Integer>",
        "<Integer Name=\"A\"><Value>1</Value><pIsAvailable>B</pIsAvailable></Integer>"
        "<Integer Name=\"B\"><pValue>A</pValue></Integer>",
        "<IntSwissKnife Name=\"B\"><Expression Name=\"E\">E+1</Expression><Formula>E</Formula></IntSwissKnife>"
        "<Integer Name=\"A\"><pValue>B</pValue></Integer>",
    };
    for (const std::string& nodes : cycles) {
        SCOPED_TRACE(nodes);
        build(nodes);
        CIntegerPtr a = map._GetNode("A");
        try {
            a->GetValue();
            ADD_FAILURE() << "no exception";
        } catch (const GenICam::LogicalErrorException& e) {
            // The text is searched for and not compared, so the message may carry more around it.
            // An exception of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find("Reference cycle in the document"), std::string::npos) << e.what();
        }
    }
}

TEST(NodeMapReference, EmptyReferencesAndPointersRaise) {
    CNodeMapRef empty;
    // A try block and not EXPECT_THROW, because the text of the exception is checked too, in both
    // of its accessors.
    try {
        empty._GetNode("Width");
        FAIL() << "no exception";
    } catch (const GenICam::AccessException& e) {
        EXPECT_STREQ(e.GetDescription(), "Feature not present (reference not valid)");
        EXPECT_STREQ(e.what(), "Feature not present (reference not valid)");
    }
    EXPECT_THROW(empty._Connect(nullptr, "Device"), GenICam::AccessException);
    // An empty node pointer can be tested, but using it raises a LogicalErrorException, unlike the
    // AccessException of an empty map reference.
    CIntegerPtr none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_THROW(none->GetValue(), GenICam::LogicalErrorException);
    CEnumEntryPtr noEntry;
    EXPECT_THROW(*noEntry, GenICam::LogicalErrorException);

    CNodeMapRef map = qztest::load(document("<Integer Name=\"Width\"><Value>3</Value></Integer>"));
    CNodeMapRef copy = map;
    // Equal node pointers show that a copied reference refers to the same map and not to a second
    // set of nodes.
    EXPECT_EQ(copy._GetNode("Width"), map._GetNode("Width"));
    // A node of another kind gives an empty pointer without an exception, so callers have to test
    // the result before they use it.
    CFloatPtr wrongKind = map._GetNode("Width");
    EXPECT_FALSE(wrongKind);
    CIntegerPtr width = map._GetNode("Width");
    EXPECT_EQ(width->GetName(), "Width");
    EXPECT_EQ((*width)(), 3);
    // A valid map answers an unknown name with null; only the empty reference above raises.
    EXPECT_EQ(map._GetNode("Missing"), nullptr);
    EXPECT_EQ(map._GetDeviceName(), "Device");
}

} // namespace
