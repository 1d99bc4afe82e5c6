/*
 * Exercises relations between records: a reference from notes to folders and an ordered link table
 * between notes and tags. Notebook opens a container, takes its three stores and wires both
 * relations with column names for the SQL side and callbacks for the in-memory side. The tests
 * then change records through the stores or link rows directly in the file, and check the related
 * key lists, the announcements, the delete actions and the caches. Whether change recording is on
 * decides if a parent's delete handles its written children in memory or leaves them to the file.
 * The last test covers deleting a row that is not loaded.
 */
#include <gtest/gtest.h>

#include "library_fixture.hpp"
#include "vuro/persistence/flush.hpp"
#include "vuro/persistence/live_query.hpp"
#include "vuro/persistence/relations.hpp"

// Three small models: folders hold notes (a reference relation through
// `folder`); notes carry tags through the link table "note_tags" (an ordered
// membership relation).
namespace relations_test {

struct Folder {
    std::uint64_t id = 0;
    std::string name;
    friend bool operator==(const Folder&, const Folder&) = default;
};

struct Note {
    std::uint64_t id = 0;
    std::int64_t folder = 0;  // 0: in no folder
    std::string title;
    std::int64_t rank = 0;
    friend bool operator==(const Note&, const Note&) = default;
};

struct Tag {
    std::uint64_t id = 0;
    std::string label;
    friend bool operator==(const Tag&, const Tag&) = default;
};

}  // namespace relations_test

// The two lists describe the same fields in the same order, so a field added to one needs its
// partner at the same place in the other.
template <>
struct vuro::ModelTraits<relations_test::Folder> {
    static constexpr std::string_view table = "folders";
    static constexpr std::array<FieldDescriptor, 2> fields{{
        {"id", "id", kFieldValueInteger, 1, 0, 0},
        {"name", "name", kFieldValueText, 1, 0, 0},
    }};
    static constexpr auto members = std::make_tuple(&relations_test::Folder::id, &relations_test::Folder::name);
};

// The folder is an ordinary integer here. What makes it a reference is set up separately, in
// Notebook::wire_filed().
template <>
struct vuro::ModelTraits<relations_test::Note> {
    static constexpr std::string_view table = "notes";
    static constexpr std::array<FieldDescriptor, 4> fields{{
        {"id", "id", kFieldValueInteger, 1, 0, 0},
        {"folder", "folder", kFieldValueInteger, 1, 0, 0},
        {"title", "title", kFieldValueText, 1, 0, 0},
        {"rank", "rank", kFieldValueInteger, 1, 0, 0},
    }};
    static constexpr auto members = std::make_tuple(&relations_test::Note::id, &relations_test::Note::folder,
                                                    &relations_test::Note::title, &relations_test::Note::rank);
};

template <>
struct vuro::ModelTraits<relations_test::Tag> {
    static constexpr std::string_view table = "tags";
    static constexpr std::array<FieldDescriptor, 2> fields{{
        {"id", "id", kFieldValueInteger, 1, 0, 0},
        {"label", "label", kFieldValueText, 1, 0, 0},
    }};
    static constexpr auto members = std::make_tuple(&relations_test::Tag::id, &relations_test::Tag::label);
};

namespace relations_test {
namespace {

using namespace persist_test;
using vp::DbErrorKind;
using vp::OnDelete;
using Keys = std::vector<vuro::RecordKey>;

// Records whose relation lists were announced, as (store id, key, list name).
struct Announcements {
    std::vector<std::tuple<std::uint64_t, vuro::RecordKey, std::string_view>> seen;
    std::uint64_t token = vuro::store_next_listener_token();

