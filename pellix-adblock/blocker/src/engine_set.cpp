/*
 * Turns the stored lists of one level into engines, one per list, and keeps the result on disk so
 * that a later start can load it without parsing. adblock_compile_engine holds a process-wide lock
 * while it hashes the level and its lists into a key, looks for the engine file named after that
 * key, and otherwise reads, filters and parses the lists. The writer and the loader of that file
 * share one byte layout and must change together. After a successful write the level's other
 * engine files are deleted.
 */
#include "pellix/adblock/blocker/engine_set.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <mutex>

#include <vuro/base/file.hpp>
#include <vuro/base/text.hpp>

#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/list_text.hpp"
#include "pellix/adblock/lib/state_file.hpp"

namespace pellix {

namespace {

constexpr std::string_view kSignature{"VROADBK\x01", 8};
// Start value of the engine key. Another value changes the file names, so engines already on disk
// would no longer be found.
constexpr std::uint64_t kKeySeed = 0xdb9c1247035e4a2eULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// One compile at a time in the whole process: two compiles never write the
// same engine file at once, and parsing never runs twice in parallel.
std::mutex& compile_lock() {
    static std::mutex lock;
    return lock;
}

// FNV-1a: xor first, then multiply, the product wrapping at 64 bits. The unsigned char keeps a
// byte such as 0xC3 from being sign-extended into the upper bits of the hash.
void mix(std::uint64_t& hash, std::string_view bytes) {
    for (const unsigned char byte : bytes) hash = (hash ^ byte) * kFnvPrime;
}
void mix_byte(std::uint64_t& hash, std::uint8_t byte) { hash = (hash ^ byte) * kFnvPrime; }

// Calls `visit` with each line: split at line feeds, a carriage return
// before the feed dropped, a non-empty tail kept.
template <class Visit>
void for_each_line(std::string_view text, Visit&& visit) {
    // "a\r\n\nb" gives "a", an empty line and "b"; "a\n" gives just "a", as nothing is left after
    // the feed.
    while (!text.empty()) {
        const std::size_t feed = text.find('\n');
        std::string_view line = text.substr(0, feed);
        if (feed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        visit(line);
        if (feed == std::string_view::npos) break;
        text.remove_prefix(feed + 1);
    }
}

bool is_injection(std::string_view line) {
    // Searched for anywhere in the line, because domains may stand in front: example.com##+js(x)
    // matches, the plain hiding rule example.com##.ad does not.
    for (const std::string_view marker : {"#$#", "#@$#", "#%#", "#@%#", "##+js(", "#@#+js("}) {
        if (line.find(marker) != std::string_view::npos) return true;
    }
    return false;
}

void put_u16(std::string& out, std::uint16_t value) {
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>(value >> 8));
}
void put_u32(std::string& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// Reads little-endian fields from front to back. It only views the bytes, so they must outlive the
// reader and each slice it hands out. A read that asks for more than is left returns false and
// consumes nothing.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    bool take(std::size_t n, std::string_view& out) {
        if (rest_.size() < n) return false;
        out = rest_.substr(0, n);
        rest_.remove_prefix(n);
        return true;
    }
    bool u8(std::uint8_t& out) {
        std::string_view b;
        if (!take(1, b)) return false;
        out = static_cast<std::uint8_t>(b[0]);
        return true;
    }
    bool u16(std::uint16_t& out) {
        std::string_view b;
        if (!take(2, b)) return false;
        // The casts to uint8_t matter where char is signed: a low byte of 0x80 would otherwise set
        // all the bits above it.
        out = static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[0]) | (static_cast<std::uint8_t>(b[1]) << 8));
        return true;
    }
    bool u32(std::uint32_t& out) {
        std::string_view b;
        if (!take(4, b)) return false;
        out = 0;
        // Starts at the last byte, the highest one: 04 03 02 01 becomes 0x01020304.
        for (int i = 3; i >= 0; --i) out = (out << 8) | static_cast<std::uint8_t>(b[static_cast<std::size_t>(i)]);
        return true;
    }
    bool done() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// The engines of the file when it was written for exactly these lists; none
