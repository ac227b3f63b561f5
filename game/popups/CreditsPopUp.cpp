/*
 * Lays out a column of centred text from the bottom up inside a scroll view, then scrolls it after
 * a wait. The add helpers share nextY, the height of the next line's centre: each places its text
 * there and moves it up, so the entry added last stands at the top. init sets the measures, adds
 * the entries, and sizes the content from where nextY ended. After that onShown restarts the wait
 * and update counts it down.
 */
#include "game/popups/CreditsPopUp.h"

#include <array>
#include <utility>

#include "engine/content/Label.h"
#include "engine/ui/ScrollView.h"
#include "game/app/LayoutMetrics.h"
#include "game/app/LocManager.h"
#include "game/app/TextKeys.h"

namespace {

// The people thanked, from the lowest line of the credits up.
constexpr std::array<const char*, 26> kThanked{
    "ada brennholm", "bertil osk",      "carmen de lys",  "dario vetch",    "elin marrow",
    "farid qasemi",  "greta lund",      "hugo tallis",    "ines corvo",     "jonah pell",
    "kaia strand",   "leon abernath",   "mira solvay",    "nils edgren",    "olga tarrant",
    "pablo reyes",   "quinn hartley",   "rosa fenwick",   "sami koivu",     "tove arden",
    "umar rashid",   "vera lindqvist",  "wim de boer",    "xenia pavlova",  "yusuf demir",
    "zoe calder"};

} // namespace

CreditsPopUp::~CreditsPopUp()
{
    // Cleared first, so that nothing later in the teardown can call back into a panel that is
    // partly gone.
    scrollDelay.onComplete = nullptr;
}

bool CreditsPopUp::init(SkinType skin, std::function<void()> onClose)
{
    if (!BasicPopUp::init(skin))
        return false;
    // Not a text key: the close button reads the same in every language.
    addButton("close", getTileColor(2), std::move(onClose), "ui_icon_cancel");

    const float panelWidth = getContentSize().width;
    scrollView = engine::ui::ScrollView::create();
    scrollView->setContentSize(engine::Size(panelWidth, 4.0f * buttonSize.height));
    scrollView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    scrollView->setBounceEnabled(true);
    scrollView->setTouchEnabled(true);
    scrollView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    // These measures must be set before addEntries, since the add helpers read them for each line.
    step = 0.75f * fontSize + 3.0f * LayoutMetrics::getInstance()->gridUnit;
    lineWidth = panelWidth - 3.0f * margin;
    boxWidth = panelWidth - 2.0f * margin;
    nextY = 2.25f * fontSize + 3.0f * LayoutMetrics::getInstance()->gridUnit + margin;
    addEntries();
    // nextY now holds the height reached by the last entry, so the content size can be set only
    // after addEntries.
    scrollView->setInnerContainerSize(engine::Size(panelWidth, nextY - 2.5f * margin));
    scrollView->jumpToTop();
    addChild(scrollView, 1);
    placeScrollView();

    setTitle(LocManager::getInstance()->getText(TextKeys::menu_credits, ""));
    scrollDelay.setDuration(scrollWait);
    // Finished before the callback is attached, so finishing it here cannot start the scroll; the
    // wait begins with the reset in onShown.
    scrollDelay.finish();
    scrollDelay.setCallback([this] { scrollView->scrollToBottom(scrollDuration, false); });
    scheduleUpdate();
    return true;
}

void CreditsPopUp::placeScrollView()
{
    // The view is centred between its lower edge and the top of the panel: with a panel 900 high
    // and bottom at 100, its centre lies at 100 + 800 / 2 = 500.
    const float panelHeight = getContentSize().height + 4.5f * buttonSize.height;
    setBackground(engine::Size(getContentSize().width, panelHeight), backgroundColor);
    const float bottom = cursor.y - buttonSize.height + margin;
    scrollView->setPosition(getContentSize().width / 2.0f, bottom + (panelHeight - bottom) / 2.0f);
}

