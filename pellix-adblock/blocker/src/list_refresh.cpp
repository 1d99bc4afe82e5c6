/*
 * Downloads the lists that are due, one after another, and records what came of each. For each
 * source a RefreshRun copies the stored state, tries the URLs in order until one gives a valid
 * list or a 304, writes new text to disk, then saves all list states and moves on. The steps are
 * chained through callbacks that hold a shared pointer to the run, which keeps it alive between
 * them. The functions at the end set when a list is fetched again, after a success or a failure.
 */
#include "pellix/adblock/blocker/list_refresh.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include <vuro/base/text.hpp>
#include <vuro/http/collect.hpp>
#include <vuro/http/validators.hpp>

#include "blocking_work.hpp"
#include "pellix/adblock/lib/catalog.hpp"
#include "pellix/adblock/lib/list_text.hpp"
#include "stored_file.hpp"

namespace pellix {

namespace {

constexpr std::chrono::seconds kRequestTimeout{60};

bool is_redirect(const vuro::http::HttpResponse& response) {
    const std::uint16_t status = response.status;
    // 304 is left out on purpose: it answers a conditional request and is handled before this
    // check.
    const bool redirect_status = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    return redirect_status && vuro::http::http_response_header(response.headers, "location").has_value();
}

// The client for list downloads: lists come over https only, so a redirect
// that leaves https is not followed; its 3xx answer comes back instead.
vuro::http::HttpClientRef https_only(const vuro::http::HttpClientRef& client) {
    // Works on a copy, so the hook set below does not change the blocker's own client.
    auto copy = std::make_shared<vuro::http::HttpClient>(*client);
    copy->redirect_hook =
        vuro::http::RedirectHook([inner = client->redirect_hook](vuro::http::RedirectQuestion question,
                                                                 vuro::http::QuestionResponder responder) {
            using Answer = vuro::http::PromptAnswer;
            if (!question.to.starts_with("https://")) {
                responder.answer(Answer::of(Answer::Kind::DontFollow));
            } else if (inner) {
                // The client's own hook still decides, but is asked only about https targets.
                inner(std::move(question), std::move(responder));
            } else {
                responder.answer(Answer::of(Answer::Kind::Follow));
            }
        });
    return copy;
}

// What one download came to.
struct Download {
    // Its kind tells which other fields are filled: all of them for an update, just the validators
    // for a 304, none for a failure.
    UpdateOutcome outcome;
    std::string text;  // Updated
    RuleCounts rules;  // Updated
    std::string url;   // Updated
    vuro::http::HttpValidators validators;
};

// One run over the sources. Every step runs on one thread at a time: the one
// that starts the run, then whichever thread completes what it waits for.
class RefreshRun : public std::enable_shared_from_this<RefreshRun> {
public:
    // client_ is built from the member blocker_, as the parameter has been moved from by then.
    // This needs blocker_ to stay declared before client_.
    RefreshRun(Blocker blocker, std::vector<Source> sources, bool force, RefreshDone done)
        : blocker_(std::move(blocker)),
          client_(https_only(blocker_->client)),
          sources_(std::move(sources)),
          force_(force),
          done_(std::move(done)) {}

    // Settles lists that are not due within the loop and returns at the first one that is.
    // record() later advances index_ and calls this again, until the sources run out and the
    // result goes to done_.
    void next_list() {
        while (index_ < sources_.size()) {
            const Source& source = sources_[index_];
            // An unreadable clock counts as 0, which makes a list with a later next_fetch look not
            // yet due.
            now_ = adblock_now_unix(blocker_).value_or(0);
            path_ = adblock_list_path(blocker_->dir, source.id);
            has_file_ = detail::is_stored_file(path_);
            {
                // The state is copied under the lock, so the slow steps that follow work on
                // stored_ without holding it.
                const std::lock_guard lock(blocker_->lists_lock);
                const auto found = blocker_->lists.find(source.id);
                stored_ = found == blocker_->lists.end() ? ListState{} : found->second;
            }
            if (adblock_list_is_due(stored_, has_file_, force_, now_)) {
                address_ = 0;
                // Stands as the error if the source has no URLs, as try_address() then fails at
                // once without setting another.
                last_error_ = "the list has no download URL";
                try_address();
                return;
            }
            result_.results.emplace_back(source.id, UpdateOutcome::not_due());
            ++index_;
        }
        // Taken out of the member first, so whatever the callback holds is released after the call
        // and not only with the run.
        std::exchange(done_, {})(std::move(result_));
    }

private:
    const Source& source() const { return sources_[index_]; }

