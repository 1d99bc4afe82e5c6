// The image, icon and vector entry points in the recording layer. Nothing is
// decoded: an element records where its picture came from ("source") and
// its fit, paint mode, tint and vector text. Vector texts are read as the
// real layer reads them, so an entry answers null exactly when it would.

#include "common/image_cache.hpp"
#include "common/vector_text.hpp"
#include "fake_state.hpp"
#include "vuro/base/confined_name.hpp"

namespace vuro::xaml::fake {

namespace {

bool is_remote(const char* text) {
    const std::string_view address(text);
    return address.starts_with("http://") || address.starts_with("https://");
}

// Whether any path of the text reads (the vector image shows it).
bool has_vector_content(const char* text) {
    const VectorText vector = parse_vector_text(text);
    if (!vector.has_size()) return false;
    for (const VectorPath& path : vector.paths) {
        // One readable path is enough here. vuro_xaml_vector_icon_element is stricter: there a
        // single unreadable path that has a fill or stroke colour refuses the whole text.
        if (parse_path_data(path.data)) return true;
    }
    return false;
}

// Only the length is kept, so 120 bytes become "bytes:120" whatever they hold. Null data or a
// length below 1 gives an empty string: the constructor stores it as an empty source, while
// vuro_xaml_image_set_bytes takes it as a reason to change nothing.
std::string source_of_bytes(const void* data, std::int64_t length) {
    return data == nullptr || length < 1 ? std::string() : fmt::format("bytes:{}", length);
}

// The guard shared by the image setters: a null handle or an element of another kind yields null,
// and the setter then leaves the state as it was.
ControlRecord* image_record(VuroXamlHandle handle) {
    if (handle == nullptr || element_of(handle).kind != "image") return nullptr;
    return &state().controls.records[element_of(handle).id];
}

// Common tail of the constructors, which differ only in the properties they pass. The name labels
// the entry and is also the key for an injected failure.
VuroXamlHandle image_element(std::string_view name, std::map<std::string, std::string, std::less<>> props) {
    return entry<VuroXamlHandle>(name, nullptr, [&] {
        // Tested before new_element, so a failure raised here leaves neither an element nor a
        // record behind.
        fail_if_injected(name);
        const int id = new_element("image");
        ControlRecord image;
        image.props = std::move(props);
        state().controls.records[id] = std::move(image);
        VuroXamlHandle handle = new_handle(id);
        // This extends the latest recorded call, so a constructor has to call record before it
        // comes here.
        state().calls.back() += fmt::format(" -> {}", ref(handle));
        return handle;
    });
}

// Starts a download for an image and leaves its source alone; vuro_xaml_image_fetch_done sets that
// later. Without a fetcher no request number is used up and nothing changes.
void fetch(VuroXamlHandle handle, const char* address) {
    auto& controls = state().controls;
    if (controls.fetcher == nullptr) return;
    const std::uint64_t request = controls.next_fetch++;
    // The element id is stored rather than the handle, which is all the completion needs to find
    // the record again.
    controls.pending_fetches[request] = element_of(handle).id;
    // The newest request owns the image: if request 4 is followed by 5 on the same element, the
    // property reads "5" and a late answer to 4 is dropped.
    controls.records[element_of(handle).id].props["request"] = std::to_string(request);
    // The callback comes last, so a fetcher that answers at once, from inside this call, already
    // finds its request registered.
    run_callback("image fetcher", [&] { controls.fetcher(request, address); });
}

}  // namespace

}  // namespace vuro::xaml::fake

using namespace vuro::xaml;
using namespace vuro::xaml::fake;

