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

SampleCache::Entry* SampleCache::find(std::size_t hash, const std::vector<std::uint8_t>& bytes, int rate)
{
    const auto [first, last] = entries_.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (it->second.rate == rate && it->second.bytes == bytes)
            return &it->second;
    return nullptr;
}

std::shared_ptr<const Sample> SampleCache::decode(const std::vector<std::uint8_t>& bytes, int rate,
                                                  std::string& error, std::size_t maxBytes, bool* overLimit)
{
    const std::size_t hash = hashOf(bytes);
    {
        std::lock_guard lock(mutex_);
        // Tighter room than it was ever decoded within takes the decoder's own answer.
        if (const Entry* kept = find(hash, bytes, rate); kept != nullptr && maxBytes >= kept->admittedWithin)
            return kept->sample;
    }
    std::shared_ptr<const Sample> sample = Sample::decode(bytes, rate, error, maxBytes, overLimit);
    std::lock_guard lock(mutex_);
    ++decodes_;
    if (!sample)
        return sample;
    if (Entry* kept = find(hash, bytes, rate)) {
        kept->admittedWithin = std::min(kept->admittedWithin, maxBytes);
        return kept->sample;
    }
    entries_.emplace(hash, Entry{rate, bytes, sample, maxBytes});
    return sample;
}

std::size_t SampleCache::decodeCount() const
{
    std::lock_guard lock(mutex_);
    return decodes_;
}

}  // namespace audio