    Announcements() {
        // The listener holds a pointer to this object, so the object has to stay where it is until
        // the destructor removes the listener by its token.
        vuro::store_register_listener(token, [this](const vuro::ChangeRecord& change) {
            const bool list = change.label == "notes" || change.label == "tags" || change.label == "tagged";
            // A list announcement has the path store, parent key, hash of the list name. Checking
            // the hash as well as the label keeps out a change that merely carries the same label.
            if (list && change.path.size() == 3 && change.path[2] == vp::relation_name_hash(change.label)) {
                seen.emplace_back(change.path[0], change.path[1], change.label);
            }
        });
    }
    ~Announcements() { vuro::store_tls_unregister_container(token); }
};

// Turns change recording on, as an undo history would, for the scope.
struct Recording {
    // The setter returns the previous state, which the destructor puts back, so nested scopes
    // restore correctly.
    bool saved = vuro::store_tls_set_recording(true);
    ~Recording() { vuro::store_tls_set_recording(saved); }
};

struct Notebook {
    vuro::Rc<vp::ModelContainer> container;
    vuro::RecordStore<Folder> folders;
    vuro::RecordStore<Note> notes;
    vuro::RecordStore<Tag> tags;
    vuro::Rc<vp::ReferenceRelation> filed;
    vuro::Rc<vp::MembershipRelation> tagged;
    // An id with no store behind it. It gives changes to link rows a path of their own, so the
    // relation can recognise them.
    std::uint64_t link_store = vuro::store_next_store_id();

    explicit Notebook(OnDelete folder_delete = OnDelete::SetNull, OnDelete tag_delete = OnDelete::SetNull) {
        vp::StoreSchema schema = vp::persist_schema_add_model<Tag>(
            vp::persist_schema_add_model<Note>(vp::persist_schema_add_model<Folder>({})));
        auto opened = vp::store_container_open(library_options(std::nullopt), std::move(schema), {});
        if (!opened) throw std::runtime_error(opened.error().display());
        container = std::move(*opened);
        // The stores must be fetched before the relations are wired, because wiring copies their
        // ids and handles into the relation and its callbacks.
        folders = vp::persist_container_model_store<Folder>(*container);
        notes = vp::persist_container_model_store<Note>(*container);
        tags = vp::persist_container_model_store<Tag>(*container);
        // The link table is no model of the schema, so it is created by hand.
        exec("CREATE TABLE note_tags (note INTEGER NOT NULL, tag INTEGER NOT NULL, position REAL NOT NULL)");
        wire_filed(folder_delete);
        wire_tagged(tag_delete);
    }

    // Writes to the file behind the stores' backs; anything held in memory learns of it only if
    // the caller reports the change. Failures are thrown because the constructor uses this too and
    // cannot return an error.
    void exec(const std::string& sql) {
        auto done = vp::with_connection(*container, [&](vp::ConnectionBackend& c) { return c.execute_batch(sql); });
        if (!done) throw std::runtime_error(done.error().display());
    }

    // Describes one relation in two ways that have to agree: tables and columns for queries on the
    // file, and callbacks for notes held in memory. Both use folder as the reference and rank as
    // the order.
    void wire_filed(OnDelete on_delete) {
        filed = std::make_shared<vp::ReferenceRelation>();
        vp::ReferenceRelation& r = *filed;
        r.child_table_sql = "\"notes\"";
        r.container = container;
        r.parent_model = "folders";
        r.parent_key_column = "id";
        r.name = "notes";
        r.child_model = "notes";
        r.key_column = "id";
        r.reference_field = "folder";
        r.reference_column = "folder";
        r.order_field = "rank";
        r.order_column = "rank";
        r.parent_store = folders.store_id;
        r.child_store = notes.store_id;
        r.on_delete = on_delete;
        // The callbacks take a copy of the store handle instead of a pointer to the Notebook.
        auto store = notes;
        // A note that cannot be found and a note with folder 0 give the same answer: no parent.
        r.parent_of = [store](vuro::RecordKey child) -> std::optional<vuro::RecordKey> {
            auto note = vuro::store_get(vuro::store_record_ref(store, child));
            if (!note || note->folder == 0) return std::nullopt;
            return static_cast<vuro::RecordKey>(note->folder);
        };
        // Clearing writes 0 rather than null, since the field is a plain integer, and parent_of
        // reads 0 as no folder.
        r.clear_reference = [store](vuro::RecordKey child) {
            set_field(store, child, "folder", &Note::folder, std::int64_t{0});
        };
        r.delete_child = [store](vuro::RecordKey child) { remove(store, child); };
        // A weak handle, so that a relation registered with the container does not keep that
        // container alive. Once the container is gone, nothing is loaded.
        r.load_children = [c = std::weak_ptr(container), store](std::span<const vuro::RecordKey> keys) {
            if (auto held = c.lock()) (void)vp::load_rows(*held, store.store_id, keys);
        };
        r.order_value = [store](vuro::RecordKey child) -> std::optional<double> {
            auto note = vuro::store_get(vuro::store_record_ref(store, child));
            if (!note) return std::nullopt;
            return static_cast<double>(note->rank);
        };
        // Registered last, when all names, store ids and callbacks are in place.
        vp::persist_relation_register(*container, filed);
    }

