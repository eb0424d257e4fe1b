// Both third-party documents evaluated by this layer and by Aravis over one register space:
// after a table of writes, every readable feature must read the same in both engines.
//
// Where Aravis departs from the GenICam standard this layer follows the standard, and the
// comparison allows the differences compareEveryNode names, and for IntConverter nodes their
// limits: Aravis reports the whole int64 range, here the limits of the pValue node are converted
// through FormulaFrom.

#include <genapi_oracle/CompareNodes.h>
#include "ReferenceFiles.h"
#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using qztest::TwoEngines;

// One write as text; the steps run from top to bottom, and later ones may depend on earlier ones.
struct WriteStep {
    const char* feature;
    const char* value;
};

// One document with the state of the registers and the writes that precede the comparison. Presets
// replace the byte pattern at their addresses, and the writes then act on that state.
struct DocumentCase {
    const char* file;
    std::vector<std::pair<size_t, uint32_t>> presets; // big-endian 32-bit register values before the writes
    std::vector<WriteStep> writes;
    std::set<std::string> convertedLimits; // IntConverter nodes (see above)
    // The least number of nodes that must have been compared. Without it a run that skipped nearly
    // all nodes would pass.
    int minimumCompared;
};

// A linear congruential generator with a fixed seed: the bytes look random but are the same in
// each run, so a failure can be repeated. The multiplication wraps modulo 2^32, which is well
// defined for uint32_t. Bits 16 to 23 are taken because the low bits of such a generator repeat
// after short periods.
void fillPattern(std::vector<uint8_t>& bytes) {
    uint32_t x = 0x12345678;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
}

// Returns void because the ASSERT macros of GoogleTest can only be used in functions that do. A
// fatal failure here ends the comparison.
void compareAll(const DocumentCase& c) {
    std::string xml;
    QZ_READ_REFERENCE_FILE(c.file, xml);
    TwoEngines engines(xml, 0x10000);
    ASSERT_NE(engines.arv, nullptr);
    fillPattern(engines.port.bytes);
    // Must come after the pattern, which would otherwise overwrite the presets.
    for (auto& p : c.presets) engines.port.putBE(p.first, p.second, 4);
    // An empty text from write means the step succeeded. EXPECT lets the remaining steps run, and
    // the message names the step that failed.
    for (const WriteStep& w : c.writes) EXPECT_EQ(engines.write(w.feature, w.value), "") << w.feature << " = " << w.value;

    qztest::NodeAllowances allowances;
    // Only the nodes listed here may differ from Aravis in their limits by the conversion
    // described at the top; a new IntConverter in a document has to be added to the case.
    allowances.ownLimits = c.convertedLimits;
    EXPECT_GE(qztest::compareEveryNode(engines, allowances), c.minimumCompared);
}

// TriggerSelector comes before TriggerMode and TriggerSource, so that both writes act on the
// chosen trigger. TLParamsLocked, which GenICam uses to lock features during acquisition, is set
// after the size and the pixel format.
TEST(OracleDocument, FakeCameraAfterWrites) {
    compareAll({"thirdparty-fake-camera.xml",
                {{0x118, 1536}, {0x11c, 2048}, {0x128, 17301505}, {0x12c, 1}, {0x114, 1}, {0x300, 0}, {0x304, 0},
                 {0x308, 0}, {0x320, 0}, {0x324, 0}, {0x328, 0}, {0x138, 40000}, {0x1f0, 321}},
                {{"Width", "1024"},
                 {"Height", "768"},
                 {"OffsetX", "16"},
                 {"OffsetY", "8"},
                 {"BinningHorizontal", "2"},
                 {"BinningVertical", "4"},
                 {"PixelFormat", "Mono16"},
                 {"AcquisitionMode", "SingleFrame"},
                 {"TriggerSelector", "AcquisitionStart"},
                 {"TriggerMode", "On"},
                 {"TriggerSource", "Software"},
                 {"ExposureTimeAbs", "5000"},
                 {"GainRaw", "7"},
                 {"GainAuto", "Continuous"},
                 {"TLParamsLocked", "1"},
                 {"TestStringReg", "hello"},
                 {"AcquisitionFrameRate", "25"},
                 {"StructEntry_0_15", "4660"},
                 {"StructEntry_16_31", "-5"}},
                {},
                50});
}

// With neither presets nor writes the registers hold nothing but the pattern, so features show
// whatever those bytes give. The required count is lower than after the writes, 40 instead of 50.
TEST(OracleDocument, FakeCameraOnRandomRegisters) {
    compareAll({"thirdparty-fake-camera.xml", {}, {}, {}, 40});
}

