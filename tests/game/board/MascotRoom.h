// Watches the lesson mascot frame by frame: the letters it speaks and every other word shown,
// the goal bar and the tiles, each held against what the mascot draws and the shadow it casts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/AffineTransform.h"
#include "engine/content/DrawNode.h"
#include "engine/content/Label.h"
#include "engine/content/RenderTexture.h"
#include "engine/content/Sprite.h"
#include "engine/content/SpriteBatchNode.h"
#include "engine/content/Texture2D.h"
#include "engine/content/TextureAtlas.h"
#include "engine/renderer/backend/Texture2DBackend.h"
#include "engine/ui/RichText.h"
#include "game/scenes/Snake.h"
#include "tests/support/FrameCapture.h"

namespace engine::test {

class MascotRoom {
public:
    // The upright box of a quad's corners, carried into the scene.
    static Rect quadInScene(const V3F_C4B_T2F_Quad& quad, const AffineTransform& toScene)
    {
        const float left = std::min({quad.bl.vertices.x, quad.tl.vertices.x, quad.br.vertices.x, quad.tr.vertices.x});
        const float right = std::max({quad.bl.vertices.x, quad.tl.vertices.x, quad.br.vertices.x, quad.tr.vertices.x});
        const float bottom = std::min({quad.bl.vertices.y, quad.tl.vertices.y, quad.br.vertices.y, quad.tr.vertices.y});
        const float top = std::max({quad.bl.vertices.y, quad.tl.vertices.y, quad.br.vertices.y, quad.tr.vertices.y});
        return transformRect(Rect(left, bottom, right - left, top - bottom), toScene);
    }

    static bool shownOnScreen(const Node* node)
    {
        for (const Node* n = node; n != nullptr; n = n->getParent())
            if (!n->isVisible() || n->getOpacity() == 0)
                return false;
        return true;
    }

    // The letters a label draws now: one quad for each letter its reveal has reached.
    static void addDrawnLetters(Label* label, const Node* scene, std::vector<Rect>& boxes)
    {
        if (label == nullptr || !shownOnScreen(label))
            return;
        const AffineTransform toScene = label->getAffineTransformToAncestor(scene);
        // The system font draws the whole text as one picture.
        if (Sprite* text = label->getTextSprite(); text != nullptr && text->isVisible() && text->getOpacity() != 0)
            if (const Rect drawn = label->getDrawnBox(); drawn.size.width > 0 && drawn.size.height > 0)
                boxes.push_back(transformRect(drawn, toScene));
        for (SpriteBatchNode* batch : label->getBatchNodes()) {
            TextureAtlas* atlas = batch->getTextureAtlas();
            for (int64_t i = 0; i < atlas->getTotalQuads(); ++i)
                boxes.push_back(quadInScene(atlas->getQuads()[i], toScene));
        }
    }

    static void addDrawnLetters(ui::RichText* words, const Node* scene, std::vector<Rect>& boxes)
    {
        if (words == nullptr)
            return;
        for (const auto& line : words->getLineLabels())
            for (Label* label : line)
                addDrawnLetters(label, scene, boxes);
    }

    // The box a label's shown letters cover now; empty when it draws none (a label popped in
    // from nothing draws its letters on one point).
    static Rect drawnLettersBox(Label* label, const Node* scene)
    {
        std::vector<Rect> letters;
        addDrawnLetters(label, scene, letters);
        return boxOf(letters);
    }

    // The smallest box holding every box that covers something.
    static Rect boxOf(const std::vector<Rect>& parts)
    {
        Rect box;
        bool any = false;
        for (const Rect& part : parts) {
            if (part.size.width <= 0 || part.size.height <= 0)
                continue;
            box = any ? box.unionWith(part) : part;
            any = true;
        }
        return box;
    }

    // The box of what a draw node draws now; empty when it draws nothing or is not shown.
    static Rect drawnBox(DrawNode* node, const Node* scene)
    {
        if (node == nullptr || !shownOnScreen(node) || node->getTriangleCount() == 0)
            return Rect();
        const V2F_C4B_T2F* vertices = node->getTriangleVertices();
        Rect drawn(vertices[0].vertices, Size(0, 0));
        for (int i = 1; i < node->getTriangleCount(); ++i)
            drawn = drawn.unionWith(Rect(vertices[i].vertices, Size(0, 0)));
        return transformRect(drawn, node->getAffineTransformToAncestor(scene));
    }

    // What the mascot draws now: its head and body where their quads lie, and its line.
    static Rect drawnSnake(const Node* scene, Snake* snake)
    {
        Rect box;
        bool any = false;
        auto add = [&](const Rect& part) {
            box = any ? box.unionWith(part) : part;
            any = true;
        };
        for (Sprite* part : {snake->getHead(), snake->getBody()})
            if (part->isVisible() && part->getTextureRect().size.width > 0)
                add(quadInScene(part->getQuad(), part->getAffineTransformToAncestor(scene)));
        if (DrawNode* line = snake->getLineNode(); line->getTriangleCount() > 0)
            add(drawnBox(line, scene));
        return box;
    }

