// Decoding of cached image bytes with the size caps, and the cache of
// decoded bitmaps that canvas drawings use (one decode per image id until
// the id is rendered again or dropped).
#pragma once

#include <cstdint>

#include <QByteArray>
#include <QImage>

namespace vuro::xaml::qt {

// Decodes encoded bytes, refusing images outside the caps; scaled down to
// fit both maxima when both are above 0, never enlarged. Null on failure.
QImage decode_capped(const QByteArray& bytes, int max_width = 0, int max_height = 0);

// The size the bytes' header declares, read without decoding; empty when
// unreadable or outside the caps.
QSize encoded_size(const QByteArray& bytes);

// The decoded bitmap of a cached image id; null without an entry.
QImage canvas_bitmap(std::uint64_t image_id);

std::size_t canvas_bitmap_count();

}  // namespace vuro::xaml::qt
