#include "library/history_text_index.hpp"

#include <array>
#include <iterator>
#include <set>
#include <utility>

#include <fmt/format.h>

#include "vuro/base/expected.hpp"
#include "vuro/persistence/connection.hpp"

namespace pellix {

namespace db = vuro::persist;
using vuro::SqlValue;

namespace {

// Every part, by name: one missing makes the whole index again.
constexpr std::array<std::string_view, 11> kParts = {
    "history_rank_rows",       "history_rank_text",       "history_rank_terms",     "history_rank_counts",
    "history_rank_positions",  "history_rank_insert",     "history_rank_delete",    "history_rank_update",
    "bookmarks_folded_insert", "bookmarks_folded_delete", "bookmarks_folded_update"};

// An entry's place in the search's order as one number, smaller first: the
// score (visits, typed twice) and the time of the last visit, coarsened to
// about 4.7 hours, above the id. Coarsening keeps the order between
// entries of different places; entries sharing one (a bucket: the key's
// high 31 bits) are put in order by the search. Scores from 16,383 up
// share one bucket whatever their time, and times before 2020 one time.
// Ids fit the low 32 bits, as ids count up from 1.
constexpr std::string_view kRankKey =
    "(((16383 - min(max({0}.visits + 2 * {0}.typed, 0), 16383)) << 49) | "
    "((CASE WHEN {0}.visits + 2 * {0}.typed >= 16383 THEN 0 "
    "ELSE 131071 - min(max({0}.last_visit - 1577836800000, 0) >> 24, 131071) END) << 32) | "
    "({0}.id & 4294967295))";

// `history_rank_rows` holds every entry's folded address and title under
// its rank key, so one walk in key order reads entries best first;
// `history_rank_text` holds the trigrams of the same texts under the same
// key, so the entries holding a text also come best first and the search
// stops at its limit. Each text ends in two line feeds, so that every
// character of it starts a trigram and a text of one or two characters is
// found through the terms that begin with it; the trigrams this adds only
// add candidates. The trigram table keeps no copy of the texts
// (content=''): an entry is deleted by giving its indexed texts again,
// read from the rows. `history_rank_counts` holds how many entries hold
// each trigram, as the trigram table has them, so that a long text is
// matched by its rarest trigrams alone (counts only choose which trigrams
// to match: they change how fast the search is, never what it finds);
// `history_rank_positions` numbers the characters a trigram can start at,
// as triggers cannot count with a recursive query (trigrams past the last
// position go uncounted); its 4,096 numbers are made as pairs of base-64
// digits, about half the work of counting them up one by one. `bookmarks_folded` holds the bookmarks' folded
// texts in their order, so no keystroke folds a bookmark again.
constexpr std::string_view kCreate = R"sql(
DROP TRIGGER IF EXISTS history_text_insert;
DROP TRIGGER IF EXISTS history_text_delete;
DROP TRIGGER IF EXISTS history_text_update;
DROP TRIGGER IF EXISTS history_ranked_update;
DROP TRIGGER IF EXISTS history_rank_insert;
DROP TRIGGER IF EXISTS history_rank_delete;
DROP TRIGGER IF EXISTS history_rank_update;
DROP TRIGGER IF EXISTS bookmarks_folded_insert;
DROP TRIGGER IF EXISTS bookmarks_folded_delete;
DROP TRIGGER IF EXISTS bookmarks_folded_update;
DROP TABLE IF EXISTS bookmarks_folded;
DROP TABLE IF EXISTS history_text_terms;
DROP TABLE IF EXISTS history_text;
DROP TABLE IF EXISTS history_ranked;
DROP TABLE IF EXISTS history_rank_counts;
DROP TABLE IF EXISTS history_rank_positions;
DROP TABLE IF EXISTS history_rank_terms;
DROP TABLE IF EXISTS history_rank_text;
DROP TABLE IF EXISTS history_rank_rows;
DROP INDEX IF EXISTS history_rank;
CREATE TABLE history_rank_rows(key INTEGER PRIMARY KEY, id INTEGER NOT NULL, url TEXT NOT NULL, title TEXT NOT NULL);
INSERT INTO history_rank_rows
    SELECT {history}, id, coalesce(vuro_fold(url), ''), coalesce(vuro_fold(title), '') FROM history;
CREATE VIRTUAL TABLE history_rank_text USING fts5(url, title, content = '', detail = none, columnsize = 0,
                                                  tokenize = 'trigram case_sensitive 1');
CREATE VIRTUAL TABLE history_rank_terms USING fts5vocab(history_rank_text, 'row');
INSERT INTO history_rank_text(rowid, url, title)
    SELECT key, url || char(10, 10), title || char(10, 10) FROM history_rank_rows;
CREATE TABLE history_rank_counts(trigram TEXT PRIMARY KEY, entries INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO history_rank_counts SELECT term, doc FROM history_rank_terms;
CREATE TABLE history_rank_positions(at INTEGER PRIMARY KEY);
INSERT INTO history_rank_positions SELECT high.n * 64 + low.n + 1 FROM ({digits}) AS high, ({digits}) AS low;
CREATE TRIGGER history_rank_insert AFTER INSERT ON history BEGIN
    INSERT INTO history_rank_rows VALUES ({new}, new.id, coalesce(vuro_fold(new.url), ''),
                                          coalesce(vuro_fold(new.title), ''));
    INSERT INTO history_rank_text(rowid, url, title)
        SELECT key, url || char(10, 10), title || char(10, 10) FROM history_rank_rows WHERE key = {new};
    {count_new_always}
END;
CREATE TRIGGER history_rank_delete AFTER DELETE ON history BEGIN
    INSERT INTO history_rank_text(history_rank_text, rowid, url, title)
        SELECT 'delete', key, url || char(10, 10), title || char(10, 10) FROM history_rank_rows WHERE key = {old};
    {uncount_old_always}
    DELETE FROM history_rank_rows WHERE key = {old};
END;
CREATE TRIGGER history_rank_update AFTER UPDATE OF id, url, title, visits, typed, last_visit ON history BEGIN
    INSERT INTO history_rank_text(history_rank_text, rowid, url, title)
        SELECT 'delete', key, url || char(10, 10), title || char(10, 10) FROM history_rank_rows WHERE key = {old};
    {uncount_old_changed}
    DELETE FROM history_rank_rows WHERE key = {old};
    INSERT INTO history_rank_rows VALUES ({new}, new.id, coalesce(vuro_fold(new.url), ''),
                                          coalesce(vuro_fold(new.title), ''));
    INSERT INTO history_rank_text(rowid, url, title)
        SELECT key, url || char(10, 10), title || char(10, 10) FROM history_rank_rows WHERE key = {new};
    {count_new_changed}
END;
CREATE TABLE bookmarks_folded(position INTEGER NOT NULL, id INTEGER NOT NULL, url TEXT NOT NULL, title TEXT NOT NULL,
                              PRIMARY KEY (position, id)) WITHOUT ROWID;
INSERT INTO bookmarks_folded
    SELECT position, id, coalesce(vuro_fold(url), ''), coalesce(vuro_fold(title), '') FROM bookmarks;
CREATE TRIGGER bookmarks_folded_insert AFTER INSERT ON bookmarks BEGIN
    INSERT INTO bookmarks_folded
        VALUES (new.position, new.id, coalesce(vuro_fold(new.url), ''), coalesce(vuro_fold(new.title), ''));
END;
CREATE TRIGGER bookmarks_folded_delete AFTER DELETE ON bookmarks BEGIN
    DELETE FROM bookmarks_folded WHERE position = old.position AND id = old.id;
END;
CREATE TRIGGER bookmarks_folded_update AFTER UPDATE OF id, url, title, position ON bookmarks BEGIN
    DELETE FROM bookmarks_folded WHERE position = old.position AND id = old.id;
    INSERT INTO bookmarks_folded
        VALUES (new.position, new.id, coalesce(vuro_fold(new.url), ''), coalesce(vuro_fold(new.title), ''));
END;
)sql";

// The distinct trigrams of an entry's indexed texts (as the trigram table
// is given them), for the entry of rank key {0}.
constexpr std::string_view kEntryTrigrams =
    "SELECT DISTINCT substr(f.text, p.at, 3) AS trigram FROM "
    "(SELECT url || char(10, 10) AS text FROM history_rank_rows WHERE key = {0} "
    "UNION ALL SELECT title || char(10, 10) FROM history_rank_rows WHERE key = {0}) AS f "
    "JOIN history_rank_positions AS p ON p.at <= length(f.text) - 2";

// A trigger's statement counting the entry of key {new} in, when `condition` holds.
std::string count_new(std::string_view condition) {
    return fmt::format(
        "INSERT INTO history_rank_counts(trigram, entries) SELECT trigram, 1 FROM ({}) WHERE {} "
        "ON CONFLICT(trigram) DO UPDATE SET entries = entries + 1;",
        fmt::format(fmt::runtime(kEntryTrigrams), "{new}"), condition);
}

// A trigger's statement counting the entry of key {old} out, when `condition` holds.
std::string uncount_old(std::string_view condition) {
    return fmt::format("UPDATE history_rank_counts SET entries = entries - 1 WHERE {} AND trigram IN ({});", condition,
                       fmt::format(fmt::runtime(kEntryTrigrams), "{old}"));
}

// The numbers 0 to 63 as a table of one column, n.
std::string base64_digits() {
    std::string values = "VALUES (0)";
    for (int digit = 1; digit < 64; ++digit) fmt::format_to(std::back_inserter(values), ", ({})", digit);
    return "SELECT column1 AS n FROM (" + values + ")";
}

// The schema with each entry's rank key written out for the row it reads.
std::string create_sql() {
    std::string sql(kCreate);
    // A visit again moves the entry's key but keeps its texts and counts.
    constexpr std::string_view kTextsChanged = "(old.url IS NOT new.url OR old.title IS NOT new.title)";
    // Statements first, as they hold the keys' own names.
    const std::pair<std::string_view, std::string> keys[] = {
        {"{count_new_always}", count_new("1")},
        {"{count_new_changed}", count_new(kTextsChanged)},
        {"{uncount_old_always}", uncount_old("1")},
        {"{uncount_old_changed}", uncount_old(kTextsChanged)},
        {"{history}", fmt::format(fmt::runtime(kRankKey), "history")},
        {"{new}", fmt::format(fmt::runtime(kRankKey), "new")},
        {"{old}", fmt::format(fmt::runtime(kRankKey), "old")},
        {"{digits}", base64_digits()}};
    for (const auto& [name, key] : keys) {
        for (std::size_t at = 0; (at = sql.find(name, at)) != std::string::npos; at += key.size())
            sql.replace(at, name.size(), key);
    }
    return sql;
}

db::DbResult<std::size_t> parts_present(db::ConnectionBackend& connection) {
    std::size_t present = 0;
    auto counted = connection.query("SELECT name FROM sqlite_master", {}, [&](const db::SqlRow& row) {
        const SqlValue name = row.get(0);
        if (const auto* text = std::get_if<std::string>(&name.value))
            present += std::ranges::find(kParts, std::string_view(*text)) != kParts.end() ? 1 : 0;
    });
    if (!counted) return vuro::propagate_error(counted);
    return present;
}

db::DbStatus ensure_parts(db::ConnectionBackend& connection) {
    auto present = parts_present(connection);
    if (!present) return vuro::propagate_error(present);
    if (*present == kParts.size()) return {};
    return connection.execute_batch(create_sql());
}

// A text is matched on its rarest two trigrams and on those about as rare
// (at most twice the second's count): each trigram matched is one more
// list to walk, but one nearly as rare still saves checking the entries
// the rarest two name.
constexpr std::size_t kTrigramsMatched = 2;
constexpr std::int64_t kAsRareFactor = 2;

// The characters of a valid UTF-8 text, each as its bytes.
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 1;
        while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
        out.push_back(text.substr(at, length));
        at += length;
    }
    return out;
}

