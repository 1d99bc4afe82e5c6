#include "library/library_queries.hpp"

#include <algorithm>
#include <limits>
#include <span>

#include <fmt/format.h>

#include "library/history_text_index.hpp"
#include "library/library_store.hpp"
#include "pellix/model/address_forms.hpp"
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

constexpr std::string_view kMatchUrlOrTitle = "instr(vuro_fold(url), ?) > 0 OR instr(vuro_fold(title), ?) > 0";
// The search's order; the id makes it total, so the ways below agree.
constexpr std::string_view kSearchOrder = "visits + 2 * typed DESC, last_visit DESC, id";
// The same order over the folded texts kept beside the history.
constexpr std::string_view kRankedOrder = "r.score DESC, r.last_visit DESC, r.negated_id DESC";
constexpr std::string_view kRankedMatch = "(instr(r.url, ?) > 0 OR instr(r.title, ?) > 0)";
// How many of the best-ranked entries the search reads before it decides
// how to find the rest: most typed texts fill the list from these alone.
constexpr std::uint64_t kRankedWindow = 2000;
// What finding an entry through the text index costs (read, folded,
// checked and sorted), relative to stepping over one folded entry in order.
constexpr std::uint64_t kIndexedEntryCost = 9;

std::string_view strip_repeated(std::string_view text, std::string_view prefix) {
    while (text.starts_with(prefix)) text.remove_prefix(prefix.size());
    return text;
}

template <class M>
DbResult<std::vector<M>> sql_records(ModelContainer& container, std::string sql, std::vector<SqlValue> params) {
    auto query = db::sql_live_query<M>(container, std::move(sql), std::move(params),
                                       {std::string(vuro::ModelTraits<M>::table)});
    return db::live_query_records<M>(container, *query);
}

template <class M>
DbResult<std::vector<M>> spec_records(ModelContainer& container, db::QuerySpec spec) {
    auto query = db::live_query<M>(container, std::move(spec));
    return db::live_query_records<M>(container, *query);
}

std::vector<SqlValue> twice(std::string_view text) { return {SqlValue::text(std::string(text)), SqlValue::text(std::string(text))}; }

std::int64_t integer_at(const db::SqlRow& row, std::size_t column) {
    const SqlValue value = row.get(column);
    const auto* number = std::get_if<std::int64_t>(&value.value);
    return number == nullptr ? 0 : *number;
}

std::string text_at(const db::SqlRow& row, std::size_t column) {
    SqlValue value = row.get(column);
    auto* text = std::get_if<std::string>(&value.value);
    return text == nullptr ? std::string() : std::move(*text);
}

// The search's results read straight from the file, in the query's order,
// without entering the record stores (a keystroke's rows are seldom looked
// at again). Writes not yet in the file are written first, so the rows are
// what the stores would answer. `make` turns one row into a record.
template <class M, class Make>
DbResult<std::vector<M>> read_rows(ModelContainer& container, std::string_view sql, std::span<const SqlValue> params,
                                   Make make) {
    if (container.pending.borrow()->has_work()) {
        if (auto flushed = db::persist_container_flush(container); !flushed) return std::unexpected(flushed.error());
    }
    return db::with_connection(container, [&](db::ConnectionBackend& connection) -> DbResult<std::vector<M>> {
        std::vector<M> records;
        auto read = connection.query(sql, params, [&](const db::SqlRow& row) { records.push_back(make(row)); });
        if (!read) return std::unexpected(std::move(read.error()));
        return records;
    });
}

constexpr std::string_view kHistoryColumns = "h.id, h.url, h.title, h.visits, h.typed, h.last_visit, h.first_visit";

DbResult<std::vector<HistoryEntry>> read_history(ModelContainer& container, std::string_view sql,
                                                 std::span<const SqlValue> params) {
    return read_rows<HistoryEntry>(container, sql, params, [](const db::SqlRow& row) {
        return HistoryEntry{static_cast<std::uint64_t>(integer_at(row, 0)), text_at(row, 1), text_at(row, 2),
                            integer_at(row, 3), integer_at(row, 4), integer_at(row, 5), integer_at(row, 6)};
    });
}

template <class M>
DbResult<std::uint64_t> next_id(ModelContainer& container) {
    auto query = db::sql_live_query<M>(
        container, fmt::format("SELECT id FROM {} ORDER BY id DESC LIMIT 1", vuro::ModelTraits<M>::table), {},
        {std::string(vuro::ModelTraits<M>::table)});
    auto ids = db::live_query_ids(container, *query);
    if (!ids) return std::unexpected(std::move(ids.error()));
    return ids->empty() ? 1 : ids->front() + 1;
}

