#include "library/history_text_index.hpp"

#include <array>
#include <set>

#include "vuro/persistence/connection.hpp"

namespace pellix {

namespace db = vuro::persist;
using vuro::SqlValue;

namespace {

// Every part, by name: one missing makes the whole index again.
constexpr std::array<std::string_view, 11> kParts = {
    "history_text",          "history_text_terms",      "history_text_insert",     "history_text_delete",
    "history_text_update",   "history_ranked",          "history_ranked_update",   "bookmarks_folded",
    "bookmarks_folded_insert", "bookmarks_folded_delete", "bookmarks_folded_update"};

// Each text ends in two line feeds, so that every character of it starts a
// trigram and a text of one or two characters is found through the terms
// that begin with it; the trigrams this adds only add candidates. The table
// keeps no copy of the texts (content=''): an entry is deleted by giving
// its indexed texts again.
// `history_ranked` holds every entry's folded texts in the search's order
// (the id negated, so one backward walk gives rank, time, then id
// ascending): the search reads entries best first and stops at its limit
// without reading or folding history rows. `bookmarks_folded` is the same
// for bookmarks, in their order, so no keystroke folds a bookmark again.
constexpr std::string_view kCreate = R"sql(
DROP TRIGGER IF EXISTS history_text_insert;
DROP TRIGGER IF EXISTS history_text_delete;
DROP TRIGGER IF EXISTS history_text_update;
DROP TRIGGER IF EXISTS history_ranked_update;
DROP TRIGGER IF EXISTS bookmarks_folded_insert;
DROP TRIGGER IF EXISTS bookmarks_folded_delete;
DROP TRIGGER IF EXISTS bookmarks_folded_update;
DROP TABLE IF EXISTS bookmarks_folded;
DROP TABLE IF EXISTS history_text_terms;
DROP TABLE IF EXISTS history_text;
DROP TABLE IF EXISTS history_ranked;
DROP INDEX IF EXISTS history_rank;
CREATE VIRTUAL TABLE history_text USING fts5(url, title, content = '', detail = none,
                                             tokenize = 'trigram case_sensitive 1');
CREATE VIRTUAL TABLE history_text_terms USING fts5vocab(history_text, 'row');
INSERT INTO history_text(rowid, url, title)
    SELECT id, coalesce(vuro_fold(url), '') || char(10, 10), coalesce(vuro_fold(title), '') || char(10, 10)
    FROM history;
CREATE TABLE history_ranked(score INTEGER NOT NULL, last_visit INTEGER NOT NULL, negated_id INTEGER NOT NULL,
                            url TEXT NOT NULL, title TEXT NOT NULL,
                            PRIMARY KEY (score, last_visit, negated_id)) WITHOUT ROWID;
INSERT INTO history_ranked
    SELECT visits + 2 * typed, last_visit, -id, coalesce(vuro_fold(url), ''), coalesce(vuro_fold(title), '')
    FROM history;
CREATE TRIGGER history_text_insert AFTER INSERT ON history BEGIN
    INSERT INTO history_text(rowid, url, title)
        VALUES (new.id, coalesce(vuro_fold(new.url), '') || char(10, 10),
                coalesce(vuro_fold(new.title), '') || char(10, 10));
    INSERT INTO history_ranked
        VALUES (new.visits + 2 * new.typed, new.last_visit, -new.id, coalesce(vuro_fold(new.url), ''),
                coalesce(vuro_fold(new.title), ''));
END;
CREATE TRIGGER history_text_delete AFTER DELETE ON history BEGIN
    INSERT INTO history_text(history_text, rowid, url, title)
        VALUES ('delete', old.id, coalesce(vuro_fold(old.url), '') || char(10, 10),
                coalesce(vuro_fold(old.title), '') || char(10, 10));
    DELETE FROM history_ranked
        WHERE score = old.visits + 2 * old.typed AND last_visit = old.last_visit AND negated_id = -old.id;
END;
CREATE TRIGGER history_text_update AFTER UPDATE OF id, url, title ON history BEGIN
    INSERT INTO history_text(history_text, rowid, url, title)
        VALUES ('delete', old.id, coalesce(vuro_fold(old.url), '') || char(10, 10),
                coalesce(vuro_fold(old.title), '') || char(10, 10));
    INSERT INTO history_text(rowid, url, title)
        VALUES (new.id, coalesce(vuro_fold(new.url), '') || char(10, 10),
                coalesce(vuro_fold(new.title), '') || char(10, 10));
END;
CREATE TRIGGER history_ranked_update AFTER UPDATE OF id, url, title, visits, typed, last_visit ON history BEGIN
    DELETE FROM history_ranked
        WHERE score = old.visits + 2 * old.typed AND last_visit = old.last_visit AND negated_id = -old.id;
    INSERT INTO history_ranked
        VALUES (new.visits + 2 * new.typed, new.last_visit, -new.id, coalesce(vuro_fold(new.url), ''),
                coalesce(vuro_fold(new.title), ''));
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

db::DbResult<std::size_t> parts_present(db::ConnectionBackend& connection) {
    std::size_t present = 0;
    auto counted = connection.query("SELECT name FROM sqlite_master", {}, [&](const db::SqlRow& row) {
        const SqlValue name = row.get(0);
        if (const auto* text = std::get_if<std::string>(&name.value))
            present += std::ranges::find(kParts, std::string_view(*text)) != kParts.end() ? 1 : 0;
    });
    if (!counted) return std::unexpected(std::move(counted.error()));
    return present;
}

db::DbStatus ensure_parts(db::ConnectionBackend& connection) {
    auto present = parts_present(connection);
    if (!present) return std::unexpected(std::move(present.error()));
    if (*present == kParts.size()) return {};
    return connection.execute_batch(kCreate);
}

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

// Every trigram of the text must be in an entry that holds the text.
std::string all_trigrams(const std::vector<std::string_view>& chars) {
    std::set<std::string> trigrams;
    for (std::size_t i = 0; i + 3 <= chars.size(); ++i) {
        std::string trigram(chars[i]);
        trigram.append(chars[i + 1]).append(chars[i + 2]);
        trigrams.insert(std::move(trigram));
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
    auto listed = connection.query("SELECT term FROM history_text_terms WHERE term >= ? AND term < ?",
                                   std::vector{SqlValue::text(std::string(folded)), SqlValue::text(std::move(end))},
                                   [&](const db::SqlRow& row) {
                                       const SqlValue term = row.get(0);
                                       const auto* text = std::get_if<std::string>(&term.value);
                                       if (text == nullptr || !text->starts_with(folded)) return;
                                       if (!match.empty()) match += " OR ";
                                       append_quoted(match, *text);
                                   });
    if (!listed) return std::unexpected(std::move(listed.error()));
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

db::DbResult<std::optional<std::string>> history_text_match(db::ModelContainer& container, std::string_view folded) {
    const std::vector<std::string_view> chars = characters(folded);
    if (chars.empty()) return std::optional<std::string>();
    if (chars.size() >= 3) return std::optional<std::string>(all_trigrams(chars));
    auto match = db::with_connection(
        container, [&](db::ConnectionBackend& connection) { return any_term_starting(connection, folded); });
    if (!match) return std::unexpected(std::move(match.error()));
    if (match->empty()) return std::optional<std::string>();
    return std::optional<std::string>(std::move(*match));
}

}  // namespace pellix