// Each selector is written before the feature it is named after, and LockedByInteger before
// IntegerLock; keep that order when adding steps. The value for IntRegisterC is
// 0x0102030405060708: its eight bytes all differ, so a wrong byte order cannot go unnoticed.
TEST(OracleDocument, GenicamTestAfterWrites) {
    compareAll({"thirdparty-genicam-test.xml",
                {},
                {{"RWFloat", "4"},
                 {"P_RWInteger", "4"},
                 {"Enumeration", "Entry1"},
                 {"RWBoolean", "0"},
                 {"P_RWBoolean", "0"},
                 {"StringNodeB", "abc"},
                 {"IntRegisterC", "72623859790382856"},
                 {"MaskedIntSignedRegisterC", "-3"},
                 {"StringNodeA", "xyz"},
                 {"Converter", "40"},
                 {"TableSelector", "10"},
                 {"Table", "123"},
                 {"MultiplexerSelector", "10"},
                 {"Multiplexer", "150"},
                 {"FloatMultiplexerSelector", "10"},
                 {"IndexedRegisterIndex1", "1"},
                 {"X", "7"},
                 {"Bug699228_FILTER", "2"},
                 {"Bug699228_L", "21"},
                 {"LockedByInteger", "5"},
                 {"IntegerLock", "1"},
                 {"FloatLock", "2.5"},
                 {"RWRegister_ImposedAccessModeRW", "85"},
                 {"RWStructEntry", "0"}},
                {"IntConverter", "IntConverterTestSubAndConstant"},
                80});
}

// The same document without writes. The nodes keep their loaded values, but the registers still
// hold the pattern, not zeros.
TEST(OracleDocument, GenicamTestAsLoaded) {
    compareAll({"thirdparty-genicam-test.xml", {}, {}, {"IntConverter", "IntConverterTestSubAndConstant"}, 80});
}

// Small documents of the shapes real cameras use where this layer once read wrong: entries that
// share a value, float variables of an IntSwissKnife, a named address formula of a StructReg.
TEST(OracleDocument, SmallDocumentsAgree) {
    // Global and Rolling share the value 1, and Global is not implemented because GlobalShutter is
    // 0, so the register value 1 must read as Rolling. The formula Off inside the StructReg adds 4
    // to its address, which puts the entries A and B at 0x104.
    const std::string nodes =
        "<Integer Name=\"GlobalShutter\"><Value>0</Value></Integer>"
        "<Enumeration Name=\"Shutter\"><pValue>ShutterReg</pValue>"
        "<EnumEntry Name=\"Global\"><pIsImplemented>GlobalShutter</pIsImplemented><Value>1</Value></EnumEntry>"
        "<EnumEntry Name=\"Rolling\"><Value>1</Value></EnumEntry><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
        "</Enumeration>" +
        qztest::intReg("ShutterReg", 0x10) +
        "<Float Name=\"G\"><pValue>GReg</pValue></Float>"
        "<FloatReg Name=\"GReg\"><Address>0x20</Address><Length>8</Length><AccessMode>RW</AccessMode>"
        "<pPort>Device</pPort><Endianess>BigEndian</Endianess></FloatReg>"
        "<IntSwissKnife Name=\"Twice\"><pVariable Name=\"G\">G</pVariable><Formula>G*2</Formula></IntSwissKnife>"
        "<IntSwissKnife Name=\"IsZero\"><pVariable Name=\"G\">G</pVariable><Formula>(G=0)?0:1</Formula></IntSwissKnife>"
        "<StructReg Comment=\"S\"><Address>0x100</Address><IntSwissKnife Name=\"Off\"><Formula>4</Formula>"
        "</IntSwissKnife><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
        "<Endianess>BigEndian</Endianess><StructEntry Name=\"A\"><Bit>0</Bit></StructEntry>"
        "<StructEntry Name=\"B\"><LSB>15</LSB><MSB>8</MSB></StructEntry></StructReg>";
    TwoEngines engines(qztest::document(nodes), 0x1000);
    ASSERT_NE(engines.arv, nullptr);
    engines.port.putBE(0x10, 1, 4);
    // In big-endian numbering A is the top bit, which is set, and B is the second byte, 0x00.
    // Counting from the other end would give 0 and 0xAB, so this value tells the two apart.
    engines.port.putBE(0x104, 0x8000AB00u, 4);
    const char* features[] = {"Shutter", "Twice", "IsZero", "A", "B", "Off"};
    // Fractions on both sides of zero, and one below 1, show how a float variable is turned into
    // an integer. The order matters: the check of Twice after the loop relies on -2.75 being the
    // last value written.
    for (const char* g : {"2.75", "0.5", "-2.75"}) {
        SCOPED_TRACE(g);
        EXPECT_EQ(engines.write("G", g), "");
        for (const char* name : features) {
            SCOPED_TRACE(name);
            const qztest::Reading ours = engines.readOurs(name);
            EXPECT_TRUE(ours.ok) << ours.text;
            EXPECT_EQ(ours.text, engines.readAravis(name).text);
        }
        // The current value alone would not show whether both engines offer the same entries when
        // one of them is not implemented.
        EXPECT_EQ(engines.entriesOurs("Shutter"), engines.entriesAravis("Shutter"));
    }
    EXPECT_EQ(engines.readOurs("Shutter").text, "Rolling");
    // The variable reaches the formula as -2, and -2 * 2 is -4. Doubling first would give -5.5,
    // and rounding down to -3 would give -6.
    EXPECT_EQ(engines.readOurs("Twice").text, "-4");
}

} // namespace