std::uint32_t clamp_count(std::int64_t count) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(count, 0, std::numeric_limits<std::uint32_t>::max()));
}

std::string page_key(std::string_view url) { return addr_page_key_url(url).value_or(std::string(url)); }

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

// A place in the search's order.
struct RankKey {
    std::int64_t score = 0;
    std::int64_t last_visit = 0;
    std::int64_t negated_id = 0;
};

// The place of the entry that many entries rank before; none in a shorter
// history.
DbResult<std::optional<RankKey>> ranked_key_after(ModelContainer& container, std::uint64_t entries) {
    return db::with_connection(container, [&](db::ConnectionBackend& connection) -> DbResult<std::optional<RankKey>> {
        std::optional<RankKey> key;
        auto read = connection.query(
            fmt::format("SELECT score, last_visit, negated_id FROM history_ranked AS r ORDER BY {} LIMIT 1 OFFSET {}",
                        kRankedOrder, entries),
            {}, [&](const db::SqlRow& row) { key = RankKey{integer_at(row, 0), integer_at(row, 1), integer_at(row, 2)}; });
        if (!read) return std::unexpected(std::move(read.error()));
        return key;
    });
}

// The matching entries best first, up to the limit: those ranked before
// `boundary`, or from it on, or all without one.
DbResult<std::vector<HistoryEntry>> search_ranked(ModelContainer& container, const std::string& normalised,
                                                  std::optional<RankKey> boundary, bool before,
                                                  std::uint64_t limit) {
    std::vector<SqlValue> params;
    std::string range;
    if (boundary) {
        range = fmt::format("(r.score, r.last_visit, r.negated_id) {} (?, ?, ?) AND ", before ? ">" : "<=");
        params = {SqlValue::integer(boundary->score), SqlValue::integer(boundary->last_visit),
                  SqlValue::integer(boundary->negated_id)};
    }
    params.push_back(SqlValue::text(normalised));
    params.push_back(SqlValue::text(normalised));
    // The limit is bound, so each form of the query is prepared once.
    params.push_back(SqlValue::integer(static_cast<std::int64_t>(limit)));
    return read_history(container,
                        fmt::format("SELECT {} FROM history_ranked AS r JOIN history AS h ON h.id = -r.negated_id "
                                    "WHERE {}{} ORDER BY {} LIMIT ?",
                                    kHistoryColumns, range, kRankedMatch, kRankedOrder),
                        params);
}

// After the window, reading on in order costs about the entries until the
// limit fills at the window's rate of matches; asking the text index costs
// about the matches there are in all, at the same rate.
bool read_on_in_order(ModelContainer& container, std::size_t window_matches, std::uint64_t limit) {
    if (window_matches == 0) return false;
    std::uint64_t entries = 0;
    db::with_connection(container, [&](db::ConnectionBackend& connection) {
        (void)connection.query("SELECT max(id) FROM history", {}, [&](const db::SqlRow& row) {
            const SqlValue last = row.get(0);
            if (const auto* id = std::get_if<std::int64_t>(&last.value)) entries = static_cast<std::uint64_t>(*id);
        });
    });
    const std::uint64_t matches = window_matches * entries / kRankedWindow;
    const std::uint64_t read = std::min(entries, (limit - window_matches) * kRankedWindow / window_matches);
    return read < matches * kIndexedEntryCost;
}

// The entries that the text index names, each checked against its text.
DbResult<std::vector<HistoryEntry>> search_indexed(ModelContainer& container, const std::string& normalised,
                                                   std::uint64_t limit) {
    auto match = history_text_match(container, normalised);
    if (!match) return std::unexpected(std::move(match.error()));
    if (!*match) return std::vector<HistoryEntry>{};
    const std::vector<SqlValue> params{SqlValue::text(std::move(**match)), SqlValue::text(normalised),
                                       SqlValue::text(normalised)};
    return read_history(
        container,
        fmt::format("SELECT {} FROM history AS h WHERE id IN (SELECT rowid FROM history_text WHERE history_text MATCH ?) "
                    "AND ({}) ORDER BY {} LIMIT {}",
                    kHistoryColumns, kMatchUrlOrTitle, kSearchOrder, limit),
        params);
}