void append_quoted(std::string& out, std::string_view term) {
    out += '"';
    for (char c : term) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The distinct trigrams of the text.
std::vector<std::string> trigrams_of(const std::vector<std::string_view>& chars) {
    std::set<std::string> trigrams;
    for (std::size_t i = 0; i + 3 <= chars.size(); ++i) {
        std::string trigram(chars[i]);
        trigram.append(chars[i + 1]).append(chars[i + 2]);
        trigrams.insert(std::move(trigram));
    }
    return {std::make_move_iterator(trigrams.begin()), std::make_move_iterator(trigrams.end())};
}

// How many entries hold each trigram; none counted reads as none held.
db::DbResult<std::vector<std::int64_t>> entry_counts(db::ConnectionBackend& connection,
                                                     const std::vector<std::string>& trigrams) {
    std::vector<std::int64_t> counts;
    counts.reserve(trigrams.size());
    for (const std::string& trigram : trigrams) {
        std::int64_t entries = 0;
        auto read = connection.query("SELECT entries FROM history_rank_counts WHERE trigram = ?",
                                     std::vector{SqlValue::text(trigram)}, [&](const db::SqlRow& row) {
                                         const SqlValue value = row.get(0);
                                         if (const auto* number = std::get_if<std::int64_t>(&value.value))
                                             entries = *number;
                                     });
        if (!read) return vuro::propagate_error(read);
        counts.push_back(entries);
    }
    return counts;
}

// Every trigram of the text is in an entry that holds it, so matching any
// of them finds every such entry; the rarest find the fewest others.
db::DbResult<std::string> selective_trigrams(db::ConnectionBackend& connection,
                                             const std::vector<std::string_view>& chars) {
    std::vector<std::string> trigrams = trigrams_of(chars);
    if (trigrams.size() > kTrigramsMatched) {
        auto counts = entry_counts(connection, trigrams);
        if (!counts) return vuro::propagate_error(counts);
        std::vector<std::size_t> order(trigrams.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::ranges::sort(order, [&](std::size_t a, std::size_t b) { return (*counts)[a] < (*counts)[b]; });
        const std::int64_t most = kAsRareFactor * (*counts)[order[kTrigramsMatched - 1]];
        std::vector<std::string> rarest;
        for (std::size_t i = 0; i < order.size() && (i < kTrigramsMatched || (*counts)[order[i]] <= most); ++i)
            rarest.push_back(std::move(trigrams[order[i]]));
        trigrams = std::move(rarest);
    }
    std::string match;
    for (const std::string& trigram : trigrams) {
        if (!match.empty()) match += " AND ";
        append_quoted(match, trigram);
    }
    return match;
}

// An entry that holds a short text has a trigram that starts with it.
db::DbResult<std::string> any_term_starting(db::ConnectionBackend& connection, std::string_view folded) {
    // Terms compare by bytes, so those that start with the text lie below
    // the text with its last byte raised (no byte of UTF-8 is 0xFF).
    std::string end(folded);
    end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
    std::string match;
    auto listed = connection.query("SELECT term FROM history_rank_terms WHERE term >= ? AND term < ?",
                                   std::vector{SqlValue::text(std::string(folded)), SqlValue::text(std::move(end))},
                                   [&](const db::SqlRow& row) {
                                       const SqlValue term = row.get(0);
                                       const auto* text = std::get_if<std::string>(&term.value);
                                       if (text == nullptr || !text->starts_with(folded)) return;
                                       if (!match.empty()) match += " OR ";
                                       append_quoted(match, *text);
                                   });
    if (!listed) return vuro::propagate_error(listed);
    return match;
}

}  // namespace

db::DbStatus history_text_index_ensure(db::ModelContainer& container) {
    return db::with_connection(container, [](db::ConnectionBackend& connection) -> db::DbStatus {
        if (auto begun = connection.begin(); !begun) return begun;
        if (auto made = ensure_parts(connection); !made) {
            (void)connection.rollback();
            return made;
        }
        return connection.commit();
    });
}

db::DbStatus history_text_index_ensure_within(db::ModelContainer& container) {
    return db::with_connection(container, [](db::ConnectionBackend& connection) { return ensure_parts(connection); });
}

bool history_text_has_trigram(std::string_view folded) { return characters(folded).size() >= 3; }

db::DbResult<std::optional<std::string>> history_text_match(db::ModelContainer& container, std::string_view folded) {
    const std::vector<std::string_view> chars = characters(folded);
    if (chars.empty()) return std::optional<std::string>();
    auto match = db::with_connection(container, [&](db::ConnectionBackend& connection) {
        return chars.size() >= 3 ? selective_trigrams(connection, chars) : any_term_starting(connection, folded);
    });
    if (!match) return vuro::propagate_error(match);
    if (match->empty()) return std::optional<std::string>();
    return std::optional<std::string>(std::move(*match));
}

}  // namespace pellix
