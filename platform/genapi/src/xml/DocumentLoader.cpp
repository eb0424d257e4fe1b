/*
 * Parses the XML text, checks its root, creates a node for each node element and then resolves the
 * whole set. Groups only structure the document: their nodes land in the same map as those
 * outside. An exception at any step discards the partly built map.
 */
#include "xml/DocumentLoader.h"

#include "core/LoadContext.h"
#include "core/NodeMapImpl.h"

#include <GenICam/GCException.h>

#include <pugixml.hpp>

namespace GenApi {
namespace impl {

namespace {

// Bounds the recursion of loadChildren: the root's children are at depth 0, so 32 nested groups
// load and a 33rd is refused.
constexpr int kMaxGroupDepth = 32;

void loadChildren(pugi::xml_node parent, LoadContext& ctx, int depth) {
    if (depth > kMaxGroupDepth) throw GenICam::RuntimeException("The document nests groups too deeply");
    for (pugi::xml_node c : parent.children()) {
        // Comments and text between the elements are not nodes.
        if (c.type() != pugi::node_element) continue;
        const std::string kind = c.name();
        // Elements that are neither a group nor a node kind are skipped without an error.
        if (kind == "Group") loadChildren(c, ctx, depth + 1);
        else if (LoadContext::isNodeElement(kind)) ctx.createFromElement(c);
    }
}

} // namespace

std::unique_ptr<NodeMapImpl> loadDocument(const std::string& xml, const std::string& deviceName) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        throw GenICam::RuntimeException(std::string("The description document is no valid XML: ") + parsed.description() +
                                        " at offset " + std::to_string(parsed.offset));
    const pugi::xml_node root = doc.document_element();
    if (std::string(root.name()) != "RegisterDescription")
        throw GenICam::RuntimeException(std::string("The description document has the root element '") + root.name() +
                                        "' instead of 'RegisterDescription'");
    // The parser takes any number of elements at the top; a document has one (text around it is dropped).
    for (pugi::xml_node other = root.next_sibling(); other; other = other.next_sibling())
        if (other.type() == pugi::node_element)
            throw GenICam::RuntimeException(std::string("The description document has a second root element '") +
                                            other.name() + "' after 'RegisterDescription'");
    auto map = std::make_unique<NodeMapImpl>(deviceName);
    LoadContext ctx(*map);
    loadChildren(root, ctx, 0);
    // Runs after all elements have been created, so a node may refer to one that stands later in
    // the document.
    ctx.resolve();
    return map;
}

} // namespace impl
} // namespace GenApi
