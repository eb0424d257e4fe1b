// Loading description documents: plain and zipped, from memory and from files, and what happens
// with broken input.

#include <support/MemoryPort.h>
#include "ReferenceFiles.h"
#include "TestDocuments.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>

namespace {

using namespace GenApi;

/// A zip archive in memory with the given entries.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries, bool deflate) {
    // Builds the archive in a libzip memory source and then copies the finished bytes out. With
    // deflate false the entries are stored uncompressed, so a test can cover both forms.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's reference to the source. This extra reference keeps the
    // buffer alive so that it can be read afterwards, and zip_source_free drops it at the end.
    zip_source_keep(target);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    for (const auto& e : entries) {
        // The last argument 0 leaves the bytes with the caller. libzip reads them as late as
        // zip_close, so the entries must stay unchanged until then.
        zip_source_t* content = zip_source_buffer(archive, e.second.data(), e.second.size(), 0);
        const zip_int64_t index = zip_file_add(archive, e.first.c_str(), content, ZIP_FL_OVERWRITE);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 9);
    }
    // The archive is written into the target here, compression included; before this call the
    // buffer holds nothing to read.
    zip_close(archive);
    zip_source_open(target);
    // The position at the end is the size of the archive, and the second seek goes back so that
    // the read starts at its first byte.
    zip_source_seek(target, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(target);
    zip_source_seek(target, 0, SEEK_SET);
    std::string bytes(static_cast<size_t>(size), '\0');
    zip_source_read(target, &bytes[0], static_cast<zip_uint64_t>(size));
    zip_source_close(target);
    zip_source_free(target);
    zip_error_fini(&error);
    return bytes;
}

/// Every node name with its value as text (or the error), over a register space with a fixed pattern.
std::string snapshot(CNodeMapRef map) {
    qztest::MemoryPort port;
    // The values wrap at 256: byte 0 is 3, byte 1 is 10, byte 36 is 255 and byte 37 is 6. Two maps
    // of the same document therefore read the same register contents and can be compared as text.
    for (size_t i = 0; i < port.bytes.size(); ++i) port.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    map._Connect(&port, "Device");
    NodeList_t nodes;
    map._GetNodes(nodes);
    std::string text;
    for (INode* n : nodes) {
        text += n->GetName().c_str();
        text += std::string("=") + AccessModeName(n->GetAccessMode()) + ":";
        // An error becomes the text of its node, so one unreadable node does not end the listing,
        // and two maps match only if they fail with the same words.
        try {
            // A node without a value interface gives a null pointer here and is listed with its
            // name and access mode alone.
            if (CValuePtr v = n) text += v->ToString().c_str();
        } catch (const GenICam::GenericException& e) {
            text += e.GetDescription();
        }
        text += "\n";
    }
    // The port is a local variable while the caller may go on using the map, so the map must let
    // go of it before the return.
    map._Connect(nullptr, "Device");
    return text;
}

// Runs f and returns the description of the GenICam exception it throws. The fallback text matches
// none of the expected messages, so a missing error fails the comparison and shows up in its
// output. Exceptions of other types pass through and fail the test.
template <class F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const GenICam::GenericException& e) {
        return e.GetDescription();
    }
    return "no error";
}

TEST(Document, ZippedAndPlainFormsGiveTheSameNodeMap) {
    for (const char* file : {"thirdparty-fake-camera.xml", "thirdparty-genicam-test.xml"}) {
        SCOPED_TRACE(file);
        std::string xml;
        QZ_READ_REFERENCE_FILE(file, xml);
        CNodeMapFactory plain(ContentType_Xml, xml.data(), xml.size());
        const std::string expected = snapshot(CNodeMapRef(plain.CreateNodeMap()));
        // Guards against a comparison of two empty snapshots: with at least one line per node,
        // more than 50 lines show that the document was really loaded.
        EXPECT_GT(std::count(expected.begin(), expected.end(), '\n'), 50);
        for (bool deflate : {false, true}) {
            const std::string zipped = makeZip({{"device.xml", xml}}, deflate);
            CNodeMapFactory factory(ContentType_ZippedXml, zipped.data(), zipped.size());
            EXPECT_EQ(factory.GetXmlText(), xml);
            EXPECT_EQ(snapshot(CNodeMapRef(factory.CreateNodeMap())), expected);
        }
        // The XML entry is the second one and its extension is in upper case, so the loader can
        // rely neither on the position nor on the exact spelling.
        const std::string withReadme = makeZip({{"readme.txt", "hello"}, {"Device.XML", xml}}, true);
        CNodeMapRef fromZip;
        fromZip._LoadXMLFromZIPData(withReadme.data(), withReadme.size());
        EXPECT_EQ(snapshot(fromZip), expected);
    }
}

