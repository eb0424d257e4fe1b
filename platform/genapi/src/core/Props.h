#pragma once
// Read access to the elements of one node in a description document. A struct entry reads its own
// element first and the element of its struct register second.

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace GenApi {
namespace impl {

class Props {
public:
    explicit Props(pugi::xml_node primary, pugi::xml_node fallback = pugi::xml_node()) : primary_(primary), fallback_(fallback) {}

    pugi::xml_node element() const { return primary_; }
    std::string kind() const { return primary_.name(); }
    std::string attribute(const char* name) const { return primary_.attribute(name).value(); }
    bool has(const char* name) const { return child(name); }
    /// First child element of that name: in the own element, then in the fallback.
    pugi::xml_node child(const char* name) const {
        pugi::xml_node c = primary_.child(name);
        if (!c && fallback_) c = fallback_.child(name);
        return c;
    }
    /// Trimmed text of that child, or the default when there is none.
    std::string text(const char* name, const std::string& def = std::string()) const {
        pugi::xml_node c = child(name);
        return c ? trimmed(c) : def;
    }
    /// Every child of that name, from the fallback first, then the own element.
    std::vector<pugi::xml_node> all(const char* name) const {
        std::vector<pugi::xml_node> out;
        if (fallback_)
            for (pugi::xml_node c : fallback_.children(name)) out.push_back(c);
        for (pugi::xml_node c : primary_.children(name)) out.push_back(c);
        return out;
    }
    static std::string trimmed(pugi::xml_node c) {
        std::string s = c.child_value();
        if (s.empty()) {
            for (pugi::xml_node t : c.children())
                if (t.type() == pugi::node_cdata || t.type() == pugi::node_pcdata) s += t.value();
        }
        const char* ws = " \t\r\n";
        const size_t b = s.find_first_not_of(ws);
        if (b == std::string::npos) return std::string();
        const size_t e = s.find_last_not_of(ws);
        return s.substr(b, e - b + 1);
    }

private:
    pugi::xml_node primary_;
    pugi::xml_node fallback_;
};

} // namespace impl
} // namespace GenApi
