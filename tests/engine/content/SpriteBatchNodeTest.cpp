/*
 * Checks how a batch node keeps its sprites and their descendants in one texture atlas and draws
 * them with one command. The fixture marks each sprite by the position of its texture rect, so the
 * order of the quads in the atlas can be read back as names. Tests change the tree, call visit()
 * where sorting is needed, and compare the atlas order with the names and the stored indices. The
 * others cover growth of the atlas, quads inserted without adding a child, and the size of the
 * draw command.
 */
#include "engine/content/SpriteBatchNode.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Sprite.h"
#include "engine/content/TextureAtlas.h"
#include "engine/renderer/Renderer.h"
#include "tests/engine/content/SpriteTestSupport.h"

namespace engine {
namespace {

class SpriteBatchNodeTest : public test::SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        batch = SpriteBatchNode::createWithTexture(texture(64, 64));
    }

    // Sprites are told apart by the x of their texture rect.
    Sprite* sprite(const std::string& name)
    {
        // The x is the number of sprites marked so far, so the first gets 0, the next 1, and no
        // two share a mark within a test.
        Sprite* s = Sprite::createWithTextureRect(batch->getTexture(),
                                                  Rect(static_cast<float>(marks.size()), 0, 1, 1));
        marks[s->getTextureRect().origin.x] = name;
        return s;
    }
    // Names in atlas order, read from the quads themselves.
    std::vector<std::string> atlasOrder()
    {
        std::vector<std::string> names;
        TextureAtlas* atlas = batch->getTextureAtlas();
        // Multiplying by the texture width undoes the division that made u. As 64 is a power of
        // two this is exact in floating point, so the float key matches: x 3 gives 0.046875 and
        // comes back as 3.
        for (int64_t i = 0; i < atlas->getTotalQuads(); ++i)
            names.push_back(marks[atlas->getQuads()[i].tl.texCoords.u * 64.0f]);
        return names;
    }
    // Every descendant's atlas index is its place in the list.
    void expectConsistentIndices()
    {
        const auto& descendants = batch->getDescendants();
        for (std::size_t i = 0; i < descendants.size(); ++i)
            EXPECT_EQ(descendants[i]->getAtlasIndex(), static_cast<int>(i));
    }
    void visit()
    {
        // No renderer is passed, as these tests want only the sorting; updateTransform() then
        // brings the quads up to date for atlasOrder() to read.
        batch->visit(nullptr, Mat4::IDENTITY, 0);
        batch->updateTransform();
    }

    SpriteBatchNode* batch = nullptr;
    // Maps the x of a sprite's texture rect to its name. Entries stay after a sprite is removed,
    // so a mark is not handed out again.
    std::map<float, std::string> marks;
};

TEST_F(SpriteBatchNodeTest, CapacityDefaultsTo29AndGrowsByAThird)
{
    // Zero and negative capacities both fall back to the default.
    for (int64_t capacity : {0, -5}) {
        SpriteBatchNode* node = SpriteBatchNode::createWithTexture(texture(4, 4), capacity);
        EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 29);
    }
    EXPECT_EQ(SpriteBatchNode::createWithTexture(nullptr), nullptr);
    for (int i = 0; i < 29; ++i)
        batch->addChild(sprite("s"));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    // The thirtieth sprite finds the atlas full. The new capacity fits (29 + 1) * 4 / 3 = 40.
    batch->addChild(sprite("30th"));
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 30);
}

TEST_F(SpriteBatchNodeTest, AddingASpriteAppendsItsSubtree)
{
    Sprite* parent = sprite("parent");
    // The children are attached while the parent is still outside the batch, so adding the parent
    // has to bring in the whole subtree, parent first.
    parent->addChild(sprite("first"));
    parent->addChild(sprite("second"));
    batch->addChild(parent);
    EXPECT_EQ(atlasOrder(), (std::vector<std::string>{"parent", "first", "second"}));
    expectConsistentIndices();
    EXPECT_EQ(parent->getRenderMode(), Sprite::RenderMode::BatchQuad);
    EXPECT_EQ(parent->getBatchNode(), batch);

    // A child added to a batched sprite joins the atlas too.
    parent->addChild(sprite("late"));
    // Only the count is checked, since no visit has sorted the atlas since the late child joined.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 4);
}