    // The link rows live in the file only; unlinking deletes the row and
    // reports the link store's change as the store would.
    void wire_tagged(OnDelete on_delete) {
        tagged = std::make_shared<vp::MembershipRelation>();
        vp::MembershipRelation& r = *tagged;
        r.link_table_sql = "\"note_tags\"";
        r.container = container;
        r.link_model = "note_tags";
        r.side0_column = "note";
        r.side1_column = "tag";
        r.side0_model = "notes";
        r.side0_key_column = "id";
        r.side1_model = "tags";
        r.side1_key_column = "id";
        r.name = "tags";
        r.inverse_name = "tagged";
        r.side0_store = notes.store_id;
        r.side1_store = tags.store_id;
        r.link_store = link_store;
        // Positions order a note's tags. The other direction, a tag's notes, stays in key order.
        r.ordered = true;
        r.side1_on_delete = on_delete;
        // The two functions are each other's inverse: a link is identified by one key that is made
        // from the note and the tag and can be split into them again.
        r.pair_key = [](vuro::RecordKey a, vuro::RecordKey b) { return vp::membership_pair_key(a, b); };
        r.pair_of = [](vuro::RecordKey key) { return vp::membership_pair_of(key); };
        // No link is held in memory here, so there is no position to offer, each link is reported
        // absent, and preloading has nothing to do. The answers have to come from the file.
        r.link_position = [](vuro::RecordKey) { return std::optional<double>(); };
        r.link_absent = [](vuro::RecordKey) { return true; };
        r.link_preload = [](std::span<const vp::LinkRecord>) {};
        // Takes a pointer to the Notebook, which must therefore stay in place while the relation
        // is in use. The key has to come from pair_key, as the pair is used without a check. The
        // row is deleted before the change is reported, so a listener that reads the file again no
        // longer finds it.
        r.link_unlink = [this](vuro::RecordKey key) {
            auto pair = vp::membership_pair_of(key);
            exec(fmt::format("DELETE FROM note_tags WHERE note = {} AND tag = {}", pair->first, pair->second));
            const std::uint64_t path[] = {link_store, key};
            vuro::store_notify_path(path, vp::kUnlinkLabel, vuro::ChangeKind::Remove);
        };
        r.delete_side0 = [store = notes](vuro::RecordKey key) { remove(store, key); };
        r.delete_side1 = [store = tags](vuro::RecordKey key) { remove(store, key); };
        vp::persist_relation_register(*container, tagged);
    }

    // Reports no change, so the tests add their links before they first read a list.
    void link(vuro::RecordKey note, vuro::RecordKey tag, double position) {
        exec(fmt::format("INSERT INTO note_tags VALUES ({}, {}, {})", note, tag, position));
    }

    // A link row moved in the file, reported as the link store reports a move.
    void move_link(vuro::RecordKey note, vuro::RecordKey tag, double position) {
        exec(fmt::format("UPDATE note_tags SET position = {} WHERE note = {} AND tag = {}", position, note, tag));
        // Three parts name a field of one link, while the two-part path used for unlinking names
        // the whole link. As there, the file is changed before the report goes out.
        const std::uint64_t path[] = {link_store, vp::membership_pair_key(note, tag), vuro::store_field_id("position")};
        vuro::store_notify_path(path, "position", vuro::ChangeKind::Update);
    }

    void flush() {
        auto flushed = vp::persist_container_flush(*container);
        if (!flushed) throw std::runtime_error(flushed.error().display());
    }

