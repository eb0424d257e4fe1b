/*
 * Puts the same question to two GenICam engines and brings both answers into one text form, so
 * that tests can compare strings. The constructor loads one document into both and sets them over
 * the same bytes, so a register written through one engine is seen by the other. Each question has
 * a method for this layer, which works with node pointers and exceptions, and one for Aravis,
 * which works with type checks and GError. A reading that fails carries its reason as text with ok
 * set to false.
 */
#include "OracleSupport.h"

#include <arv.h>

#include <cstdio>
#include <cstring>

namespace qztest {

namespace {

// Nine significant digits hide rounding differences between the engines' formulas:
// 0.30000000000000004 and 0.3 both become \"0.3\".
std::string formatDouble(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", d);
    return buf;
}

// Takes the message and resets the caller's pointer to null, so the same variable can serve the
// next GLib call. Without an error the text is empty.
std::string takeError(GError*& error) {
    std::string text = error ? error->message : "";
    g_clear_error(&error);
    return text;
}

} // namespace

TwoEngines::TwoEngines(const std::string& xml, size_t registerSpace) : port(registerSpace) {
    GenApi::CNodeMapFactory factory(GenApi::ContentType_Xml, xml.data(), xml.size());
    ours._Attach(factory.CreateNodeMap());
    ours._Connect(&port, "Device");
    // Aravis gets a bare pointer into the port's bytes, so they must not be resized or moved while
    // the engine lives.
    arv = qz_arv_memory_gc_new(xml.data(), xml.size(), port.bytes.data(), port.bytes.size());
}

// The body runs before the members are destroyed, so the Aravis engine is gone before the port's
// bytes are.
TwoEngines::~TwoEngines() { qz_arv_memory_gc_free(arv); }

Reading TwoEngines::readOurs(const std::string& name, bool ignoreCache) {
    try {
        GenApi::INode* node = ours._GetNode(name.c_str());
        if (!node) return {false, "missing"};
        if (!GenApi::IsReadable(node)) return {false, std::string("unreadable ") + GenApi::AccessModeName(node->GetAccessMode())};
        // The first interface that fits decides the form of the text. The plain register comes
        // last, because typed registers such as an IntReg are registers too and would otherwise
        // show as raw bytes.
        if (GenApi::CEnumerationPtr e = node) {
            GenApi::IEnumEntry* entry = e->GetCurrentEntry(false, ignoreCache);
            // A value that matches no entry is shown as its number, for example \"#7\"; readAravis
            // uses the same form.
            return {true, entry ? std::string(entry->GetSymbolic().c_str()) : "#" + std::to_string(e->GetIntValue(false, ignoreCache))};
        }
        if (GenApi::CIntegerPtr i = node) return {true, std::to_string(i->GetValue(false, ignoreCache))};
        if (GenApi::CFloatPtr f = node) return {true, formatDouble(f->GetValue(false, ignoreCache))};
        if (GenApi::CBooleanPtr b = node) return {true, b->GetValue(false, ignoreCache) ? "true" : "false"};
        if (GenApi::CStringPtr s = node) return {true, s->GetValue(false, ignoreCache).c_str()};
        if (GenApi::CRegisterPtr reg = node) return {true, reg->ToString(false, ignoreCache).c_str()};
        return {false, "no value"};
    } catch (const GenICam::GenericException& e) {
        return {false, std::string("error: ") + e.GetDescription()};
    }
}

Reading TwoEngines::readAravis(const std::string& name) {
    ArvGcNode* node = arv_gc_get_node(arv, name.c_str());
    if (!node) return {false, "missing"};
    GError* error = nullptr;
    Reading r;
    // Enumerations are tested before integers because Aravis enumerations also pass the integer
    // check and would show a number instead of the entry's name.
    if (ARV_IS_GC_ENUMERATION(node)) {
        const char* s = arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(node), &error);
        if (!error && s) return {true, s};
        // The failed name lookup is forgotten before the number is tried, since GLib expects a
        // null error on entry. If the number fails as well, the check at the end turns the reading
        // into an error.
        g_clear_error(&error);
        const gint64 v = arv_gc_enumeration_get_int_value(ARV_GC_ENUMERATION(node), &error);
        r = {true, "#" + std::to_string(v)};
    } else if (ARV_IS_GC_INTEGER(node)) {
        r = {true, std::to_string(arv_gc_integer_get_value(ARV_GC_INTEGER(node), &error))};
    } else if (ARV_IS_GC_FLOAT(node)) {
        r = {true, formatDouble(arv_gc_float_get_value(ARV_GC_FLOAT(node), &error))};
    } else if (ARV_IS_GC_BOOLEAN(node)) {
        r = {true, arv_gc_boolean_get_value(ARV_GC_BOOLEAN(node), &error) ? "true" : "false"};
    } else if (ARV_IS_GC_STRING(node)) {
        // Aravis leaves the text of a string register that has no zero byte unterminated.
        const gint64 max = arv_gc_string_get_max_length(ARV_GC_STRING(node), &error);
        g_clear_error(&error);
        const char* s = arv_gc_string_get_value(ARV_GC_STRING(node), &error);
        // The length is bounded by the register's maximum, or by 4096 when Aravis gives no
        // positive one, so that the copy stops even without a zero byte.
        r = {true, s ? std::string(s, strnlen(s, max > 0 ? static_cast<size_t>(max) : 4096)) : ""};
    } else if (ARV_IS_GC_REGISTER(node)) {
        const guint64 len = arv_gc_register_get_length(ARV_GC_REGISTER(node), &error);
        if (error) return {false, "error: " + takeError(error)};
        std::string bytes(len, '\0');
        arv_gc_register_get(ARV_GC_REGISTER(node), &bytes[0], len, &error);
        static const char* const kHex = "0123456789abcdef";
        std::string text = "0x";
        for (unsigned char b : bytes) {
            // Two lowercase digits per byte, high half first: the bytes 0x0A 0xF0 give \"0x0af0\".
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
        r = {true, text};
    } else {
        return {false, "no value"};
    }
    // Covers the branches above that set r to ok before looking at the error.
    if (error) return {false, "error: " + takeError(error)};
    return r;
}

bool TwoEngines::aravisAvailable(const std::string& name) {
    ArvGcNode* node = arv_gc_get_node(arv, name.c_str());
    if (!node || !ARV_IS_GC_FEATURE_NODE(node)) return false;
    GError* error = nullptr;
    // The second question is put only if the first is answered with yes. An error is dropped and
    // not reported, so it can't be told from a plain no.
    const bool yes = arv_gc_feature_node_is_implemented(ARV_GC_FEATURE_NODE(node), &error) &&
                     arv_gc_feature_node_is_available(ARV_GC_FEATURE_NODE(node), &error);
    g_clear_error(&error);
    return yes;
}

std::string TwoEngines::accessOurs(const std::string& name) {
    try {
        return GenApi::AccessModeName(ours._GetNode(name.c_str())->GetAccessMode());
    } catch (const GenICam::GenericException& e) {
        return std::string("error: ") + e.GetDescription();
    }
}

std::string TwoEngines::accessAravis(const std::string& name) {
    ArvGcNode* node = arv_gc_get_node(arv, name.c_str());
    if (!node || !ARV_IS_GC_FEATURE_NODE(node)) return "none";
    ArvGcFeatureNode* f = ARV_GC_FEATURE_NODE(node);
    GError* error = nullptr;
    std::string result;
    // The order matters: a node that is not implemented is reported as NI before its availability
    // is asked, and the access mode counts only for a node that is available.
    if (!arv_gc_feature_node_is_implemented(f, &error)) result = "NI";
    else if (!arv_gc_feature_node_is_available(f, &error)) result = "NA";
    else {
        const ArvGcAccessMode mode = arv_gc_feature_node_get_actual_access_mode(f);
        result = mode == ARV_GC_ACCESS_MODE_RO ? "RO" : mode == ARV_GC_ACCESS_MODE_WO ? "WO" : mode == ARV_GC_ACCESS_MODE_RW ? "RW" : "undefined";
        // A locked feature can't be written for now, so RW becomes RO. RO and WO are left as they
        // are.
        if (result == "RW" && arv_gc_feature_node_is_locked(f, &error)) result = "RO";
    }
    // An error replaces whatever mode was found before it.
    if (error) result = "error: " + takeError(error);
    return result;
}

std::string TwoEngines::limitsOurs(const std::string& name) {
    try {
        GenApi::CIntegerPtr i = ours._GetNode(name.c_str());
        if (!i) return "";
        // A feature from 16 to 4096 in steps of 4 reads \"16..4096/4\".
        return std::to_string(i->GetMin()) + ".." + std::to_string(i->GetMax()) + "/" + std::to_string(i->GetInc());
    } catch (const GenICam::GenericException& e) {
        return std::string("error: ") + e.GetDescription();
    }
}

std::string TwoEngines::limitsAravis(const std::string& name) {
    ArvGcNode* node = arv_gc_get_node(arv, name.c_str());
    // Enumerations pass the integer check in Aravis and are kept out here, so that they give an
    // empty text as they do in limitsOurs.
    if (!node || !ARV_IS_GC_INTEGER(node) || ARV_IS_GC_ENUMERATION(node)) return "";
    GError* error = nullptr;
    ArvGcInteger* i = ARV_GC_INTEGER(node);
    const std::string text = std::to_string(arv_gc_integer_get_min(i, &error)) + ".." +
                             std::to_string(arv_gc_integer_get_max(i, &error)) + "/" +
                             std::to_string(arv_gc_integer_get_inc(i, &error));
    if (error) return "error: " + takeError(error);
    return text;
}

std::string TwoEngines::entriesOurs(const std::string& name) {
    GenApi::CEnumerationPtr e = ours._GetNode(name.c_str());
    if (!e) return "";
    GenApi::StringList_t names;
    e->GetSymbolics(names);
    std::string text;
    // Each name is followed by a comma, the last one too (\"Off,On,\"). Both engines' texts are
    // compared as a whole, so entriesAravis must keep the same form, and the order of the entries
    // counts.
    for (const auto& n : names) text += std::string(n.c_str()) + ",";
    return text;
}

std::string TwoEngines::entriesAravis(const std::string& name) {
    ArvGcNode* node = arv_gc_get_node(arv, name.c_str());
    if (!node || !ARV_IS_GC_ENUMERATION(node)) return "";
    GError* error = nullptr;
    guint n = 0;
    const char** names = arv_gc_enumeration_dup_available_string_values(ARV_GC_ENUMERATION(node), &n, &error);
    std::string text;
    for (guint k = 0; k < n; ++k) text += std::string(names[k]) + ",";
    // Only the array is freed; the strings in it belong to the Aravis nodes.
    g_free(names);
    if (error) return "error: " + takeError(error);
    return text;
}

std::string TwoEngines::write(const std::string& name, const std::string& value) {
    std::string errors;
    try {
        GenApi::CValuePtr v = ours._GetNode(name.c_str());
        // This engine writes first and an exception here does not keep Aravis from writing, so the
        // result can hold the errors of both, as in \"ours: ...; aravis: ...\".
        v->FromString(value.c_str());
    } catch (const GenICam::GenericException& e) {
        errors += std::string("ours: ") + e.GetDescription() + "; ";
    }
    ArvGcNode* node = arv_gc_get_node(arv, name.c_str());
    GError* error = nullptr;
    if (!node) return errors + "aravis: missing";
    // The enumeration test again precedes the integer test, so that the value is taken as an entry
    // name. Integers are parsed with base 0: \"0x10\" is 16 and \"16\" is too. For a boolean,
    // \"1\" and \"true\" mean true and other text means false.
    if (ARV_IS_GC_ENUMERATION(node)) arv_gc_enumeration_set_string_value(ARV_GC_ENUMERATION(node), value.c_str(), &error);
    else if (ARV_IS_GC_INTEGER(node)) arv_gc_integer_set_value(ARV_GC_INTEGER(node), std::stoll(value, nullptr, 0), &error);
    else if (ARV_IS_GC_FLOAT(node)) arv_gc_float_set_value(ARV_GC_FLOAT(node), std::stod(value), &error);
    else if (ARV_IS_GC_BOOLEAN(node)) arv_gc_boolean_set_value(ARV_GC_BOOLEAN(node), value == "1" || value == "true", &error);
    else if (ARV_IS_GC_STRING(node)) arv_gc_string_set_value(ARV_GC_STRING(node), value.c_str(), &error);
    if (error) errors += "aravis: " + takeError(error);
    return errors;
}

} // namespace qztest
