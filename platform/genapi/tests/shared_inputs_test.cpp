// Nodes that several others read (diamonds of references): one read of a node computes every node
// below it once, however many paths lead there, and the next read computes them anew.

#include <support/MemoryPort.h>
#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace GenApi;
using qztest::document;
using qztest::MemoryPort;

constexpr int kLadder = 40;
constexpr unsigned kBase = 0x10;

std::string name(int i) { return "N" + std::to_string(i); }

// N0 is a register without cache; every other node is a formula A+B over the two nodes before it
// (N1 over N0 twice): the node map has 2^n paths from N(n) down to N0.
std::string formulaLadder(const char* kind, const char* n0) {
    std::string nodes = n0;
    for (int i = 1; i < kLadder; ++i)
        nodes += std::string("<") + kind + " Name=\"" + name(i) + "\"><pVariable Name=\"A\">" + name(i - 1) +
                 "</pVariable><pVariable Name=\"B\">" + name(i < 2 ? 0 : i - 2) + "</pVariable><Formula>A+B</Formula></" +
                 kind + ">\n";
    return nodes;
}

// Every node is a register without cache whose address adds the values of the two nodes before it:
// each evaluation of a node is one read of the port.
std::string registerLadder(const char* kind, unsigned length) {
    std::string nodes;
    for (int i = 0; i < kLadder; ++i) {
        nodes += std::string("<") + kind + " Name=\"" + name(i) + "\"><Address>" + std::to_string(kBase + 8 * i) +
                 "</Address>";
        for (int back : {1, 2})
            if (i >= back) nodes += "<pAddress>" + name(i - back) + "</pAddress>";
        nodes += "<Length>" + std::to_string(length) +
                 "</Length><AccessMode>RO</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable>"
                 "<Endianess>LittleEndian</Endianess></" +
                 kind + ">\n";
    }
    return nodes;
}

struct Ladder {
    const char* kind;
    std::string nodes;
    bool isFloat;
};

int64_t valueOf(CNodeMapRef& map, int i, bool isFloat, bool ignoreCache = false) {
    if (isFloat) return static_cast<int64_t>(CFloatPtr(map._GetNode(name(i).c_str()))->GetValue(false, ignoreCache));
    return CIntegerPtr(map._GetNode(name(i).c_str()))->GetValue(false, ignoreCache);
}

} // namespace

TEST(SharedInputs, FormulaLaddersReadTheirUncachedRegisterOncePerRead) {
    const Ladder ladders[] = {
        {"IntSwissKnife",
         formulaLadder("IntSwissKnife", "<IntReg Name=\"N0\"><Address>16</Address><Length>4</Length><AccessMode>RW</AccessMode>"
                                        "<pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign>"
                                        "<Endianess>LittleEndian</Endianess></IntReg>\n"),
         false},
        {"SwissKnife",
         formulaLadder("SwissKnife", "<FloatReg Name=\"N0\"><Address>16</Address><Length>8</Length><AccessMode>RW</AccessMode>"
                                     "<pPort>Device</pPort><Cachable>NoCache</Cachable>"
                                     "<Endianess>LittleEndian</Endianess></FloatReg>\n"),
         true},
    };
    for (const Ladder& ladder : ladders) {
        SCOPED_TRACE(ladder.kind);
        MemoryPort port;
        CNodeMapRef map = qztest::load(document(ladder.nodes));
        ASSERT_TRUE(map._Connect(&port, "Device"));
        auto putN0 = [&](int64_t v) {
            if (ladder.isFloat) {
                const double d = static_cast<double>(v);
                std::memcpy(port.bytes.data() + kBase, &d, sizeof d);
            } else {
                port.putLE(kBase, static_cast<uint64_t>(v), 4);
            }
        };
        putN0(1);
        std::vector<int64_t> expected{1, 2};
        for (int i = 2; i < kLadder; ++i) expected.push_back(expected[i - 1] + expected[i - 2]);

        // Bottom up, so that a node map that follows every path fails at once, not after 2^40 reads.
        for (int i = 0; i < kLadder; ++i) {
            const int before = port.reads;
            ASSERT_EQ(valueOf(map, i, ladder.isFloat), expected[i]) << name(i);
            ASSERT_EQ(port.reads - before, 1) << "reads of N0 while reading " << name(i);
        }
        // Each read reads the uncached register again, also an ignore-cache read; a change of the
        // register is seen by the next read.
        const int top = kLadder - 1;
        int before = port.reads;
        EXPECT_EQ(valueOf(map, top, ladder.isFloat), expected[top]);
        EXPECT_EQ(valueOf(map, top, ladder.isFloat, true), expected[top]);
        EXPECT_EQ(port.reads - before, 2);
        putN0(2);
        map._GetNode("N0")->InvalidateNode();
        before = port.reads;
        EXPECT_EQ(valueOf(map, top, ladder.isFloat), 2 * expected[top]);
        EXPECT_EQ(port.reads - before, 1);
        // A write between two reads: the second computes the ladder from the written value.
        if (ladder.isFloat) CFloatPtr(map._GetNode("N0"))->SetValue(3.0);
        else CIntegerPtr(map._GetNode("N0"))->SetValue(3);
        before = port.reads;
        EXPECT_EQ(valueOf(map, top, ladder.isFloat), 3 * expected[top]);
        EXPECT_EQ(port.reads - before, 1);
    }
}

TEST(SharedInputs, RegisterLaddersEvaluateEachNodeOncePerRead) {
    const Ladder ladders[] = {
        {"IntReg", registerLadder("IntReg", 4), false},
        {"FloatReg", registerLadder("FloatReg", 8), true},
    };
    for (const Ladder& ladder : ladders) {
        SCOPED_TRACE(ladder.kind);
        // Every register reads 0, so each one's address is its own.
        MemoryPort port;
        CNodeMapRef map = qztest::load(document(ladder.nodes));
        ASSERT_TRUE(map._Connect(&port, "Device"));
        for (int i = 0; i < kLadder; ++i) {
            const int before = port.reads;
            ASSERT_EQ(valueOf(map, i, ladder.isFloat), 0) << name(i);
            ASSERT_EQ(port.reads - before, i + 1) << "evaluations of the registers below " << name(i);
        }
        const int before = port.reads;
        valueOf(map, kLadder - 1, ladder.isFloat);
        EXPECT_EQ(port.reads - before, kLadder) << "the next read evaluates every register anew";
    }
}
