// Decoded samples kept for reuse by any number of systems. Decoding a music bank takes far longer
// than reading it, so a program that loads the same banks into many systems in turn (a test
// suite building one sound manager per case) shares one cache between them and decodes each
// sample once. A sample is found again only by the same encoded bytes at the same rate, so a
// changed file is decoded afresh. Nothing is ever dropped: a cache lives as long as its owner
// keeps it, which is why a system has none unless given one.
#pragma once

#include "game/app/audio/Sample.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace audio {

class SampleCache {
public:
    // Sample::load's contract, answered from the cache when it can be. Streamed samples cost
    // nothing to make again and are not kept.
    std::shared_ptr<const Sample> load(const std::vector<std::uint8_t>& bytes, const Sample::Options& options,
                                       std::string& error, bool* overLimit);

    std::size_t decodeCount() const;

private:
    struct Entry {
        int rate = 0;
        double streamFromSeconds = 0;
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<const Sample> sample;
        // The smallest room it was decoded within: the decoder's limit check only grows more
        // lenient with more room, so any limit at least this large would have let it through.
        std::size_t admittedWithin = 0;
    };

    Entry* find(std::size_t hash, const std::vector<std::uint8_t>& bytes, const Sample::Options& options);

    mutable std::mutex mutex_;
    std::unordered_multimap<std::size_t, Entry> entries_;
    std::size_t decodes_ = 0;
};

}  // namespace audio