// The best-ranked window first; then the rest in order or through the text
// index, whichever the window's matches say is cheaper.
DbResult<std::vector<HistoryEntry>> search_history(ModelContainer& container, const std::string& normalised,
                                                   std::uint64_t limit) {
    auto boundary = ranked_key_after(container, kRankedWindow);
    if (!boundary) return std::unexpected(std::move(boundary.error()));
    auto found = search_ranked(container, normalised, *boundary, true, limit);
    if (!found || !*boundary || found->size() >= limit) return found;
    if (!read_on_in_order(container, found->size(), limit)) return search_indexed(container, normalised, limit);
    auto rest = search_ranked(container, normalised, *boundary, false, limit - found->size());
    if (!rest) return rest;
    found->insert(found->end(), std::make_move_iterator(rest->begin()), std::make_move_iterator(rest->end()));
    return found;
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
    vuro::log_warn(kLibraryLogTarget, "the history search index failed ({}); searching every entry",
                   found.error().display());
    return scan_history(container, normalised, limit);
}

DbResult<std::vector<Bookmark>> library_search_bookmarks(ModelContainer& container, std::string_view normalised) {
    const std::vector<SqlValue> params = twice(normalised);
    auto found = read_rows<Bookmark>(
        container,
        "SELECT b.id, b.url, b.title, b.position, b.added FROM bookmarks_folded AS f JOIN bookmarks AS b ON b.id = f.id "
        "WHERE instr(f.url, ?) > 0 OR instr(f.title, ?) > 0 ORDER BY f.position, f.id LIMIT 100",
        params, [](const db::SqlRow& row) {
            return Bookmark{static_cast<std::uint64_t>(integer_at(row, 0)), text_at(row, 1), text_at(row, 2),
                            integer_at(row, 3), integer_at(row, 4)};
        });
    if (found) return found;
    vuro::log_warn(kLibraryLogTarget, "the folded bookmarks failed ({}); folding every bookmark",
                   found.error().display());
    return sql_records<Bookmark>(
        container, fmt::format("SELECT id FROM bookmarks WHERE {} ORDER BY position, id LIMIT 100", kMatchUrlOrTitle),
        params);
}

std::vector<LibraryRow> library_rows_merge(const std::vector<HistoryEntry>& history,
                                           const std::vector<Bookmark>& bookmarks) {
    std::vector<LibraryRow> rows;
    rows.reserve(history.size() + bookmarks.size());
    for (const HistoryEntry& entry : history) {
        rows.push_back({entry.url, entry.title, entry.last_visit, clamp_count(entry.visits), clamp_count(entry.typed), false});
    }
    for (const Bookmark& bookmark : bookmarks) {
        const std::string key = page_key(bookmark.url);
        auto row = std::ranges::find(rows, key, &LibraryRow::url);
        if (row == rows.end()) {
            rows.push_back({bookmark.url, bookmark.title, 0, 0, 0, true});
            continue;
        }
        row->bookmarked = true;
        if (!bookmark.title.empty()) row->title = bookmark.title;
    }
    return rows;
}

DbResult<std::vector<LibraryRow>> library_search(ModelContainer& container, std::string_view typed) {
    const std::string normalised = library_normalize_query(typed);
    if (normalised.empty()) return std::vector<LibraryRow>{};
    auto history = library_search_history(container, normalised, kLibrarySearchHistoryLimit);
    if (!history) return std::unexpected(std::move(history.error()));
    auto bookmarks = library_search_bookmarks(container, normalised);
    if (!bookmarks) return std::unexpected(std::move(bookmarks.error()));
    return library_rows_merge(*history, *bookmarks);
}

DbStatus library_search_warm(ModelContainer& container) {
    // A first keystroke is one character; a common letter reads the window.
    auto found = library_search(container, "e");
    if (!found) return std::unexpected(std::move(found.error()));
    return {};
}

DbResult<std::vector<LibraryRow>> library_recent_rows(ModelContainer& container, std::uint64_t limit) {
    db::QuerySpec spec;
    spec.orderings.push_back({"last_visit", false});
    spec.limit = limit;
    auto history = spec_records<HistoryEntry>(container, std::move(spec));
    if (!history) return std::unexpected(std::move(history.error()));
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return std::unexpected(std::move(bookmarks.error()));
    return library_rows_merge(*history, *bookmarks);
}