TEST(Document, FilesPlainAndZipped) {
    std::string xml;
    QZ_READ_REFERENCE_FILE("thirdparty-fake-camera.xml", xml);
    // Names of this process only: several builds may run the suite at once.
    const std::string dir = ::testing::TempDir();
    const std::string tag = std::to_string(::getpid());
    const std::string plainPath = dir + "/qz_genapi_plain_" + tag + ".xml";
    const std::string zipPath = dir + "/qz_genapi_zipped_" + tag + ".zip";
    // The stream is a temporary and closes at the end of the statement, so the whole file is
    // written before a factory opens it. The binary mode keeps the line ends and the zip bytes as
    // they are.
    std::ofstream(plainPath, std::ios::binary) << xml;
    std::ofstream(zipPath, std::ios::binary) << makeZip({{"fake.xml", xml}}, true);
    CNodeMapFactory plain(ContentType_Xml, plainPath.c_str());
    CNodeMapFactory zipped(ContentType_ZippedXml, zipPath.c_str());
    // One map gets its device name explicitly and the other takes the default. Both must still
    // connect to the port that snapshot offers as "Device".
    EXPECT_EQ(snapshot(CNodeMapRef(plain.CreateNodeMap("Device"))), snapshot(CNodeMapRef(zipped.CreateNodeMap())));
    CNodeMapRef ref;
    ref._LoadXMLFromFile(plainPath.c_str());
    EXPECT_NE(ref._GetNode("Width"), nullptr);
    // The lambda only constructs the factory, so the missing file has to be reported there and not
    // first by CreateNodeMap.
    EXPECT_NE(errorOf([&] { CNodeMapFactory f(ContentType_Xml, (dir + "/does-not-exist.xml").c_str()); })
                  .find("Cannot open the description document"),
              std::string::npos);
    std::remove(plainPath.c_str());
    std::remove(zipPath.c_str());
}

// One faulty input and a part of the error text it must lead to. The data is a std::string handed
// on with its size, because zip bytes may contain zeros.
struct BrokenCase {
    const char* what;
    EContentType type;
    std::string data;
    const char* message;
};

