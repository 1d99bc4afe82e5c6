// Pending presentations: request id to the dialog or picker shown for it.
// The presenting side adds an entry when it shows one and removes it when
// the presentation answers; dismissing leaves the entry to that side.
#pragma once

#include <cstdint>
#include <map>

#include <QDialog>
#include <QPointer>

namespace vuro::xaml::qt {

class Presentations {
public:
    void add(std::uint64_t request, QDialog* dialog) { pending_[request] = dialog; }
    void remove(std::uint64_t request) { pending_.erase(request); }
    QDialog* find(std::uint64_t request) const;
    std::size_t size() const { return pending_.size(); }
    void clear() { pending_.clear(); }

private:
    std::map<std::uint64_t, QPointer<QDialog>> pending_;
};

Presentations& presentations();

}  // namespace vuro::xaml::qt
