/*
 * Wraps a string, moved in, as a shared immutable image source.
 */
#include "vuro/spec/image_source.hpp"

namespace vuro {

ImageSource spec_image_source_shared(std::string data) {
    return {ImageSource::Shared{std::make_shared<const std::string>(std::move(data))}};
}

}  // namespace vuro
