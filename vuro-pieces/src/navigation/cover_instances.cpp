#include "vuro/pieces/navigation/cover_piece.hpp"

// The cover kinds the framework and the browser use, checked with the library.
namespace vuro::pieces {
template struct CoverPiece<bool>;
template struct CoverPiece<std::optional<std::uint8_t>>;
template struct CoverPiece<std::optional<std::string>>;
}  // namespace vuro::pieces