// when anything about it differs.
std::optional<std::vector<ListEngine>> load_engine_file(const std::filesystem::path& path,
                                                        std::span<const StoredList> lists) {
    auto bytes = vuro::read_file(path);
    if (!bytes) return std::nullopt;
    Reader reader(*bytes);
    std::string_view signature;
    std::uint32_t count = 0;
    if (!reader.take(kSignature.size(), signature) || signature != kSignature || !reader.u32(count) ||
        count != lists.size())
        return std::nullopt;
    std::vector<ListEngine> engines;
    engines.reserve(lists.size());
    for (const StoredList& list : lists) {
        std::uint16_t id_length = 0;
        std::string_view id;
        std::uint8_t purpose = 0;
        std::uint32_t data_length = 0;
        std::string_view data;
        if (!reader.u16(id_length) || !reader.take(id_length, id) || !vuro::utf8_is_valid(id) || !reader.u8(purpose) ||
            purpose > static_cast<std::uint8_t>(ListPurpose::security) || !reader.u32(data_length) ||
            !reader.take(data_length, data))
            return std::nullopt;
        // Lists are matched by position, so the same lists in another order do not fit. The file
        // holds no content hashes; that the texts are unchanged rests on the key in its name.
        if (id != list.id || purpose != static_cast<std::uint8_t>(list.purpose)) return std::nullopt;
        adblock::Engine engine;
        if (!engine.deserialize(std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size())))
            return std::nullopt;
        engines.push_back(ListEngine{list.id, std::move(engine), list.purpose});
    }
    if (!reader.done()) return std::nullopt;
    return engines;
}

// Layout: signature, u32 count, then for each list a u16 id length, the id, one purpose byte, a
// u32 data length and the engine data. A list with a 3-byte id and 10 bytes of data takes 2 + 3 +
// 1 + 4 + 10 = 20 bytes.
std::string engine_file_bytes(std::span<const ListEngine> engines) {
    std::string out(kSignature);
    put_u32(out, static_cast<std::uint32_t>(engines.size()));
    for (const ListEngine& list : engines) {
        put_u16(out, static_cast<std::uint16_t>(list.id.size()));
        out += list.id;
        out.push_back(static_cast<char>(list.purpose));
        const std::vector<std::uint8_t> data = list.engine.serialize();
        put_u32(out, static_cast<std::uint32_t>(data.size()));
        out.append(reinterpret_cast<const char*>(data.data()), data.size());
    }
    return out;
}

}  // namespace

bool adblock_level_document_blocking(const Level& level) {
    return level.kind == Level::Kind::Aggressive || (level.is_custom() && level.document_blocking);
}

bool adblock_level_same_site_blocking(const Level& level) {
    return level.kind == Level::Kind::Aggressive || (level.is_custom() && level.same_site_blocking);
}

// The order of the lists counts, as the loader matches them by position. The zero bytes mark where
// an id and a hash end, so neighbouring fields cannot run together. A changed list text reaches
// the key only through content_hash.
std::uint64_t adblock_engine_key(const Level& level, std::span<const StoredList> lists) {
    std::uint64_t hash = kKeySeed;
    mix(hash, adblock_level_key(level));
    for (const StoredList& list : lists) {
        mix(hash, list.id);
        mix_byte(hash, 0);
        mix_byte(hash, static_cast<std::uint8_t>(list.purpose));
        mix_byte(hash, static_cast<std::uint8_t>(list.format));
        mix(hash, list.content_hash);
        mix_byte(hash, 0);
    }
    return hash;
}

// The key is padded to 16 hex digits: 255 ends the name in 00000000000000ff.bin. The part before
// the key must stay equal to the prefix adblock_compile_engine passes to adblock_remove_older.
std::string adblock_engine_file_name(const Level& level, std::uint64_t key) {
    return fmt::format("engine-{}-{:016x}.bin", adblock_level_key(level), key);
}

std::pair<std::vector<LoadedList>, std::vector<SourceId>> adblock_classify_cosmetic(std::span<const StoredList> lists) {
    std::pair<std::vector<LoadedList>, std::vector<SourceId>> result;
    for (const StoredList& list : lists) {
        auto bytes = vuro::read_file(list.path);
        if (!bytes) {
            result.second.push_back(list.id);
            continue;
        }
        LoadedList loaded{list, {}};
        for_each_line(vuro::utf8_lossy(*bytes), [&](std::string_view line) {
            line = vuro::trim_white_space(line);
            if (is_injection(line)) return;
            loaded.text += line;
            loaded.text += '\n';
        });
        result.first.push_back(std::move(loaded));
    }
    return result;
}

