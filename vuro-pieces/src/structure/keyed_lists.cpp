/*
 * Gives the ascending indexes of the texts found in the other list; a repeated text counts each
 * time: a, b, a against a gives 0, 2.
 */
#include "vuro/pieces/structure/keyed_lists.hpp"

namespace vuro::pieces {

std::vector<std::size_t> render_positions_in_list(const std::vector<std::string>& texts,
                                                  const std::vector<std::string>& listed) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (std::ranges::find(listed, texts[i]) != listed.end()) positions.push_back(i);
    return positions;
}

}  // namespace vuro::pieces