    Keys referrers(vuro::RecordKey folder) { return vp::query_relation_referrers(*filed, folder); }
    // The last argument picks the side the key belongs to: true starts from the note, false from
    // the tag.
    Keys tags_of(vuro::RecordKey note) { return vp::query_relation_related_ids(*tagged, note, true); }
    Keys notes_of(vuro::RecordKey tag) { return vp::query_relation_related_ids(*tagged, tag, false); }
};

// Two folders; notes 10 (rank 2) and 11 (rank 1) in folder 1, note 12 in folder 2; all in the file.
void fill(Notebook& book) {
    insert(book.folders, Folder{1, "one"});
    insert(book.folders, Folder{2, "two"});
    // Ranks run against the keys, so a list of 11 before 10 shows that rank decides and not the
    // key.
    insert(book.notes, Note{10, 1, "a", 2});
    insert(book.notes, Note{11, 1, "b", 1});
    insert(book.notes, Note{12, 2, "c", 1});
    // Leaves no unwritten changes, so whatever a test does next is all that is pending.
    book.flush();
}

TEST(ReferenceRelation, ReferrersMergeTheFileWithUnflushedWritesInOrder) {
    Notebook book;
    fill(book);
    EXPECT_EQ(book.referrers(1), (Keys{11, 10}));
    insert(book.notes, Note{13, 1, "new", 1});  // ties with 11: after it
    insert(book.notes, Note{14, 1, "unranked", 9});
    // Ranks in this order are 1, 1, 2 and 9. Notes 11 and 10 are in the file and 13 and 14 only in
    // memory, so the merge has to interleave them instead of appending the new ones.
    EXPECT_EQ(book.referrers(1), (Keys{11, 13, 10, 14}));
    remove(book.notes, 11);
    EXPECT_EQ(book.referrers(1), (Keys{13, 10, 14}));
    book.flush();
    // Emptying the cache forces a fresh read after the flush, which must give the list that was
    // kept up to date in memory.
    book.filed->referrers_cache.borrow_mut()->clear();
    EXPECT_EQ(book.referrers(1), (Keys{13, 10, 14}));
}

TEST(ReferenceRelation, MovingAChildForgetsAndAnnouncesBothParents) {
    Notebook book;
    fill(book);
    // Reading both lists first gives the relation something to forget; otherwise the correct lists
    // after the move would prove nothing.
    EXPECT_EQ(book.referrers(1), (Keys{11, 10}));
    EXPECT_EQ(book.referrers(2), (Keys{12}));
    Announcements announced;
    set_field(book.notes, 10, "folder", &Note::folder, std::int64_t{2});
    using Seen = decltype(announced.seen);
    // The parent that lost the note is announced before the one that gained it.
    EXPECT_EQ(announced.seen, (Seen{{book.folders.store_id, 1, "notes"}, {book.folders.store_id, 2, "notes"}}));
    EXPECT_EQ(book.referrers(1), (Keys{11}));
    EXPECT_EQ(book.referrers(2), (Keys{12, 10}));
    announced.seen.clear();
    // Writes the value the note already has. Old and new parent are the same, so folder 2 is
    // announced once and folder 1 not at all.
    set_field(book.notes, 10, "folder", &Note::folder, std::int64_t{2});
    EXPECT_EQ(announced.seen, (Seen{{book.folders.store_id, 2, "notes"}}));
}

TEST(ReferenceRelation, DeletingAParentAppliesItsAction) {
    {
        Notebook book(OnDelete::Restrict);
        fill(book);
        // Notes 10 and 11 are the two rows counted in the message. A refusal must leave the folder
        // in its store.
        auto refused = vp::persist_delete<Folder>(*book.container, 1);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), (vp::DbError{DbErrorKind::Deny,
                                                "`folders` row still referenced by 2 `folder` row(s) through "
                                                "`notes` \u2014 delete or reparent them first"}));
        EXPECT_TRUE(vuro::store_position_of(book.folders, 1));
    }
    {
        Notebook book(OnDelete::Cascade);
        fill(book);
        // With recording on, the cascade removes even the written notes through their store, so
        // that each removal can be recorded. Compare the test without recording below.
        Recording recording;
        ASSERT_TRUE(vp::persist_delete<Folder>(*book.container, 1));
        EXPECT_EQ(vuro::store_snapshot(book.notes), Keys{12});
        book.flush();
        // Nothing may remain after the flush, neither the folder's delete nor those of its two
        // notes.
        EXPECT_EQ(book.container->pending.borrow()->has_work(), false);
    }
    {
        Notebook book(OnDelete::SetNull);
        fill(book);
        Recording recording;
        ASSERT_TRUE(vp::persist_delete<Folder>(*book.container, 1));
        auto note = vuro::store_get(vuro::store_record_ref(book.notes, 10));
        ASSERT_TRUE(note);
        // The note survives its folder, and its reference is reset through clear_reference.
        EXPECT_EQ(note->folder, 0);
        EXPECT_EQ(book.referrers(1), Keys{});
    }
}

