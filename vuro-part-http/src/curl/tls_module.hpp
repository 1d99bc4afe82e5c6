// Loads the TLS module (../tls/tls_api.hpp), and libcurl with it, once, from
// any thread: next to the installed program first, then where the build tree
// made it.
#pragma once

#include <string>

#include "tls/tls_api.hpp"

namespace vuro::http::detail {

// Null, with `error` set, when the module or its entry is missing.
const TlsApi* tls_module_load(std::string* error = nullptr);

// The loaded module; a program without it cannot hash or hold a client
// identity, so it panics.
const TlsApi& tls_api();

}  // namespace vuro::http::detail
