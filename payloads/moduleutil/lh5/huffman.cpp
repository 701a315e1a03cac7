#include "payloads/moduleutil/lh5/huffman.h"

#include <algorithm>
#include <array>

namespace vantor::lh5 {
namespace {

struct Leaf {
    std::uint64_t weight;
    std::uint32_t symbol;
};

// Plain Huffman over leaves sorted by weight (two-queue method); writes the depth of each leaf.
void huffmanDepths(const std::vector<Leaf>& leaves, std::vector<int>& depth) {
    const std::size_t n = leaves.size();
    // Nodes 0..n-1 are the leaves, n.. the merged ones (in creation order, weights ascending).
    std::vector<std::uint64_t> weight(2 * n - 1);
    std::vector<std::size_t> parent(2 * n - 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        weight[i] = leaves[i].weight;
    }
    std::size_t nextLeaf = 0;
    std::size_t nextMerged = n;
    std::size_t created = n;
    auto takeSmallest = [&]() {
        if (nextLeaf < n && (nextMerged >= created || weight[nextLeaf] <= weight[nextMerged])) {
            return nextLeaf++;
        }
        return nextMerged++;
    };
    while (created < 2 * n - 1) {
        const std::size_t a = takeSmallest();
        const std::size_t b = takeSmallest();
        weight[created] = weight[a] + weight[b];
        parent[a] = created;
        parent[b] = created;
        ++created;
    }
    std::vector<int> nodeDepth(2 * n - 1, 0);
    for (std::size_t i = 2 * n - 1; i-- > 0;) {
        if (i != 2 * n - 2) {
            nodeDepth[i] = nodeDepth[parent[i]] + 1;
        }
    }
    depth.assign(nodeDepth.begin(), nodeDepth.begin() + static_cast<std::ptrdiff_t>(n));
}

// Package-merge, for the rare alphabets that plain Huffman codes too deep. Each level's list is the
// sorted merge of the leaves with the pairs of the level below; a leaf's code length is how many
// levels take it among the items the top level's first 2n-2 items stand for.
void packageMergeDepths(const std::vector<Leaf>& leaves, int maxLength, std::vector<int>& depth) {
    const std::size_t n = leaves.size();
    std::vector<std::vector<bool>> isLeaf(static_cast<std::size_t>(maxLength));
    std::vector<std::uint64_t> below;
    for (int level = 0; level < maxLength; ++level) {
        std::vector<std::uint64_t> current;
        current.reserve(n + below.size() / 2);
        auto& flags = isLeaf[static_cast<std::size_t>(level)];
        std::size_t leaf = 0;
        std::size_t pair = 0;
        const std::size_t pairs = below.size() / 2;
        while (leaf < n || pair < pairs) {
            const std::uint64_t pairWeight =
                pair < pairs ? below[2 * pair] + below[2 * pair + 1] : 0;
            if (leaf < n && (pair >= pairs || leaves[leaf].weight <= pairWeight)) {
                current.push_back(leaves[leaf++].weight);
                flags.push_back(true);
            } else {
                current.push_back(pairWeight);
                flags.push_back(false);
                ++pair;
            }
        }
        below = std::move(current);
    }
    depth.assign(n, 0);
    std::size_t take = 2 * n - 2;
    for (int level = maxLength; level-- > 0;) {
        const auto& flags = isLeaf[static_cast<std::size_t>(level)];
        std::size_t leavesTaken = 0;
        for (std::size_t i = 0; i < take; ++i) {
            leavesTaken += flags[i] ? 1 : 0;
        }
        for (std::size_t i = 0; i < leavesTaken; ++i) {
            ++depth[i];
        }
        take = 2 * (take - leavesTaken);
    }
}

}  // namespace

std::vector<std::uint8_t> buildCodeLengths(std::span<const std::uint32_t> frequencies,
                                           int maxLength) {
    std::vector<std::uint8_t> lengths(frequencies.size(), 0);
    std::vector<Leaf> leaves;
    for (std::size_t s = 0; s < frequencies.size(); ++s) {
        if (frequencies[s] != 0) {
            leaves.push_back({frequencies[s], static_cast<std::uint32_t>(s)});
        }
    }
    if (leaves.size() <= 1) {
        return lengths;  // no symbol, or one symbol coded with zero bits
    }
    // Ties go by symbol, so equal inputs always give equal codes.
    std::sort(leaves.begin(), leaves.end(), [](const Leaf& a, const Leaf& b) {
        return a.weight != b.weight ? a.weight < b.weight : a.symbol < b.symbol;
    });
    std::vector<int> depth;
    huffmanDepths(leaves, depth);
    if (*std::max_element(depth.begin(), depth.end()) > maxLength) {
        packageMergeDepths(leaves, maxLength, depth);
    }
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        lengths[leaves[i].symbol] = static_cast<std::uint8_t>(depth[i]);
    }
    return lengths;
}

std::vector<std::uint16_t> canonicalCodes(std::span<const std::uint8_t> lengths) {
    std::array<std::uint32_t, 33> countOfLength{};
    for (const std::uint8_t length : lengths) {
        ++countOfLength[length];
    }
    countOfLength[0] = 0;
    std::array<std::uint32_t, 33> next{};
    std::uint32_t code = 0;
    for (std::size_t length = 1; length < next.size(); ++length) {
        code = (code + countOfLength[length - 1]) << 1;
        next[length] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size(), 0);
    for (std::size_t s = 0; s < lengths.size(); ++s) {
        if (lengths[s] != 0) {
            codes[s] = static_cast<std::uint16_t>(next[lengths[s]]++);
        }
    }
    return codes;
}

}  // namespace vantor::lh5
