/*
 * Extracts one XML entry from a zip archive in memory. It opens the archive read-only, chooses an
 * entry, checks the declared size before allocating, and then reads and verifies the content.
 * Every problem ends in fail(), and the owning pointers release the libzip handles on the way out.
 */
#include "xml/ZipReader.h"

#include <GenICam/GCException.h>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace GenApi {
namespace impl {

namespace {

// 64 * 1024 * 1024 = 67108864 bytes, counted after decompression, so a small archive cannot demand
// a huge buffer.
constexpr zip_uint64_t kMaxDocumentSize = 64ull * 1024 * 1024;

[[noreturn]] void fail(const std::string& what) { throw GenICam::RuntimeException("Invalid zipped description document: " + what); }

std::string zipErrorText(zip_error_t* error) {
    const char* s = zip_error_strerror(error);
    return s ? s : "unknown error";
}

// Ignores case, so "Camera.XML" matches.
bool endsWithXml(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".xml";
}

struct ArchiveCloser {
    // Discarding closes the archive without writing anything back.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

} // namespace

std::string unzipDocument(const void* data, size_t size) {
    if (!data || size == 0) fail("no data");
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves ownership of data with the caller; libzip reads from it directly, so it must
    // stay valid until the archive is closed.
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (!source) {
        // The message is copied before zip_error_fini, which releases what it may point into.
        const std::string text = zipErrorText(&error);
        zip_error_fini(&error);
        fail(text);
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        // Opening takes over the source only on success; after a failure it still has to be freed
        // here.
        zip_source_free(source);
        const std::string text = zipErrorText(&error);
        zip_error_fini(&error);
        fail(text);
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count <= 0) fail("the archive holds no entry");
    zip_int64_t chosen = -1;
    for (zip_int64_t i = 0; i < count && chosen < 0; ++i) {
        const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
        if (name && endsWithXml(name)) chosen = i;
    }
    if (chosen < 0) {
        // A single entry is accepted under any name; with several, one must end in ".xml".
        if (count != 1) fail("the archive holds no XML entry");
        chosen = 0;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // The valid bits tell which fields libzip filled in; size means nothing without its bit.
    if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(chosen), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        fail("the size of the XML entry is unknown");
    if (st.size > kMaxDocumentSize) fail("the XML entry is larger than " + std::to_string(kMaxDocumentSize) + " bytes");

    // Declared after archive and therefore destroyed first, so the entry is closed before its
    // archive.
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(chosen), 0));
    if (!file) fail(std::string("cannot open the XML entry: ") + zip_strerror(archive.get()));
    std::string text(static_cast<size_t>(st.size), '\0');
    zip_uint64_t done = 0;
    while (done < st.size) {
        // A read may deliver fewer bytes than asked for, hence the loop and the running offset.
        const zip_int64_t n = zip_fread(file.get(), &text[static_cast<size_t>(done)], st.size - done);
        if (n < 0) fail(std::string("cannot read the XML entry: ") + zip_file_strerror(file.get()));
        if (n == 0) fail("the XML entry ends early");
        done += static_cast<zip_uint64_t>(n);
    }
    char extra;
    // libzip can report a checksum error only on reaching the end of the data, which the loop
    // above need not have touched.
    if (zip_fread(file.get(), &extra, 1) < 0) fail(std::string("the XML entry is corrupt: ") + zip_file_strerror(file.get()));
    if (st.valid & ZIP_STAT_CRC) {
        uLong crc = crc32(0L, Z_NULL, 0);
        for (size_t at = 0; at < text.size();) {
            // zlib takes the length as uInt, so the text is fed in pieces of at most 1 GiB.
            const uInt n = static_cast<uInt>(std::min<size_t>(text.size() - at, 1u << 30));
            crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data() + at), n);
            at += n;
        }
        if (crc != st.crc) fail("the checksum of the XML entry does not match its content");
    }
    return text;
}

} // namespace impl
} // namespace GenApi
