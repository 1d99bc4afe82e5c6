/*
 * Connects elements to native drag and drop. Providers and drop targets are kept in per-thread
 * tables under a key made from the element handle, and the native layer is given plain functions
 * that turn the handle back into that key. A drag asks the provider for a payload and encodes it
 * into a buffer that the release function frees. A drop passes through size checks, decoding and a
 * second look at its types before the target receives it. An element without an entry starts no
 * drag and takes no drop.
 */
#include "vuro/toolkit/drop_target.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "thread_registry.hpp"
#include "vuro/base/log.hpp"
#include "vuro/base/text.hpp"
#include "vuro/spec/transfer.hpp"
#include "vuro/toolkit/native_events.hpp"
#include "vuro/xaml/transfer.h"

namespace vuro {
namespace {

// Targets and sources have separate tables under the same keys, so an element can be both.
struct DropTargetsTag {};
using Targets = detail::ThreadRegistry<VuroCtx, DropTargetSpec, DropTargetsTag>;
struct DragSourcesTag {};
using Sources = detail::ThreadRegistry<VuroCtx, DragDataProvider, DragSourcesTag>;

// The one operation offered to targets: any other answer from drag_over counts as a refusal.
constexpr std::uint32_t kCopyOperation = 1;
// 64 << 20 is 67108864 bytes; a drop of exactly that size is still accepted.
constexpr std::size_t kLargestDrop = 64u << 20;

// The native layer knows handles, while the callbacks below work on context keys. These small
// adapters do the translation.
std::int32_t on_drag_over(VuroXamlHandle handle, double x, double y, const char* formats, std::int32_t same_session) {
    return tk_drag_over_callback(tk_drop_target_context(handle), x, y, formats, same_session);
}

std::int32_t on_drop(VuroXamlHandle handle, double x, double y, const std::uint8_t* bytes, std::uint64_t length,
                     std::int32_t same_session) {
    return tk_drop_target_callback(tk_drop_target_context(handle), x, y, bytes, static_cast<std::size_t>(length),
                                   same_session);
}

const std::uint8_t* on_drag_produce(VuroXamlHandle handle, double x, double y, std::uint64_t* length) {
    return tk_drag_source_callback(tk_drop_target_context(handle), x, y, length);
}

// Every piece between line feeds is one type, empty pieces included.
std::vector<std::string> format_lines(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const auto end = text.find('\n');
        // For the last piece end is npos, which substr takes as the rest of the text. An empty
        // text therefore gives one empty type, and "a\n" gives "a" and an empty one.
        lines.emplace_back(utf8_lossy(text.substr(0, end)));
        if (end == std::string_view::npos) return lines;
        text.remove_prefix(end + 1);
    }
}

}  // namespace

// The key is the element's address, so entries should be removed with the element: a later element
// at the same address would find them.
VuroCtx tk_drop_target_context(VuroXamlHandle element) {
    return static_cast<VuroCtx>(reinterpret_cast<std::uintptr_t>(element));
}

void tk_drop_target_set(VuroXamlHandle element, DropTargetSpec spec) {
    // The spec is stored before the native registration, so a callback finds it from the start.
    Targets::put(tk_drop_target_context(element), std::move(spec));
    vuro_xaml_drop_target(element, &on_drag_over, &on_drop);
}

// The native registration stays; with no target behind it every drop is refused.
void tk_drop_target_remove(VuroXamlHandle element) { Targets::remove(tk_drop_target_context(element)); }

void tk_drag_source_set(VuroXamlHandle element, DragDataProvider provider) {
    Sources::put(tk_drop_target_context(element), std::move(provider));
    // The release function goes along with the producer because the buffer must be freed by the
    // same side that allocated it.
    vuro_xaml_drag_source(element, &on_drag_produce, &tk_drag_source_release);
}

void tk_drag_source_remove(VuroXamlHandle element) { Sources::remove(tk_drop_target_context(element)); }