bool adblock_is_hide_exception(std::string_view line) {
    if (!line.starts_with("@@")) return false;
    // The last dollar sign starts the options, since the pattern may hold one itself: in
    // @@/a$b/$ghide,script the options are "ghide,script".
    const std::size_t dollar = line.rfind('$');
    if (dollar == std::string_view::npos) return false;
    std::string_view options = line.substr(dollar + 1);
    while (true) {
        const std::size_t comma = options.find(',');
        const std::string_view piece = vuro::trim_white_space(options.substr(0, comma));
        if (piece == "ghide" || piece == "ehide" || piece == "elemhide" || piece == "generichide") return true;
        if (comma == std::string_view::npos) return false;
        options.remove_prefix(comma + 1);
    }
}

std::string adblock_collect_hide_exceptions(std::span<const LoadedList> lists) {
    std::string out;
    for (const LoadedList& list : lists) {
        for_each_line(list.text, [&](std::string_view line) {
            if (!adblock_is_hide_exception(line)) return;
            out += line;
            out += '\n';
        });
    }
    return out;
}

std::expected<EngineSet, BlockerError> adblock_compile_engine(const std::filesystem::path& folder, const Level& level,
                                                              std::span<const StoredList> lists,
                                                              std::vector<SourceId> missing) {
    // Held from the lookup to the clean-up, so a second caller with the same key waits and can
    // then load the file the first one wrote.
    const std::lock_guard lock(compile_lock());
    const std::uint64_t key = adblock_engine_key(level, lists);
    const std::filesystem::path path = folder / adblock_engine_file_name(level, key);
    EngineSet set{{}, {}, key, adblock_level_document_blocking(level), adblock_level_same_site_blocking(level)};

    if (auto engines = load_engine_file(path, lists)) {
        set.lists = std::move(*engines);
        set.missing = std::move(missing);
        return set;
    }

    auto [loaded, unreadable] = adblock_classify_cosmetic(lists);
    // One unreadable list fails the whole compile: no engine is built and no file is written for
    // part of the lists.
    if (!unreadable.empty()) {
        std::string ids;
        for (const SourceId& id : unreadable) ids += (ids.empty() ? "" : ", ") + id;
        return std::unexpected(BlockerError::cache("stored lists are missing: " + ids));
    }
    // Each list gets its own engine, so a hide exception in one list would not reach the hiding
    // rules of another. The exceptions of all lists are therefore added to every engine, hosts
    // lists included.
    const std::string exceptions = adblock_collect_hide_exceptions(loaded);
    for (const LoadedList& list : loaded) {
        const bool hosts = adblock_list_is_hosts(list.text, list.format == ListFormat::hosts);
        adblock::FilterSet filters;
        filters.add_filter_list(list.text, hosts ? adblock::FilterFormat::hosts : adblock::FilterFormat::standard);
        if (!exceptions.empty()) filters.add_filter_list(exceptions, adblock::FilterFormat::standard);
        set.lists.push_back(ListEngine{list.id, adblock::Engine::from_filter_set(filters), list.purpose});
    }
    // A failed write only costs a parse on the next start.
    if (adblock_write_file_atomic(path, engine_file_bytes(set.lists))) {
        // Runs only after the new file is written, so a failed write leaves the earlier files
        // alone. The closing hyphen keeps key "a" from matching the files of key "ab".
        adblock_remove_older(folder, "engine-" + adblock_level_key(level) + "-", path);
    }
    std::ranges::sort(missing);
    set.missing = std::move(missing);
    return set;
}

void adblock_remove_older(const std::filesystem::path& folder, std::string_view prefix,
                          const std::filesystem::path& keep) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return;
    for (auto entry = entries; entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        if (error) break;
        const std::filesystem::path& path = entry->path();
        // Compares the paths as spelled; the iterator yields folder / name, so keep must be built
        // from the same folder.
        if (path == keep) continue;
        if (!path.filename().string().starts_with(prefix)) continue;
        // A separate error code, so that an entry that cannot be deleted does not end the loop
        // through the check above.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace pellix
