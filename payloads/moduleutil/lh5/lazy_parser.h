// A quick parse: hash-chain match search with one step of lazy evaluation.
#pragma once

#include <vector>

#include "common/text.h"
#include "lh5/format.h"

namespace vantor::lh5 {

std::vector<Symbol> parseLazy(Bytes input);

}  // namespace vantor::lh5