extern "C" {

VuroXamlHandle vuro_xaml_image_new_from_bytes(const void* data, int32_t length, int32_t fit) {
    record("vuro_xaml_image_new_from_bytes", "{}, {}", length, fit);
    return image_element(
        "vuro_xaml_image_new_from_bytes",
        {{"source", source_of_bytes(data, length)}, {"fit", std::to_string(fit)}, {"paint_mode", "0"}});
}

VuroXamlHandle vuro_xaml_image_new_from_uri(const char* text, int32_t fit) {
    record("vuro_xaml_image_new_from_uri", "\"{}\", {}", text == nullptr ? "" : text, fit);
    const bool remote = text != nullptr && is_remote(text);
    // A null or remote address still creates an image, with an empty source. A remote one gets its
    // "fetched:" source only once the download is reported.
    VuroXamlHandle handle =
        image_element("vuro_xaml_image_new_from_uri",
                      {{"source", text == nullptr || remote ? std::string() : fmt::format("file:{}", text)},
                       {"fit", std::to_string(fit)}});
    // Fetching needs the element id, so it must follow creation, and it is skipped when creation
    // gave no handle.
    if (handle != nullptr && remote) entry_void("image fetch", [&] { fetch(handle, text); });
    return handle;
}

VuroXamlHandle vuro_xaml_image_new_from_data(uint64_t image_id, int32_t fit) {
    record("vuro_xaml_image_new_from_data", "{}, {}", image_id, fit);
    // The cache is consulted only now. An unknown id still gives an image, but with an empty
    // source that a later vuro_xaml_image_cache_put does not fill in.
    const bool cached = image_cache().find(image_id) != nullptr;
    return image_element(
        "vuro_xaml_image_new_from_data",
        {{"source", cached ? fmt::format("data:{}", image_id) : std::string()}, {"fit", std::to_string(fit)}});
}

int32_t vuro_xaml_image_cache_put(uint64_t image_id, const void* data, int32_t length) {
    record("vuro_xaml_image_cache_put", "{}, {}", image_id, length);
    return entry<int32_t>("vuro_xaml_image_cache_put", 0,
                          [&] { return image_cache().put(image_id, data, length) ? 1 : 0; });
}

void vuro_xaml_image_cache_drop(uint64_t image_id) {
    record("vuro_xaml_image_cache_drop", "{}", image_id);
    // Image records are not touched here: one that already says "data:7" keeps saying so after id
    // 7 is dropped.
    entry_void("vuro_xaml_image_cache_drop", [&] { image_cache().drop(image_id); });
}

void vuro_xaml_image_set_bytes(VuroXamlHandle handle, const void* data, int32_t length) {
    record("vuro_xaml_image_set_bytes", "{}, {}", ref(handle), length);
    entry_void("vuro_xaml_image_set_bytes", [&] {
        ControlRecord* image = image_record(handle);
        const std::string source = source_of_bytes(data, length);
        if (image == nullptr || source.empty()) return;
        image->props["source"] = source;
        // The vector text belongs only to a "vector" source, so setters that install another kind
        // of picture clear it along with the change.
        image->props["vector"].clear();
    });
}

void vuro_xaml_image_set_uri(VuroXamlHandle handle, const char* text) {
    record("vuro_xaml_image_set_uri", "{}, \"{}\"", ref(handle), text == nullptr ? "" : text);
    entry_void("vuro_xaml_image_set_uri", [&] {
        ControlRecord* image = image_record(handle);
        if (image == nullptr || text == nullptr || *text == '\0') return;
        // The old source and vector text stay in place while the download runs, and remain if it
        // fails.
        if (is_remote(text)) return fetch(handle, text);
        image->props["source"] = fmt::format("file:{}", text);
        image->props["vector"].clear();
    });
}

void vuro_xaml_image_set_data(VuroXamlHandle handle, uint64_t image_id) {
    record("vuro_xaml_image_set_data", "{}, {}", ref(handle), image_id);
    entry_void("vuro_xaml_image_set_data", [&] {
        ControlRecord* image = image_record(handle);
        // An id that is not cached keeps the present picture, whereas
        // vuro_xaml_image_new_from_data stores an empty source for it.
        if (image == nullptr || image_cache().find(image_id) == nullptr) return;
        image->props["source"] = fmt::format("data:{}", image_id);
        image->props["vector"].clear();
    });
}

VuroXamlHandle vuro_xaml_icon_new(const char* image_name, int32_t fit, uint32_t tint, int32_t paint_mode) {
    record("vuro_xaml_icon_new", "\"{}\", {}, 0x{:08X}, {}", image_name == nullptr ? "" : image_name, fit, tint,
           paint_mode);
    // Refused before image_element, so no element is made and the recorded call gets no " -> "
    // part.
    if (image_name == nullptr || *image_name == '\0' || paint_mode == 0) return nullptr;
    const bool confined = vuro::is_confined_name(image_name);
    // A name that fails the confinement check still yields an icon, only with an empty source.
    // "themed" is "1" for paint modes 2 and 3 and "0" otherwise; vuro_xaml_image_set_tint reads it
    // when a tint is taken away.
    return image_element("vuro_xaml_icon_new",
                         {{"source", confined ? fmt::format("icon:{}", image_name) : std::string()},
                          {"fit", std::to_string(fit)},
                          {"tint", fmt::format("0x{:08X}", tint)},
                          {"paint_mode", std::to_string(paint_mode)},
                          {"themed", std::to_string(paint_mode == 2 || paint_mode == 3)}});
}

void vuro_xaml_image_set_tint(VuroXamlHandle handle, uint32_t tint, int32_t has_tint) {
    record("vuro_xaml_image_set_tint", "{}, 0x{:08X}, {}", ref(handle), tint, has_tint);
    entry_void("vuro_xaml_image_set_tint", [&] {
        ControlRecord* image = image_record(handle);
        if (image == nullptr) return;
        image->props["tint"] = fmt::format("0x{:08X}", tint);
        // A tint forces mode 1. Without one, a themed image goes to 2 and others to 0, so an icon
        // created with mode 3 that is tinted and then untinted ends at 2, not 3. Images created
        // without "themed" count as not themed.
        const int mode = has_tint != 0 ? 1 : image->props["themed"] == "1" ? 2 : 0;
        image->props["paint_mode"] = std::to_string(mode);
    });
}

VuroXamlHandle vuro_xaml_glyph_image_new(const char* glyph, int32_t fit, uint32_t tint, int32_t paint_mode) {
    record("vuro_xaml_glyph_image_new", "\"{}\", {}, 0x{:08X}, {}", glyph == nullptr ? "" : glyph, fit, tint,
           paint_mode);
    // Unlike vuro_xaml_icon_new, paint mode 0 is accepted here; only a missing glyph gives null.
    if (glyph == nullptr || *glyph == '\0') return nullptr;
    return image_element("vuro_xaml_glyph_image_new", {{"source", fmt::format("glyph:{}", glyph)},
                                                       {"fit", std::to_string(fit)},
                                                       {"tint", fmt::format("0x{:08X}", tint)},
                                                       {"paint_mode", std::to_string(paint_mode)},
                                                       {"themed", std::to_string(paint_mode == 2 || paint_mode == 3)}});
}

void vuro_xaml_image_set_glyph(VuroXamlHandle handle, const char* glyph) {
    record("vuro_xaml_image_set_glyph", "{}, \"{}\"", ref(handle), glyph == nullptr ? "" : glyph);
    entry_void("vuro_xaml_image_set_glyph", [&] {
        ControlRecord* image = image_record(handle);
        if (image == nullptr || glyph == nullptr || *glyph == '\0') return;
        image->props["source"] = fmt::format("glyph:{}", glyph);
        image->props["vector"].clear();
    });
}

VuroXamlHandle vuro_xaml_vector_icon_new(const char* vector_text, int32_t fit, uint32_t tint, int32_t paint_mode) {
    record("vuro_xaml_vector_icon_new", "{}, 0x{:08X}, {}", fit, tint, paint_mode);
    // The recorded call leaves the vector text out, so a refused text shows up only as a null
    // answer.
    if (vector_text == nullptr || !has_vector_content(vector_text)) return nullptr;
    return image_element("vuro_xaml_vector_icon_new", {{"source", "vector"},
                                                       {"vector", vector_text},
                                                       {"fit", std::to_string(fit)},
                                                       {"tint", fmt::format("0x{:08X}", tint)},
                                                       {"paint_mode", std::to_string(paint_mode)},
                                                       {"themed", std::to_string(paint_mode == 2 || paint_mode == 3)}});
}

void vuro_xaml_image_set_vector(VuroXamlHandle handle, const char* vector_text) {
    record("vuro_xaml_image_set_vector", "{}", ref(handle));
    entry_void("vuro_xaml_image_set_vector", [&] {
        ControlRecord* image = image_record(handle);
        // An unreadable text is ignored as a whole, which keeps the source and the vector text in
        // step.
        if (image == nullptr || vector_text == nullptr || !has_vector_content(vector_text)) return;
        image->props["source"] = std::string("vector");
        image->props["vector"] = std::string(vector_text);
    });
}

VuroXamlHandle vuro_xaml_vector_icon_element(const char* vector_text, uint32_t color, int32_t has_color, double size) {
    record("vuro_xaml_vector_icon_element", "0x{:08X}, {}, {}", color, has_color, size);
    if (vector_text == nullptr) return nullptr;
    // Unescaping happens only in this entry; has_vector_content parses the text as given.
    const std::string plain = unescape_vector_text(vector_text);
    const VectorText vector = parse_vector_text(plain.c_str());
    bool painted = false;
    for (const VectorPath& path : vector.paths) {
        // A path with neither fill nor stroke colour is skipped before its data is read, so broken
        // data in an invisible path does not spoil the icon.
        if (path.fill == 0 && path.stroke == 0) continue;
        if (!parse_path_data(path.data)) return nullptr;
        // A stroke counts only with a width above 0. A path with fill 0, a stroke colour and width
        // 0 must still read, yet does not make the icon painted.
        painted = painted || path.fill != 0 || path.stroke_width > 0;
    }
    if (!vector.has_size() || !painted) return nullptr;
    return image_element("vuro_xaml_vector_icon_element",
                         {{"source", "path_icon"},
                          {"size", fmt::format("{}", size)},
                          {"color", has_color != 0 ? fmt::format("0x{:08X}", color) : std::string()}});
}

void vuro_xaml_set_image_fetcher(VuroXamlImageFetcher fetcher) {
    record("vuro_xaml_set_image_fetcher", "{}", fetcher != nullptr ? "fn" : "null");
    // Requests already pending are kept when the fetcher changes, and can still be completed.
    state().controls.fetcher = fetcher;
}

void vuro_xaml_image_fetch_done(uint64_t request, const void* data, int64_t length) {
    record("vuro_xaml_image_fetch_done", "{}, {}", request, length);
    entry_void("vuro_xaml_image_fetch_done", [&] {
        auto& pending = state().controls.pending_fetches;
        auto it = pending.find(request);
        // Unknown numbers, and requests that were already answered, are ignored.
        if (it == pending.end()) return;
        // The record is looked up before the erase, because the erase invalidates the iterator
        // that holds the element id.
        ControlRecord& image = state().controls.records[it->second];
        pending.erase(it);
        // The request is used up by now even if its result is rejected. A superseded request, null
        // data or a length below 1 leaves the current picture standing.
        if (image.props["request"] != std::to_string(request) || data == nullptr || length < 1) return;
        image.props["source"] = fmt::format("fetched:{}", length);
        image.props["vector"].clear();
    });
}

}  // extern "C"
