// A script document: steps written as YAML for a person to read, keep and
// replay. Each step of "flow" is a one-key mapping from its op name to its
// fields (keys in ascending byte order, null when none remain), so every
// step begins a line of its own with "- ". Documents are only written.
#pragma once

#include <string>
#include <vector>

#include "vuro/base/json_value.hpp"
#include "vuro/script_protocol/step.hpp"

namespace vuro::script {

struct ScriptStep {
    Step step;
    JsonMap raw;  // fields as a source held them; empty for built steps
};

struct ScriptDocument {
    std::vector<ScriptStep> steps;
    JsonMap extra;  // further top-level keys; "flow" and "on_failure" never survive
    bool stop_on_failure = false;
};

// The raw fields with the step's own wire form laid over them ("op" still in).
JsonMap script_step_fields(const ScriptStep& step);

std::string script_document_to_yaml(const ScriptDocument& document);
std::string steps_to_script_yaml(const std::vector<Step>& steps);

}  // namespace vuro::script
