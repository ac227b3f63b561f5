/*
 * Builds a fixed list of puzzle packs from two numbers in the save, then answers lookups by pack
 * index. The constructor is the only place that fills the list. The lookups go through episodeAt,
 * which turns a bad index into null so that each can give its own default. installDownloads hands
 * the same counts to GameDataManager through callbacks.
 */
#include "game/modes/venture/VentureEpisodeCatalog.h"

#include "game/data/GameDataManager.h"
#include "game/data/JsonIntegers.h"

#include <array>

namespace {

constexpr int puzzlesPerPack = 9;
// The skins filler pack p cycles through, starting at p + 1.
constexpr std::array<int, 7> fillerTags = {0, 1, 2, 5, 6, 7, 8};
// With the two built-in packs, at most 49 fillers; a count beyond that adds none at all.
constexpr int firstFillerPack = 2;
// The limit is on the total count, built-in packs included: 51 gives fillers 2 to 50, while 52
// gives none.
constexpr int lastFillerCount = 51;

VentureEpisodeCatalog::VentureEpisode builtInPack(int pack, int tag)
{
    VentureEpisodeCatalog::VentureEpisode episode;
    episode.tag = tag;
    for (int puzzle = 0; puzzle < puzzlesPerPack; ++puzzle)
        episode.files.push_back(GameDataManager::puzzleFileName(pack, puzzle));
    return episode;
}

VentureEpisodeCatalog::VentureEpisode fillerPack(int pack)
{
    VentureEpisodeCatalog::VentureEpisode episode;
    // Pack 2 takes entry 3, which is tag 5; pack 6 wraps round to entry 0, which is tag 0.
    episode.tag = fillerTags[static_cast<std::size_t>((pack + 1) % static_cast<int>(fillerTags.size()))];
    // resource: puzzle/pz-empty.tilvan
    episode.files.assign(puzzlesPerPack, std::string("pz-empty") + ".tilvan");
    return episode;
}

} // namespace

const VentureEpisodeCatalog* VentureEpisodeCatalog::getInstance()
{
    // The save is read once, when this static is first initialised, so the slot data must be
    // loaded before the first call. The object is never deleted, which keeps handed-out pointers
    // valid.
    static const VentureEpisodeCatalog* instance = [] {
        const nlohmann::json& slot = GameDataManager::getInstance()->slotSave;
        return new VentureEpisodeCatalog(jsonMemberInt(slot, "lastPuzzleVersion"),
                                         jsonMemberInt(slot, "downloadedPuzzlePackCount"));
    }();
    return instance;
}

VentureEpisodeCatalog::VentureEpisodeCatalog(int lastPuzzleVersion, int downloadedPuzzlePackCount)
{
    // resource: puzzle/pz-0-%d.tilvan 0-8
    // resource: puzzle/pz-1-%d.tilvan 0-8
    episodes.push_back(builtInPack(0, 0));
    episodes.push_back(builtInPack(1, 2));
    // Both conditions must hold before fillers are added; with version 0 the pack count is
    // ignored.
    if (lastPuzzleVersion <= 0)
        return;
    if (downloadedPuzzlePackCount <= firstFillerPack || downloadedPuzzlePackCount > lastFillerCount)
        return;
    // A count of 5 adds packs 2, 3 and 4, since the count includes the two built-in ones.
    for (int pack = firstFillerPack; pack < downloadedPuzzlePackCount; ++pack)
        episodes.push_back(fillerPack(pack));
}

// The pointer stays valid as long as the catalogue does, because no pack is added after
// construction.
const VentureEpisodeCatalog::VentureEpisode* VentureEpisodeCatalog::episodeAt(int episode) const
{
    if (episode < 0 || episode >= getEpisodeCount())
        return nullptr;
    return &episodes[static_cast<std::size_t>(episode)];
}

int VentureEpisodeCatalog::getEpisodeTag(int episode) const
{
    const VentureEpisode* found = episodeAt(episode);
    return found ? found->tag : 0;
}

std::vector<std::string> VentureEpisodeCatalog::getPuzzleFiles(int episode) const
{
    const VentureEpisode* found = episodeAt(episode);
    return found ? found->files : std::vector<std::string>{};
}

int VentureEpisodeCatalog::getPuzzleCount(int episode) const
{
    const VentureEpisode* found = episodeAt(episode);
    return found ? static_cast<int>(found->files.size()) : puzzlesPerPack;
}

// The callbacks capture this, so the catalogue must outlive their use. The instance from
// getInstance does; one made on the stack might not.
void VentureEpisodeCatalog::installDownloads() const
{
    GameDataManager::getInstance()->setPuzzleCatalogue(
        {[this] { return getEpisodeCount(); }, [this](int pack) { return getPuzzleCount(pack); }});
}
