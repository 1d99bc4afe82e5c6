/*
 * Reads and changes the history and bookmarks kept in the container's database. Searches normalise
 * the typed text, walk rank-ordered or folded tables straight from the file, and fall back to a
 * scan of the main table if that fails; history hits and bookmarks are then merged into one row
 * per page. Other reads go through live queries and the record stores. Changes are made on records
 * or by deletes and end with a flush, so a successful return means the flush succeeded too. Errors
 * are passed up as results, and the first one ends the operation.
 */
#include "library/library_queries.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include <fmt/format.h>

#include "library/history_text_index.hpp"
#include "library/library_store.hpp"
#include "pellix/model/address_forms.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/text.hpp"
#include "vuro/model/store_mutation.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/live_query.hpp"
#include "vuro/persistence/relations.hpp"

namespace pellix {

namespace db = vuro::persist;
using vuro::SqlValue;

namespace {

// Holds two placeholders, both for the same text, which has to be lower-cased already since only
// the columns are folded here. It has no parentheses of its own, so it can stand only as a whole
// WHERE clause: an added AND would bind to the title half alone.
constexpr std::string_view kMatchUrlOrTitle = "instr(vuro_fold(url), ?) > 0 OR instr(vuro_fold(title), ?) > 0";
// The search's order; the id makes it total, so the ways below agree.
constexpr std::string_view kSearchOrder = "visits + 2 * typed DESC, last_visit DESC, id";
// How many of the best-ranked entries a text of one or two characters is
// looked for in before the text index: most such texts fill the list there.
constexpr std::uint64_t kRankedWindow = 2000;
// The entries of one bucket of rank keys share the key's high bits.
constexpr std::int64_t kRankBucketLow = 0xFFFFFFFF;

std::string_view strip_repeated(std::string_view text, std::string_view prefix) {
    while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return text;
}

// The SQL selects ids only; the records themselves come through the live query. The model's table
// is named as the one the query depends on.
template <class M>
DbResult<std::vector<M>> sql_records(ModelContainer& container, std::string sql, std::vector<SqlValue> params) {
    auto query =
        db::sql_live_query<M>(container, std::move(sql), std::move(params), {std::string(vuro::ModelTraits<M>::table)});
    return db::live_query_records<M>(container, *query);
}

template <class M>
DbResult<std::vector<M>> spec_records(ModelContainer& container, db::QuerySpec spec) {
    auto query = db::live_query<M>(container, std::move(spec));
    return db::live_query_records<M>(container, *query);
}

// One value for each of the two placeholders in the url-or-title conditions.
std::vector<SqlValue> twice(std::string_view text) {
    return {SqlValue::text(std::string(text)), SqlValue::text(std::string(text))};
}

// Read in place: `SqlRow::get` would copy each value first.
std::int64_t integer_at(const db::SqlRow& row, std::size_t column) {
    if (column >= row.len()) return 0;
    // A value held as anything but an integer reads as 0, the same as a column past the end of the
    // row.
    const auto* number = std::get_if<std::int64_t>(&row.values()[column].value);
    return number == nullptr ? 0 : *number;
}

std::string text_at(const db::SqlRow& row, std::size_t column) {
    if (column >= row.len()) return {};
    const auto* text = std::get_if<std::string>(&row.values()[column].value);
    return text == nullptr ? std::string() : *text;
}

// The search's results read straight from the file, in the query's order,
// without entering the record stores (a keystroke's rows are seldom looked
// at again). Writes not yet in the file are written first, so the rows are
// what the stores would answer. `make` turns one row into a record.
template <class M, class Make>
DbResult<std::vector<M>> read_rows(ModelContainer& container, std::string_view sql, std::span<const SqlValue> params,
                                   Make make) {
    // The borrow of `pending` ends with the condition, before the flush starts. A failed flush
    // fails the read, since the file would then lack the newest changes.
    if (container.pending.borrow()->has_work()) {
        if (auto flushed = db::persist_container_flush(container); !flushed) return std::unexpected(flushed.error());
    }
    return db::with_connection(container, [&](db::ConnectionBackend& connection) -> DbResult<std::vector<M>> {
        std::vector<M> records;
        auto read = connection.query(sql, params, [&](const db::SqlRow& row) { records.push_back(make(row)); });
        // Rows gathered before a failure are dropped, so a caller gets the whole answer or an
        // error.
        if (!read) return vuro::propagate_error(read);
        return records;
    });
}

// history_entry_at reads these by position, 0 to 6, and read_in_key_order adds the key as column
// 7. A change to this order has to be made in both.
constexpr std::string_view kHistoryColumns = "h.id, h.url, h.title, h.visits, h.typed, h.last_visit, h.first_visit";

HistoryEntry history_entry_at(const db::SqlRow& row) {
    return HistoryEntry{static_cast<std::uint64_t>(integer_at(row, 0)),
                        text_at(row, 1),
                        text_at(row, 2),
                        integer_at(row, 3),
                        integer_at(row, 4),
                        integer_at(row, 5),
                        integer_at(row, 6)};
}

// One above the highest id in the table, or 1 for an empty table. With ids 1, 2 and 3 it gives 4;
// once 3 is deleted it gives 3 again.
template <class M>
DbResult<std::uint64_t> next_id(ModelContainer& container) {
    auto query = db::sql_live_query<M>(
        container, fmt::format("SELECT id FROM {} ORDER BY id DESC LIMIT 1", vuro::ModelTraits<M>::table), {},
        {std::string(vuro::ModelTraits<M>::table)});
    auto ids = db::live_query_ids(container, *query);
    if (!ids) return vuro::propagate_error(ids);
    return ids->empty() ? 1 : ids->front() + 1;
}

// Keeps a signed count within 32 unsigned bits instead of letting it wrap: -3 becomes 0 and
// 5000000000 becomes 4294967295.
std::uint32_t clamp_count(std::int64_t count) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::uint32_t>::max()));
}

