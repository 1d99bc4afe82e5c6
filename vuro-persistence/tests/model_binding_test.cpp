/*
 * Checks the path between database rows and typed records: decoding a row, caching or replacing
 * rows in a store through a type-erased binding, evicting records, and building key conditions and
 * select lists. Rows carry their values by position in the column order of the model. A batch that
 * holds one undecodable row is refused as a whole and leaves the store as it was. The last test
 * covers the small readers that pull columns, numbers and keys out of single rows.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support.hpp"
#include "vuro/model/store_mutation.hpp"
#include "vuro/persistence/file_table.hpp"
#include "vuro/persistence/row_readers.hpp"

namespace model_binding_test {
namespace {

using namespace persist_test;
using vp::DbErrorKind;
using vuro::SqlValue;
using vuro::testing::HistoryEntry;

vp::ModelBinding history_binding(const vuro::RecordStore<HistoryEntry>& store) {
    return vp::persist_model_binding<HistoryEntry>(vp::model_declaration<HistoryEntry>(), store);
}

// Values follow the column order id, url, title, visits, typed, last_visit, first_visit. The url
// is derived from the id, so id 4 gives "u4".
vp::Row history_row(std::int64_t id, std::string title) {
    std::string url = "u";
    url.append(std::to_string(id));
    return {SqlValue::integer(id), SqlValue::text(std::move(url)), SqlValue::text(std::move(title)),
            SqlValue::integer(1),  SqlValue::integer(0),           SqlValue::integer(2),
            SqlValue::integer(3)};
}

TEST(RowCodec, DecodesDefaultsAndRefusesWrongTypes) {
    vp::Row row = history_row(4, "t");
    // Null in the typed column decodes as 0, the same value that columns missing from the end of a
    // short row get.
    row[4] = SqlValue::null();
    EXPECT_EQ(vp::model_row_decode<HistoryEntry>(vp::SqlRow(row)).value(), (HistoryEntry{4, "u4", "t", 1, 0, 2, 3}));
    const vp::Row short_row = {SqlValue::integer(1), SqlValue::text("u"), SqlValue::text("t")};
    EXPECT_EQ(vp::model_row_decode<HistoryEntry>(vp::SqlRow(short_row)).value(),
              (HistoryEntry{1, "u", "t", 0, 0, 0, 0}));
    // Two columns are wrong here. Decoding goes left to right and reports the first, so the error
    // names the integer in the url and not the text in visits.
    vp::Row bad = history_row(1, "t");
    bad[1] = SqlValue::integer(3);
    bad[3] = SqlValue::text("later columns do not decide");
    EXPECT_EQ(vp::model_row_decode<HistoryEntry>(vp::SqlRow(bad)).error(),
              (vp::DbError{DbErrorKind::Decode, "expected TEXT, found Int(3)"}));
    bad = history_row(1, "t");
    // A real is refused for an integer column even when it is a whole number.
    bad[0] = SqlValue::real(1.0);
    EXPECT_EQ(vp::model_row_decode<HistoryEntry>(vp::SqlRow(bad)).error().message, "expected INTEGER, found Real(1.0)");
}

TEST(ModelBinding, CacheAndReplaceRows) {
    auto store = vuro::store_new(vuro::store_contents_new<HistoryEntry>({}));
    const vp::ModelBinding binding = history_binding(store);
    vp::Row bad = history_row(3, "c");
    // An empty blob is still a blob and does not pass for empty text.
    bad[2] = SqlValue::blob({});
    const std::vector<vp::Row> with_bad = {history_row(1, "a"), history_row(2, "b"), bad};
    EXPECT_EQ(binding.cache_rows(with_bad).error().message, "expected TEXT, found Blob([])");
    // The bad row comes last, after two that decode, so a count of 0 shows that rows are not
    // stored one by one as they are read.
    EXPECT_EQ(binding.count(), 0u);

    const std::vector<vp::Row> good = {history_row(1, "a"), history_row(2, "b")};
    EXPECT_EQ(binding.cache_rows(good).value(), (std::vector<vuro::RecordKey>{1, 2}));
    EXPECT_EQ(binding.row_of(2), std::optional<vp::Row>(history_row(2, "b")));
    // The result tells whether the store changed. The same two rows again change nothing.
    EXPECT_FALSE(binding.replace_from_rows(good).value());
    // Rows absent from the new set are dropped, so record 1 goes while record 2 takes its new
    // title.
    EXPECT_TRUE(binding.replace_from_rows(std::vector<vp::Row>{history_row(2, "B")}).value());
    EXPECT_EQ(binding.all_keys(), std::vector<vuro::RecordKey>{2});
    // Replacing with no rows clears the store, which counts as a change once. The second call
    // finds it already empty.
    EXPECT_TRUE(binding.replace_from_rows({}).value());
    EXPECT_FALSE(binding.replace_from_rows({}).value());
}

TEST(ModelBinding, NegativeIdsAreRefusedNotTurnedIntoKeys) {
    // -1 would name the whole store, -2 a key that points at nothing.
    for (const std::int64_t id : {std::int64_t{-1}, std::int64_t{-2}, std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE(id);
        auto store = vuro::store_new(vuro::store_contents_new<HistoryEntry>({}));
        const vp::ModelBinding binding = history_binding(store);
        // The valid row stands first, so the final count of 0 also proves that it was not kept on
        // its own.
        const std::vector<vp::Row> rows = {history_row(1, "a"), history_row(id, "b")};
        const auto decoded = vp::model_row_decode<HistoryEntry>(vp::SqlRow(rows[1]));
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error(), (vp::DbError{DbErrorKind::Decode, "negative id: Int(" + std::to_string(id) + ")"}));
        EXPECT_EQ(binding.cache_rows(rows).error().kind, DbErrorKind::Decode);
        EXPECT_EQ(binding.replace_from_rows(rows).error().kind, DbErrorKind::Decode);
        EXPECT_EQ(binding.count(), 0u);
    }
}

TEST(ModelBinding, EvictKeepsRecordsThatAreShownOrPinned) {
    auto store = vuro::store_new(vuro::store_contents_new<HistoryEntry>({}));
    const vp::ModelBinding binding = history_binding(store);
    ASSERT_TRUE(binding.cache_rows(
        std::vector<vp::Row>{history_row(1, "a"), history_row(2, "b"), history_row(3, "c"), history_row(4, "d")}));
    // Record 1 is held by a slot in use and record 2 by a pin. Either one is enough to keep a
    // record from eviction, and each must be released by its matching call.
    const vuro::RecordSlot shown = vuro::store_record_signal_slot({store.store_slot, 1});
    vuro::store_slot_use_begin(shown);
    vuro::store_pin_record({store.store_slot, 2});
    EXPECT_EQ(binding.evict(std::vector<vuro::RecordKey>{1, 2, 3, 4}, 1), 1u);  // at most one: the first unheld
    EXPECT_EQ(binding.all_keys(), (std::vector<vuro::RecordKey>{1, 2, 4}));
    // The limit of 10 leaves plenty of room, but records 1 and 2 are still held, so just record 4
    // goes.
    EXPECT_EQ(binding.evict(std::vector<vuro::RecordKey>{1, 2, 4}, 10), 1u);
    EXPECT_EQ(binding.all_keys(), (std::vector<vuro::RecordKey>{1, 2}));
    vuro::store_slot_use_end(shown);
    vuro::store_unpin_record({store.store_slot, 2});
    // Eviction considers only the keys it is given, so an empty list removes nothing although both
    // records are now free.
    EXPECT_EQ(binding.evict({}, 10), 0u);
    EXPECT_EQ(binding.evict(std::vector<vuro::RecordKey>{1, 2}, 10), 2u);
}

TEST(ModelBinding, KeyConditionsAndSelectList) {
    auto store = vuro::store_new(vuro::store_contents_new<HistoryEntry>({}));
    vp::ModelBinding binding = history_binding(store);
    const vuro::RecordKey one[] = {7};
    const auto in_list = vp::key_in_list_condition(binding, one);
    EXPECT_EQ(in_list.text, "\"id\" IN (?)");
    EXPECT_EQ(in_list.params, std::vector<SqlValue>{SqlValue::integer(7)});
    const vuro::RecordKey two[] = {7, 8};
    // For this binding the general predicate takes the IN form, with one placeholder for each key.
    EXPECT_EQ(vp::persist_key_predicate(binding, two).text, "\"id\" IN (?, ?)");
    // The OR form repeats the comparison per key and keeps the parameters in key order.
    const auto either = vp::key_or_condition(binding, two);
    EXPECT_EQ(either.text, "(\"id\" = ?) OR (\"id\" = ?)");
    EXPECT_EQ(either.params, (std::vector<SqlValue>{SqlValue::integer(7), SqlValue::integer(8)}));
    EXPECT_EQ(vp::persist_select_list(binding),
              "\"id\", \"url\", \"title\", \"visits\", \"typed\", \"last_visit\", \"first_visit\"");
    // Index 2 is the title. NULL takes its place in the list instead of the column being left out,
    // so later columns keep their positions for decoding.
    binding.keep_on_null[2] = true;
    EXPECT_TRUE(vp::persist_select_list(binding).starts_with("\"id\", \"url\", NULL, \"visits\""));
}

TEST(RowReaders, ReadWhatTheyExpectAndLeaveTheRest) {
    std::vector<vp::FileColumn> columns;
    // The two bytes \xC3\xA9 encode a non-ASCII letter. Upper-casing the declared type changes
    // ASCII letters and must pass these bytes through untouched.
    const vp::Row info = {SqlValue::integer(0), SqlValue::text("a"), SqlValue::text("integer\xC3\xA9x"),
                          SqlValue::integer(1), SqlValue::null(),    SqlValue::integer(0)};
    vp::table_info_reader(vp::SqlRow(info), columns);
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].declared_type, "INTEGER\xC3\xA9X");
    EXPECT_TRUE(columns[0].not_null);
    // The value at index 3 names the referring column. No column is called "nope", so the reader
    // changes nothing.
    const vp::Row foreign = {SqlValue::integer(0),     SqlValue::integer(0), SqlValue::text("p"),
                             SqlValue::text("nope"),   SqlValue::text("id"), SqlValue::null(),
                             SqlValue::text("cascade")};
    vp::foreign_key_list_reader(vp::SqlRow(foreign), columns);
    EXPECT_FALSE(columns[0].foreign_key);
    vp::Row matching = foreign;
    // Now the name matches column "a", which receives the target table, the target column and the
    // delete action in upper case.
    matching[3] = SqlValue::text("a");
    vp::foreign_key_list_reader(vp::SqlRow(matching), columns);
    EXPECT_EQ(columns[0].foreign_key, (vp::FileForeignKey{"p", "id", "CASCADE"}));

    std::optional<std::int64_t> integer;
    // Text is not parsed as a number, so "5" leaves the optional empty.
    vp::optional_integer(vp::SqlRow(vp::Row{SqlValue::text("5")}), integer);
    EXPECT_FALSE(integer);
    std::int32_t low = 9;
    // 2^32 + 1 does not fit in 32 bits. The low half is kept, which gives 1.
    vp::integer_or_zero(vp::SqlRow(vp::Row{SqlValue::integer((std::int64_t{1} << 32) + 1)}), low);
    EXPECT_EQ(low, 1);
    // A value of the wrong type writes 0 over the earlier 1 instead of leaving it.
    vp::integer_or_zero(vp::SqlRow(vp::Row{SqlValue::text("1")}), low);
    EXPECT_EQ(low, 0);
    std::optional<double> real = 1.0;
    // An integer is widened to a real, while the text that follows clears the value read before
    // it.
    vp::optional_real(vp::SqlRow(vp::Row{SqlValue::integer(2)}), real);
    EXPECT_EQ(real, 2.0);
    vp::optional_real(vp::SqlRow(vp::Row{SqlValue::text("2")}), real);
    EXPECT_FALSE(real);
    std::vector<vuro::RecordKey> keys;
    // Negative and null values are skipped without an error, so just key 3 is collected.
    for (const SqlValue& v : {SqlValue::integer(3), SqlValue::integer(-3), SqlValue::null()}) {
        vp::collect_keys(vp::SqlRow(vp::Row{v}), keys);
    }
    EXPECT_EQ(keys, std::vector<vuro::RecordKey>{3});
}

}  // namespace
}  // namespace model_binding_test
