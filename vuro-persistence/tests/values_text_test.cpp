/*
 * Pins the exact text and the conversion rules of the helpers that the persistence code builds on.
 * Errors and SQL values are rendered for messages, record keys are converted to SQL values and
 * back, and identifiers, literals and column definitions are turned into SQL. The tests call these
 * functions directly and need no database. Most expected strings are compared in full, so a change
 * of wording or spacing fails here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vuro/persistence/db_error.hpp"
#include "vuro/persistence/model_declaration.hpp"
#include "vuro/persistence/sql_text.hpp"
#include "vuro/persistence/sql_values.hpp"

namespace values_text_test {
namespace {

namespace vp = vuro::persist;
using vp::DbErrorKind;
using vuro::SqlValue;

TEST(DbError, DisplayAndDebugForms) {
    const vp::DbError error{DbErrorKind::CommittedRefreshFailed, "x"};
    EXPECT_EQ(error.display(), "CommittedRefreshFailed: x");
    // The separator stays even when the message is empty.
    EXPECT_EQ((vp::DbError{DbErrorKind::Deny, ""}).display(), "Deny: ");
    // The debug form escapes quotes and newlines, which keeps an error on one line.
    EXPECT_EQ((vp::DbError{DbErrorKind::Driver, "say \"hi\"\n"}).debug(),
              "DbError { kind: Driver, message: \"say \\\"hi\\\"\\n\" }");
    const char* names[] = {"Closed", "Busy",   "Cancelled",   "Panicked", "CommittedRefreshFailed", "Driver", "Schema",
                           "BadKey", "Decode", "Unsupported", "Deny"};
    // Casting 0 to 10 ties each name to its enumerator's number, so reordering the enum or
    // inserting into it breaks this check.
    for (int i = 0; i < 11; ++i) EXPECT_EQ(vp::db_error_kind_name(static_cast<DbErrorKind>(i)), names[i]);
}

TEST(DbError, ValueIntegerAndViolationDisplay) {
    EXPECT_EQ(vp::persist_value_integer(SqlValue::integer(-3)).value(), -3);
    // A real is refused even when it holds a whole number; nothing is converted silently.
    EXPECT_EQ(vp::persist_value_integer(SqlValue::real(2.0)).error(),
              (vp::DbError{DbErrorKind::Decode, "expected INTEGER, found Real(2.0)"}));
    EXPECT_EQ(vp::persist_value_integer(SqlValue::text("a")).error().message, "expected INTEGER, found Text(\"a\")");
    EXPECT_EQ(vp::persist_fk_violation_display({"child", 4, "parent", 0}),
              "foreign key: child row 4 references missing parent");
    // The row number is optional because SQLite's foreign key check reports NULL for tables
    // without a rowid.
    EXPECT_EQ(vp::persist_fk_violation_display({"child", std::nullopt, "parent", 0}),
              "foreign key: child row references missing parent");
}

TEST(SqlValues, DebugFormsAndEquality) {
    EXPECT_EQ(vp::sql_value_debug(SqlValue::null()), "Null");
    EXPECT_EQ(vp::sql_value_debug(SqlValue::integer(5)), "Int(5)");
    EXPECT_EQ(vp::sql_value_debug(SqlValue::real(1.5)), "Real(1.5)");
    EXPECT_EQ(vp::sql_value_debug(SqlValue::text("a\"b")), "Text(\"a\\\"b\")");
    EXPECT_EQ(vp::sql_value_debug(SqlValue::blob({1, 2, 3})), "Blob([1, 2, 3])");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<SqlValue> a = {SqlValue::real(0.0), SqlValue::text("x")};
    // Reals compare by numeric value, so 0.0 equals -0.0 and NaN differs from itself. The kinds
    // must match too: text and a blob with the same bytes are different, as are lists of different
    // lengths.
    EXPECT_TRUE(vp::persist_sql_values_equal(a, std::vector<SqlValue>{SqlValue::real(-0.0), SqlValue::text("x")}));
    EXPECT_FALSE(vp::persist_sql_values_equal(std::vector<SqlValue>{SqlValue::real(nan)},
                                              std::vector<SqlValue>{SqlValue::real(nan)}));
    EXPECT_FALSE(vp::persist_sql_values_equal(std::vector<SqlValue>{SqlValue::text("ab")},
                                              std::vector<SqlValue>{SqlValue::blob({'a', 'b'})}));
    EXPECT_FALSE(vp::persist_sql_values_equal(a, std::vector<SqlValue>{SqlValue::real(0.0)}));
}

TEST(SqlValues, KeysRoundTrip) {
    EXPECT_EQ(vp::persist_key_to_sql_value(42), SqlValue::integer(42));
    std::vector<std::uint8_t> bytes(16);
    for (std::uint8_t i = 0; i < 16; ++i) bytes[i] = i;
    const auto id_key = vp::persist_sql_value_to_key(SqlValue::blob(bytes));
    ASSERT_TRUE(id_key);
    // A 16-byte blob becomes an interned key, marked by this bit. Converting the key back must
    // return the original bytes.
    EXPECT_NE(*id_key & vuro::kRecordKeyInternedBit, 0u);
    EXPECT_EQ(vp::persist_key_to_sql_value(*id_key), SqlValue::blob(bytes));
    const auto text_key = vp::persist_sql_value_to_key(SqlValue::text("a"));
    ASSERT_TRUE(text_key);
    EXPECT_EQ(vp::persist_key_to_sql_value(*text_key), SqlValue::text("a"));
    EXPECT_EQ(vp::persist_sql_value_to_key(SqlValue::integer(7)), std::optional<vuro::RecordKey>(7));
    // Values that cannot be a key give an empty result rather than an error: a negative integer, a
    // real, NULL, and a blob one byte short of the 16 accepted above.
    for (const SqlValue& none : {SqlValue::integer(-1), SqlValue::real(1.0), SqlValue::null(),
                                 SqlValue::blob(std::vector<std::uint8_t>(15))}) {
        EXPECT_FALSE(vp::persist_sql_value_to_key(none)) << vp::sql_value_debug(none);
    }
}

TEST(SqlText, QuotingRoundTrips) {
    // A quote inside a name is doubled, and unquoting reverses that.
    EXPECT_EQ(vp::persist_quote_identifier("a\"b"), "\"a\"\"b\"");
    EXPECT_EQ(vp::persist_quote_identifier(""), "\"\"");
    EXPECT_EQ(vp::persist_unquote_identifier("\"a\"\"b\""), std::optional<std::string>("a\"b"));
    // Reading stops at the closing quote, so whatever follows is ignored. Without an opening or a
    // closing quote there is no result; a lone quote opens a name but never closes it.
    EXPECT_EQ(vp::persist_unquote_identifier("\"ab\" trailing"), std::optional<std::string>("ab"));
    EXPECT_FALSE(vp::persist_unquote_identifier("\"never closed"));
    EXPECT_FALSE(vp::persist_unquote_identifier("plain"));
    EXPECT_FALSE(vp::persist_unquote_identifier("\""));
    // The suffix joins the table name inside the quotes, and the schema, given second, is written
    // first.
    EXPECT_EQ(vp::persist_quote_suffixed({"history", "aux"}, "_fts"), "\"aux\".\"history_fts\"");
    EXPECT_EQ(vp::persist_pragma_text(std::nullopt, "table_info", "history"), "PRAGMA table_info(\"history\")");
    EXPECT_EQ(vp::persist_pragma_text("aux", "index_list", "h"), "PRAGMA \"aux\".index_list(\"h\")");
}

TEST(SqlText, LiteralsForDefaults) {
    // Reals keep a decimal point or an exponent, so SQLite reads them back as REAL: 100.0 must not
    // shrink to 100. A quote in text is doubled, and each blob byte takes two hex digits, so 0x0f
    // becomes 0f.
    const std::pair<SqlValue, std::string> cases[] = {
        {SqlValue::null(), "NULL"},
        {SqlValue::integer(-12), "-12"},
        {SqlValue::real(0.0), "0.0"},
        {SqlValue::real(-2.25), "-2.25"},
        {SqlValue::real(1e16), "1e16"},
        {SqlValue::real(1e-5), "1e-5"},
        {SqlValue::real(100.0), "100.0"},
        {SqlValue::text(""), "''"},
        {SqlValue::text("O'Brien"), "'O''Brien'"},
        {SqlValue::blob({0x0f, 0xa0}), "X'0fa0'"},
        {SqlValue::blob({}), "X''"},
    };
    for (const auto& [value, literal] : cases) EXPECT_EQ(vp::persist_sql_literal(value).value(), literal);
    // NaN and the infinities have no literal form, so they fail as schema errors instead of
    // producing SQL that cannot be parsed.
    EXPECT_EQ(vp::persist_sql_literal(SqlValue::real(std::nan(""))).error(),
              (vp::DbError{DbErrorKind::Schema, "NaN has no SQL literal to use as a column default"}));
    EXPECT_EQ(vp::persist_sql_literal(SqlValue::real(-INFINITY)).error().message,
              "-inf has no SQL literal to use as a column default");
    EXPECT_EQ(vp::persist_value_text(SqlValue::integer(1)).error().message, "expected TEXT, found Int(1)");
}

TEST(SqlText, ColumnDefinitions) {
    vp::DeclaredColumn key{{"id", "id", vp::ColumnType::Integer, 1, 1, 0}, 0, true, std::nullopt};
    // SQLite treats a column declared exactly INTEGER PRIMARY KEY as an alias for the rowid, so
    // the type and wording matter here.
    EXPECT_EQ(vp::persist_column_definition(key), "\"id\" INTEGER PRIMARY KEY");
    vp::DeclaredColumn url{{"url", "url", vp::ColumnType::Text, 1, 1, 1}, 1, false, std::nullopt};
    EXPECT_EQ(vp::persist_column_definition(url), "\"url\" TEXT NOT NULL UNIQUE");
    vp::DeclaredColumn parent{{"folder", "folder", vp::ColumnType::Integer, 0, 0, 0},
                              2,
                              false,
                              vp::ForeignKey{"\"folders\"", "folders", "id", vp::OnDelete::Cascade}};
    // A deferred constraint is checked at COMMIT, which lets a child row be written before its
    // parent within the same transaction.
    EXPECT_EQ(vp::persist_column_definition(parent),
              "\"folder\" INTEGER REFERENCES \"folders\"(\"id\") ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED");
}

}  // namespace
}  // namespace values_text_test