TEST(ReferenceRelation, WithoutRecordingOnlyUnwrittenChildrenAreHandledInMemory) {
    Notebook book(OnDelete::Cascade);
    fill(book);
    // Not flushed, so the file knows nothing of this note and could not cascade to it. It has to
    // be removed in memory.
    insert(book.notes, Note{13, 1, "unwritten", 5});
    ASSERT_TRUE(vp::persist_delete<Folder>(*book.container, 1));
    EXPECT_FALSE(vuro::store_position_of(book.notes, 13));
    EXPECT_TRUE(vuro::store_position_of(book.notes, 10));  // the file's foreign keys would act on it
    // The file acts for the written notes, and for their tag links.
    EXPECT_EQ(*book.container->link_updates.borrow(), (std::vector<std::string_view>{"notes", "note_tags"}));
}

TEST(MembershipRelation, MembersFollowPositionsThroughMovesAndDeletes) {
    Notebook book;
    fill(book);
    for (vuro::RecordKey tag : {5u, 6u, 7u}) insert(book.tags, Tag{tag, "t"});
    book.flush();
    // Positions 2, 1 and 3 for tags 5, 6 and 7 give the order 6, 5, 7, which key order would not.
    book.link(10, 5, 2);
    book.link(10, 6, 1);
    book.link(10, 7, 3);
    // Tag 7 now sits on two notes, so deleting it later has to change both lists.
    book.link(11, 7, 1);
    EXPECT_EQ(book.tags_of(10), (Keys{6, 5, 7}));
    EXPECT_EQ(book.notes_of(7), (Keys{10, 11}));  // owners by key, ordered relation or not

    Announcements announced;
    // Position 4 puts tag 6 behind tag 5 at 2 and tag 7 at 3.
    book.move_link(10, 6, 4);
    EXPECT_EQ(book.tags_of(10), (Keys{5, 7, 6}));
    EXPECT_EQ(announced.seen.size(), 2u);  // the note's tags and the tag's notes

    Recording recording;
    // The tag side is wired with SetNull, so its links are dropped and the notes stay.
    ASSERT_TRUE(vp::persist_delete<Tag>(*book.container, 7));
    EXPECT_EQ(book.tags_of(10), (Keys{5, 6}));
    EXPECT_EQ(book.tags_of(11), Keys{});
    remove(book.tags, 5);  // pending delete: no longer listed
    EXPECT_EQ(book.tags_of(10), Keys{6});
}

TEST(MembershipRelation, ARestrictedSideRefusesItsDeleteNamingTheInverse) {
    Notebook book(OnDelete::SetNull, OnDelete::Restrict);
    fill(book);
    insert(book.tags, Tag{5, "t"});
    book.flush();
    book.link(10, 5, 1);
    // The delete starts from the tag, so the message uses the relation's inverse name, "tagged",
    // and not "tags".
    auto refused = vp::persist_delete<Tag>(*book.container, 5);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (vp::DbError{DbErrorKind::Deny,
                                            "`tags` row still holds 1 membership(s) through "
                                            "`tagged` \u2014 unlink them first"}));
}