// The form in which bookmark addresses are compared. An address without a page key is compared as
// it stands.
std::string page_key(std::string_view url) { return addr_page_key_url(url).value_or(std::string(url)); }

// `name` and `member` have to denote the same field. T is deduced from both the member and the
// value, so callers pass exactly the field's type, such as a std::string made from a view.
template <class M, class T>
void set_field(const vuro::RecordRef<M>& record, std::string_view name, T M::*member, T value) {
    vuro::store_set_field(vuro::store_field_ref(record, name, member), std::move(value));
}

// Every entry is read and checked; the result the faster ways must equal.
DbResult<std::vector<HistoryEntry>> scan_history(ModelContainer& container, const std::string& normalised,
                                                 std::uint64_t limit) {
    return sql_records<HistoryEntry>(
        container,
        fmt::format("SELECT id FROM history WHERE {} ORDER BY {} LIMIT {}", kMatchUrlOrTitle, kSearchOrder, limit),
        twice(normalised));
}

// History order: score, then last visit, newest first; then the lower id.
bool ranks_before(const HistoryEntry& a, const HistoryEntry& b) {
    // Has to rank as kSearchOrder does, or the fast search and the scan would disagree. An entry
    // with 3 visits, 1 of them typed, scores 5 and goes ahead of one with 4 visits and none typed,
    // which scores 4.
    const std::int64_t score_a = a.visits + 2 * a.typed;
    const std::int64_t score_b = b.visits + 2 * b.typed;
    if (score_a != score_b) return score_a > score_b;
    if (a.last_visit != b.last_visit) return a.last_visit > b.last_visit;
    return a.id < b.id;
}

