// How a modifier payload becomes a wrap modifier: wrap moves the payload and
// the enclosed piece into a wrapper piece, whose build is the payload's
// `wrapper_build(payload, inner, parent)` (found by argument lookup). A
// wrapper builds its enclosed piece exactly once; it answers either a node of
// its own around it or the enclosed piece's node.
#pragma once

#include <memory>
#include <utility>

#include "vuro/pieces/modifiers/piece.hpp"

namespace vuro::pieces {

namespace detail {
template <class Payload>
class WrapperPiece final : public Piece {
public:
    WrapperPiece(Payload payload, BoxedPiece inner) : payload_(std::move(payload)), inner_(std::move(inner)) {}
    NodeId build(NodeId parent) override { return wrapper_build(std::move(payload_), std::move(inner_), parent); }

private:
    Payload payload_;
    BoxedPiece inner_;
};
}  // namespace detail

template <class Payload>
class WrapWith final : public WrapModifier {
public:
    explicit WrapWith(Payload payload) : payload_(std::move(payload)) {}
    BoxedPiece wrap(BoxedPiece inner) override {
        return std::make_unique<detail::WrapperPiece<Payload>>(std::move(payload_), std::move(inner));
    }
    const Payload& payload() const { return payload_; }

private:
    Payload payload_;
};

template <class Payload>
std::unique_ptr<WrapModifier> wrap_modifier(Payload payload) {
    return std::make_unique<WrapWith<Payload>>(std::move(payload));
}

}  // namespace vuro::pieces
