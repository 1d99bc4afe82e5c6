// libcurl, loaded by the first request instead of with the program: with the
// TLS, directory and protocol libraries it pulls in, it cost every start
// about 30 ms of loading and initialising, and most starts show their first
// page before any request of their own. Every entry is resolved when the
// library is loaded, so once `curl_library_load` has returned the library,
// `curl_api()` is complete for the rest of the process.
#pragma once

#include <curl/curl.h>

#include <optional>
#include <string>
#include <thread>

namespace vuro::http::detail {

struct CurlApi {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    CURLcode (*easy_pause)(CURL*, int bitmask);
    const char* (*easy_strerror)(CURLcode);
    CURLM* (*multi_init)();
    CURLMcode (*multi_cleanup)(CURLM*);
    CURLMcode (*multi_setopt)(CURLM*, CURLMoption, ...);
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int* running);
    CURLMcode (*multi_poll)(CURLM*, curl_waitfd* extra, unsigned count, int timeout_ms, int* ready);
    CURLMcode (*multi_wakeup)(CURLM*);
    CURLMsg* (*multi_info_read)(CURLM*, int* left);
    CURLSH* (*share_init)();
    CURLSHcode (*share_setopt)(CURLSH*, CURLSHoption, ...);
    CURLSHcode (*share_cleanup)(CURLSH*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLU* (*url)();
    void (*url_cleanup)(CURLU*);
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned flags);
    CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned flags);
    void (*free)(void*);
};

// Loads and initialises libcurl on the first call, from any thread. Null,
// with `error` set, when the library or one of its entries is missing.
const CurlApi* curl_library_load(std::string* error = nullptr);

// The thread that loaded (or failed to load) the library; none before.
std::optional<std::thread::id> curl_library_loader();

// The loaded library: only after `curl_library_load` has returned it.
const CurlApi& curl_api();

}  // namespace vuro::http::detail