// Where the search reads entries in rank-key order: the tables (`r` names
// the ranked rows), what they must meet, and the key they walk.
struct RankedSource {
    std::string tables;
    // Set to "1" where there is nothing to meet, since it is always joined to further conditions
    // with AND.
    std::string condition;
    // The values for the placeholders in `condition`, in their order.
    std::vector<SqlValue> params;
    // A view, so it has to point at text that outlives the source; the callers here use literals.
    std::string_view key;
};

DbResult<std::vector<HistoryEntry>> read_in_key_order(ModelContainer& container, const RankedSource& source,
                                                      std::string_view range, std::vector<SqlValue> range_params,
                                                      const std::string& normalised, std::optional<std::uint64_t> limit,
                                                      std::vector<std::int64_t>& keys) {
    // The values are bound by position, so they go in as the placeholders stand in the SQL: the
    // condition's, the range's, the text for url and title, then the limit. The ranked rows' url
    // and title are compared without folding, so they have to hold folded text already.
    std::vector<SqlValue> params = source.params;
    params.insert(params.end(), range_params.begin(), range_params.end());
    params.push_back(SqlValue::text(normalised));
    params.push_back(SqlValue::text(normalised));
    if (limit) params.push_back(SqlValue::integer(static_cast<std::int64_t>(*limit)));
    // The limit is bound, so each form of the query is prepared once.
    const std::string sql = fmt::format(
        "SELECT {0}, {1} FROM {2} JOIN history AS h ON h.id = r.id WHERE {3} AND {4} AND "
        "(instr(r.url, ?) > 0 OR instr(r.title, ?) > 0) ORDER BY {1}{5}",
        kHistoryColumns, source.key, source.tables, source.condition, range, limit ? " LIMIT ?" : "");
    return read_rows<HistoryEntry>(container, sql, params, [&](const db::SqlRow& row) {
        // Column 7 follows the seven history columns. Each key is added along with its row, so
        // after the first read the last key belongs to the last row.
        keys.push_back(integer_at(row, 7));
        return history_entry_at(row);
    });
}

// The entries of `source` that hold the text, best first, up to the limit:
// read in key order to the limit (among keys below `below`, if given), and
// then the rest of the last one's bucket, since the key orders buckets but
// not the entries inside one.
DbResult<std::vector<HistoryEntry>> search_in_key_order(ModelContainer& container, const RankedSource& source,
                                                        const std::string& normalised, std::uint64_t limit,
                                                        std::optional<std::int64_t> below = std::nullopt) {
    // Needs a limit of at least 1, so that a full first read has a last key. Without `below` the
    // range is "1", which holds for every row and binds nothing.
    std::vector<std::int64_t> keys;
    auto found = below ? read_in_key_order(container, source, fmt::format("{} < ?", source.key),
                                           {SqlValue::integer(*below)}, normalised, limit, keys)
                       : read_in_key_order(container, source, "1", {}, normalised, limit, keys);
    if (!found) return found;
    if (found->size() == limit) {
        // Setting the low 32 bits gives the highest key of the same bucket. After a last key of
        // 0x500000003 the second read covers 0x500000004 to 0x5FFFFFFFF. It has no limit, because
        // an entry late in the bucket may rank above one already found, and it does not stop at
        // `below`, so a bucket cut by the window is still read to its end.
        const std::int64_t last = keys.back();
        auto rest = read_in_key_order(container, source, fmt::format("{0} > ? AND {0} <= ?", source.key),
                                      {SqlValue::integer(last), SqlValue::integer(last | kRankBucketLow)}, normalised,
                                      std::nullopt, keys);
        if (!rest) return rest;
        found->insert(found->end(), std::make_move_iterator(rest->begin()), std::make_move_iterator(rest->end()));
    }
    // The sort settles the order inside buckets, and only then can the surplus from the second
    // read be cut off; cutting first could lose a better entry.
    std::ranges::sort(*found, ranks_before);
    if (found->size() > limit) found->resize(limit);
    return found;
}

