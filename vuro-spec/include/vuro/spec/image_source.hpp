// Where an image piece takes its picture from: a path or image name, shared
// encoded bytes (one block with atomic counts, safe to hand between
// threads), a static image record (its identity is its cache key), or a
// source re-read by the piece.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "vuro/base/callables.hpp"

namespace vuro {

struct StaticImage;  // defined by the image piece

struct ImageSource {
    struct Named {
        std::string name;
    };
    struct Shared {
        std::shared_ptr<const std::string> data;
    };
    struct Static {
        const StaticImage* image = nullptr;
    };
    struct Dynamic {
        SharedFn<ImageSource()> read;
    };
    std::variant<Named, Shared, Static, Dynamic> value;
};

// Image data held as text (an SVG document, for one) as a shared-data source.
ImageSource spec_image_source_shared(std::string data);

}  // namespace vuro