void CreditsPopUp::addEntries()
{
    // Since the column grows upward, a heading is added after the names it stands over, and the
    // loop's first name becomes the lowest line. New entries must keep this reversed order.
    for (const char* name : kThanked)
        addNameLine(name);
    nextY += 1.5f * step;
    addHeadingLine("special thanks", 1.2f * fontSize);
    nextY += 2.5f * step;
    addHeadingLine("my sincerest thanks to everyone who helped make tilvan what it is today", 5.0f * fontSize);
    nextY += 3.5f * step;
    addCreditPair("tilvan sound engine", "the tilvan team");
    nextY += step;
    addCreditPair("executive producer", "northlight interactive");
    nextY += step;
    addCreditPair("produced by", "small harbour games");
    nextY += 2.5f * step;
    addCreditPair("optimization", "ivo marchetti");
    addCreditPair("production", "hanna welde");
    addCreditPair("playtesting, qa", "ruben okafor");
    addHeadingLine("additional help", 1.2f * fontSize);
    nextY += step;
    addNameLine("clearwater test lab");
    addHeadingLine("quality assurance", 1.2f * fontSize);
    nextY += step;
    addCreditPair("localization", "many tongues localisation");
    nextY += 1.5f * step;
    addNameLine("signe aalto");
    addNameLine("tomas grell");
    addHeadingLine("music", 1.2f * fontSize);
    nextY += 1.5f * step;
    addCreditPair("audio", "linnea farrow");
    nextY += 2.5f * step;
    addCreditPair("created by", "jesper vane");
    nextY += step;
    addCreditPair("thanks for playing", "tilvan.");
}

// Returns null when no label can be made; the callers then count its height as zero and still move
// nextY on. The y given is the line's centre.
engine::Label* CreditsPopUp::addLine(const std::string& text, int style, float width, float y, float heightLimit)
{
    engine::Label* label = LocManager::getInstance()->createLabelWithText(text, style, fontSize);
    if (label == nullptr)
        return nullptr;
    label->setColor(foregroundColor);
    label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
    // The width is set before the shrink, because the wrapping decides the height that is held to
    // the limit.
    label->setMaxLineWidth(width);
    label->shrinkFontToFit(heightLimit);
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(getContentSize().width / 2.0f, y);
    label->setName(text);
    scrollView->addChild(label, 1);
    return label;
}

void CreditsPopUp::addNameLine(const std::string& text)
{
    addLine(text, 0, lineWidth, nextY, 1.2f * fontSize);
    // A fixed advance is enough here, as the text is limited to 1.2 font sizes whatever its
    // length.
    nextY += 1.5f * step;
}

void CreditsPopUp::addHeadingLine(const std::string& text, float heightLimit)
{
    engine::Label* label = addLine(text, 3, lineWidth, nextY, heightLimit);
    const float height = label != nullptr ? label->getContentSize().height : 0.0f;
    // Half the height leads from the heading's centre to its top edge, and two steps of room
    // follow. With a step of 40 and a heading 100 high, nextY rises by 130.
    nextY += 2.0f * step + height / 2.0f;
}

void CreditsPopUp::addCreditPair(const std::string& role, const std::string& name)
{
    engine::Label* roleLabel = addLine(role, 3, boxWidth, nextY, 1.2f * fontSize);
    const float roleHeight = roleLabel != nullptr ? roleLabel->getContentSize().height : 0.0f;
    // The name's height is known only once it is made; it is placed after.
    engine::Label* nameLabel = addLine(name, 0, boxWidth, nextY, 2.2f * fontSize);
    const float nameHeight = nameLabel != nullptr ? nameLabel->getContentSize().height : 0.0f;
    // Leaves half a margin between the role's lower edge and the name's upper edge. With a margin
    // of 20, a role 30 high and a name 50 high, the drop is 10 + 15 + 25 = 50.
    const float drop = 0.5f * margin + roleHeight / 2.0f + nameHeight / 2.0f;
    if (nameLabel != nullptr)
        nameLabel->setPositionY(nextY - drop);
    // The drop is added to the advance as well, so a pair with a taller name pushes the next entry
    // further up.
    nextY += 2.0f * step + drop;
}

void CreditsPopUp::update(float dt)
{
    PopUp::update(dt);
    // The wait counts only the time passed in here; without this call the scroll would not start.
    scrollDelay.update(dt);
}

void CreditsPopUp::onShown()
{
    BasicPopUp::onShown();
    scrollDelay.reset();
}