TEST(Relations, ALiveQueryFollowsTheModelItsRelatedFilterReads) {
    Notebook book;
    fill(book);
    namespace f = vuro::persist::filter;
    vp::FilterExpr titled_b{f::Comparison{vp::Compare::Eq, SqlValue::text("b"), "title"}};
    vp::QuerySpec spec;
    // The quantifier is left at its default. Folder 1 matches although only note 11 of its two
    // notes has the title, so one matching note is enough.
    spec.filter = vp::FilterExpr{f::Related{{}, "folders", "notes", "notes", vp::filter_box(std::move(titled_b))}};
    auto query = vp::live_query<Folder>(*book.container, std::move(spec));
    EXPECT_EQ(vp::live_query_ids(*book.container, *query), Keys{1});
    // Changes a note while the query lists folders. The query must still turn stale, since its
    // filter reads note titles, and folder 2 now matches through note 12.
    set_field(book.notes, 12, "title", &Note::title, std::string("b"));
    EXPECT_TRUE(query->stale);
    EXPECT_EQ(vp::live_query_ids(*book.container, *query), (Keys{1, 2}));
    set_field(book.notes, 12, "rank", &Note::rank, std::int64_t{5});  // the order field: a key field
    EXPECT_TRUE(query->stale);
}

TEST(Relations, CachesAreForgottenByTableOrWhole) {
    Notebook book;
    fill(book);
    // Called for its side effect: it puts one list into the cache. Naming an unrelated table must
    // leave that entry alone, and naming the child table must empty both caches.
    book.referrers(1);
    const std::string_view other[] = {"bookmarks"};
    vp::persist_clear_relation_caches_for_tables(*book.container, other);
    EXPECT_EQ(book.filed->referrers_cache.borrow()->size(), 1u);
    const std::string_view notes[] = {"notes"};
    vp::persist_clear_relation_caches_for_tables(*book.container, notes);
    EXPECT_TRUE(book.filed->referrers_cache.borrow()->empty());
    EXPECT_TRUE(book.filed->parent_cache.borrow()->empty());
}

TEST(ContainerDelete, ADeleteUnderRecordingLoadsTheRowFirst) {
    Library lib;
    insert(lib.history, visit(1));
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    // Empties the store in memory after the flush, so the row exists only in the file when the
    // delete arrives.
    lib.container->bindings.borrow()->at(lib.history.store_id).clear_store();
    std::vector<vuro::ChangeRecord> removals;
    const std::uint64_t token = vuro::store_next_listener_token();
    vuro::store_register_listener(token, [&](const vuro::ChangeRecord& change) {
        // Keeps changes to a single record: a path of store and key, without the special key that
        // stands for all records.
        const bool record = change.path.size() == 2 && change.path[1] != vuro::store_all_records_key;
        if (change.kind == vuro::ChangeKind::Remove && record) removals.push_back(change);
    });
    {
        Recording recording;
        ASSERT_TRUE(vp::persist_delete<HistoryEntry>(*lib.container, 1));
        ASSERT_TRUE(vp::persist_delete<HistoryEntry>(*lib.container, 99));  // held nowhere: nothing happens
    }
    // Done before the assertions below, which leave the function on failure, because the listener
    // refers to the local vector.
    vuro::store_tls_unregister_container(token);
    ASSERT_EQ(removals.size(), 2u);
    EXPECT_EQ(removals[0].label, "delete");
    // The removal carries the old record, which is what an undo would need, and it can only have
    // come from the file. The null check comes first because the next line dereferences the
    // pointer.
    ASSERT_NE(removals[0].value_a.get<HistoryEntry>(), nullptr);
    EXPECT_EQ(*removals[0].value_a.get<HistoryEntry>(), visit(1));
    // Up to this point the delete is only pending; the flush below takes the row out of the file.
    EXPECT_EQ(lib.container->pending.borrow()->ops.at({lib.history.store_id, 1}), vp::ChangeKind::deleted());
    ASSERT_TRUE(vp::persist_container_flush(*lib.container));
    EXPECT_EQ(lib.count("history"), 0);
}

}  // namespace
}  // namespace relations_test
