// What query generation may ask about a container, copied from it when a query
// is built: one entry per model table and the paths of its relations. A query
// build never sees the container itself, so a lookup answers the container as
// it was when the build started. Names without an entry answer none or a fixed
// fallback; nothing here fails. Also here: the named row the in-memory filter
// reads a fetched row through.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/persistence/model_binding.hpp"
#include "vuro/persistence/model_container.hpp"
#include "vuro/persistence/query_sql.hpp"

namespace vuro::persist {

struct GeoNames {
    std::string latitude_column;
    std::string longitude_column;
    std::string side_table;  // quoted, qualified
};

// One model table as the query builder reads it.
struct QueryTableEntry {
    std::string model;
    std::string table;       // quoted, qualified by its schema when it has one
    std::string key_column;  // unquoted
    std::optional<FullTextNames> text_search;
    std::optional<GeoNames> geo;
    std::optional<std::string> text_search_key_column;
    std::string row_identity_column = "rowid";
};

// A reference relation, followed from the parent to its children by
// (parent model, name) and from a child to its parent by (child model, reference field).
struct ReferencePath {
    std::string parent_model;
    std::string name;
    std::string parent_key_column;
    std::string child_model;
    std::string child_key_column;
    std::string reference_field;
    std::string reference_column;
};

// A membership relation through its link table, followed from side 0 by
// (side-0 model, name) and, when there is an inverse, from side 1 by (side-1 model, inverse).
struct MembershipPath {
    std::string link_model;
    std::string side0_model;
    std::string name;
    std::string side0_key_column;
    std::string side1_model;
    std::string side1_key_column;
    std::string side0_link_column;
    std::string side1_link_column;
    std::optional<std::string> inverse_name;
};

// Stops the program for a binding without a key column: every table has one.
std::vector<QueryTableEntry> query_resolver_table_entries(const ModelBindings& bindings);
std::vector<ReferencePath> query_resolver_reference_paths(std::span<const Rc<ReferenceRelation>> relations);
std::vector<MembershipPath> query_resolver_membership_paths(std::span<const Rc<MembershipRelation>> relations);

class QueryContext final : public QueryResolver {
public:
    QueryContext(std::vector<QueryTableEntry> models, std::vector<ReferencePath> patterns,
                 std::vector<MembershipPath> links, std::vector<ColumnRelation> column_relations, bool flag);

    // Reference paths first, then membership paths, then column relations; the first match answers.
    std::optional<RelationPath> resolve_relation(std::string_view model, std::string_view field) const;
    std::optional<std::string> key_column_of(std::string_view model) const;
    // An unknown model answers its own name quoted.
    std::string quoted_table_of(std::string_view model) const;
    std::optional<FullTextNames> text_search_of(std::string_view model) const;
    std::string row_identity_column_of(std::string_view model) const;
    // Only when the model's geometry columns are exactly these, in this order.
    std::optional<std::string> geo_table_of(std::string_view model, std::string_view latitude,
                                            std::string_view longitude) const;
    bool context_flag() const { return flag_; }

    std::string table_identifier(std::string_view model) const override { return quoted_table_of(model); }
    std::optional<std::string> id_column(std::string_view model) const override { return key_column_of(model); }
    std::optional<FullTextNames> full_text_names(std::string_view model) const override {
        return text_search_of(model);
    }
    std::string full_text_key_column(std::string_view model) const override;
    std::optional<std::string> geo_table(std::string_view model, std::string_view latitude,
                                         std::string_view longitude) const override {
        return geo_table_of(model, latitude, longitude);
    }
    std::optional<RelationPath> relation_path(std::string_view model, std::string_view field) const override {
        return resolve_relation(model, field);
    }
    bool has_fold() const override { return flag_; }

private:
    const QueryTableEntry* find(std::string_view model) const;

    std::vector<QueryTableEntry> models_;
    std::vector<ReferencePath> patterns_;
    std::vector<MembershipPath> links_;
    std::vector<ColumnRelation> column_relations_;
    bool flag_;
};

QueryContext persist_query_context(const ModelContainer& container);

// One fetched row: values[0] is the record key, values[i + 1] belongs to columns[i].
struct NamedRow {
    std::span<const std::string> columns;
    std::span<const SqlValue> values;
};

// The value of the first column of that name; none when the row has no value for it.
std::optional<SqlValue> persist_row_value_by_name(const NamedRow& row, std::string_view column);

}  // namespace vuro::persist