TEST_F(SpriteBatchNodeTest, SortingPutsChildrenByZAroundTheirParent)
{
    Sprite* a = sprite("A");
    Sprite* b = sprite("B");
    batch->addChild(a, 0);
    batch->addChild(b, -1);
    visit();
    EXPECT_EQ(atlasOrder(), (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(b->getAtlasIndex(), 0);
    EXPECT_EQ(a->getAtlasIndex(), 1);

    // Children with a negative z come before the parent, those at zero or above come after it, and
    // each group is in ascending z.
    const struct {
        std::vector<int> childZ;
        std::vector<std::string> expected;
    } cases[] = {
        {{-1, 1}, {"c-1", "P", "c1"}},
        {{-2, -1}, {"c-2", "c-1", "P"}},
        {{0, 1}, {"P", "c0", "c1"}},
    };
    for (const auto& c : cases) {
        batch->removeAllChildren();
        Sprite* parent = sprite("P");
        batch->addChild(parent);
        // Added in reverse so that sorting has work to do.
        for (auto z = c.childZ.rbegin(); z != c.childZ.rend(); ++z)
            parent->addChild(sprite("c" + std::to_string(*z)), *z);
        visit();
        EXPECT_EQ(atlasOrder(), c.expected);
        expectConsistentIndices();
    }
}

TEST_F(SpriteBatchNodeTest, RemovingShiftsLaterSpritesDown)
{
    Sprite* first = sprite("first");
    Sprite* middle = sprite("middle");
    Sprite* last = sprite("last");
    // The four quads start as first 0, middle 1, its child 2, last 3. Removing middle takes its
    // child along, so last drops by two, from 3 to 1.
    middle->addChild(sprite("middle's child"));
    for (Sprite* s : {first, middle, last})
        batch->addChild(s);
    batch->removeChild(middle, true);
    EXPECT_EQ(atlasOrder(), (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(last->getAtlasIndex(), 1);
    expectConsistentIndices();
    // Out of the batch, the sprite goes back to drawing its own quad.
    EXPECT_EQ(middle->getRenderMode(), Sprite::RenderMode::Quad);

    batch->removeAllChildren();
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_TRUE(batch->getDescendants().empty());
    EXPECT_EQ(first->getBatchNode(), nullptr);
    // An index of -1 marks a sprite that has no place in an atlas.
    EXPECT_EQ(first->getAtlasIndex(), -1);
}

TEST_F(SpriteBatchNodeTest, ReorderingToTheSameZChangesNothing)
{
    Sprite* s = sprite("s");
    batch->addChild(s, 3);
    visit();
    // The sprite already has z 3, so its place must stay the same. The copy taken next is compared
    // at the end, after a real reorder from 5 to 1 has moved the other sprite in front.
    batch->reorderChild(s, 3);
    std::vector<std::string> before = atlasOrder();
    Sprite* other = sprite("other");
    batch->addChild(other, 5);
    visit();
    batch->reorderChild(other, 1);
    visit();
    EXPECT_EQ(atlasOrder(), (std::vector<std::string>{"other", "s"}));
    EXPECT_EQ(before, (std::vector<std::string>{"s"}));
}

TEST_F(SpriteBatchNodeTest, QuadsFromSpritesAreInsertedWithoutAdoption)
{
    SpriteBatchNode* letters = SpriteBatchNode::createWithTexture(texture(64, 64), 5);
    // One sprite serves as a stamp: it is moved and its quad is copied into the atlas again and
    // again, while the sprite itself does not become a child.
    Sprite* letter = Sprite::createWithTextureRect(letters->getTexture(), Rect(0, 0, 4, 4));
    for (int i = 0; i < 5; ++i) {
        letter->setPosition(Vec2(static_cast<float>(i * 10), 0));
        letters->insertQuadFromSprite(letter, i);
    }
    letter->setPosition(Vec2(1000, 0));
    // Inserting at the front of a full atlas both grows it, (5 + 1) * 4 / 3 = 8, and shifts the
    // five earlier quads up by one.
    letters->insertQuadFromSprite(letter, 0);
    TextureAtlas* atlas = letters->getTextureAtlas();
    EXPECT_EQ(atlas->getCapacity(), 8);  // grew when full
    EXPECT_EQ(atlas->getTotalQuads(), 6);
    // The sprite is 4 wide and centred on its position, so the left edge is 1000 - 2 = 998. The
    // quad placed last in the loop, at 40, is now at index 5 with its left edge at 38.
    EXPECT_FLOAT_EQ(atlas->getQuads()[0].bl.vertices.x, 998.0f);
    EXPECT_FLOAT_EQ(atlas->getQuads()[5].bl.vertices.x, 38.0f);
    EXPECT_EQ(letters->getChildCount(), 0u);
    EXPECT_TRUE(letters->getDescendants().empty());
}

TEST_F(SpriteBatchNodeTest, DrawSubmitsTheWholeAtlasAsOneCommand)
{
    Renderer renderer;
    batch->visit(&renderer, Mat4::IDENTITY, 0);
    // An empty batch leaves the command without vertices.
    EXPECT_EQ(batch->getQuadCommand().getVertexCount(), 0);
    for (int i = 0; i < 3; ++i)
        batch->addChild(sprite("s"));
    batch->visit(&renderer, Mat4::IDENTITY, 0);
    // Each quad has four vertices and six indices, so three sprites make 12 and 18.
    EXPECT_EQ(batch->getQuadCommand().getVertexCount(), 12);
    EXPECT_EQ(batch->getQuadCommand().getIndexCount(), 18);
    batch->setTag(3);
    EXPECT_EQ(batch->getDescription(), "<SpriteBatchNode | tag = 3>");
}

}  // namespace
}  // namespace engine