DbResult<std::vector<HistoryEntry>> library_history_page(ModelContainer& container, std::string_view filter,
                                                         std::uint64_t limit) {
    const std::string folded = vuro::to_lower(vuro::trim_white_space(filter));
    std::string sql = "SELECT id FROM history";
    std::vector<SqlValue> params;
    if (!folded.empty()) {
        sql.append(" WHERE ").append(kMatchUrlOrTitle);
        params = twice(folded);
    }
    sql.append(fmt::format(" ORDER BY last_visit DESC, id DESC LIMIT {}", limit));
    return sql_records<HistoryEntry>(container, std::move(sql), std::move(params));
}

DbResult<std::vector<Bookmark>> library_bookmarks_by_position(ModelContainer& container) {
    db::QuerySpec spec;
    spec.orderings.push_back({"position", true});
    return spec_records<Bookmark>(container, std::move(spec));
}

DbResult<std::optional<HistoryEntry>> library_history_find_url(ModelContainer& container, std::string_view url) {
    db::QuerySpec spec = db::query_spec_add_filter(
        {}, db::FilterExpr{db::filter::Comparison{db::Compare::Eq, SqlValue::text(std::string(url)), "url"}});
    spec.limit = 1;
    auto found = spec_records<HistoryEntry>(container, std::move(spec));
    if (!found) return std::unexpected(std::move(found.error()));
    if (found->empty()) return std::optional<HistoryEntry>();
    return std::optional<HistoryEntry>(std::move(found->front()));
}

DbResult<std::optional<Bookmark>> library_bookmark_find_url(ModelContainer& container, std::string_view url) {
    const std::string wanted = page_key(url);
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return std::unexpected(std::move(bookmarks.error()));
    for (Bookmark& bookmark : *bookmarks) {
        if (page_key(bookmark.url) == wanted) return std::optional<Bookmark>(std::move(bookmark));
    }
    return std::optional<Bookmark>();
}

DbResult<std::uint64_t> library_record_visit(ModelContainer& container, std::string_view url,
                                             std::optional<std::string_view> title, bool typed, std::int64_t now) {
    auto found = library_history_find_url(container, url);
    if (!found) return std::unexpected(std::move(found.error()));
    std::uint64_t id = 0;
    if (!*found) {
        auto next = next_id<HistoryEntry>(container);
        if (!next) return std::unexpected(std::move(next.error()));
        id = *next;
        HistoryEntry entry{id, std::string(url), std::string(title.value_or("")), 1, typed ? 1 : 0, now, now};
        vuro::store_insert(db::persist_container_model_store<HistoryEntry>(container), "create",
                           vuro::ChangeKind::Insert, id, std::move(entry));
    } else {
        const HistoryEntry& entry = **found;
        id = entry.id;
        auto record = db::record_ref<HistoryEntry>(container, id);
        if (!record) return std::unexpected(std::move(record.error()));
        if (*record) {
            set_field(**record, "visits", &HistoryEntry::visits, entry.visits + 1);
            if (typed) set_field(**record, "typed", &HistoryEntry::typed, entry.typed + 1);
            set_field(**record, "last_visit", &HistoryEntry::last_visit, now);
            if (title && *title != entry.title) set_field(**record, "title", &HistoryEntry::title, std::string(*title));
        }
    }
    if (auto flushed = db::persist_container_flush(container); !flushed) return std::unexpected(std::move(flushed.error()));
    return id;
}

DbStatus library_update_title(ModelContainer& container, std::string_view url, std::string_view title) {
    const std::string_view trimmed = vuro::trim_white_space(title);
    if (trimmed.empty()) return {};
    auto found = library_history_find_url(container, url);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found && (*found)->title != trimmed) {
        auto record = db::record_ref<HistoryEntry>(container, (*found)->id);
        if (!record) return std::unexpected(std::move(record.error()));
        if (*record) set_field(**record, "title", &HistoryEntry::title, std::string(trimmed));
    }
    return db::persist_container_flush(container);
}

DbResult<std::uint64_t> library_add_bookmark(ModelContainer& container, std::string_view url, std::string_view title,
                                             std::int64_t added) {
    auto found = library_bookmark_find_url(container, url);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found) return (*found)->id;
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return std::unexpected(std::move(bookmarks.error()));
    auto id = next_id<Bookmark>(container);
    if (!id) return std::unexpected(std::move(id.error()));
    const std::int64_t position = bookmarks->empty() ? 0 : bookmarks->back().position + 1;
    Bookmark bookmark{*id, std::string(url), std::string(vuro::trim_white_space(title)), position, added};
    vuro::store_insert(db::persist_container_model_store<Bookmark>(container), "create", vuro::ChangeKind::Insert, *id,
                       std::move(bookmark));
    if (auto flushed = db::persist_container_flush(container); !flushed) return std::unexpected(std::move(flushed.error()));
    return *id;
}

