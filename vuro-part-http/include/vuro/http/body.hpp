// Request body pieces: byte buffers, the reader interface through which a
// transport pulls a body, the shared slot a streamed body's reader sits in
// (taken once by the transport that sends it), and the chain that reads
// several readers one after another (multipart bodies).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

namespace vuro::http {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

Bytes bytes_of(std::string_view text);
SharedBytes shared_bytes(Bytes bytes);

// Something a body is read from. A read answers how many bytes it put into
// the buffer; 0 means the end. An interrupted read may be retried.
class BodyReader {
public:
    virtual ~BodyReader() = default;
    virtual std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> buffer) = 0;
};

// Reads every remaining byte.
std::expected<Bytes, std::error_code> read_to_end(BodyReader& reader);

class MemoryReader final : public BodyReader {
public:
    explicit MemoryReader(Bytes bytes) : bytes_(std::move(bytes)) {}
    std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> buffer) override;

private:
    Bytes bytes_;
    std::size_t position_ = 0;
};

// An open file; closed when the reader is destroyed.
class FileReader final : public BodyReader {
public:
    // Opens `path` for reading and reads its size.
    static std::expected<std::unique_ptr<FileReader>, std::error_code> open(const std::filesystem::path& path);
    ~FileReader() override;
    std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> buffer) override;
    std::uint64_t size() const { return size_; }

private:
    FileReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    std::uint64_t size_;
};

// Readers read in order: an exhausted one (a read of 0) is dropped and the
// next is read; an error is answered and leaves that reader first.
class BodyChain final : public BodyReader {
public:
    void push(std::unique_ptr<BodyReader> reader) { readers_.push_back(std::move(reader)); }
    std::expected<std::size_t, std::error_code> read(std::span<std::uint8_t> buffer) override;

private:
    std::deque<std::unique_ptr<BodyReader>> readers_;
};

// The shared, lock-guarded place of a streamed body's reader.
class BodyReaderSlot {
public:
    explicit BodyReaderSlot(std::unique_ptr<BodyReader> reader) : reader_(std::move(reader)) {}
    // The reader, once; later calls answer null.
    std::unique_ptr<BodyReader> take();

private:
    std::mutex lock_;
    std::unique_ptr<BodyReader> reader_;
};

using ReaderSlot = std::shared_ptr<BodyReaderSlot>;

inline ReaderSlot make_reader_slot(std::unique_ptr<BodyReader> reader) {
    return std::make_shared<BodyReaderSlot>(std::move(reader));
}

}  // namespace vuro::http