// The key the given number of best-ranked entries lie below; none in a
// shorter history.
DbResult<std::optional<std::int64_t>> key_after(ModelContainer& container, std::uint64_t entries) {
    return db::with_connection(
        container, [&](db::ConnectionBackend& connection) -> DbResult<std::optional<std::int64_t>> {
            // Stays empty when the offset runs past the end. With 2000 rows an offset of 2000
            // finds nothing; with 2001 it finds the last key, and exactly 2000 rows lie below it.
            std::optional<std::int64_t> key;
            auto read = connection.query("SELECT key FROM history_rank_rows ORDER BY key LIMIT 1 OFFSET ?",
                                         std::vector{SqlValue::integer(static_cast<std::int64_t>(entries))},
                                         [&](const db::SqlRow& row) { key = integer_at(row, 0); });
            if (!read) return vuro::propagate_error(read);
            return key;
        });
}

// The entries that the text index names, best first.
DbResult<std::vector<HistoryEntry>> search_indexed(ModelContainer& container, const std::string& normalised,
                                                   std::uint64_t limit) {
    auto match = history_text_match(container, normalised);
    if (!match) return vuro::propagate_error(match);
    // No match expression means that the index has nothing to look up, so the answer is empty
    // rather than an error.
    if (!*match) return std::vector<HistoryEntry>{};
    // The index's rowid is the rank key, so walking it gives best-first order with no separate
    // ranking step. The index only narrows the candidates: read_in_key_order still checks each one
    // for the text itself.
    const RankedSource source{"history_rank_text AS t JOIN history_rank_rows AS r ON r.key = t.rowid",
                              "history_rank_text MATCH ?",
                              {SqlValue::text(std::move(**match))},
                              "t.rowid"};
    return search_in_key_order(container, source, normalised, limit);
}

// A text of three characters or more through the text index; a shorter one
// first among the best-ranked entries, whose matches the index would list
// slowly (every term that starts with the text).
DbResult<std::vector<HistoryEntry>> search_history(ModelContainer& container, const std::string& normalised,
                                                   std::uint64_t limit) {
    if (history_text_has_trigram(normalised)) return search_indexed(container, normalised, limit);
    auto window_end = key_after(container, kRankedWindow);
    if (!window_end) return vuro::propagate_error(window_end);
    const RankedSource rows{"history_rank_rows AS r", "1", {}, "r.key"};
    auto found = search_in_key_order(container, rows, normalised, limit, *window_end);
    // Without a window end the first read covered the whole history, so even a short answer is
    // final. With one, a full list is final, because entries past the window rank lower. Given
    // 2500 entries and a limit of 10, finding 10 in the window ends the search, while finding 4
    // starts it anew through the index, which covers every entry.
    if (!found || !*window_end || found->size() >= limit) return found;
    return search_indexed(container, normalised, limit);
}

}  // namespace

std::string library_normalize_query(std::string_view query) {
    std::string_view text = vuro::trim_white_space(query);
    while (text.starts_with('?')) text.remove_prefix(1);
    const std::string lowered = vuro::to_lower(text);
    text = vuro::trim_white_space(lowered);
    text = strip_repeated(text, "https://");
    text = strip_repeated(text, "http://");
    text = strip_repeated(text, "www.");
    return std::string(text);
}

DbResult<std::vector<HistoryEntry>> library_search_history(ModelContainer& container, std::string_view query,
                                                           std::uint64_t limit) {
    const std::string normalised = library_normalize_query(query);
    if (normalised.empty()) return std::vector<HistoryEntry>{};
    auto found = search_history(container, normalised, limit);
    if (found) return found;
    // Any failure on the fast way ends here, a failed flush included. The scan is slower but gives
    // the same entries in the same order; only its own failure reaches the caller.
    vuro::log_warn(kLibraryLogTarget, "the history search index failed ({}); searching every entry",
                   found.error().display());
    return scan_history(container, normalised, limit);
}

