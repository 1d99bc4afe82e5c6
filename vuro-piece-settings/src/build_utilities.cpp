#include "vuro/settings/build_utilities.hpp"

namespace vuro::settings {

GroupPiece group_header_text(GroupPiece group, pieces::TextFn text) {
    group.header = PieceText(std::move(text));
    return group;
}

GroupPiece group_footer_text(GroupPiece group, pieces::TextFn text) {
    group.footer = PieceText(std::move(text));
    return group;
}

BoxedPiece padded_label(std::string text, bool selectable) {
    pieces::LabelPiece label{.text = std::move(text)};
    label.style.style = 6;
    label.third_flag = selectable;
    return pieces::box_piece(pieces::decorate(std::move(label)).padding_all(16));
}

}  // namespace vuro::settings
