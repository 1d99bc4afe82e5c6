#include "pellix/adblock/engine/request.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "keys.hpp"
#include "request_access.hpp"
#include "request_url.hpp"
#include "token_keys.hpp"

namespace pellix::adblock {
namespace {

constexpr std::array<std::string_view, 12> kRequestTypeNames{
    "document", "subdocument", "script",         "stylesheet", "image", "font",
    "media",    "object",      "xmlhttprequest", "websocket",  "ping",  "other",
};

bool is_same_or_parent(std::string_view host, std::string_view parent) {
    return host.size() >= parent.size() && host.ends_with(parent) &&
           (host.size() == parent.size() || host[host.size() - parent.size() - 1] == '.');
}

// A host at or below a site (a registrable domain) belongs to that site
// unless some domain between them, or the host itself, is a public suffix:
// then the host's registrable domain is longer. Cheaper than the host's own
// registrable domain, which tries every suffix. `keys` are the host's
// domain keys, most specific first.
bool has_public_suffix_below(const std::uint64_t* keys, std::string_view host, std::string_view site) {
    std::size_t at = 0;
    for (std::size_t i = 0; at + site.size() < host.size(); ++i) {
        if (detail::is_public_suffix(host.substr(at), keys[i])) return true;
        at = host.find('.', at) + 1;
    }
    return false;
}

// Keys gathered for one request in `store`, which only grows and keeps
// what it held until it is written over, so that gathering writes no byte
// twice (a vector's resize would clear what it adds) and a source's keys
// can stay for the next request.
template <class T>
class GrowingBuffer {
public:
    explicit GrowingBuffer(std::vector<T>& store) : store_(store), room_(store.size()) {}
    // Room for `more` keys past the current ones.
    void reserve_more(std::size_t more) {
        if (room_ < size_ + more) {
            store_.resize(std::max(size_ + more, 2 * room_));
            room_ = store_.size();
        }
    }
    // Where values are written past the kept ones (room as reserved), and
    // how many of them are then kept.
    T* end() { return store_.data() + size_; }
    void keep_more(std::size_t count) { size_ += count; }
    T* data() { return store_.data(); }
    std::size_t size() const { return size_; }

private:
    std::vector<T>& store_;
    std::size_t room_;  // the store's size, not read through store_ at each reserve
    std::size_t size_ = 0;
};

// What a request given back left at the start of the spare buffers: its
// source's text and keys, which a next request from the same source keeps
// where they are (a page's requests come one after another from one
// source). Empty when the spare buffers hold nothing of one request.
struct SourceMemo {
    std::uint32_t text_end = 0;  // the source address is the text's [0, text_end); 0: none kept
    std::uint32_t host_begin = 0, host_end = 0;
    std::uint32_t keys_end = 0;  // its domain keys are [0, keys_end)
    std::uint32_t entity_begin = 0, entity_end = 0;
    std::uint32_t site_length = 0;
    bool host_is_domain = false;
};

// Per thread, so that making a request allocates nothing: a request takes
// the buffers of one gone before it (text and keys) and gives its own back
// when it goes.
struct KeyScratch {
    std::string spare_text;
    std::vector<std::uint64_t> spare_keys;
    SourceMemo memo;
    std::vector<std::uint32_t> token_edges;  // where the URL's tokens start and end, until they are keyed
};

// Trivially destructible, so that a request going after the thread's
// objects (a static one, at exit) still finds it, null by then.
thread_local KeyScratch* t_scratch = nullptr;

struct ScratchOwner {
    ~ScratchOwner() { delete std::exchange(t_scratch, nullptr); }
};

KeyScratch& key_scratch() {
    thread_local ScratchOwner owner;
    if (t_scratch == nullptr) t_scratch = new KeyScratch;
    return *t_scratch;
}

// Buffers larger than this go back to the allocator, so that one huge
// address does not keep its memory for the thread's life.
constexpr std::size_t kMostSpareBytes = 64 * 1024;

// Keeps the larger of `spare` and `buffer`, within kMostSpareBytes; returns
// whether it kept `buffer`.
template <class Buffer>
bool keep_spare(Buffer& spare, Buffer& buffer) {
    const std::size_t bytes = buffer.capacity() * sizeof(typename Buffer::value_type);
    if (bytes > kMostSpareBytes || buffer.capacity() <= spare.capacity()) return false;
    std::swap(spare, buffer);
    return true;
}

}  // namespace

RequestType request_type_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kRequestTypeNames.size(); ++i)
        if (kRequestTypeNames[i] == name) return static_cast<RequestType>(i);
    return RequestType::other;
}