DbResult<std::vector<Bookmark>> library_search_bookmarks(ModelContainer& container, std::string_view normalised) {
    // The text is used as given, so the caller has to normalise it first, unlike in
    // library_search_history.
    const std::vector<SqlValue> params = twice(normalised);
    auto found =
        read_rows<Bookmark>(container,
                            "SELECT b.id, b.url, b.title, b.position, b.added FROM bookmarks_folded AS f JOIN "
                            "bookmarks AS b ON b.id = f.id "
                            "WHERE instr(f.url, ?) > 0 OR instr(f.title, ?) > 0 ORDER BY f.position, f.id LIMIT 100",
                            params, [](const db::SqlRow& row) {
                                // Positions 0 to 4 follow the column order of the SELECT above.
                                return Bookmark{static_cast<std::uint64_t>(integer_at(row, 0)), text_at(row, 1),
                                                text_at(row, 2), integer_at(row, 3), integer_at(row, 4)};
                            });
    if (found) return found;
    vuro::log_warn(kLibraryLogTarget, "the folded bookmarks failed ({}); folding every bookmark",
                   found.error().display());
    return sql_records<Bookmark>(
        container, fmt::format("SELECT id FROM bookmarks WHERE {} ORDER BY position, id LIMIT 100", kMatchUrlOrTitle),
        params);
}

// The history rows come first, in their order, followed by the bookmarks without one. History of a
// and b with bookmarks b and c gives a, b marked as bookmarked, and c.
std::vector<LibraryRow> library_rows_merge(std::vector<HistoryEntry> history, const std::vector<Bookmark>& bookmarks) {
    std::vector<LibraryRow> rows;
    rows.reserve(history.size() + bookmarks.size());
    for (HistoryEntry& entry : history) {
        rows.push_back({std::move(entry.url), std::move(entry.title), entry.last_visit, clamp_count(entry.visits),
                        clamp_count(entry.typed), false});
    }
    for (const Bookmark& bookmark : bookmarks) {
        const std::string key = page_key(bookmark.url);
        // Only the bookmark's address is turned into its key; the rows' urls are compared as they
        // stand. The search also covers bookmarks added earlier in this loop, so a later bookmark
        // whose key equals such a row's url joins it instead of adding a second row.
        auto row = std::ranges::find(rows, key, &LibraryRow::url);
        if (row == rows.end()) {
            // A bookmark without history gets zero for its last visit and both counts.
            rows.push_back({bookmark.url, bookmark.title, 0, 0, 0, true});
            continue;
        }
        row->bookmarked = true;
        // The bookmark's title replaces the page's, unless it is empty.
        if (!bookmark.title.empty()) row->title = bookmark.title;
    }
    return rows;
}

DbResult<std::vector<LibraryRow>> library_search(ModelContainer& container, std::string_view typed) {
    const std::string normalised = library_normalize_query(typed);
    // Checked here as well because library_search_bookmarks does not refuse an empty text.
    if (normalised.empty()) return std::vector<LibraryRow>{};
    auto history = library_search_history(container, normalised, kLibrarySearchHistoryLimit);
    if (!history) return vuro::propagate_error(history);
    auto bookmarks = library_search_bookmarks(container, normalised);
    if (!bookmarks) return vuro::propagate_error(bookmarks);
    return library_rows_merge(std::move(*history), *bookmarks);
}

DbStatus library_search_warm(ModelContainer& container) {
    // A first keystroke is one character; a common letter reads the window.
    // A longer text then reads the trigram index and its counts.
    for (std::string_view typed : {"e", "example"}) {
        // The rows are dropped and only a failure is passed on. A failing history index does not
        // show here as long as the scan that replaces it succeeds.
        if (auto found = library_search(container, typed); !found) return vuro::propagate_error(found);
    }
    return {};
}