    // The shadow as it was last drawn, read back around the mascot: the box of its pixels
    // that are not clear. The read counts rows from the picture's top, the scene from its
    // bottom: the part the scene has from y0 up to y1 starts at row height - y1, and delivered
    // bottom row first, its row r is the scene's y0 + r.
    static Rect drawnShadow(RenderTexture* shadow, const Rect& snake)
    {
        Texture2D* texture = shadow->getTexture();
        const int width = static_cast<int>(texture->getPixelsWide());
        const int height = static_cast<int>(texture->getPixelsHigh());
        const int reach = 100;
        const int x0 = std::clamp(static_cast<int>(snake.getMinX()) - reach, 0, width);
        const int y0 = std::clamp(static_cast<int>(snake.getMinY()) - reach, 0, height);
        const int x1 = std::clamp(static_cast<int>(snake.getMaxX()) + reach, 0, width);
        const int y1 = std::clamp(static_cast<int>(snake.getMaxY()) + reach, 0, height);
        Image part;
        texture->getBackendTexture()->getBytes(static_cast<std::size_t>(x0), static_cast<std::size_t>(height - y1),
            static_cast<std::size_t>(x1 - x0), static_cast<std::size_t>(y1 - y0), false,
            [&part](const unsigned char* pixels, std::size_t w, std::size_t h) { part.assign(pixels, w, h); });
        int left = part.width, right = -1, bottom = part.height, top = -1;
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                if (part.at(x, y)[3] != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::min(bottom, y);
                    top = std::max(top, y);
                }
        if (right < 0)
            return Rect();
        return Rect(static_cast<float>(x0 + left), static_cast<float>(y0 + bottom),
            static_cast<float>(right - left + 1), static_cast<float>(top - bottom + 1));
    }

    // One frame of a scene with the mascot.
    struct Frame {
        const Node* scene = nullptr;
        // None before the mascot comes and after it has gone.
        Snake* snake = nullptr;
        RenderTexture* shadow = nullptr;
        // The letters the mascot speaks, and every letter shown (those among them).
        std::vector<Rect> spoken;
        std::vector<Rect> words;
        // What the HUD draws beside them: each read-out's letters, the badge, each circle.
        std::vector<Rect> hud;
        Rect bar;
        bool barShown = false;
        Rect grid;
        // The layout unit: spoken letters keep three of them clear of the bar shown, two of
        // every part of the HUD.
        float unit = 0.0f;
    };

    // This frame's findings: letters under the mascot or its shadow, spoken letters over the
    // tiles, crowding the bar or a part of the HUD, the mascot over the bar or the tiles.
    void check(const Frame& frame)
    {
        const float margin = 3.0f * frame.unit;
        const float hudMargin = 2.0f * frame.unit;
        const Rect barRoom(frame.bar.origin - Vec2(margin, margin),
            Size(frame.bar.size.width + 2 * margin, frame.bar.size.height + 2 * margin));
        for (const Rect& letter : frame.spoken) {
            ++lettersSeen;
            if (letter.intersectsRect(frame.grid) || (frame.barShown && letter.intersectsRect(barRoom)))
                ++lettersOverBoard;
            const Rect room(letter.origin - Vec2(hudMargin, hudMargin),
                Size(letter.size.width + 2 * hudMargin, letter.size.height + 2 * hudMargin));
            if (std::any_of(frame.hud.begin(), frame.hud.end(), [&room](const Rect& part) {
                    return part.size.width > 0 && part.size.height > 0 && room.intersectsRect(part);
                }))
                ++lettersOverHud;
        }
        Snake* snake = frame.snake;
        if (snake == nullptr || snake->getState() == Snake::kHidden)
            return;
        ++framesOut;
        if (snake->getState() == Snake::kLoweringLine && snake->getPosition() != lastEntry) {
            lastEntry = snake->getPosition();
            entries.push_back({lastEntry.y, snake->getScaleX() < 0});
            shadow = Rect();
            shadowRead = false;
        }
        std::vector<Rect> covers = {drawnSnake(frame.scene, snake)};
        if (shadow.size.width > 0)
            covers.push_back(shadow);
        for (const Rect& cover : covers) {
            for (const Rect& letter : frame.words)
                if (letter.intersectsRect(cover))
                    ++coveredLetters;
            if ((frame.bar.size.width > 0 && cover.intersectsRect(frame.bar)) || cover.intersectsRect(frame.grid))
                ++overBoard;
        }
    }

    // Reads the shadow back where the mascot is now, once at each place it comes to: from then
    // on until it leaves, each frame's letters are held against that too.
    // A read that finds no shadow is not made again at that place: the shadow is drawn in the
    // same frame as the mascot, and each read back waits for the frame's drawing to finish.
    void readShadowOnce(const Frame& frame)
    {
        if (shadowRead || frame.snake == nullptr || frame.shadow == nullptr ||
            frame.snake->getState() == Snake::kHidden)
            return;
        shadow = drawnShadow(frame.shadow, drawnSnake(frame.scene, frame.snake));
        shadowRead = true;
        shadowsMissed += shadow.size.width > 0 ? 0 : 1;
    }

    void clear() { *this = MascotRoom(); }
    // Counts afresh where the mascot stays: its shadow, read there already, still holds.
    void clearCounts()
    {
        shadowsMissed = framesOut = lettersSeen = lettersOverBoard = lettersOverHud = coveredLetters = overBoard = 0;
    }

    struct Entry {
        float y;
        bool fromLeft;
    };
    std::vector<Entry> entries;
    Vec2 lastEntry;
    // The shadow as read back at the mascot's present place, and whether it has been.
    Rect shadow;
    bool shadowRead = false;
    // Places where the read found no shadow: a read of the wrong part of the picture finds
    // none, and then no letter is held against the shadow at all.
    int shadowsMissed = 0;
    int framesOut = 0;
    int lettersSeen = 0;
    int lettersOverBoard = 0;
    int lettersOverHud = 0;
    int coveredLetters = 0;
    int overBoard = 0;
};

} // namespace engine::test