DbStatus library_clear_bookmarks(ModelContainer& container) {
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return std::unexpected(std::move(bookmarks.error()));
    for (const Bookmark& bookmark : *bookmarks) {
        if (auto deleted = db::persist_delete<Bookmark>(container, bookmark.id); !deleted) return deleted;
    }
    return db::persist_container_flush(container);
}

DbStatus library_move_bookmark(ModelContainer& container, std::uint64_t id, std::uint64_t target) {
    auto bookmarks = library_bookmarks_by_position(container);
    if (!bookmarks) return std::unexpected(std::move(bookmarks.error()));
    auto moving = std::ranges::find(*bookmarks, id, &Bookmark::id);
    if (moving == bookmarks->end()) return {};
    Bookmark bookmark = std::move(*moving);
    bookmarks->erase(moving);
    const std::size_t index = std::min<std::size_t>(target, bookmarks->size());
    bookmarks->insert(bookmarks->begin() + static_cast<std::ptrdiff_t>(index), std::move(bookmark));
    for (std::size_t i = 0; i < bookmarks->size(); ++i) {
        const Bookmark& entry = (*bookmarks)[i];
        const auto position = static_cast<std::int64_t>(i);
        if (entry.position == position) continue;
        auto record = db::record_ref<Bookmark>(container, entry.id);
        if (!record) return std::unexpected(std::move(record.error()));
        if (*record) set_field(**record, "position", &Bookmark::position, position);
    }
    return db::persist_container_flush(container);
}

DbResult<std::uint64_t> library_history_delete_since(ModelContainer& container, std::optional<std::int64_t> cutoff) {
    db::QuerySpec spec;
    if (cutoff) {
        spec = db::query_spec_add_filter(
            {}, db::FilterExpr{db::filter::Comparison{db::Compare::Ge, SqlValue::integer(*cutoff), "last_visit"}});
    }
    auto query = db::live_query<HistoryEntry>(container, std::move(spec));
    auto ids = db::live_query_ids(container, *query);
    if (!ids) return std::unexpected(std::move(ids.error()));
    for (vuro::RecordKey id : *ids) {
        if (auto deleted = db::persist_delete<HistoryEntry>(container, id); !deleted)
            return std::unexpected(std::move(deleted.error()));
    }
    if (auto flushed = db::persist_container_flush(container); !flushed) return std::unexpected(std::move(flushed.error()));
    return ids->size();
}

DbResult<bool> library_toggle_bookmark(ModelContainer& container, std::string_view url, std::string_view title,
                                       std::int64_t now) {
    auto found = library_bookmark_find_url(container, url);
    if (!found) return std::unexpected(std::move(found.error()));
    if (!*found) {
        auto added = library_add_bookmark(container, url, title, now);
        if (!added) return std::unexpected(std::move(added.error()));
        return true;
    }
    if (auto deleted = db::persist_delete<Bookmark>(container, (*found)->id); !deleted) {
        return std::unexpected(std::move(deleted.error()));
    }
    if (auto flushed = db::persist_container_flush(container); !flushed) return std::unexpected(std::move(flushed.error()));
    return false;
}

DbStatus library_history_delete(ModelContainer& container, const std::vector<std::uint64_t>& ids) {
    for (std::uint64_t id : ids) {
        if (auto deleted = db::persist_delete<HistoryEntry>(container, id); !deleted)
            return std::unexpected(std::move(deleted.error()));
    }
    return db::persist_container_flush(container);
}

DbStatus library_bookmark_delete(ModelContainer& container, std::uint64_t id) {
    if (auto deleted = db::persist_delete<Bookmark>(container, id); !deleted)
        return std::unexpected(std::move(deleted.error()));
    return db::persist_container_flush(container);
}

std::vector<LibraryMatch> library_rows_to_matches(std::vector<LibraryRow> rows) {
    std::vector<LibraryMatch> out;
    out.reserve(rows.size());
    for (auto& row : rows) {
        out.push_back(LibraryMatch{std::move(row.url), std::move(row.title), row.last_visit, row.visits, row.typed,
                                   row.bookmarked});
    }
    return out;
}

}  // namespace pellix
