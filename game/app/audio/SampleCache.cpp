/*
 * Looks encoded bytes up by hash under the lock, decodes a miss with the lock released, then locks
 * again to store the result. Slow decodes therefore don't hold up other callers, at the price that
 * two threads may decode the same bytes at once.
 */
#include "game/app/audio/SampleCache.h"

#include "game/app/audio/Sample.h"

#include <algorithm>
#include <string_view>

namespace audio {

namespace {

std::size_t hashOf(const std::vector<std::uint8_t>& bytes)
{
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

SampleCache::Entry* SampleCache::find(std::size_t hash, const std::vector<std::uint8_t>& bytes,
                                      const Sample::Options& options)
{
    // Different bytes can share a hash, so the full bytes and both options are compared as well.
    const auto [first, last] = entries_.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (it->second.rate == options.rate && it->second.streamFromSeconds == options.streamFromSeconds &&
            it->second.bytes == bytes)
            return &it->second;
    return nullptr;
}

std::shared_ptr<const Sample> SampleCache::load(const std::vector<std::uint8_t>& bytes, const Sample::Options& options,
                                                std::string& error, bool* overLimit)
{
    const std::size_t hash = hashOf(bytes);
    {
        std::lock_guard lock(mutex_);
        // Tighter room than it was ever decoded within takes the decoder's own answer.
        if (const Entry* kept = find(hash, bytes, options); kept != nullptr && options.maxBytes >= kept->admittedWithin)
            return kept->sample;
    }
    std::shared_ptr<const Sample> sample = Sample::load(bytes, options, error, overLimit);
    std::lock_guard lock(mutex_);
    // Counts failed and streamed loads too, but not answers from the cache.
    ++decodes_;
    if (!sample || sample->isStreamed())
        return sample;
    // Another thread may have stored it meanwhile, or the room was tighter than before. An entry
    // admitted within 10 MB that now passes 6 MB will answer an 8 MB request later.
    if (Entry* kept = find(hash, bytes, options)) {
        kept->admittedWithin = std::min(kept->admittedWithin, options.maxBytes);
        return kept->sample;
    }
    entries_.emplace(hash, Entry{options.rate, options.streamFromSeconds, bytes, sample, options.maxBytes});
    return sample;
}

std::size_t SampleCache::decodeCount() const
{
    std::lock_guard lock(mutex_);
    return decodes_;
}

}  // namespace audio
