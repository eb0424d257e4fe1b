#pragma once
// An output stream into a device file, through GenICam file access. A file that cannot be opened
// leaves the stream failed: nothing is written and nothing is raised. GenICam exceptions of the
// transfer itself pass to the writer.

#include <GenApi/FileProtocolAdapter.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace GenApi {

/// Collects the written characters and hands them to the device a block at a time (at most the
/// size of the device's access buffer) and at every flush.
template <typename CharType, typename Traits>
class ODevFileStreamBuf : public std::basic_streambuf<CharType, Traits> {
public:
    using int_type = typename Traits::int_type;

    ODevFileStreamBuf() = default;
    ~ODevFileStreamBuf() override {
        try {
            close();
        } catch (...) {
        }
    }
    ODevFileStreamBuf(const ODevFileStreamBuf&) = delete;
    ODevFileStreamBuf& operator=(const ODevFileStreamBuf&) = delete;

    /// This buffer when the file is open for writing, null otherwise.
    ODevFileStreamBuf* open(INodeMap* nodeMap, const char* fileName,
                            std::ios_base::openmode mode = std::ios_base::out | std::ios_base::trunc) {
        if (open_ || !fileName) return nullptr;
        adapter_.reset(new FileProtocolAdapter);
        if (!adapter_->attach(nodeMap) || !adapter_->openFile(fileName, mode)) {
            adapter_.reset();
            return nullptr;
        }
        const int64_t block = adapter_->getBufSize(fileName, mode) / static_cast<int64_t>(sizeof(CharType));
        buffer_.assign(static_cast<size_t>(block > 0 ? block : 1), CharType());
        this->setp(buffer_.data(), buffer_.data() + buffer_.size());
        fileName_ = fileName;
        offset_ = 0;
        open_ = true;
        return this;
    }

    bool is_open() const { return open_; }

    /// Writes what is pending and closes the file; null when either fails or nothing was open.
    ODevFileStreamBuf* close() {
        if (!open_) return nullptr;
        const bool written = flushPending();
        open_ = false;
        this->setp(nullptr, nullptr);
        const bool closed = adapter_->closeFile(fileName_.c_str());
        adapter_.reset();
        return written && closed ? this : nullptr;
    }

protected:
    int_type overflow(int_type c) override {
        if (!open_ || !flushPending()) return Traits::eof();
        if (Traits::eq_int_type(c, Traits::eof())) return Traits::not_eof(c);
        *this->pptr() = Traits::to_char_type(c);
        this->pbump(1);
        return c;
    }

    int sync() override { return open_ && flushPending() ? 0 : -1; }

private:
    /// Hands the pending characters to the device; false when it took fewer.
    bool flushPending() {
        const std::streamsize count = this->pptr() - this->pbase();
        if (count == 0) return true;
        const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(CharType));
        const std::streamsize taken =
            adapter_->write(reinterpret_cast<const char*>(this->pbase()), offset_, bytes, fileName_.c_str());
        offset_ += taken;
        this->setp(buffer_.data(), buffer_.data() + buffer_.size());
        return taken == bytes;
    }

    std::unique_ptr<FileProtocolAdapter> adapter_;
    std::vector<CharType> buffer_;
    std::string fileName_;
    int64_t offset_ = 0;
    bool open_ = false;
};

template <typename CharType, typename Traits>
class ODevFileStreamBase : public std::basic_ostream<CharType, Traits> {
public:
    ODevFileStreamBase() : std::basic_ostream<CharType, Traits>(nullptr) { this->init(&buffer_); }
    ODevFileStreamBase(INodeMap* nodeMap, const char* fileName,
                       std::ios_base::openmode mode = std::ios_base::out | std::ios_base::trunc)
        : ODevFileStreamBase() {
        open(nodeMap, fileName, mode);
    }

    /// Opens the device file; a file that cannot be opened sets the stream's fail state.
    void open(INodeMap* nodeMap, const char* fileName,
              std::ios_base::openmode mode = std::ios_base::out | std::ios_base::trunc) {
        if (!buffer_.open(nodeMap, fileName, mode)) this->setstate(std::ios_base::failbit);
    }

    bool is_open() const { return buffer_.is_open(); }

    /// Writes what is pending and closes the file; a failure of either sets the fail state.
    void close() {
        if (!buffer_.close()) this->setstate(std::ios_base::failbit);
    }

    ODevFileStreamBuf<CharType, Traits>* rdbuf() const {
        return const_cast<ODevFileStreamBuf<CharType, Traits>*>(&buffer_);
    }

private:
    ODevFileStreamBuf<CharType, Traits> buffer_;
};

using ODevFileStream = ODevFileStreamBase<char, std::char_traits<char>>;

} // namespace GenApi
