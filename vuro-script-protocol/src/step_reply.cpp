/*
 * Writes a StepReply as JSON text by appending to a single string. Nested objects use their own
 * ObjectWriter on that string, each with its own comma state. key() hands back the string for the
 * value to be appended, and the call order in write_step_reply is the member order in the text.
 */
#include "vuro/script_protocol/step_reply.hpp"

#include <array>

#include "vuro/base/json_write.hpp"

namespace vuro {

namespace {

// Indexed by the numeric value of EvidenceClass, so the order must match the enum.
constexpr std::array<std::string_view, 4> kEvidenceClasses{"interaction", "assertion", "observed", "negative"};

// Appends `"key":` after a comma when something was written before.
class ObjectWriter {
public:
    // Writes the opening brace at once. There is no destructor to end the object, so close() has
    // to be called once, after the last member.
    explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }

    // Exactly one value must be appended to the returned string before the next key() or close(),
    // or the text is no longer valid JSON.
    std::string& key(std::string_view name) {
        if (!first_) out_ += ',';
        first_ = false;
        json_append_string(out_, name);
        out_ += ':';
        return out_;
    }
    void text(std::string_view name, std::string_view value) { json_append_string(key(name), value); }
    void flag(std::string_view name, bool value) { key(name) += value ? "true" : "false"; }
    void number(std::string_view name, std::uint64_t value) { key(name) += std::to_string(value); }
    void close() { out_ += '}'; }

private:
    std::string& out_;
    bool first_ = true;
};

void write_evidence(std::string& out, const std::vector<IdEvidence>& evidence) {
    out += '[';
    for (std::size_t i = 0; i < evidence.size(); ++i) {
        if (i > 0) out += ',';
        ObjectWriter item(out);
        item.text("family", evidence[i].family);
        item.text("class", evidence_class_name(evidence[i].evidence_class));
        item.close();
    }
    out += ']';
}

void write_sample(std::string& out, const MemorySample& sample) {
    ObjectWriter object(out);
    // An unknown size is written as null, so "bytes" is present in every sample.
    if (sample.bytes) {
        object.number("bytes", *sample.bytes);
    } else {
        object.key("bytes") += "null";
    }
    object.text("metric", sample.metric);
    object.close();
}

}  // namespace

std::string_view evidence_class_name(EvidenceClass evidence) {
    return kEvidenceClasses[static_cast<std::size_t>(evidence)];
}

std::string write_step_reply(const StepReply& reply) {
    std::string out;
    ObjectWriter object(out);
    // An empty list is left out here, although write_evidence would give [] for it. With ok true
    // and nothing optional set, the reply is
    // {"ok":true,"retryable":false,"screenshot_unsupported":false}.
    if (!reply.id_evidence.empty()) write_evidence(object.key("id_evidence"), reply.id_evidence);
    object.flag("ok", reply.ok);
    if (reply.error) object.text("error", *reply.error);
    object.flag("retryable", reply.retryable);
    if (reply.png_base64) object.text("png_base64", *reply.png_base64);
    object.flag("screenshot_unsupported", reply.screenshot_unsupported);
    if (reply.capture_revision) object.number("capture_revision", *reply.capture_revision);
    if (reply.fast_animations) object.flag("fast_animations", *reply.fast_animations);
    if (reply.data) json_append(object.key("data"), *reply.data, JsonStyle::sorted);
    if (reply.memory_sample) write_sample(object.key("memory_sample"), *reply.memory_sample);
    // Appears only as true; otherwise the member is missing, unlike the flags above that are
    // written in both states.
    if (reply.main_thread_stalled) object.flag("main_thread_stalled", true);
    object.close();
    return out;
}

}  // namespace vuro
