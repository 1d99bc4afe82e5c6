// One automation request: the shared token and one step, as a driver sends
// it on one line. Read only; the program never writes one.
#pragma once

#include <string>
#include <string_view>

#include "vuro/base/json_error.hpp"
#include "vuro/script_protocol/step.hpp"

namespace vuro {

struct Request {
    std::string token;
    Step step;
};

// Reads a request line: an object with "token" and "step" in any order
// (other members ignored), or the array [token, step]. The error names the
// first problem and its line and column; the server puts "bad request: "
// before its to_string().
JsonResult<Request> read_request(std::string_view line);

}  // namespace vuro
