/*
 * Keeps lists of library rows in signals and reads them again as the library changes. A loader
 * effect reads a key made of signal values; when the key differs from the last one it builds a
 * query, and the load submits that query to the library store. A local task awaits the reply and
 * writes the list, then the state and the answered flag. The effect and its tasks share one
 * LoaderState, whose generation number tells a task whether a later load has begun. The resources
 * differ in their key and query, and the history index can also be patched from the one already
 * held.
 */
#include "library/library_loaders.hpp"

#include <limits>
#include <tuple>
#include <utility>

#include "library/library_store.hpp"
#include "library/library_tasks.hpp"
#include "vuro/base/expected.hpp"
#include "vuro/base/log.hpp"
#include "vuro/core/main_tasks.hpp"
#include "vuro/reactive/batch.hpp"
#include "vuro/reactive/effect.hpp"
#include "vuro/reactive/scope.hpp"
#include "vuro/reactive/watch.hpp"

namespace pellix {
namespace {

template <class Row>
using Rows = std::shared_ptr<std::vector<Row>>;

template <class Row>
using Query = vuro::SharedFn<DbResult<Rows<Row>>(ModelContainer&)>;

// The parameters are taken by value so that they live in the coroutine frame while it waits for
// the reply.
template <class Row>
vuro::Task<void> load_task(vuro::persist::JobHandle<Rows<Row>> reply, std::uint64_t generation,
                           LibraryResource<Row> resource) {
    auto answer = co_await reply;
    // Read after the wait, since a later load may have raised the generation meanwhile. If this
    // task carries 1 and the loader now stands at 2, its rows are dropped, though a failure is
    // still logged.
    const bool current = resource.loader->borrow()->generation == generation;
    if (!answer) {
        vuro::log_warn(kLibraryTasksLogTarget, "library read failed: {}", answer.error().display());
    } else if (current) {
        // The rows are set before the state, so whoever sees Ready finds them in place.
        resource.list.set(std::move(**answer));
    }
    if (!current) co_return;
    // A failed read of the newest load gets here too: the list keeps its earlier rows, and the
    // state still leaves Loading.
    resource.loader->borrow_mut()->task = 0;
    resource.state.set(LoadState::Ready);
    resource.answered.set_if_changed(true);
}

template <class Row>
void start_load(const LibraryResource<Row>& resource, Query<Row> query) {
    std::uint64_t generation = 0;
    std::uint64_t previous = 0;
    {
        // The borrow has to end with this block, because load_task borrows the same cell and may
        // run as soon as it is spawned below.
        auto loader = resource.loader->borrow_mut();
        loader->generation += 1;
        generation = loader->generation;
        previous = std::exchange(loader->task, 0);
    }
    if (previous != 0) vuro::app_task_cancel(previous);
    // Comes before the spawn: a task that finishes at once sets Ready, and setting Loading after
    // it would leave the resource loading for good.
    resource.state.set(LoadState::Loading);
    auto reply = library_store().submit_read<Rows<Row>>(true, [query](ModelContainer& c) { return query(c); });
    const std::uint64_t task = vuro::app_spawn_local(load_task<Row>(std::move(reply), generation, resource));
    // A load that answered at once has finished already.
    if (!vuro::app_task_is_finished(task)) resource.loader->borrow_mut()->task = task;
}

template <class Row>
LibraryResource<Row> resource_new(vuro::Signal<std::vector<Row>> list) {
    return LibraryResource<Row>{list, vuro::signal_new(std::uint64_t{0}), vuro::signal_new(LoadState::Loading),
                                vuro::signal_new(false), std::make_shared<vuro::RefCell<LoaderState>>()};
}

// A loader effect: loads at once, then again whenever `key` reads differently.
template <class Row, class Key, class MakeQuery>
void loader_effect(LibraryResource<Row> resource, Key key, MakeQuery make_query) {
    using KeyValue = std::invoke_result_t<const Key&>;
    auto last = std::make_shared<std::optional<KeyValue>>();
    vuro::reactive_effect_new(
        [resource, key, make_query, last] {
            // The key is read outside untrack, so the signals it reads are what runs this effect
            // again. An empty `last` equals no value, so the first run goes on to load.
            KeyValue now = key();
            if (*last == now) return;
            *last = now;
            // Untracked, so that signals touched while building the query or starting the load do
            // not become triggers of the effect. make_query runs once for each changed key, which
            // the history index relies on to follow its version.
            vuro::untrack([&] { start_load<Row>(resource, make_query(now)); });
        },
        1);
}

// Wraps a fetch that returns plain rows into the shared form a Query returns, from which load_task
// moves the rows out.
template <class Row, class Fetch>
Query<Row> query_of(Fetch fetch) {
    return Query<Row>([fetch](ModelContainer& c) -> DbResult<Rows<Row>> {
        auto rows = fetch(c);
        if (!rows) return vuro::propagate_error(rows);
        return std::make_shared<std::vector<Row>>(std::move(*rows));
    });
}

}  // namespace

LibraryResource<HistoryEntry> library_history_resource(vuro::Signal<std::vector<HistoryEntry>> list,
                                                       vuro::Signal<std::string> search) {
    auto resource = resource_new(list);
    loader_effect(
        resource,
        [version = resource.version, search] {
            // The revision and version only make the key differ; the query below uses nothing but
            // the search text.
            return std::tuple(library_revision().get(), version.get(), search.get());
        },
        [](const std::tuple<std::uint64_t, std::uint64_t, std::string>& key) {
            return query_of<HistoryEntry>([filter = std::get<2>(key)](ModelContainer& c) {
                return library_history_page(c, filter, kLibraryHistoryPageLimit);
            });
        });
    return resource;
}

LibraryResource<HistoryIndex> library_history_index_resource(vuro::Signal<std::vector<HistoryIndex>> holder) {
    auto resource = resource_new(holder);
    loader_effect(
        resource, [version = resource.version] { return std::pair(library_revision().get(), version.get()); },
        [holder, version = std::make_shared<std::optional<std::uint64_t>>()](
            const std::pair<std::uint64_t, std::uint64_t>& key) {
            // Only visits since the index held was read: re-read their rows alone.
            const bool same_version = std::exchange(*version, key.second) == key.second;
            // Untracked because this load writes the same signal in the end.
            const std::vector<HistoryIndex> held = holder.get_untracked();
            if (same_version && !held.empty() && held.front()) {
                // Without an answer here, the changes since the held revision are not a plain list
                // of visits, and the full read follows.
                if (auto touched = library_visits_since(held.front()->revision)) {
                    return query_of<HistoryIndex>(
                        [index = held.front(), touched = std::move(*touched),
                         revision = key.first](ModelContainer& c) -> DbResult<std::vector<HistoryIndex>> {
                            std::vector<HistoryEntry> rows;
                            for (const std::string& url : touched) {
                                auto row = library_history_find_url(c, url);
                                if (!row) return vuro::propagate_error(row);
                                // A url without an entry adds no row, but it stays in `touched`,
                                // which is handed over along with the rows.
                                if (*row) rows.push_back(std::move(**row));
                            }
                            // The new index carries the revision of the key that started this
                            // load, and the next patch asks for visits since that one.
                            return std::vector<HistoryIndex>{
                                library_history_index_touch(*index, touched, std::move(rows), revision)};
                        });
                }
            }
            return query_of<HistoryIndex>(
                [revision = key.first](ModelContainer& c) -> DbResult<std::vector<HistoryIndex>> {
                    // The limit is written into the SQL as a number, so the largest signed 64-bit
                    // value stands for no limit.
                    auto rows = library_history_page(c, "", std::numeric_limits<std::int64_t>::max());
                    if (!rows) return vuro::propagate_error(rows);
                    return std::vector<HistoryIndex>{library_history_index(std::move(*rows), revision)};
                });
        });
    return resource;
}

LibraryResource<Bookmark> library_bookmarks_resource(vuro::Signal<std::vector<Bookmark>> list) {
    auto resource = resource_new(list);
    loader_effect(
        resource, [version = resource.version] { return std::pair(library_revision().get(), version.get()); },
        [](const auto&) {
            return query_of<Bookmark>([](ModelContainer& c) { return library_bookmarks_by_position(c); });
        });
    return resource;
}

LibraryResource<LibraryMatch> library_favorites_resource(vuro::Signal<std::vector<LibraryMatch>> list) {
    auto resource = resource_new(list);
    loader_effect(
        resource, [version = resource.version] { return std::pair(library_revision().get(), version.get()); },
        [](const auto&) {
            return query_of<LibraryMatch>([](ModelContainer& c) -> DbResult<std::vector<LibraryMatch>> {
                auto rows = library_recent_rows(c, kFavoritesRecentLimit);
                if (!rows) return vuro::propagate_error(rows);
                return library_rows_to_matches(std::move(*rows));
            });
        });
    return resource;
}

void library_section_effect(vuro::Signal<std::size_t> section, vuro::Signal<std::string> search,
                            vuro::Signal<bool> editing) {
    // Only the section is read here; the search text and edit flag are just written, so changing
    // them does not set this off.
    vuro::effect_watch_new([section] { return section.get(); },
                           [search, editing](std::size_t, std::size_t) {
                               // One batch, so views that read both update once.
                               vuro::reactive_batch([&] {
                                   search.set(std::string());
                                   editing.set(false);
                               });
                           });
}

}  // namespace pellix
