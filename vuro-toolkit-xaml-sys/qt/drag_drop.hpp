// Drag and drop on Qt: drags start from QDrag with the transfer and its
// items in the QMimeData, under their own type names and in Qt's standard
// forms; drops arrive at the widget under the pointer whatever program they
// come from, so one event filter per drop-target element serves both drops
// from this process and drops from others.
#pragma once

#include <expected>
#include <memory>
#include <string>

#include "common/transfer.hpp"

#include <QPoint>

class QMimeData;
class QWidget;

namespace vuro::xaml::qt {

// The data of a drag: the whole transfer, each item, text, existing files
// and an image; fails when a file the items name does not exist.
std::expected<std::unique_ptr<QMimeData>, std::string> drag_mime_data(const DragPayload& payload);

// The data a drag from the element starts with at `at` (produce called,
// session id stamped); null when nothing is to be dragged.
std::unique_ptr<QMimeData> prepare_drag(const TransferState& state, QPoint at);

// What a drag offers by its format names alone, its data left unread (the
// texts and bytes are empty): what the drop target is asked with.
OfferedData offered_formats(const QMimeData& data);

// What a drop offers, read from Qt's data.
OfferedData offered_data(const QMimeData& data);

// Whether the data comes from the drag this process started.
bool same_session(const QMimeData& data);

}  // namespace vuro::xaml::qt
