// A profile's own copy of its cookies, for reads by URL: the engine's cookie
// store can only be written and watched. The store reports every stored
// cookie one by one when a profile opens, so adding, replacing and removing
// stay logarithmic in the number held; reads see the cookies in the order
// they were last set.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <tuple>

#include <QNetworkCookie>

namespace vuro::webview::qt {

class CookieMirror {
public:
    // Replaces a held cookie of the same name, domain and path.
    void set(const QNetworkCookie& cookie);
    void remove(const QNetworkCookie& cookie);
    void for_each(const std::function<void(const QNetworkCookie&)>& visit) const;
    std::size_t size() const { return by_order_.size(); }

private:
    using Identifier = std::tuple<QByteArray, QString, QString>;
    static Identifier identifier_of(const QNetworkCookie& cookie);

    std::map<std::uint64_t, QNetworkCookie> by_order_;
    std::map<Identifier, std::uint64_t> order_of_;
    std::uint64_t next_order_ = 0;
};

}  // namespace vuro::webview::qt
