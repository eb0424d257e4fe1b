/*
 * Walks the node map of this layer and checks each node by name against Aravis, with gtest
 * expectations that record a difference and let the walk go on. Whether this layer can read the
 * node decides how strict the check is: a value must match in text and access mode, while an
 * unavailable node must merely fail to read in Aravis. Limits and enumeration entries are checked
 * after that, apart from the value.
 */
#include "CompareNodes.h"

#include <gtest/gtest.h>

namespace qztest {

namespace {

// True when the name is one this layer gives: an entry of an enumeration or an unnamed node.
bool namedByThisLayer(const std::string& name) {
    return name.rfind("EnumEntry_", 0) == 0 || name.rfind("_Embedded", 0) == 0;
}

// True when one of the nodes the node refers to cannot be read.
bool needsAnUnreadableNode(GenApi::INode* node) {
    GenApi::NodeList_t children;
    node->GetChildren(children);
    // Ports are passed over, so a port that is not readable does not count as an unreadable input.
    for (GenApi::INode* c : children)
        if (c->GetPrincipalInterfaceType() != GenApi::intfIPort && !GenApi::IsReadable(c)) return true;
    return false;
}

} // namespace

int compareEveryNode(TwoEngines& engines, const NodeAllowances& allowances) {
    GenApi::NodeList_t nodes;
    engines.ours._GetNodes(nodes);
    int compared = 0;
    for (GenApi::INode* node : nodes) {
        const std::string name = node->GetName().c_str();
        if (namedByThisLayer(name)) continue;
        SCOPED_TRACE(name);
        const Reading ours = engines.readOurs(name);
        const Reading arv = engines.readAravis(name);
        const std::string accessOurs = engines.accessOurs(name);
        const std::string accessArv = engines.accessAravis(name);
        const GenApi::EInterfaceType type = node->GetPrincipalInterfaceType();
        if (ours.ok) {
            EXPECT_EQ(ours.text, arv.text);
            EXPECT_EQ(accessOurs, accessArv);
            // Counted even when the expectations above failed. A caller can check the number to
            // notice a document in which hardly anything was readable.
            ++compared;
        } else if (accessOurs == "NA") {
            // Two \"NA\" answers agree already. Otherwise Aravis may call the node available, as
            // long as reading it fails.
            if (accessArv != "NA" && !(allowances.unreadableInputs && needsAnUnreadableNode(node))) {
                EXPECT_FALSE(arv.ok) << "Aravis reads " << arv.text;
            }
        } else if (!(allowances.writeOnlyAccess && accessOurs == "WO") && type != GenApi::intfICategory &&
                   type != GenApi::intfIPort) {
            EXPECT_EQ(accessOurs, accessArv) << ours.text;
        }
        const std::string limitsArv = engines.limitsAravis(name);
        // Limits are left out when Aravis gives none (not an integer) or an error text.
        if (ours.ok && !limitsArv.empty() && limitsArv.rfind("error", 0) != 0 && !allowances.ownLimits.count(name)) {
            EXPECT_EQ(engines.limitsOurs(name), limitsArv);
        }
        const std::string entriesArv = engines.entriesAravis(name);
        if (!(allowances.chunkEntries && entriesArv.find("Buffer not found") != std::string::npos)) {
            // For a node that is no enumeration both sides give an empty text, so this holds
            // without a type check.
            EXPECT_EQ(engines.entriesOurs(name), entriesArv);
        }
    }
    return compared;
}

} // namespace qztest
