/*
 * Writes script documents back out as YAML. Fields kept from the source are merged with the step's
 * current serialized form, and each step becomes a flow entry keyed by its op name. Steps without
 * a source take the same path with empty raw fields.
 */
#include "vuro/script/script_document.hpp"

#include "vuro/base/panic.hpp"
#include "vuro/script/yaml_write.hpp"
#include "vuro/script_protocol/step_json.hpp"

namespace vuro::script {

JsonMap script_step_fields(const ScriptStep& step) {
    JsonMap fields = step.raw;
    // The step writes "native" only when true, so a raw false must not
    // outlive it.
    if (std::holds_alternative<step::NavBack>(step.step)) fields.erase("native");
    const JsonValue wire = ser_step_to_json(step.step);
    if (!wire.is_object()) panic("internally tagged step is an object");
    // Current values win over raw ones with the same key, while raw keys the step does not write
    // survive.
    for (const JsonMember& member : wire.as_object()) fields.insert_or_assign(member.key, member.value);
    return fields;
}

std::string script_document_to_yaml(const ScriptDocument& document) {
    JsonMap top = document.extra;
    // Erased first so that stop_on_failure alone decides whether the key appears.
    top.erase("on_failure");
    if (document.stop_on_failure) top.insert_or_assign("on_failure", JsonValue("stop"));
    JsonArray flow;
    flow.reserve(document.steps.size());
    for (const ScriptStep& step : document.steps) {
        JsonMap fields = script_step_fields(step);
        // The op name becomes the entry's key below, so it must not also appear among the fields.
        fields.erase("op");
        // Only a null the source itself wrote is kept.
        std::erase_if(fields,
                      [&](const auto& entry) { return entry.second.is_null() && !step.raw.contains(entry.first); });
        JsonValue entry = JsonValue::object();
        // A step with no fields left gets a null value instead of an empty map.
        entry.set(std::string(ser_step_op_name(step.step)), fields.empty() ? JsonValue() : JsonValue(fields));
        flow.push_back(std::move(entry));
    }
    top.insert_or_assign("flow", JsonValue(std::move(flow)));
    return yaml_write(JsonValue(top));
}

std::string steps_to_script_yaml(const std::vector<Step>& steps) {
    ScriptDocument document;
    document.steps.reserve(steps.size());
    for (const Step& step : steps) document.steps.push_back(ScriptStep{step, {}});
    return script_document_to_yaml(document);
}

}  // namespace vuro::script