    // Tries one URL. Each failure stores its message and comes back here with address_ moved on,
    // so the reported error is that of the last URL tried.
    void try_address() {
        if (address_ >= source().urls.size()) {
            finish_download(Download{UpdateOutcome::failed(last_error_), {}, {}, {}, {}});
            return;
        }
        const std::string& url = source().urls[address_];
        if (!url.starts_with("https://")) {
            last_error_ = url + ": the address is not https";
            ++address_;
            try_address();
            return;
        }
        vuro::http::HttpRequest request;
        request.url = url;
        request.timeout = kRequestTimeout;
        request.total_timeout = blocker_->list_time_limit;
        request = vuro::http::http_request_header(std::move(request), "Accept", std::string(kListAccept));
        // Validators belong to the URL that issued them, so another address gets a plain request.
        // Without a stored file a 304 would leave no list to use, so the full text is asked for.
        conditional_ = has_file_ && stored_.url == url;
        if (conditional_) {
            request = vuro::http::http_apply_validators(std::move(request), stored_validators());
        }
        vuro::http::http_exchange_start_collecting(
            client_, std::move(request), blocker_->max_list_bytes,
            [self = shared_from_this()](vuro::http::ResponseResult result) { self->answered(std::move(result)); });
    }

    vuro::http::HttpValidators stored_validators() const { return {stored_.etag, stored_.last_modified}; }

    void answered(vuro::http::ResponseResult result) {
        // The URL is picked before address_ moves on; after that each failure below only needs to
        // call try_address().
        const std::string& url = source().urls[address_];
        ++address_;
        if (!result) {
            if (result.error().kind() == vuro::http::HttpError::Kind::TooLarge) {
                last_error_ = fmt::format("{}: the list is larger than {} bytes", url, blocker_->max_list_bytes);
            } else {
                last_error_ = url + ": " + result.error().display();
            }
            try_address();
            return;
        }
        const vuro::http::HttpResponse& response = *result;
        // A 304 counts only if validators were sent. Otherwise it falls through to the status
        // check and is reported as HTTP 304.
        if (response.status == 304 && conditional_) {
            finish_download(Download{UpdateOutcome::not_modified(),
                                     {},
                                     {},
                                     {},
                                     vuro::http::http_update_validators(stored_validators(), response)});
            return;
        }
        if (is_redirect(response)) {
            last_error_ = url + ": the list was redirected to an address that is not https";
            try_address();
            return;
        }
        if (response.status < 200 || response.status > 299) {
            last_error_ = fmt::format("{}: HTTP {}", url, response.status);
            try_address();
            return;
        }
        std::string text = vuro::utf8_lossy(
            std::string_view(reinterpret_cast<const char*>(response.body.data()), response.body.size()));
        // A success status is not enough: text that does not pass as a list is dropped and the
        // next URL is tried, leaving the stored file untouched.
        auto counts = adblock_validate_list(text, source().format == ListFormat::hosts);
        if (!counts) {
            last_error_ = url + ": " + counts.error();
            try_address();
            return;
        }
        // Starts from empty validators, since the stored ones describe the previous text.
        finish_download(Download{UpdateOutcome::updated(), std::move(text), *counts, url,
                                 vuro::http::http_update_validators({}, response)});
    }

    void finish_download(Download download) {
        const SourceId& id = source().id;
        ListState state = stored_;
        switch (download.outcome.kind) {
            case UpdateOutcome::Kind::Updated: {
                // The list may state its own period; without one the default applies, and either
                // is held between the minimum and the maximum.
                std::uint64_t period = adblock_parse_expires(download.text).value_or(kDefaultRefreshSecs);
                period = std::clamp(period, kMinRefreshSecs, kMaxRefreshSecs);
                // Starts afresh so that nothing of the old text, its hash, counts or failures,
                // carries over.
                state = ListState{};
                state.url = download.url;
                state.etag = download.validators.etag;
                state.last_modified = download.validators.last_modified;
                state.refresh_secs = period;
                state.changed_at = now_;
                state.content_hash = fmt::format("{:016x}", adblock_fnv1a64(download.text));
                state.bytes = download.text.size();
                state.rules = download.rules;
                adblock_state_mark_fetched(state, id, now_, period, UpdateOutcome::updated());
                // Moves the text away, so every line that reads it has to come before. The new
                // state is recorded only once the file is written.
                write_text(std::move(state), std::move(download.text));
                return;
            }
            case UpdateOutcome::Kind::NotModified:
                // Only the validators and the schedule change; hash, size and rule counts still
                // describe the file on disk.
                state.etag = download.validators.etag;
                state.last_modified = download.validators.last_modified;
                adblock_state_mark_fetched(state, id, now_, stored_.refresh_secs.value_or(kDefaultRefreshSecs),
                                           UpdateOutcome::not_modified());
                break;
            default: state = failed_state(download.outcome); break;
        }
        record(std::move(state), std::move(download.outcome));
    }

    // The stored state, waiting out the back-off of one more failure.
    ListState failed_state(UpdateOutcome outcome) const {
        ListState state = stored_;
        // Stops at the maximum, since wrapping round to 0 would start the back-off over. The count
        // goes up first, so a first failure is computed with 1.
        if (state.failures < UINT32_MAX) ++state.failures;
        const std::uint64_t delay = adblock_failure_delay(state.failures);
        state.next_fetch = now_ + delay + adblock_refresh_jitter(source().id, now_, delay);
        state.last_result = std::move(outcome);
        return state;
    }

