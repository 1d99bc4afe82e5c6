// Services that pieces offer per piece kind: other code finds a handler by a
// node's kind and a service key (the automation runner asks the web view's
// kind for its evaluation service). One table per user-interface thread; a
// later registration under the same pair replaces and releases the earlier
// handler. Handlers are shared and typed: a lookup for the wrong type finds
// nothing.
#pragma once

#include <memory>
#include <string_view>

#include "vuro/base/type_key.hpp"

namespace vuro {

namespace detail {
void register_kind_service(std::string_view kind, std::string_view key, TypeKey type, std::shared_ptr<void> handler);
std::shared_ptr<void> find_kind_service(std::string_view kind, std::string_view key, TypeKey type);
}  // namespace detail

template <class H>
void core_register_kind_service(std::string_view kind, std::string_view key, std::shared_ptr<H> handler) {
    detail::register_kind_service(kind, key, TypeKey::of<H>(), std::move(handler));
}

template <class H>
std::shared_ptr<H> core_kind_service(std::string_view kind, std::string_view key) {
    return std::static_pointer_cast<H>(detail::find_kind_service(kind, key, TypeKey::of<H>()));
}

}  // namespace vuro
