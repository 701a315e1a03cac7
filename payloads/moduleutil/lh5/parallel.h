// Runs independent tasks on a few threads.
#pragma once

#include <cstddef>
#include <functional>

namespace vantor::lh5 {

// Calls task(i) for every i below count, on up to as many threads as the machine has cores
// (and no more than eight). Tasks must not depend on one another or on their order, so the
// results are the same whatever the number of threads. An exception of a task is rethrown.
void forEachInParallel(std::size_t count, const std::function<void(std::size_t)>& task);

}  // namespace vantor::lh5