std::string_view request_type_name(RequestType type) {
    auto i = static_cast<std::size_t>(type);
    return i < kRequestTypeNames.size() ? kRequestTypeNames[i] : "other";
}

std::string_view Request::hostname() const {
    return std::string_view(text_).substr(host_begin_, host_end_ - host_begin_);
}

std::string_view Request::source_hostname() const {
    return std::string_view(text_).substr(source_host_begin_, source_host_end_ - source_host_begin_);
}

Request::~Request() {
    KeyScratch* scratch = t_scratch;
    if (scratch == nullptr) return;
    const bool text_kept = keep_spare(scratch->spare_text, text_);
    const bool keys_kept = keep_spare(scratch->spare_keys, keys_);
    if (!text_kept && !keys_kept) return;  // the spare buffers and their memo stay
    scratch->memo.text_end = 0;
    if (!text_kept || !keys_kept || !has_source_) return;
    scratch->memo = {source_end_,   source_host_begin_, source_host_end_,    source_keys_end_,
                     entity_begin_, entity_end_,        source_site_length_, source_is_domain_};
}

std::optional<Request> Request::make(std::string_view url, std::string_view source_url, RequestType type) {
    // Built in place: a Request is large enough for a copy to show.
    std::optional<Request> made(std::in_place, Tag{});
    Request& r = *made;
    KeyScratch& scratch = key_scratch();
    std::swap(r.text_, scratch.spare_text);
    std::swap(r.keys_, scratch.spare_keys);
    const SourceMemo& memo = scratch.memo;
    // Asking for every line of both addresses first lets their cache misses
    // overlap instead of coming one after another as the scans reach them.
    for (std::size_t at = 0; at < url.size(); at += 64) __builtin_prefetch(url.data() + at);
    __builtin_prefetch(source_url.data());
    r.type_ = type;

    GrowingBuffer<std::uint64_t> keys(r.keys_);
    auto key_count = [&] { return static_cast<std::uint32_t>(keys.size()); };
    // Keys of a host and its parents, most specific first. The text is
    // whole by then: sixteen bytes at least follow any host in it.
    auto push_domains = [&](std::string_view host) {
        keys.reserve_more(host.size() + 1);
        keys.keep_more(detail::padded_domain_keys(host, detail::kDomainSeed, keys.end()));
    };

    // The source comes first in the text and the keys: the source of the
    // request before, when this one has the same, is kept as it stands. Its
    // domain keys are followed by room for its entity keys, as many at most.
    const bool same_source = memo.text_end != 0 && source_url.size() == memo.text_end &&
                             std::memcmp(r.text_.data(), source_url.data(), memo.text_end) == 0;
    const bool own_source = !same_source && !source_url.empty() && source_url == url;
    bool source_is_domain = false;
    std::size_t site_length = 0;
    if (same_source) {
        r.text_.resize(memo.text_end);
        r.has_source_ = true;
        r.source_end_ = memo.text_end;
        r.source_host_begin_ = memo.host_begin;
        r.source_host_end_ = memo.host_end;
        source_is_domain = memo.host_is_domain;
        site_length = memo.site_length;
        r.source_keys_end_ = memo.keys_end;
        r.entity_begin_ = memo.entity_begin;
        r.entity_end_ = memo.entity_end;
        keys.reserve_more(memo.entity_end);
        keys.keep_more(memo.entity_end);
    } else {
        r.text_.clear();
    }
    scratch.memo.text_end = 0;  // the buffers are this request's now
    r.text_.reserve(r.text_.size() + source_url.size() + 2 * url.size() + detail::kTokenKeyBytes + 4);
    bool new_source = false;
    if (!same_source && !own_source && !source_url.empty()) {
        if (auto source = detail::append_source_url(source_url, r.text_)) {
            new_source = true;
            r.has_source_ = true;
            r.source_end_ = source->end;
            r.source_host_begin_ = source->host_begin;
            r.source_host_end_ = source->host_end;
            source_is_domain = source->host_is_domain;
        }
    }

    auto text = detail::append_request_text(url, r.text_, scratch.token_edges);
    if (!text) {
        r.has_source_ = false;  // leaves no memo: the source's keys were never made
        made.reset();
        return made;
    }
    const detail::UrlPlace* const place = &text->place;
    r.url_begin_ = place->begin;
    r.url_end_ = place->end;
    r.host_begin_ = place->host_begin;
    r.host_end_ = place->host_end;
    r.lower_begin_ = text->lower_begin;

    if (new_source) {
        push_domains(r.source_hostname());
        r.source_keys_end_ = r.entity_begin_ = r.entity_end_ = key_count();
        keys.reserve_more(r.source_keys_end_);
        keys.keep_more(r.source_keys_end_);
    }
    std::string_view source_host = r.source_hostname();
    std::string_view host = r.hostname();
    bool other_host = host != source_host;
    r.host_keys_begin_ = key_count();
    if (r.has_source_ && !other_host) {  // a request to its page's own host: the source's keys are the host's
        keys.reserve_more(r.source_keys_end_);
        std::copy_n(keys.data(), r.source_keys_end_, keys.end());
        keys.keep_more(r.source_keys_end_);
    } else {
        push_domains(host);
    }
    r.host_keys_end_ = key_count();
    if (own_source) {  // a page's own load: the source is the URL, first in the text; its keys the host's
        other_host = false;
        source_host = host;
        r.has_source_ = true;
        r.source_end_ = r.url_end_;
        r.source_host_begin_ = r.host_begin_;
        r.source_host_end_ = r.host_end_;
        source_is_domain = place->host_is_domain;
        r.source_keys_end_ = r.entity_begin_ = r.entity_end_ = key_count();
        keys.reserve_more(r.source_keys_end_);
        keys.keep_more(r.source_keys_end_);
    }

    const bool source_has_site = r.has_source_ && source_is_domain && !source_host.empty();
    const bool find_site = source_has_site && !same_source;
    // The public-suffix answers below are likely cache misses: they are asked
    // for now, and read after the tokens are made.
    if (find_site) detail::prefetch_registrable_domain_length(keys.data()[0]);
    if (source_has_site && other_host) detail::prefetch_is_public_suffix(keys.data()[r.host_keys_begin_]);
    r.tokens_begin_ = key_count();

    // The tokens' keys, then their pairs' keys, from the tokens' edges
    // found with the text and in lower case there.
    const std::size_t token_count = text->token_count;
    const std::size_t pair_count = token_count == 0 ? 0 : token_count - 1;
    keys.reserve_more(token_count + pair_count);
    detail::key_tokens(r.text_.data() + (r.lower_begin_ != 0 ? r.lower_begin_ : r.url_begin_),
                       scratch.token_edges.data(), token_count, keys.end(), keys.end() + token_count);
    keys.keep_more(token_count);
    r.tokens_end_ = key_count();
    keys.keep_more(pair_count);
    r.key_count_ = key_count();

    // The source's registrable domain, used for its entity keys and for
    // third-party; 0 when it has none.
    if (find_site) {
        site_length = detail::registrable_domain_length(source_host, keys.data()[0]);
        std::string_view rd = source_host.substr(source_host.size() - site_length);
        std::size_t dot = rd.find('.');
        if (site_length != 0 && dot != std::string_view::npos) {
            // "name.*" for each label run left of the public suffix:
            // www.example.co.uk gives www.example.* and example.*.
            std::string_view names = source_host.substr(0, source_host.size() - site_length + dot);
            static const std::uint64_t entity_seed = detail::domain_step(detail::kDomainSeed, "*");
            r.entity_end_ = r.entity_begin_ + static_cast<std::uint32_t>(detail::padded_domain_keys(
                                                  names, entity_seed, keys.data() + r.entity_begin_));
        }
    }
    r.source_site_length_ = static_cast<std::uint32_t>(site_length);
    r.source_is_domain_ = source_is_domain;

    // Third-party: the registrable domains differ (a host without one stands for itself).
    if (r.has_source_ && other_host) {
        std::string_view source_site = source_host.substr(source_host.size() - site_length);
        r.third_party_ = site_length == 0 || !place->host_is_domain || !is_same_or_parent(host, source_site) ||
                         has_public_suffix_below(keys.data() + r.host_keys_begin_, host, source_site);
    }
    return made;
}

}  // namespace pellix::adblock
