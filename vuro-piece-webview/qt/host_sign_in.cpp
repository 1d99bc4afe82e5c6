// Sign-in asks of the engine. Qt 6.4 takes the credentials only inside its
// signal that asks, and a wait for the person there holds every page of the
// program still (loads, scripts, drawing) until they answer. So where the
// ask is the page's own load, and that load may be made again unasked (not
// a form's post), the ask is answered at once as cancelled and the site's
// refusal comes in the page's place, as a Cancel would leave it; the
// person's answer is taken later, and credentials given load the page
// again, where the engine's next ask for that origin and realm is answered
// from them. They are kept for that one ask only, and not past the load.
// The other asks (a proxy's, a frame's, a resource's, a post's) are
// answered inside the signal, as a modal dialog would be.
#include <QAuthenticator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEnginePage>

#include "host_page.hpp"
#include "host_state.hpp"
#include "vuro/xaml/qt_widgets.hpp"

namespace vuro::webview::qt {

namespace {

// The origin and realm that credentials given are for.
std::string sign_in_space(const QUrl& url, const QString& realm) {
    const QUrl origin =
        url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return to_utf8(origin.toString(QUrl::FullyEncoded)) + '\x1f' + to_utf8(realm);
}

QJsonObject read_answer(std::string_view answer) {
    return QJsonDocument::fromJson(QByteArray(answer.data(), static_cast<qsizetype>(answer.size()))).object();
}

// The credentials given for this ask of the page's load again, taken.
std::optional<GivenSignIn> take_given_sign_in(WebViewCtx& view, const std::string& space, bool proxy) {
    if (proxy || !view.given_sign_in || !view.given_sign_in->loading_again || view.given_sign_in->space != space)
        return std::nullopt;
    return std::exchange(view.given_sign_in, std::nullopt);
}

// Loads the refusal's entry again once it has come, or nothing once the
// page has moved on. The engine reports no start or end of a load that
// begins while another is under way, and may report the end of the load
// before the ask's after it, so what the page shows is read from its
// history; until the refusal has come this is tried again as loads end.
void load_page_again(VuroXamlHandle own) {
    WebViewCtx* view = find_view(own);
    if (view == nullptr || !view->given_sign_in || view->given_sign_in->loading_again) return;
    GivenSignIn& given = *view->given_sign_in;
    const bool committed = view->page && history_mark(*view->page) != given.asked_over;
    if (!view->page || (committed && view->page->url() != given.url)) {
        view->given_sign_in.reset();
        view->sign_in_asked = false;
        if (view->control) vuro_xaml_await_content_replacement(view->control, false);
        return;
    }
    if (!committed) return;
    given.loading_again = true;
    note_page_leaving(*view);
    view->page->triggerAction(QWebEnginePage::Reload);
}

}  // namespace

void ask_sign_in(VuroXamlHandle own, const QUrl& url, QAuthenticator* auth, bool proxy, const QString& proxy_host) {
    WebViewCtx* view = find_view(own);
    if (view == nullptr) return;
    const QString host = proxy ? proxy_host : url.host();
    // The engine asks again for the same address after a refused answer:
    // the answers given since the user last cancelled are failures. A
    // cancelled ask refused nothing, so the next one (a reload) is a fresh
    // request, and so is the site's ask for another page once the user
    // signed in.
    const std::string site =
        to_utf8(host) + '\x1f' + to_utf8(auth->realm()) + '\x1f' + to_utf8(url.toString(QUrl::FullyEncoded));
    const std::uint32_t failures = view->sign_ins[site];
    // However the question is answered, the engine goes on to load the site's
    // page, its refusal or the question again, in place of the page shown.
    view->sign_in_asked = true;
    if (view->control) vuro_xaml_await_content_replacement(view->control, true);
    const std::string space = sign_in_space(url, auth->realm());
    if (const std::optional<GivenSignIn> given = take_given_sign_in(*view, space, proxy)) {
        view->sign_ins[site] = given->failures + 1;
        auth->setUser(given->user);
        auth->setPassword(given->password);
        return;
    }
    const std::uint64_t id = next_prompt_id();
    const std::string report = QJsonDocument(QJsonObject{{"kind", "auth"},
                                                         {"id", static_cast<qint64>(id)},
                                                         {"host", host},
                                                         {"realm", auth->realm()},
                                                         {"proxy", proxy},
                                                         {"failures", static_cast<qint64>(failures)}})
                                   .toJson(QJsonDocument::Compact)
                                   .toStdString();
    std::optional<std::string> answer;
    if (!proxy && !view->resendable_page_request.isEmpty() && view->resendable_page_request == url) {
        bool reported = false;
        answer = report_prompt(own, id, report, reported);
        view = find_view(own);
        if (reported && !answer && view != nullptr && view->page) {
            view->sign_ins[site] = 0;
            view->given_sign_in.reset();
            view->held_sign_in = HeldSignIn{id, url, space, failures, history_mark(*view->page)};
            *auth = QAuthenticator();  // a null authenticator cancels the sign-in
            return;
        }
    } else {
        answer = ask_prompt(own, id, report);
    }
    const QJsonObject reply = answer ? read_answer(*answer) : QJsonObject();
    const bool signed_in = reply.value("ok").toBool();
    // The view may have gone while the prompt waited.
    if (WebViewCtx* still = find_view(own)) still->sign_ins[site] = signed_in ? failures + 1 : 0;
    if (signed_in) {
        auth->setUser(reply.value("user").toString());
        auth->setPassword(reply.value("password").toString());
    } else {
        *auth = QAuthenticator();
    }
}

bool answer_held_sign_in(WebViewCtx& view, std::uint64_t id, std::string_view answer) {
    if (!view.held_sign_in || view.held_sign_in->id != id) return false;
    const HeldSignIn held = *std::exchange(view.held_sign_in, std::nullopt);
    const QJsonObject reply = read_answer(answer);
    // Cancelled, the refusal the engine was given stands.
    if (!reply.value("ok").toBool()) return true;
    view.given_sign_in = GivenSignIn{.space = held.space,
                                     .failures = held.failures,
                                     .user = reply.value("user").toString(),
                                     .password = reply.value("password").toString(),
                                     .url = held.url,
                                     .asked_over = held.asked_over};
    // The page loaded again replaces the refusal: a reader is told of the
    // keyboard landing in the new one, not in the one about to go.
    view.sign_in_asked = true;
    if (view.control) vuro_xaml_await_content_replacement(view.control, true);
    on_ui(view.own_handle, &load_page_again);
    return true;
}

void note_sign_in_load(WebViewCtx& view, bool started) {
    if (started) return;
    view.resendable_page_request.clear();
    if (!view.given_sign_in) return;
    // The load again has ended, having taken the credentials or not asked.
    if (view.given_sign_in->loading_again)
        view.given_sign_in.reset();
    else
        on_ui(view.own_handle, &load_page_again);
}

void note_page_request(WebViewCtx& view, const QUrl& url, const QByteArray& method) {
    const bool resendable = method.isEmpty() || method == "GET";
    view.resendable_page_request = resendable ? url : QUrl();
}

}  // namespace vuro::webview::qt