// The limit counts history entries alone. All bookmarks are merged in afterwards, so a limit of
// 400 with 30 unvisited bookmarks can give 430 rows.
DbResult<std::vector<LibraryRow>> library_recent_rows(ModelContainer& container, std::uint64_t limit) {
    db::QuerySpec spec;
    spec.orderings.push_back({"last_visit", false});
    spec.limit = limit;
    auto history = spec_records<HistoryEntry>(container, std::move(spec));
    if (!history) return vuro::propagate_error(history);
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return vuro::propagate_error(bookmarks);
    return library_rows_merge(std::move(*history), *bookmarks);
}

DbResult<std::vector<HistoryEntry>> library_history_page(ModelContainer& container, std::string_view filter,
                                                         std::uint64_t limit) {
    const std::string folded = vuro::to_lower(vuro::trim_white_space(filter));
    std::string sql = "SELECT id FROM history";
    std::vector<SqlValue> params;
    // A blank filter leaves out the WHERE clause, so the page then lists all entries up to the
    // limit.
    if (!folded.empty()) {
        sql.append(" WHERE ").append(kMatchUrlOrTitle);
        params = twice(folded);
    }
    // Entries with the same last visit are listed with the higher id first, the reverse of the
    // search's tie rule.
    sql.append(fmt::format(" ORDER BY last_visit DESC, id DESC LIMIT {}", limit));
    return sql_records<HistoryEntry>(container, std::move(sql), std::move(params));
}

DbResult<std::vector<Bookmark>> library_bookmarks_by_position(ModelContainer& container) {
    db::QuerySpec spec;
    // Callers depend on this order: library_add_bookmark takes the last record for the highest
    // position, and library_move_bookmark treats list indexes as positions.
    spec.orderings.push_back({"position", true});
    return spec_records<Bookmark>(container, std::move(spec));
}

DbResult<std::optional<HistoryEntry>> library_history_find_url(ModelContainer& container, std::string_view url) {
    // The url has to equal the stored one exactly; no page key is formed here. A missing entry is
    // an empty optional, which keeps it apart from a failed read.
    db::QuerySpec spec = db::query_spec_add_filter(
        {}, db::FilterExpr{db::filter::Comparison{db::Compare::Eq, SqlValue::text(std::string(url)), "url"}});
    spec.limit = 1;
    auto found = spec_records<HistoryEntry>(container, std::move(spec));
    if (!found) return vuro::propagate_error(found);
    if (found->empty()) return std::optional<HistoryEntry>();
    return std::optional<HistoryEntry>(std::move(found->front()));
}

DbResult<std::optional<Bookmark>> library_bookmark_find_url(ModelContainer& container, std::string_view url) {
    const std::string wanted = page_key(url);
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return vuro::propagate_error(bookmarks);
    // The page key is worked out for each bookmark, so the whole list is read instead of filtering
    // in the query. If several share the key, the first by position is returned.
    for (Bookmark& bookmark : *bookmarks) {
        if (page_key(bookmark.url) == wanted) return std::optional<Bookmark>(std::move(bookmark));
    }
    return std::optional<Bookmark>();
}

DbResult<std::uint64_t> library_record_visit(ModelContainer& container, std::string_view url,
                                             std::optional<std::string_view> title, bool typed, std::int64_t now) {
    auto found = library_history_find_url(container, url);
    if (!found) return vuro::propagate_error(found);
    std::uint64_t id = 0;
    if (!*found) {
        auto next = next_id<HistoryEntry>(container);
        if (!next) return vuro::propagate_error(next);
        id = *next;
        // A first visit counts as 1, sets both visit times to now and leaves the title empty if
        // none was given.
        HistoryEntry entry{id, std::string(url), std::string(title.value_or("")), 1, typed ? 1 : 0, now, now};
        vuro::store_insert(db::persist_container_model_store<HistoryEntry>(container), "create",
                           vuro::ChangeKind::Insert, id, std::move(entry));
    } else {
        // This is the copy read above, so the sums below start from the stored counts. An entry
        // with 4 visits, 1 typed, goes to 5 and 2 on a typed visit; first_visit is left alone.
        const HistoryEntry& entry = **found;
        id = entry.id;
        auto record = db::record_ref<HistoryEntry>(container, id);
        if (!record) return vuro::propagate_error(record);
        if (*record) {
            set_field(**record, "visits", &HistoryEntry::visits, entry.visits + 1);
            if (typed) set_field(**record, "typed", &HistoryEntry::typed, entry.typed + 1);
            set_field(**record, "last_visit", &HistoryEntry::last_visit, now);
            // Without a title the stored one stays, and an equal one causes no write.
            if (title && *title != entry.title) set_field(**record, "title", &HistoryEntry::title, std::string(*title));
        }
    }
    if (auto flushed = db::persist_container_flush(container); !flushed) return vuro::propagate_error(flushed);
    return id;
}

