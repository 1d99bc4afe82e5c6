/*
 * Copies a container's bindings and relations into a QueryContext, which answers the name lookups
 * needed to generate SQL. persist_query_context reads the borrowed cells and passes the resulting
 * lists by value, so the context does not follow later changes to the container's lists. Lookups
 * go by model name through find, and resolve_relation turns a model and field into the columns to
 * compare. For an unknown model each lookup gives either an empty result or a fallback name.
 */
#include "vuro/persistence/query_context.hpp"

#include <algorithm>

#include "vuro/base/panic.hpp"
#include "vuro/persistence/relations.hpp"
#include "vuro/persistence/sql_text.hpp"

namespace vuro::persist {

std::vector<QueryTableEntry> query_resolver_table_entries(const ModelBindings& bindings) {
    std::vector<QueryTableEntry> entries;
    entries.reserve(bindings.size());
    for (const auto& [store_id, binding] : bindings) {
        // The check has to come before front(), which is undefined on an empty list. One binding
        // without a key column stops the whole build.
        if (binding.key_columns.empty())
            panic(fmt::format("vuro-persistence: model {} has no key column", binding.model_name));
        // Only the first key column is carried over, even when the binding has several. The three
        // empty values are the search names, the search key column and the geo names, filled in
        // below when the binding declares them.
        QueryTableEntry entry{std::string(binding.model_name),
                              persist_binding_table(binding),
                              binding.key_columns.front(),
                              {},
                              {},
                              {},
                              std::string(binding.row_identity_column)};
        const std::string table(binding.table_name);
        if (binding.text_search) {
            // For table task the side table is task_fts. It is schema-qualified for use in FROM,
            // while the second name stays bare because MATCH takes the table's own name as a
            // column.
            entry.text_search = FullTextNames{persist_quote_qualified(binding.schema_name, table + "_fts"),
                                              persist_quote_identifier(table + "_fts")};
            entry.text_search_key_column = binding.text_search->key_column;
        }
        if (binding.geo_index) {
            // The two column names are kept with the side table so that geo_table_of can check
            // that a filter asks about the same pair.
            entry.geo = GeoNames{binding.geo_index->latitude_column, binding.geo_index->longitude_column,
                                 persist_quote_qualified(binding.schema_name, table + "_geo")};
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<ReferencePath> query_resolver_reference_paths(std::span<const Rc<ReferenceRelation>> relations) {
    std::vector<ReferencePath> paths;
    for (const Rc<ReferenceRelation>& r : relations) {
        paths.push_back({std::string(r->parent_model), std::string(r->name), std::string(r->parent_key_column),
                         std::string(r->child_model), std::string(r->key_column), std::string(r->reference_field),
                         std::string(r->reference_column)});
    }
    return paths;
}

std::vector<MembershipPath> query_resolver_membership_paths(std::span<const Rc<MembershipRelation>> relations) {
    std::vector<MembershipPath> paths;
    for (const Rc<MembershipRelation>& r : relations) {
        paths.push_back({std::string(r->link_model), std::string(r->side0_model), std::string(r->name),
                         std::string(r->side0_key_column), std::string(r->side1_model),
                         std::string(r->side1_key_column), std::string(r->side0_column), std::string(r->side1_column),
                         r->inverse_name ? std::optional<std::string>(*r->inverse_name) : std::nullopt});
    }
    return paths;
}

QueryContext::QueryContext(std::vector<QueryTableEntry> models, std::vector<ReferencePath> patterns,
                           std::vector<MembershipPath> links, std::vector<ColumnRelation> column_relations, bool flag)
    : models_(std::move(models)),
      patterns_(std::move(patterns)),
      links_(std::move(links)),
      column_relations_(std::move(column_relations)),
      flag_(flag) {}

// The pointer refers into models_ and lives no longer than the context. If two entries share a
// name, the first is returned.
const QueryTableEntry* QueryContext::find(std::string_view model) const {
    auto found = std::ranges::find(models_, model, &QueryTableEntry::model);
    return found == models_.end() ? nullptr : &*found;
}

// Searches reference relations first, then membership links, then column relations, and returns
// the first match. A path names the related model's key, the related column to match and the near
// column it must equal; a membership path leaves the related column empty and names the link model
// with its near and far columns instead.
std::optional<RelationPath> QueryContext::resolve_relation(std::string_view model, std::string_view field) const {
    using Form = RelationPath::Form;
    for (const ReferencePath& r : patterns_) {
        // Seen from the parent: for a project whose tasks hold project_id, the path compares the
        // task's project_id with the project's key.
        if (r.parent_model == model && r.name == field) {
            return RelationPath{
                Form::Referrers, r.child_key_column, r.reference_column, r.parent_key_column, {}, {}, {}};
        }
        // The same relation seen from the child: the parent's key is both the related key and the
        // matched column, compared with the child's reference column.
        if (r.child_model == model && r.reference_field == field) {
            return RelationPath{Form::Parent, r.parent_key_column, r.parent_key_column, r.reference_column, {}, {}, {}};
        }
    }
    for (const MembershipPath& r : links_) {
        if (r.side0_model == model && r.name == field) {
            return RelationPath{Form::Members,       r.side1_key_column, {}, r.side0_key_column, r.link_model,
                                r.side0_link_column, r.side1_link_column};
        }
        // The link walked from the other side, so the keys and the link columns swap places. An
        // absent inverse name equals no field, which makes such a link reachable from side 0 only.
        if (r.side1_model == model && r.inverse_name == field) {
            return RelationPath{Form::Members,       r.side0_key_column, {}, r.side1_key_column, r.link_model,
                                r.side1_link_column, r.side0_link_column};
        }
    }
    for (const ColumnRelation& r : column_relations_) {
        if (r.model != model || r.field != field) continue;
        // The path needs the target's key column, so a target model missing from the context ends
        // the search with no path.
        const QueryTableEntry* target = find(r.target_model);
        if (!target) return std::nullopt;
        return RelationPath{Form::ColumnPair, target->key_column, r.target_column, r.column, {}, {}, {}};
    }
    return std::nullopt;
}

std::optional<std::string> QueryContext::key_column_of(std::string_view model) const {
    const QueryTableEntry* entry = find(model);
    return entry ? std::optional<std::string>(entry->key_column) : std::nullopt;
}

std::string QueryContext::quoted_table_of(std::string_view model) const {
    const QueryTableEntry* entry = find(model);
    // An unknown model falls back to its own quoted name as the table, without a schema.
    return entry ? entry->table : persist_quote_identifier(model);
}

std::optional<FullTextNames> QueryContext::text_search_of(std::string_view model) const {
    const QueryTableEntry* entry = find(model);
    return entry ? entry->text_search : std::nullopt;
}

std::string QueryContext::row_identity_column_of(std::string_view model) const {
    const QueryTableEntry* entry = find(model);
    return entry ? entry->row_identity_column : std::string("rowid");
}

std::optional<std::string> QueryContext::geo_table_of(std::string_view model, std::string_view latitude,
                                                      std::string_view longitude) const {
    const QueryTableEntry* entry = find(model);
    // Both columns must match in their own roles. Any other pair gets no side table, and the query
    // then tests the plain columns alone.
    if (!entry || !entry->geo || entry->geo->latitude_column != latitude || entry->geo->longitude_column != longitude) {
        return std::nullopt;
    }
    return entry->geo->side_table;
}

std::string QueryContext::full_text_key_column(std::string_view model) const {
    const QueryTableEntry* entry = find(model);
    // A model that has text search but names no key column for it also falls back to rowid.
    if (!entry || !entry->text_search || !entry->text_search_key_column) return "rowid";
    return *entry->text_search_key_column;
}

QueryContext persist_query_context(const ModelContainer& container) {
    // Each borrow lasts until the whole return expression is done, long enough for the lists to be
    // copied.
    return QueryContext(query_resolver_table_entries(*container.bindings.borrow()),
                        query_resolver_reference_paths(*container.relation_patterns.borrow()),
                        query_resolver_membership_paths(*container.relation_links.borrow()),
                        *container.column_relations.borrow(), container.query_context_flag);
}

std::optional<SqlValue> persist_row_value_by_name(const NamedRow& row, std::string_view column) {
    auto at = std::ranges::find(row.columns, column);
    // The values hold one leading entry that has no column name, so every name sits one place
    // further on. With columns title and due, due is at position 1 and its value is values[2].
    const auto index = static_cast<std::size_t>(at - row.columns.begin()) + 1;
    // A missing column or a row with too few values gives an empty result, which differs from a
    // column that holds SQL NULL.
    if (at == row.columns.end() || index >= row.values.size()) return std::nullopt;
    return row.values[index];
}

}  // namespace vuro::persist
