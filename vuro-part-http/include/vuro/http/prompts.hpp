// The questions an exchange puts to the application's hooks, the answers a
// hook gives, and the responder through which it gives them. A responder
// refers to its exchange without keeping it alive: an answer for an exchange
// that is gone is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vuro/base/callables.hpp"
#include "vuro/http/challenge.hpp"
#include "vuro/http/transport.hpp"

namespace vuro::http {

struct PromptAnswer {
    enum class Kind : std::uint8_t { NoAnswer, Follow, DontFollow, Credentials, Token, Cancel, Trust, Distrust };
    Kind kind = Kind::NoAnswer;
    std::string user;      // Credentials
    std::string password;  // Credentials
    std::string token;     // Token

    static PromptAnswer of(Kind kind) { return PromptAnswer{kind, {}, {}, {}}; }
    static PromptAnswer credentials(std::string user, std::string password) {
        return PromptAnswer{Kind::Credentials, std::move(user), std::move(password), {}};
    }
    static PromptAnswer bearer(std::string token) { return PromptAnswer{Kind::Token, {}, {}, std::move(token)}; }
    friend bool operator==(const PromptAnswer&, const PromptAnswer&) = default;
};

struct RedirectQuestion {
    std::string from;  // the response URL
    std::string to;
    std::string method;  // of the redirected request
    std::uint32_t redirects = 0;
    std::uint16_t status = 0;
};

// What answers a question; the exchange implements it.
class PromptTarget {
public:
    virtual ~PromptTarget() = default;
    virtual void answer_prompt(std::uint64_t id, PromptAnswer answer) = 0;
};

class QuestionResponder {
public:
    QuestionResponder(std::weak_ptr<PromptTarget> target, std::uint64_t id) : target_(std::move(target)), id_(id) {}

    void answer(PromptAnswer answer) const {
        if (std::shared_ptr<PromptTarget> target = target_.lock()) target->answer_prompt(id_, std::move(answer));
    }
    std::uint64_t id() const { return id_; }

private:
    std::weak_ptr<PromptTarget> target_;
    std::uint64_t id_;
};

using RedirectHook = SharedFn<void(RedirectQuestion, QuestionResponder)>;
using SignInHook = SharedFn<void(ChallengeInfo, QuestionResponder)>;
using TrustHook = SharedFn<void(ServerTrust, QuestionResponder)>;

}  // namespace vuro::http
