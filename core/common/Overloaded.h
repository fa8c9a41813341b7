#pragma once

namespace tovik {

// Lambdas joined into one visitor for std::visit over the model's variants.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace tovik