DbStatus library_update_title(ModelContainer& container, std::string_view url, std::string_view title) {
    const std::string_view trimmed = vuro::trim_white_space(title);
    // A blank title is ignored, so it cannot wipe out one already recorded.
    if (trimmed.empty()) return {};
    auto found = library_history_find_url(container, url);
    if (!found) return vuro::propagate_error(found);
    // An address without an entry is not added here; only visits create entries.
    if (*found && (*found)->title != trimmed) {
        auto record = db::record_ref<HistoryEntry>(container, (*found)->id);
        if (!record) return vuro::propagate_error(record);
        if (*record) set_field(**record, "title", &HistoryEntry::title, std::string(trimmed));
    }
    return db::persist_container_flush(container);
}

DbResult<std::uint64_t> library_add_bookmark(ModelContainer& container, std::string_view url, std::string_view title,
                                             std::int64_t added) {
    auto found = library_bookmark_find_url(container, url);
    if (!found) return vuro::propagate_error(found);
    // A page already bookmarked, by page key, keeps its title and position, and the caller gets
    // its id.
    if (*found) return (*found)->id;
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return vuro::propagate_error(bookmarks);
    auto id = next_id<Bookmark>(container);
    if (!id) return vuro::propagate_error(id);
    // Taken from the last position rather than the count, since deletes leave gaps: after 0, 1 and
    // 5 the new bookmark gets 6, while the count would place it before the last one.
    const std::int64_t position = bookmarks->empty() ? 0 : bookmarks->back().position + 1;
    Bookmark bookmark{*id, std::string(url), std::string(vuro::trim_white_space(title)), position, added};
    vuro::store_insert(db::persist_container_model_store<Bookmark>(container), "create", vuro::ChangeKind::Insert, *id,
                       std::move(bookmark));
    if (auto flushed = db::persist_container_flush(container); !flushed) return vuro::propagate_error(flushed);
    return *id;
}

DbStatus library_clear_bookmarks(ModelContainer& container) {
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return vuro::propagate_error(bookmarks);
    for (const Bookmark& bookmark : *bookmarks) {
        // A failed delete returns at once and skips the flush below.
        if (auto deleted = db::persist_delete<Bookmark>(container, bookmark.id); !deleted) return deleted;
    }
    return db::persist_container_flush(container);
}

DbStatus library_move_bookmark(ModelContainer& container, std::uint64_t id, std::uint64_t target) {
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return vuro::propagate_error(bookmarks);
    auto moving = std::ranges::find(*bookmarks, id, &Bookmark::id);
    // An unknown id is no error: nothing moves and nothing is written.
    if (moving == bookmarks->end()) return {};
    Bookmark bookmark = std::move(*moving);
    bookmarks->erase(moving);
    // The target is an index in the list without the moved bookmark, and one past the end means
    // the end. Moving A to 2 in A, B, C, D leaves B, C, D and gives B, C, A, D.
    const std::size_t index = std::min<std::size_t>(target, bookmarks->size());
    bookmarks->insert(bookmarks->begin() + static_cast<std::ptrdiff_t>(index), std::move(bookmark));
    for (std::size_t i = 0; i < bookmarks->size(); ++i) {
        const Bookmark& entry = (*bookmarks)[i];
        const auto position = static_cast<std::int64_t>(i);
        // The records still carry their old positions, so only those that differ are written: in
        // that example B, C and A change and D does not. This numbers the list from 0 again and
        // closes any gaps.
        if (entry.position == position) continue;
        auto record = db::record_ref<Bookmark>(container, entry.id);
        if (!record) return vuro::propagate_error(record);
        if (*record) set_field(**record, "position", &Bookmark::position, position);
    }
    return db::persist_container_flush(container);
}

