/*
 * Converts strings and byte blocks between the layer's UTF-8 and Qt's types. The truncated copy
 * goes through shell_qstring_to_utf8, so it stops at the same NUL and repairs surrogates alike.
 */
#include "text.hpp"

#include <QBuffer>
#include <QByteArray>

#include "common/list_text.hpp"

namespace vuro::xaml::qt {

QString shell_utf8_to_qstring(const char* text) {
    if (text == nullptr || *text == '\0') return {};
    return QString::fromUtf8(text);
}

std::string shell_qstring_to_utf8(const QString& text) {
    QString repaired;
    repaired.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        if (unit.unicode() == 0) break;
        // A pair is copied whole and ++i steps past its second half: D83D DE00 stays one
        // character, while a lone D83D falls through and becomes U+FFFD.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            repaired.append(unit);
            repaired.append(text.at(++i));
            continue;
        }
        repaired.append(unit.isSurrogate() ? QChar(QChar::ReplacementCharacter) : unit);
    }
    const QByteArray bytes = repaired.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void shell_copy_utf8_truncated(char* destination, std::size_t capacity, const QString& text) {
    copy_utf8_truncated(destination, capacity, shell_qstring_to_utf8(text));
}

std::unique_ptr<QBuffer> shell_bytes_to_stream(const void* data, std::uint32_t length) {
    if (data == nullptr || length == 0) return nullptr;
    auto stream = std::make_unique<QBuffer>();
    // QBuffer ignores setData while it is open, so the bytes go in before open().
    stream->setData(QByteArray(static_cast<const char*>(data), static_cast<qsizetype>(length)));
    if (!stream->open(QIODevice::ReadOnly)) return nullptr;
    return stream;
}

}  // namespace vuro::xaml::qt
