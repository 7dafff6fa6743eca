#pragma once

#include <array>
#include <cstddef>
#include <optional>

// Enumerations that carry a raw value per case (a service's word or number). A specialisation of
// RawValues<E> lists every case with its raw value, in declaration order:
//
//   template <> struct RawValues<Colour> {
//       static constexpr std::array<RawCase<Colour, std::string_view>, 2> cases{{{Colour::red, "red"}, ..}};
//   };
template <class E, class R>
struct RawCase {
    E value;
    R raw;
};

template <class E>
struct RawValues;

// The raw value of a case.
template <class E>
constexpr auto rawValue(E value) {
    for (const auto& entry : RawValues<E>::cases) {
        if (entry.value == value) return entry.raw;
    }
    return RawValues<E>::cases[0].raw;  // every case is listed, so this is never reached
}

// The case whose raw value equals `raw` exactly; no value when no case has it.
template <class E, class R>
constexpr std::optional<E> fromRawValue(const R& raw) {
    for (const auto& entry : RawValues<E>::cases) {
        if (entry.raw == raw) return entry.value;
    }
    return std::nullopt;
}
