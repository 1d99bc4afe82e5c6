/*
 * Reads one request line into a token and a step. json_read_text parses the line and passes the
 * root value to read_request_value, where json_read_struct hands each field to a callback; the
 * step's own content is left to ser_step_dispatch. The first error ends the read and is returned
 * in place of the Request.
 */
#include "vuro/script_protocol/request.hpp"

#include <array>

#include "vuro/base/json_parse.hpp"
#include "vuro/base/json_read.hpp"
#include "vuro/script_protocol/step_json.hpp"

namespace vuro {

namespace {

// Order counts: the callback below takes index 0 as the token and any other index as the step.
constexpr std::array<JsonField, 2> kRequestFields{{{"token", true}, {"step", true}}};

JsonResult<Request> read_request_value(const JsonValue& root) {
    // Read straight from the line: a third array element is the text's
    // trailing characters.
    const JsonStructShape shape{"struct Request", kRequestFields, true};
    Request request;
    auto error =
        json_read_struct(root, shape, [&](std::size_t index, const JsonValue& value) -> std::optional<JsonError> {
            if (index == 0) {
                auto token = json_read_string(value);
                if (!token) return std::move(token.error());
                request.token = std::move(*token);
                return std::nullopt;
            }
            auto step = ser_step_dispatch(value);
            if (!step) return std::move(step.error());
            request.step = std::move(*step);
            return std::nullopt;
        });
    if (error) return std::unexpected(std::move(*error));
    return request;
}

}  // namespace

JsonResult<Request> read_request(std::string_view line) { return json_read_text(line, read_request_value); }

}  // namespace vuro