    void write_text(ListState state, std::string text) {
        auto self = shared_from_this();
        detail::run_blocking<std::expected<void, std::error_code>>(
            [path = path_, text = std::move(text)] { return adblock_write_file_atomic(path, text); },
            [self, state = std::move(state)](std::optional<std::expected<void, std::error_code>> written) mutable {
                if (!written) {
                    // The write never ran, so the old state is put back with no failure added and
                    // its next_fetch unchanged.
                    const UpdateOutcome failed = UpdateOutcome::failed(adblock_error_text(BlockerError::job_not_run()));
                    self->record(self->stored_, failed);
                } else if (!*written) {
                    // A list that came but could not be stored (a full disk)
                    // waits out a failure's back-off like one that did not
                    // come, where it was downloaded whole again at each run.
                    const UpdateOutcome failed =
                        UpdateOutcome::failed("could not store the list: " + written->error().message());
                    self->record(self->failed_state(failed), failed);
                } else {
                    // Set only once new text is on disk; adblock_update reads it to decide whether
                    // to compile.
                    self->result_.changed = true;
                    self->record(std::move(state), UpdateOutcome::updated());
                }
            });
    }

    // Puts the state into the shared map and saves a snapshot of the whole map on another thread,
    // so no lock is held during disk access. The next list starts after the save ends, which keeps
    // the saves of one run in order.
    void record(ListState state, UpdateOutcome outcome) {
        ListStates copy;
        {
            const std::lock_guard lock(blocker_->lists_lock);
            blocker_->lists.insert_or_assign(source().id, std::move(state));
            copy = blocker_->lists;
        }
        auto self = shared_from_this();
        detail::run_blocking<bool>(
            [dir = blocker_->dir, copy = std::move(copy)] {
                // A failed save is retried with the next list's.
                return adblock_state_save(dir, copy).has_value();
            },
            [self, outcome = std::move(outcome)](std::optional<bool>) mutable {
                self->result_.results.emplace_back(self->source().id, std::move(outcome));
                adblock_notify_listeners(self->blocker_);
                // Must follow the use of source() above, which depends on index_.
                ++self->index_;
                self->next_list();
            });
    }

    Blocker blocker_;
    vuro::http::HttpClientRef client_;
    std::vector<Source> sources_;
    bool force_;
    RefreshDone done_;
    RefreshResult result_;

    // The list in hand.
    std::size_t index_ = 0;
    // Read once per list, so every time recorded for it counts from the start of the attempt, not
    // from the end of the download.
    std::uint64_t now_ = 0;
    std::filesystem::path path_;
    bool has_file_ = false;
    // The state before this attempt, and the base for the new one after a 304 or a failure.
    ListState stored_;
    std::size_t address_ = 0;
    bool conditional_ = false;
    std::string last_error_;
};

}  // namespace

// Spreads out fetches that would fall together. The value depends only on its arguments and lies
// between 0 and a tenth of the delay: 3600 gives a divisor of 361, so 0 to 360 seconds. The added
// 1 keeps the divisor above zero for short delays.
std::uint64_t adblock_refresh_jitter(std::string_view id, std::uint64_t now, std::uint64_t delay) {
    std::string bytes(id);
    for (int shift = 0; shift < 64; shift += 8) bytes.push_back(static_cast<char>((now >> shift) & 0xff));
    return adblock_fnv1a64(bytes) % (delay / 10 + 1);
}

void adblock_state_mark_fetched(ListState& state, std::string_view id, std::uint64_t now, std::uint64_t period,
                                UpdateOutcome outcome) {
    state.fetched_at = now;
    state.failures = 0;
    // With now 1000 and a period of 86400, the next fetch falls between 87400 and 96040.
    state.next_fetch = now + period + adblock_refresh_jitter(id, now, period);
    state.last_result = std::move(outcome);
}

std::uint64_t adblock_failure_delay(std::uint32_t failures) {
    // Failures 1, 2, 3 and 4 give 0, 1, 2 and 3 doublings, so the fourth waits eight times the
    // first delay. Stopping at 16 keeps the shift bounded however large the count grows.
    const std::uint32_t doublings = std::min<std::uint32_t>(failures == 0 ? 0 : failures - 1, 16);
    return std::min(kFirstFailureDelaySecs << doublings, kMaxFailureDelaySecs);
}

bool adblock_list_is_due(const ListState& state, bool has_file, bool force, std::uint64_t now) {
    if (force || !state.next_fetch || now >= *state.next_fetch) return true;
    // A list whose file is gone is fetched early, but not while it has failures: then the back-off
    // holds, or a failing list would be requested at every run.
    return !has_file && state.failures == 0;
}

void adblock_refresh_lists(Blocker blocker, std::vector<Source> sources, bool force, RefreshDone done) {
    // The run must be owned by a shared_ptr for shared_from_this() to work. If no list is due,
    // done is called before this function returns.
    std::make_shared<RefreshRun>(std::move(blocker), std::move(sources), force, std::move(done))->next_list();
}

}  // namespace pellix
