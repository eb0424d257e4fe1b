// The root of a description document: exactly one RegisterDescription element.

#include "TestDocuments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace GenApi;

std::string loadError(const std::string& xml) {
    try {
        qztest::load(xml);
    } catch (const GenICam::RuntimeException& e) {
        return e.GetDescription();
    }
    return "no error";
}

} // namespace

TEST(DocumentRoot, SecondRootElementIsRefusedByName) {
    // The fault: the parser took the second root, and the loader read the first one only, so the
    // nodes of the second were missing without a word.
    const std::string first = qztest::document("<Integer Name=\"A\"><Value>1</Value></Integer>");
    const struct {
        const char* what;
        std::string xml;
        const char* element;
    } cases[] = {
        {"two documents", first + qztest::document("<Integer Name=\"B\"><Value>2</Value></Integer>").substr(first.find('\n') + 1),
         "RegisterDescription"},
        {"other element behind", first + "<Extra/>\n", "Extra"},
        {"behind a comment", first + "<!-- more -->\n<Integer Name=\"B\"><Value>2</Value></Integer>", "Integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loadError(c.xml), std::string("The description document has a second root element '") + c.element +
                                        "' after 'RegisterDescription'");
    }
}

TEST(DocumentRoot, TextAndCommentsAroundTheRootStayAccepted) {
    // Documents of real cameras carry text before the XML declaration.
    const std::string xml = "\r\n  junk \n" + qztest::document("<Integer Name=\"A\"><Value>7</Value></Integer>") +
                            "<!-- end -->\n\n";
    CNodeMapRef map = qztest::load(xml);
    EXPECT_EQ(CIntegerPtr(map._GetNode("A"))->GetValue(), 7);
}