// Carries the handlers over when one element takes the place of another. Each entry is copied out
// and removed before it is set again, so the result is right even if both handles are the same. An
// element without an entry passes nothing on.
void tk_move_transfer_handlers(VuroXamlHandle from, VuroXamlHandle to) {
    const VuroCtx old = tk_drop_target_context(from);
    if (auto provider = Sources::read(old, [](const DragDataProvider& p) { return p; })) {
        Sources::remove(old);
        tk_drag_source_set(to, std::move(*provider));
    }
    if (auto target = Targets::read(old, [](const DropTargetSpec& s) { return s; })) {
        Targets::remove(old);
        tk_drop_target_set(to, std::move(*target));
    }
}

const std::uint8_t* tk_drag_source_callback(VuroCtx context, double x, double y, std::uint64_t* length) noexcept {
    return native_event_guard(static_cast<const std::uint8_t*>(nullptr), [&]() -> const std::uint8_t* {
        // Cleared first, so all the early returns below report no bytes along with the null
        // pointer.
        if (length) *length = 0;
        // Works on a copy, so the provider runs outside the table read and may itself change or
        // remove the registration.
        auto provider = Sources::read(context, [](const DragDataProvider& p) { return p; });
        if (!provider || !*provider || !length) return nullptr;
        auto payload = (*provider)(x, y);
        if (!payload) return nullptr;
        auto bytes = spec_transfer_encode(*payload);
        if (!bytes || bytes->empty()) {
            log_warn(kToolkitLogTarget, "not starting a drag whose transfer data cannot be written");
            return nullptr;
        }
        // Ownership passes to the native side, which must hand the pointer back to
        // tk_drag_source_release.
        auto* out = new std::uint8_t[bytes->size()];
        std::memcpy(out, bytes->data(), bytes->size());
        *length = bytes->size();
        return out;
    });
}

// Must stay the counterpart of the array new in tk_drag_source_callback. Null is harmless here.
void tk_drag_source_release(const std::uint8_t* bytes, std::uint64_t) noexcept { delete[] bytes; }

std::int32_t tk_drag_over_callback(VuroCtx context, double x, double y, const char* formats,
                                   std::int32_t same_session) noexcept {
    return native_event_guard(std::int32_t{0}, [&]() -> std::int32_t {
        auto target = Targets::read(context, [](const DropTargetSpec& spec) { return spec; });
        if (!target || !target->drop) return 0;
        // Without a drag_over function the types are not judged, and the drag is shown as
        // acceptable.
        if (!target->drag_over) return 1;
        const DragOver drag{format_lines(formats ? formats : ""), kCopyOperation, x, y, same_session != 0};
        return target->drag_over(drag) == kCopyOperation ? 1 : 0;
    });
}

std::int32_t tk_drop_target_callback(VuroCtx context, double x, double y, const std::uint8_t* data, std::size_t length,
                                     std::int32_t same_session) noexcept {
    return native_event_guard(std::int32_t{0}, [&]() -> std::int32_t {
        // Missing, empty and oversized data are refused before any decoding work is done.
        if (!data || length == 0 || length > kLargestDrop) return 0;
        auto target = Targets::read(context, [](const DropTargetSpec& spec) { return spec; });
        if (!target || !target->drop) return 0;
        auto payload = spec_transfer_decode(ByteView(data, length));
        if (!payload) {
            log_warn(kToolkitLogTarget, "refusing a drop whose transfer data cannot be read");
            return 0;
        }
        // The target judges the dropped types again; only the one offered operation takes it.
        if (target->drag_over && target->drag_over(DragOver{spec_payload_types(*payload), kCopyOperation, x, y,
                                                            same_session != 0}) != kCopyOperation)
            return 0;
        // The answer of the target decides what the source is told: 1 for taken, 0 for refused.
        return target->drop(*payload) ? 1 : 0;
    });
}

}  // namespace vuro
