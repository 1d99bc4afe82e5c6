/*
 * Each cookie sits in by_order_ under a number from next_order_, and order_of_ maps its identifier
 * to that number, so both maps must change together.
 */
#include "cookie_mirror.hpp"

namespace vuro::webview::qt {

CookieMirror::Identifier CookieMirror::identifier_of(const QNetworkCookie& cookie) {
    return {cookie.name(), cookie.domain(), cookie.path()};
}

void CookieMirror::set(const QNetworkCookie& cookie) {
    const auto [held, added] = order_of_.try_emplace(identifier_of(cookie), next_order_);
    if (!added) {
        // A cookie set again moves to the end: after A, B, A, B holds 1 and A holds 2.
        by_order_.erase(held->second);
        held->second = next_order_;
    }
    by_order_.emplace(next_order_++, cookie);
}

void CookieMirror::remove(const QNetworkCookie& cookie) {
    const auto held = order_of_.find(identifier_of(cookie));
    if (held == order_of_.end()) return;
    by_order_.erase(held->second);
    order_of_.erase(held);
}

void CookieMirror::for_each(const std::function<void(const QNetworkCookie&)>& visit) const {
    for (const auto& [order, cookie] : by_order_) visit(cookie);
}

}  // namespace vuro::webview::qt