DbResult<std::uint64_t> library_history_delete_since(ModelContainer& container, std::optional<std::int64_t> cutoff) {
    db::QuerySpec spec;
    if (cutoff) {
        // The cutoff itself is included. An entry goes as a whole by its last visit, even if its
        // first visit was earlier; without a cutoff the unfiltered query names the whole history.
        spec = db::query_spec_add_filter(
            {}, db::FilterExpr{db::filter::Comparison{db::Compare::Ge, SqlValue::integer(*cutoff), "last_visit"}});
    }
    auto query = db::live_query<HistoryEntry>(container, std::move(spec));
    // The ids are collected before the first delete, so the loop does not walk a result that its
    // own deletes change. Their number is also the returned count.
    auto ids = db::live_query_ids(container, *query);
    if (!ids) return vuro::propagate_error(ids);
    for (vuro::RecordKey id : *ids) {
        if (auto deleted = db::persist_delete<HistoryEntry>(container, id); !deleted)
            return vuro::propagate_error(deleted);
    }
    if (auto flushed = db::persist_container_flush(container); !flushed) return vuro::propagate_error(flushed);
    return ids->size();
}

DbResult<bool> library_toggle_bookmark(ModelContainer& container, std::string_view url, std::string_view title,
                                       std::int64_t now) {
    auto found = library_bookmark_find_url(container, url);
    if (!found) return vuro::propagate_error(found);
    if (!*found) {
        // library_add_bookmark flushes itself, so only the removal below needs its own flush. The
        // result tells whether the page is bookmarked afterwards.
        auto added = library_add_bookmark(container, url, title, now);
        if (!added) return vuro::propagate_error(added);
        return true;
    }
    // The bookmark was found by page key, so its stored url may be written differently from the
    // one passed in; the delete therefore goes by id.
    if (auto deleted = db::persist_delete<Bookmark>(container, (*found)->id); !deleted) {
        return vuro::propagate_error(deleted);
    }
    if (auto flushed = db::persist_container_flush(container); !flushed) return vuro::propagate_error(flushed);
    return false;
}

DbStatus library_history_delete(ModelContainer& container, const std::vector<std::uint64_t>& ids) {
    for (std::uint64_t id : ids) {
        if (auto deleted = db::persist_delete<HistoryEntry>(container, id); !deleted)
            return vuro::propagate_error(deleted);
    }
    // One flush covers all the deletes, and it also runs when the list of ids is empty.
    return db::persist_container_flush(container);
}

DbStatus library_bookmark_delete(ModelContainer& container, std::uint64_t id) {
    if (auto deleted = db::persist_delete<Bookmark>(container, id); !deleted) return vuro::propagate_error(deleted);
    return db::persist_container_flush(container);
}

std::vector<LibraryMatch> library_rows_to_matches(std::vector<LibraryRow> rows) {
    std::vector<LibraryMatch> out;
    out.reserve(rows.size());
    for (auto& row : rows) {
        // The strings are moved out of the rows, which this function owns, and the order of the
        // rows is kept.
        out.push_back(LibraryMatch{std::move(row.url), std::move(row.title), row.last_visit, row.visits, row.typed,
                                   row.bookmarked});
    }
    return out;
}

}  // namespace pellix