void expectErrors(const std::vector<BrokenCase>& cases) {
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Construction and node map creation run under the same check, so a case need not say
        // which of the two steps finds the fault. A map created against expectation is deleted at
        // once.
        const std::string message = errorOf([&] {
            CNodeMapFactory factory(c.type, c.data.data(), c.data.size());
            delete factory.CreateNodeMap();
        });
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(Document, BrokenReferenceDocumentIsReportedByName) {
    std::string xml;
    QZ_READ_REFERENCE_FILE("thirdparty-fake-camera.xml", xml);
    const std::string zipped = makeZip({{"fake.xml", xml}}, true);
    std::string corrupt = zipped;
    // An XOR with a non-zero value changes the byte whatever it was, which writing a constant
    // would not guarantee.
    corrupt[corrupt.size() / 2] = static_cast<char>(corrupt[corrupt.size() / 2] ^ 0x55);
    // The first half of a zip lacks the central directory, which stands at the end of the file.
    // The third case passes plain XML under the zipped content type.
    expectErrors({
        {"truncated zip", ContentType_ZippedXml, zipped.substr(0, zipped.size() / 2), "Invalid zipped description document"},
        {"corrupt zip", ContentType_ZippedXml, corrupt, "Invalid zipped description document"},
        {"no zip", ContentType_ZippedXml, xml, "Invalid zipped description document"},
        {"malformed XML", ContentType_Xml, xml.substr(0, xml.size() / 2), "no valid XML"},
    });
}

TEST(Document, BrokenInputIsReportedByName) {
    // Each document has a single fault, and the expected text names the node, value or element
    // concerned. For the wrong port, the name "Device" in the register's text is replaced by "P",
    // which is an Integer node; both intReg calls give the same text, so the position found in one
    // fits the other.
    expectErrors({
        {"empty zip data", ContentType_ZippedXml, "", "no data"},
        {"zip without XML", ContentType_ZippedXml, makeZip({{"a.txt", "x"}, {"b.txt", "y"}}, false), "no XML entry"},
        {"other root", ContentType_Xml, "<Other/>", "instead of 'RegisterDescription'"},
        {"unknown reference", ContentType_Xml, qztest::document("<Integer Name=\"A\"><pValue>Nowhere</pValue></Integer>"),
         "refers to the node 'Nowhere'"},
        {"twice", ContentType_Xml, qztest::document("<Integer Name=\"A\"><Value>1</Value></Integer>"
                                                    "<Integer Name=\"A\"><Value>2</Value></Integer>"),
         "defines the node 'A' twice"},
        {"bad number", ContentType_Xml, qztest::document("<Integer Name=\"A\"><Value>12x</Value></Integer>"),
         "holds no integer: '12x'"},
        {"bad formula", ContentType_Xml,
         qztest::document("<IntSwissKnife Name=\"A\"><Formula>1 +* 2</Formula></IntSwissKnife>"), "Syntax error in formula"},
        {"unbound name", ContentType_Xml,
         qztest::document("<IntSwissKnife Name=\"A\"><Formula>Q + 2</Formula></IntSwissKnife>"), "unknown name 'Q'"},
        {"no value", ContentType_Xml, qztest::document("<Integer Name=\"A\"/>"), "has neither Value"},
        {"wrong port", ContentType_Xml,
         qztest::document("<Integer Name=\"P\"><Value>1</Value></Integer>" + qztest::intReg("R", 0, "").replace(
                                                                                 qztest::intReg("R", 0, "").find("Device"), 6, "P")),
         "is not a port"},
    });
}

// Random and damaged documents give GenICam exceptions or node maps, never a crash; the node maps
// that do load are read completely. Bounded to a few hundred inputs.
TEST(Document, FuzzedInputGivesErrorsOnly) {
    // The fixed seed gives the same sequence in each run, so a failing input can be produced
    // again.
    std::mt19937 rng(20240601);
    std::string xml;
    QZ_READ_REFERENCE_FILE("thirdparty-genicam-test.xml", xml);
    const std::string zipped = makeZip({{"doc.xml", xml}}, true);
    // Only GenICam exceptions are accepted; any other type leaves the lambda and fails the test.
    // The snapshot matters because some errors appear only when a node is read, not when the
    // document is loaded.
    auto attempt = [](EContentType type, const std::string& data) {
        try {
            CNodeMapFactory factory(type, data.data(), data.size());
            snapshot(CNodeMapRef(factory.CreateNodeMap()));
        } catch (const GenICam::GenericException&) {
        }
    };
    // Cuts both forms at a random length, which may be 0 and is always shorter than the whole.
    for (int i = 0; i < 60; ++i) {
        attempt(ContentType_Xml, xml.substr(0, rng() % xml.size()));
        attempt(ContentType_ZippedXml, zipped.substr(0, rng() % zipped.size()));
    }
    for (int i = 0; i < 120; ++i) {
        // Each round starts from intact copies, so the damage stays at four bytes or fewer per
        // input and does not add up over the rounds.
        std::string x = xml, z = zipped;
        for (int k = 0; k < 4; ++k) {
            x[rng() % x.size()] = static_cast<char>(rng());
            z[rng() % z.size()] = static_cast<char>(rng());
        }
        attempt(ContentType_Xml, x);
        attempt(ContentType_ZippedXml, z);
    }
    for (int i = 0; i < 60; ++i) {
        std::string noise(rng() % 512, '\0');
        for (char& ch : noise) ch = static_cast<char>(rng());
        attempt(ContentType_Xml, noise);
        // These four bytes are the signature of a zip entry header, so the noise looks like an
        // archive at its start.
        attempt(ContentType_ZippedXml, "PK\x03\x04" + noise);
    }
    // Deep nesting of formulas and groups.
    attempt(ContentType_Xml, qztest::document("<IntSwissKnife Name=\"A\"><Formula>" + std::string(5000, '(') + "1" +
                                              std::string(5000, ')') + "</Formula></IntSwissKnife>"));
    // A sum of 3001 ones is long without any parentheses, in contrast to the 5000 nested ones
    // before it.
    std::string chain = "1";
    for (int i = 0; i < 3000; ++i) chain += "+1";
    attempt(ContentType_Xml, qztest::document("<IntSwissKnife Name=\"A\"><Formula>" + chain + "</Formula></IntSwissKnife>"));
    std::string groups;
    for (int i = 0; i < 200; ++i) groups += "<Group Comment=\"g\">";
    for (int i = 0; i < 200; ++i) groups += "</Group>";
    attempt(ContentType_Xml, qztest::document(groups));
}

// The elements of a StructReg are shared by its entries: a node defined among them (an address
// formula, named or not) exists once.
TEST(Document, StructRegElementsAreShared) {
    CNodeMapRef map = qztest::load(qztest::document(
        "<StructReg Comment=\"Named\"><Address>0x100</Address><IntSwissKnife Name=\"Off\"><Formula>4</Formula>"
        "</IntSwissKnife><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
        "<Endianess>LittleEndian</Endianess>"
        "<StructEntry Name=\"A\"><Bit>0</Bit></StructEntry><StructEntry Name=\"B\"><Bit>1</Bit></StructEntry>"
        "<StructEntry Name=\"C\"><LSB>8</LSB><MSB>15</MSB></StructEntry></StructReg>"
        "<StructReg Comment=\"Unnamed\"><Address>0x200</Address><IntSwissKnife><Formula>8</Formula></IntSwissKnife>"
        "<Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess>"
        "<StructEntry Name=\"D\"><Bit>0</Bit></StructEntry><StructEntry Name=\"E\"><Bit>2</Bit></StructEntry>"
        "</StructReg>"));
    NodeList_t nodes;
    map._GetNodes(nodes);
    std::vector<std::string> names;
    for (INode* n : nodes) names.push_back(n->GetName().c_str());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Off"), 1);
    // The formula without a name gets a generated one with this prefix. A count of 1 shows that D
    // and E share it instead of each having a copy.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("_Embedded", 0) == 0; }), 1);
    EXPECT_EQ(nodes.size(), 8u) << "five entries, two formulas, the port";

    qztest::MemoryPort port;
    map._Connect(&port, "Device");
    // The formula Off adds 4 to the address 0x100. In little-endian order the bytes are 02 AB 00
    // 00: bit 0 is clear for A, bit 1 is set for B, and bits 8 to 15 give 0xAB for C.
    port.putLE(0x104, 0x0000AB02, 4);
    // The second register lies at 0x200 + 8. The value 4 sets bit 2 only, so D reads 0 and E reads
    // 1.
    port.putLE(0x208, 0x4, 4);
    EXPECT_EQ(CRegisterPtr(map._GetNode("A"))->GetAddress(), 0x104);
    EXPECT_EQ(CIntegerPtr(map._GetNode("A"))->GetValue(), 0);
    EXPECT_EQ(CIntegerPtr(map._GetNode("B"))->GetValue(), 1);
    EXPECT_EQ(CIntegerPtr(map._GetNode("C"))->GetValue(), 0xAB);
    EXPECT_EQ(CIntegerPtr(map._GetNode("D"))->GetValue(), 0);
    EXPECT_EQ(CIntegerPtr(map._GetNode("E"))->GetValue(), 1);
    // Writing one bit must keep its neighbours: the low byte goes from 0x02 to 0x03, so B's bit
    // survives.
    CIntegerPtr(map._GetNode("A"))->SetValue(1);
    EXPECT_EQ(port.getBE(0x104, 1), 0x03u);
    EXPECT_EQ(CIntegerPtr(map._GetNode("Off"))->GetValue(), 4);
}

/// Integers N0 (a value) to N<n-1>, each but the first taking its value from the one before.
std::string chain(int n, const std::string& firstExtra = "", const std::string& extra = "") {
    // firstExtra goes into N0 and extra into each of the other nodes, both ahead of the value
    // element. For n = 3 the result is N2 reading N1, which reads N0.
    std::string nodes = "<Integer Name=\"N0\">" + firstExtra + "<Value>1</Value></Integer>";
    for (int i = 1; i < n; ++i)
        nodes += "<Integer Name=\"N" + std::to_string(i) + "\">" + extra + "<pValue>N" + std::to_string(i - 1) +
                 "</pValue></Integer>";
    return nodes;
}

// Deep acyclic chains are read as long as they stay below the nesting bound; beyond it the error
// says so, and a cycle is told as a cycle however long it is.
TEST(Document, DeepChainsAreNoCycles) {
    CNodeMapRef map = qztest::load(qztest::document(chain(2500)));
    // N1500 reaches the value over 1500 links, which is below the bound of 2000. The map itself
    // may hold longer chains, since the bound applies to what is read.
    EXPECT_EQ(CIntegerPtr(map._GetNode("N1500"))->GetValue(), 1);
    EXPECT_EQ(map._GetNode("N1500")->GetAccessMode(), RW);
    // The write travels down the pValue links to N0, the only node of the chain that holds a
    // value.
    CIntegerPtr(map._GetNode("N1200"))->SetValue(5);
    EXPECT_EQ(CIntegerPtr(map._GetNode("N0"))->GetValue(), 5);
    // Each formula adds 1 to the node before it, so K299 is 299 only if all the levels were
    // evaluated.
    std::string knives = "<Integer Name=\"K0\"><Value>0</Value></Integer>";
    for (int i = 1; i < 300; ++i)
        knives += "<IntSwissKnife Name=\"K" + std::to_string(i) + "\"><pVariable Name=\"X\">K" + std::to_string(i - 1) +
                  "</pVariable><Formula>X+1</Formula></IntSwissKnife>";
    CNodeMapRef knifeMap = qztest::load(qztest::document(knives));
    EXPECT_EQ(CIntegerPtr(knifeMap._GetNode("K299"))->GetValue(), 299);

    // N2000 is the tight case: together with N0 its chain has 2001 nodes. Neither message may
    // mention a cycle, because the chain has an end.
    for (const char* name : {"N2400", "N2000"}) {
        const std::string message = errorOf([&] { CIntegerPtr(map._GetNode(name))->GetValue(); });
        EXPECT_NE(message.find("nested deeper than 2000 levels"), std::string::npos) << message;
        EXPECT_EQ(message.find("cycle"), std::string::npos) << message;
    }

    std::string ring;
    // The modulo closes the ring, R2999 referring to R0. With 3000 nodes the ring is longer than
    // the nesting bound, so the bound alone cannot tell it from a deep chain.
    for (int i = 0; i < 3000; ++i)
        ring += "<Integer Name=\"R" + std::to_string(i) + "\"><pValue>R" + std::to_string((i + 1) % 3000) + "</pValue></Integer>";
    // Self is the shortest cycle there is, a node that takes its value from itself, and its
    // message must give the name.
    CNodeMapRef ringMap = qztest::load(qztest::document(ring + "<Integer Name=\"Self\"><pValue>Self</pValue></Integer>"));
    const std::string ringMessage = errorOf([&] { CIntegerPtr(ringMap._GetNode("R7"))->GetValue(); });
    EXPECT_NE(ringMessage.find("reaches a reference cycle of the document"), std::string::npos) << ringMessage;
    const std::string selfMessage = errorOf([&] { CIntegerPtr(ringMap._GetNode("Self"))->GetValue(); });
    EXPECT_NE(selfMessage.find("Reference cycle in the document"), std::string::npos) << selfMessage;
    EXPECT_NE(selfMessage.find("'Self'"), std::string::npos) << selfMessage;
}

// Reading the end of a chain computes each node's access mode once: every node depends on a
// register that is read on every access (NoCache), so the reads count the computations.
TEST(Document, ReadingAChainIsLinearInItsLength) {
    const int n = 400;
    // N0 gets no gate, so 399 nodes depend on the register. It is not cached, hence port.reads
    // grows with each evaluation of it.
    CNodeMapRef map = qztest::load(qztest::document(
        chain(n, "", "<pIsAvailable>Gate</pIsAvailable>") + qztest::intReg("Gate", 0x10, "<Cachable>NoCache</Cachable>")));
    qztest::MemoryPort port;
    port.putBE(0x10, 1, 4);
    map._Connect(&port, "Device");
    CIntegerPtr last = map._GetNode(("N" + std::to_string(n - 1)).c_str());
    EXPECT_EQ(last->GetValue(), 1);
    // The bound leaves room for two reads per node, 800 in all. If each node worked out the modes
    // of all the nodes below it again, there would be about 80,000.
    EXPECT_LE(port.reads, 2 * n);
    const int before = port.reads;
    EXPECT_EQ(last->GetAccessMode(), RW);
    EXPECT_LE(port.reads - before, n + 1);
    // A closed gate makes the nodes unavailable. The change is made in the port behind the map's
    // back, so a kept access mode would still say RW.
    port.putBE(0x10, 0, 4);
    EXPECT_EQ(last->GetAccessMode(), NA) << "each call computes the access mode anew";
}

} // namespace
