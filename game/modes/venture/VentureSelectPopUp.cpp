/*
 * Builds the level carousel of one episode. Each level's status is read from the save, kept, and
 * used to make its card; the base carousel then gets the cards and calls back for page colours and
 * pips. A press on a card's play button returns through the card's callback to onPlayLevel, which
 * sets the skin and informs the owner.
 */
#include "game/modes/venture/VentureSelectPopUp.h"

#include <utility>

#include "engine/content/Sprite.h"
#include "game/app/LayoutMetrics.h"
#include "game/data/GameDataManager.h"
#include "game/modes/venture/VentureEpisodeTable.h"
#include "game/modes/venture/VenturePopUp.h"

bool VentureSelectPopUp::init(int episode, int startLevel, PlayCallback onPlayIn, float unitIn, float tileSizeIn)
{
    // The sizes are stored before the loop because createLevelCard reads them from the members.
    unit = unitIn;
    tileSize = tileSizeIn;
    onPlay = std::move(onPlayIn);
    const int count = VentureEpisodeTable::getLevelCount(VentureEpisodeTable::getInstance(), episode);
    GameDataManager* data = GameDataManager::getInstance();
    std::vector<engine::Node*> pages;
    // Filled in level order, so entry i belongs to page i, and complete before the base is
    // initialised, so a pip created from there on finds its status.
    statuses.clear();
    for (int level = 0; level < count; ++level) {
        int previous = 0;
        int status = 0;
        data->getVentureStatus(episode, level, previous, status);
        statuses.push_back(status);
        pages.push_back(createLevelCard(episode, level, status));
    }
    return HorizontalSelectPopUp::init(unit, tileSize, nullptr, nullptr,
                                       [this](engine::Node* page) { return getPageColor(page); }, pages, startLevel,
                                       count, LayoutMetrics::getInstance()->screenSize.width);
}

// The card's callback holds a bare pointer to this carousel, so the card must not be pressed once
// the carousel is gone.
VenturePopUp* VentureSelectPopUp::createLevelCard(int episode, int level, int status)
{
    auto* card = new VenturePopUp();
    card->init(episode, level, status, [this](int chosen) { onPlayLevel(chosen); }, unit, tileSize);
    card->autorelease();
    card->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return card;
}

engine::Color3B VentureSelectPopUp::getPageColor(engine::Node* page) const
{
    const auto* card = dynamic_cast<const VenturePopUp*>(page);
    return card != nullptr ? card->getCardColor() : engine::Color3B::BLACK;
}

// The skin and both colours come from the page in front, the level number from the card that was
// pressed, so this counts on the two being the same card.
void VentureSelectPopUp::onPlayLevel(int level)
{
    const auto* card = dynamic_cast<const VenturePopUp*>(getCurrentPage());
    if (card == nullptr)
        return;
    // Saved before the callback, so the level starts in its own skin.
    LayoutMetrics::getInstance()->setCurrentSkin(card->getLevelSkin(), true);
    if (onPlay)
        onPlay(level, card->getColorA(), card->getColorB());
}

engine::Node* VentureSelectPopUp::createPipOutline(int index)
{
    // An index without a recorded status counts as 0 and gives a locked, black pip.
    const int status =
        index >= 0 && index < static_cast<int>(statuses.size()) ? statuses[static_cast<std::size_t>(index)] : 0;
    engine::Sprite* outline = engine::Sprite::createWithFile("pipOutline.png");
    if (outline == nullptr)
        return nullptr;
    // The carousel tints and fades the node it gets; the pictures inside keep the status colours.
    engine::Node* pip = engine::Node::create();
    const engine::Size size = outline->getContentSize();
    pip->setContentSize(size);
    pip->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    const engine::Color3B ink = status > 0 ? engine::Color3B::WHITE : engine::Color3B::BLACK;
    outline->setPosition(size.width / 2.0f, size.height / 2.0f);
    outline->setColor(ink);
    outline->setName("outline");
    pip->addChild(outline);
    if (engine::Sprite* crown = engine::Sprite::createWithFile("pipCrown.png")) {
        // One full outline height above the outline's centre: for a 20 high outline the crown's
        // centre is at 10 + 20 = 30, outside the pip's own content size.
        crown->setPosition(size.width / 2.0f, size.height / 2.0f + size.height);
        crown->setColor(ink);
        // The crown is there for a lower status too, only hidden: status 1 gives a white outline
        // alone, 2 a white outline with its crown.
        crown->setVisible(status > 1);
        crown->setName("crown");
        pip->addChild(crown);
    }
    return pip;
}
