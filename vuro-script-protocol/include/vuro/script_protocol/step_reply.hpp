// The reply to one step, written as one compact JSON line. Keys come in a
// fixed order; optional members are left out when absent, and
// "main_thread_stalled" and "id_evidence" only when set. Written only; the
// program never reads one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vuro/base/json_value.hpp"

namespace vuro {

enum class EvidenceClass : std::uint8_t { interaction, assertion, observed, negative };

// "interaction", "assertion", "observed", "negative".
std::string_view evidence_class_name(EvidenceClass evidence);

// An element-identifier family that a step touched.
struct IdEvidence {
    std::string family;
    EvidenceClass evidence_class = EvidenceClass::interaction;  // written as "class"
};

// One memory measurement; no bytes when none was obtained.
struct MemorySample {
    std::optional<std::uint64_t> bytes;
    std::string metric;
};

struct StepReply {
    std::vector<IdEvidence> id_evidence;
    bool ok = false;
    std::optional<std::string> error;
    bool retryable = false;
    std::optional<std::string> png_base64;
    bool screenshot_unsupported = false;
    std::optional<std::uint32_t> capture_revision;
    std::optional<bool> fast_animations;
    std::optional<JsonValue> data;
    std::optional<MemorySample> memory_sample;
    bool main_thread_stalled = false;
    // Never written: a retryable failure worth trying again after a short
    // pause (16 ms rather than 100 ms).
    bool quick_retry = false;

    static StepReply success() {
        StepReply reply;
        reply.ok = true;
        return reply;
    }
    // "ok" false with the error text; everything else absent, false or empty.
    static StepReply failure(std::string error, bool retryable) {
        StepReply reply;
        reply.error = std::move(error);
        reply.retryable = retryable;
        return reply;
    }
};

// The reply's compact JSON text, without a line feed: id_evidence, ok,
// error, retryable, png_base64, screenshot_unsupported, capture_revision,
// fast_animations, data (its objects with keys in ascending byte order),
// memory_sample, main_thread_stalled.
std::string write_step_reply(const StepReply& reply);

}  // namespace vuro
