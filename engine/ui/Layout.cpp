/*
 * Arranges child widgets, paints a colour and an image behind them, clips their drawing and moves
 * focus among them. Changes to the children, size or layout type mark _doLayoutDirty, and the next
 * visit runs the matching layout manager before drawing. Clipping is done by callbacks queued
 * around the children's commands, so the graphics state changes when the renderer executes them,
 * not during the visit. A focus move walks the tree: a layout steps through its children along its
 * own axis, asks upwards when it cannot settle the move, and passes focus down with
 * _isFocusPassing set.
 */
#include "engine/ui/Layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "engine/base/ObjectFactory.h"
#include "engine/base/Color4F.h"
#include "engine/content/DrawNode.h"
#include "engine/content/StencilStateManager.h"
#include "engine/core/Director.h"
#include "engine/renderer/SceneChanges.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/LayerGradient.h"
#include "engine/platform/GLView.h"
#include "engine/renderer/CallbackCommand.h"
#include "engine/renderer/GroupCommand.h"
#include "engine/renderer/Renderer.h"

#include "engine/ui/LinearHorizontalLayoutManager.h"
#include "engine/ui/LinearLayoutParameter.h"
#include "engine/ui/LinearVerticalLayoutManager.h"
#include "engine/ui/RelativeLayoutManager.h"
#include "engine/ui/RelativeLayoutParameter.h"
#include "engine/ui/Scale9Sprite.h"

namespace engine::ui {

namespace {

Ref* createLayoutObject()
{
    return Layout::create();
}

const ObjectFactory::TypeRecord kLayoutType("Layout", &createLayoutObject);

} // namespace

Layout* Layout::create()
{
    auto* layout = new (std::nothrow) Layout();
    return autoreleaseIfInitialised(layout, layout != nullptr && layout->init());
}

// The callback commands are made once and reused by each clipped visit. The renderer is handed
// their raw addresses and runs them after the visit has queued them, so they belong to the layout
// and not to a visit.
Layout::Layout()
    : _stencilStateManager(std::make_unique<StencilStateManager>()),
      _afterDrawStencilCmd(std::make_unique<CallbackCommand>()),
      _afterVisitCmdStencil(std::make_unique<CallbackCommand>()),
      _beforeVisitCmdScissor(std::make_unique<CallbackCommand>()),
      _afterVisitCmdScissor(std::make_unique<CallbackCommand>())
{
}

Layout::~Layout()
{
    // The stencil is not in the child list, so this reference has to be dropped by hand.
    if (_clippingStencil != nullptr) {
        _clippingStencil->release();
    }
}

std::string Layout::getDescription() const
{
    return "Layout";
}

bool Layout::init()
{
    if (!Widget::init()) {
        return false;
    }
    setIgnoreSize(false);
    setContentSize(Size(0.0f, 0.0f));
    setAnchorPoint(Vec2(0.0f, 0.0f));
    _focusSearch = [this](FocusDirection direction, Widget* base) { return findNearestChildIndex(direction, base); };
    return true;
}

void Layout::setGlobalZOrder(float globalZOrder)
{
    Widget::setGlobalZOrder(globalZOrder);
    // The stencil needs the order set separately; otherwise the mask could be drawn at a different
    // point of the queue than the content it cuts.
    if (_clippingStencil != nullptr) {
        _clippingStencil->setGlobalZOrder(globalZOrder);
    }
    for (Node* child : getChildren()) {
        child->setGlobalZOrder(globalZOrder);
    }
}

// Children.

void Layout::prepareChild(Node* child)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyMissingLayoutParameter(widget);
    }
    if (child != nullptr) {
        child->setGlobalZOrder(getGlobalZOrder());
    }
}

void Layout::addChild(Node* child)
{
    if (child == nullptr) {
        return;
    }
    addChild(child, child->getZOrder(), child->getTag());
}

void Layout::addChild(Node* child, int z)
{
    if (child == nullptr) {
        return;
    }
    addChild(child, z, child->getTag());
}

void Layout::addChild(Node* child, int z, int tag)
{
    prepareChild(child);
    Widget::addChild(child, z, tag);
    // Just a mark: ten children added between two visits cost one layout pass.
    _doLayoutDirty = true;
    SceneChanges::note();
}

void Layout::addChild(Node* child, int z, const std::string& name)
{
    prepareChild(child);
    Widget::addChild(child, z, name);
    _doLayoutDirty = true;
    SceneChanges::note();
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
    SceneChanges::note();
}

void Layout::removeAllChildren()
{
    Widget::removeAllChildren();
    _doLayoutDirty = true;
    SceneChanges::note();
}

void Layout::removeAllChildren(bool cleanup)
{
    Widget::removeAllChildren(cleanup);
    _doLayoutDirty = true;
    SceneChanges::note();
}

// Laying out.

void Layout::supplyMissingLayoutParameter(Widget* widget)
{
    LayoutParameter* current = widget->getLayoutParameter();
    switch (_layoutType) {
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        // The cast gives null for a missing parameter and for one of another kind alike. Either is
        // replaced by a fresh one, so margins set on the old parameter are not carried over.
        if (dynamic_cast<LinearLayoutParameter*>(current) == nullptr) {
            widget->setLayoutParameter(LinearLayoutParameter::create());
        }
        break;
    case Type::RELATIVE:
        if (dynamic_cast<RelativeLayoutParameter*>(current) == nullptr) {
            widget->setLayoutParameter(RelativeLayoutParameter::create());
        }
        break;
    default:
        break;
    }
}

void Layout::setLayoutType(Type type)
{
    _layoutType = type;
    // Children added under the previous type may hold parameters that the new manager cannot use.
    for (Node* child : getChildren()) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            supplyMissingLayoutParameter(widget);
        }
    }
    _doLayoutDirty = true;
    SceneChanges::note();
}

void Layout::forceDoLayout()
{
    requestDoLayout();
    doLayout();
}

void Layout::doLayout()
{
    if (!_doLayoutDirty) {
        return;
    }
    // The children are sorted first so that the manager meets them in their final order.
    sortChildren();
    if (LayoutManager* manager = createLayoutManager()) {
        manager->doLayout(this);
    }
    // Cleared last: marks that the manager's own moves put on this layout are dropped too, and do
    // not start another pass at the next visit.
    _doLayoutDirty = false;
}

LayoutManager* Layout::createLayoutManager()
{
    switch (_layoutType) {
    case Type::VERTICAL:
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    default:
        // Without a manager doLayout sorts the children and leaves their positions alone.
        return nullptr;
    }
}

Size Layout::getAccumulatedSize() const
{
    Size total(0.0f, 0.0f);
    int plainWidgets = 0;
    for (Node* child : getChildren()) {
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            const Size inner = layout->getAccumulatedSize();
            total.width += inner.width;
            total.height += inner.height;
            continue;
        }
        auto* widget = dynamic_cast<Widget*>(child);
        if (widget == nullptr) {
            continue;
        }
        ++plainWidgets;
        Size size = widget->getContentSize();
        if (LayoutParameter* parameter = widget->getLayoutParameter()) {
            const Margin& margin = parameter->getMargin();
            // Half of each pair of margins is counted: left 10 and right 20 add 15 to the width.
            size.width += (margin.left + margin.right) * 0.5f;
            size.height += (margin.top + margin.bottom) * 0.5f;
        }
        total.width += size.width;
        total.height += size.height;
    }
    // Without plain widgets the cross-axis share below would divide by zero; there is
    // nothing stacked across, so the sum stands as it is.
    if (plainWidgets == 0) {
        return total;
    }
    // Turns the cross-axis sum into a share per plain widget. Two widgets of 100 by 40 and 50 by
    // 60 in a horizontal layout sum to 150 by 100; the height becomes 100 - 100 / 2 * 1 = 50,
    // giving 150 by 50. Types without an axis keep both sums.
    const float others = static_cast<float>(plainWidgets - 1);
    const float count = static_cast<float>(plainWidgets);
    if (_layoutType == Type::HORIZONTAL) {
        total.height -= total.height / count * others;
    } else if (_layoutType == Type::VERTICAL) {
        total.width -= total.width / count * others;
    }
    return total;
}

// Life cycle and drawing.

void Layout::onEnter()
{
    Widget::onEnter();
    // Not being a child, the stencil is entered here and left in onExit, in step with the layout.
    if (_clippingStencil != nullptr) {
        _clippingStencil->onEnter();
    }
    _doLayoutDirty = true;
    SceneChanges::note();
    _clippingRectDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (_clippingStencil != nullptr) {
        _clippingStencil->onExit();
    }
}

void Layout::setCameraMask(uint16_t mask, bool applyToChildren)
{
    Widget::setCameraMask(mask, applyToChildren);
    if (_clippingStencil != nullptr) {
        _clippingStencil->setCameraMask(mask, applyToChildren);
    }
}

void Layout::onSizeChanged()
{
    Widget::onSizeChanged();
    if (_clippingEnabled && _clippingStencil != nullptr) {
        drawStencil();
    }
    _doLayoutDirty = true;
    SceneChanges::note();
    _clippingRectDirty = true;
    if (_colorLayer != nullptr) {
        _colorLayer->setContentSize(getContentSize());
    }
    if (_gradientLayer != nullptr) {
        _gradientLayer->setContentSize(getContentSize());
    }
    fitBackgroundImage();
}

// Background colour.

void Layout::removeBackgroundLayers()
{
    if (_colorLayer != nullptr) {
        removeProtectedChild(_colorLayer, true);
        _colorLayer = nullptr;
    }
    if (_gradientLayer != nullptr) {
        removeProtectedChild(_gradientLayer, true);
        _gradientLayer = nullptr;
    }
}

void Layout::setBackgroundColorType(BackgroundColorType type)
{
    if (_backgroundColorType == type) {
        return;
    }
    removeBackgroundLayers();
    _backgroundColorType = type;
    // The new layer is filled from the stored values, so colours, opacity and direction set while
    // no layer existed still take effect.
    if (type == BackgroundColorType::SOLID) {
        _colorLayer = LayerColor::create();
        _colorLayer->setContentSize(getContentSize());
        _colorLayer->setOpacity(_backgroundColorOpacity);
        _colorLayer->setColor(_backgroundColor);
        // At -2 the layer lies beneath the background image, which is added at -1.
        addProtectedChild(_colorLayer, -2, -1);
    } else if (type == BackgroundColorType::GRADIENT) {
        _gradientLayer = LayerGradient::create();
        _gradientLayer->setContentSize(getContentSize());
        _gradientLayer->setOpacity(_backgroundColorOpacity);
        _gradientLayer->setStartColor(_gradientStartColor);
        _gradientLayer->setEndColor(_gradientEndColor);
        _gradientLayer->setVector(_gradientVector);
        addProtectedChild(_gradientLayer, -2, -1);
    }
}

void Layout::setBackgroundColor(const Color3B& color)
{
    _backgroundColor = color;
    if (_colorLayer != nullptr) {
        _colorLayer->setColor(color);
    }
}

void Layout::setBackgroundColor(const Color3B& start, const Color3B& end)
{
    _gradientStartColor = start;
    _gradientEndColor = end;
    if (_gradientLayer != nullptr) {
        _gradientLayer->setStartColor(start);
        _gradientLayer->setEndColor(end);
    }
}

void Layout::setBackgroundColorOpacity(uint8_t opacity)
{
    _backgroundColorOpacity = opacity;
    if (_backgroundColorType == BackgroundColorType::SOLID && _colorLayer != nullptr) {
        _colorLayer->setOpacity(opacity);
    } else if (_backgroundColorType == BackgroundColorType::GRADIENT && _gradientLayer != nullptr) {
        _gradientLayer->setOpacity(opacity);
    }
}

void Layout::setBackgroundColorVector(const Vec2& vector)
{
    _gradientVector = vector;
    if (_gradientLayer != nullptr) {
        _gradientLayer->setVector(vector);
    }
}

// Background image.

void Layout::addBackgroundImage()
{
    _backgroundImage = Scale9Sprite::create();
    _backgroundImage->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    addProtectedChild(_backgroundImage, -1, -1);
    _backgroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    _backgroundImage->setRenderingType(_backgroundImageNineSlice ? Scale9Sprite::RenderingType::SLICE
                                                                 : Scale9Sprite::RenderingType::SIMPLE);
}

void Layout::loadBackgroundImage()
{
    if (_backgroundImageTextureType == 0) {
        _backgroundImage->initWithFile(_backgroundImageFile);
    } else if (_backgroundImageTextureType == 1) {
        _backgroundImage->initWithSpriteFrameName(_backgroundImageFile);
    }
    // The image's natural size, read before fitBackgroundImage can change it, is the size that an
    // image without slicing is given.
    _backgroundImageTextureSize = _backgroundImage->getContentSize();
}

// A nine-patch image brings its own insets from its border marks; the layout's would only
// replace them with a guess.
void Layout::applyBackgroundImageCapInsets()
{
    if (_backgroundImage != nullptr && _backgroundImageNineSlice && !_backgroundImage->isNinePatchImage()) {
        _backgroundImage->setCapInsets(_backgroundImageCapInsets);
    }
}

void Layout::fitBackgroundImage()
{
    if (_backgroundImage == nullptr) {
        return;
    }
    _backgroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    // In a layout of 200 by 100, a 64 by 64 image is stretched to 200 by 100 when sliced;
    // otherwise it stays 64 by 64 and is placed at (100, 50).
    _backgroundImage->setPreferredSize(_backgroundImageNineSlice ? _contentSize : _backgroundImageTextureSize);
}

void Layout::setBackgroundImage(const std::string& file, int textureType)
{
    // An empty name leaves the present image alone. copySubclassProperties and
    // setBackgroundImageNineSlice rely on this when no image was ever chosen.
    if (file.empty()) {
        return;
    }
    if (_backgroundImage == nullptr) {
        addBackgroundImage();
    }
    _backgroundImageFile = file;
    _backgroundImageTextureType = textureType;
    loadBackgroundImage();
    // A fresh image is cut by the layout's insets, not by what the previous image kept.
    applyBackgroundImageCapInsets();
    fitBackgroundImage();
    // Applied after loading, so values set earlier, even before there was a sprite, reach the new
    // image.
    _backgroundImage->setColor(_backgroundImageColor);
    _backgroundImage->setOpacity(_backgroundImageOpacity);
}

void Layout::setBackgroundImageNineSlice(bool nineSlice)
{
    if (nineSlice == _backgroundImageNineSlice) {
        return;
    }
    _backgroundImageNineSlice = nineSlice;
    if (_backgroundImage == nullptr) {
        addBackgroundImage();
        setBackgroundImage(_backgroundImageFile, _backgroundImageTextureType);
    }
    _backgroundImage->setRenderingType(nineSlice ? Scale9Sprite::RenderingType::SLICE
                                                 : Scale9Sprite::RenderingType::SIMPLE);
    fitBackgroundImage();
    applyBackgroundImageCapInsets();
}

void Layout::setBackgroundImageCapInsets(const Rect& capInsets)
{
    _backgroundImageCapInsets = capInsets;
    applyBackgroundImageCapInsets();
}

void Layout::setBackgroundImageColor(const Color3B& color)
{
    _backgroundImageColor = color;
    if (_backgroundImage != nullptr) {
        _backgroundImage->setColor(color);
    }
}

void Layout::setBackgroundImageOpacity(uint8_t opacity)
{
    _backgroundImageOpacity = opacity;
    if (_backgroundImage != nullptr) {
        _backgroundImage->setOpacity(opacity);
    }
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    if (!isVisible()) {
        return;
    }
    // Renderers and child positions are brought up to date before drawing, so a change made since
    // the last frame shows in this one. An invisible layout has returned by now and keeps its
    // dirty mark for a later visit.
    updateRenderers();
    doLayout();
    if (_clippingEnabled && renderer != nullptr) {
        if (_clippingType == ClippingType::SCISSOR) {
            scissorClippingVisit(renderer, parentTransform, parentFlags);
        } else if (_clippingStencil != nullptr) {
            stencilClippingVisit(renderer, parentTransform, parentFlags);
        }
        return;
    }
    Widget::visit(renderer, parentTransform, parentFlags);
}

// Stencil clipping.

void Layout::setClippingEnabled(bool enabled)
{
    if (enabled == _clippingEnabled) {
        return;
    }
    _clippingEnabled = enabled;
    SceneChanges::note();
    if (_clippingType != ClippingType::STENCIL) {
        return;
    }
    if (enabled) {
        _clippingStencil = DrawNode::create(2.0f);
        if (_clippingStencil == nullptr) {
            return;
        }
        _clippingStencil->setGlobalZOrder(getGlobalZOrder());
        if (isRunning()) {
            _clippingStencil->onEnter();
        }
        // No parent holds the stencil, so the layout keeps its own reference until clipping is
        // turned off or the layout is destroyed.
        _clippingStencil->retain();
        drawStencil();
    } else if (_clippingStencil != nullptr) {
        if (isRunning()) {
            _clippingStencil->onExit();
        }
        _clippingStencil->release();
        _clippingStencil = nullptr;
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (type == _clippingType) {
        return;
    }
    const bool wasClipping = _clippingEnabled;
    // Clipping is turned off under the old type and on again under the new one, so that a stencil
    // is freed when leaving STENCIL and built when entering it. Assigning the type alone would
    // leave the old type's node behind, or the new type without one.
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(wasClipping);
}

void Layout::drawStencil()
{
    // The node adds up shapes: without clearing, an earlier, larger size would go on letting
    // content through.
    _clippingStencil->clear();
    const Vec2 corners[] = {Vec2(0.0f, 0.0f), Vec2(_contentSize.width, 0.0f),
                            Vec2(_contentSize.width, _contentSize.height), Vec2(0.0f, _contentSize.height)};
    // The rectangle is in the layout's own coordinates and is visited under its transform, so the
    // clip turns and scales with the layout.
    _clippingStencil->drawPolygon(corners, 4, Color4F(0.0f, 1.0f, 0.0f, 1.0f), 0.0f, Color4F(0.0f, 0.0f, 0.0f, 0.0f));
}

// A clipped visit runs as one render group under the layout's own model-view.
void Layout::beginClippedGroup(Renderer* renderer)
{
    // Each call must be matched by endClippedGroup, or the matrix stack and the group stack stay
    // one level too deep for whatever is drawn next.
    Director* director = Director::getInstance();
    director->pushMatrix(Director::MatrixStackType::MODELVIEW);
    director->loadMatrix(Director::MatrixStackType::MODELVIEW, getModelViewTransform());
    if (_groupCommand == nullptr) {
        _groupCommand = std::make_unique<GroupCommand>(renderer->getGroupCommandManager());
    }
    _groupCommand->init(_globalZOrder);
    renderer->addCommand(_groupCommand.get());
    renderer->pushGroup(_groupCommand->getRenderQueueID());
}

void Layout::endClippedGroup(Renderer* renderer)
{
    renderer->popGroup();
    Director::getInstance()->popMatrix(Director::MatrixStackType::MODELVIEW);
}

void Layout::queueCallback(Renderer* renderer, CallbackCommand& command, std::function<void()> callback,
                           std::initializer_list<uint64_t> state)
{
    command.init(_globalZOrder);
    command.func = std::move(callback);
    command.describeState(state);
    renderer->addCommand(&command);
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Has to come first: the group and the stencil both use the model-view computed here.
    const uint32_t flags = updateModelView(parentTransform, parentFlags);
    beginClippedGroup(renderer);

    StencilStateManager* manager = _stencilStateManager.get();
    // The commands must keep this order: prepare the stencil buffer, draw the mask, let the mask
    // limit drawing, draw the children, restore the state. Content queued outside the last two
    // callbacks would not be cut by this mask.
    manager->onBeforeVisit(_globalZOrder);
    _clippingStencil->visit(renderer, getModelViewTransform(), flags);
    // Both restore or narrow what the clear quad's callbacks set up, which the frame's record
    // describes there: they depend on nothing else.
    queueCallback(renderer, *_afterDrawStencilCmd, [manager] { manager->onAfterDrawStencil(); }, {});

    // Called directly instead of Widget::visit, because the model-view has already been updated
    // above.
    visitChildrenInOrder(renderer, flags, true);

    queueCallback(renderer, *_afterVisitCmdStencil, [manager] { manager->onAfterVisit(); }, {});
    endClippedGroup(renderer);
}

// Scissor clipping.

Layout* Layout::findClippingParent() const
{
    // The search goes up through layouts and stops at the first node of another kind, even if a
    // clipping layout lies above that.
    for (const Node* node = getParent(); node != nullptr; node = node->getParent()) {
        auto* layout = dynamic_cast<const Layout*>(node);
        if (layout == nullptr) {
            return nullptr;
        }
        if (layout->isClippingEnabled()) {
            return const_cast<Layout*>(layout);
        }
    }
    return nullptr;
}

const Rect& Layout::getClippingRect()
{
    if (!_clippingRectDirty) {
        return _clippingRect;
    }
    const Vec2 world = localToWorld(Vec2(0.0f, 0.0f));
    const AffineTransform toWorld = getAffineTransformToWorld();
    const float width = _contentSize.width * toWorld.a;
    const float height = _contentSize.height * toWorld.d;
    const Vec2 anchor = getAnchorPoint();
    Rect rect(world.x - width * anchor.x, world.y - height * anchor.y, width, height);
    _clippingParent = findClippingParent();
    if (_clippingParent != nullptr) {
        // The parent's rectangle is already cut by its own clipping parent, so one comparison
        // covers the whole chain. At anchor 0 and scale 1, a 100 by 50 layout at (10, 20) in a
        // parent rectangle of (30, 0, 60, 200) has a left overhang of -20 and a right one of 20: x
        // becomes 30, the width 100 - 20 - 20 = 60, and the result is (30, 20, 60, 50).
        const Rect parentRect = _clippingParent->getClippingRect();
        const float leftOverhang = world.x - parentRect.origin.x;
        if (leftOverhang < 0.0f) {
            rect.origin.x = parentRect.origin.x;
            rect.size.width += leftOverhang;
        }
        const float rightOverhang = world.x + width - (parentRect.origin.x + parentRect.size.width);
        if (rightOverhang > 0.0f) {
            rect.size.width -= rightOverhang;
        }
        const float topOverhang = world.y + height - (parentRect.origin.y + parentRect.size.height);
        if (topOverhang > 0.0f) {
            rect.size.height -= topOverhang;
        }
        const float bottomOverhang = world.y - parentRect.origin.y;
        if (bottomOverhang < 0.0f) {
            rect.origin.y = parentRect.origin.y;
            rect.size.height += bottomOverhang;
        }
        // A layout wholly outside its parent would get a negative size; with 0 it shows nothing.
        rect.size.width = std::max(0.0f, rect.size.width);
        rect.size.height = std::max(0.0f, rect.size.height);
    }
    _clippingRect = rect;
    _clippingRectDirty = false;
    return _clippingRect;
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // Moved or resized since the last frame, or a parent was: the world rectangle is stale.
    if ((parentFlags & 3u) != 0u || _transformUpdated) {
        _clippingRectDirty = true;
    }
    beginClippedGroup(renderer);

    // The scissor found before it comes from the commands before, which the record describes.
    const Rect& clip = getClippingRect();
    // The callback reads the rectangle when it runs, so its four values are given here for the
    // record to tell a moved or resized clip from an unchanged one.
    queueCallback(renderer, *_beforeVisitCmdScissor, [this] { onBeforeVisitScissor(); },
                  {CallbackCommand::bits(clip.origin.x), CallbackCommand::bits(clip.origin.y),
                   CallbackCommand::bits(clip.size.width), CallbackCommand::bits(clip.size.height)});
    Widget::visit(renderer, parentTransform, parentFlags);
    // Puts back what the command before it found.
    queueCallback(renderer, *_afterVisitCmdScissor, [this] { onAfterVisitScissor(); }, {});

    endClippedGroup(renderer);
}

void Layout::onBeforeVisitScissor()
{
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    Renderer* renderer = director->getRenderer();
    if (view == nullptr || renderer == nullptr) {
        return;
    }
    // What was in force is kept for onAfterVisitScissor: inside another scissor layout the test is
    // already on, and that layout's rectangle has to come back afterwards.
    _scissorOldState = view->isScissorEnabled();
    if (!_scissorOldState) {
        renderer->setScissorTest(true);
    }
    const Rect clip = getClippingRect();
    _clippingOldRect = view->getScissorRect();
    if (!clip.equals(_clippingOldRect)) {
        view->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
    }
}

void Layout::onAfterVisitScissor()
{
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    Renderer* renderer = director->getRenderer();
    if (view == nullptr || renderer == nullptr) {
        return;
    }
    // If scissoring was on before, the outer rectangle returns, unless it equals the one just
    // used. If it was off, turning the test off is enough, as the old rectangle then has no
    // effect.
    if (_scissorOldState) {
        if (!_clippingOldRect.equals(_clippingRect)) {
            view->setScissorInPoints(_clippingOldRect.origin.x, _clippingOldRect.origin.y, _clippingOldRect.size.width,
                                     _clippingOldRect.size.height);
        }
    } else {
        renderer->setScissorTest(false);
    }
}

// Cloning.

Widget* Layout::createEmptyClone()
{
    return Layout::create();
}

void Layout::copySubclassProperties(Widget* model)
{
    auto* layout = dynamic_cast<Layout*>(model);
    if (layout == nullptr) {
        return;
    }
    // Set before the image is loaded, so that the image is fitted for the right mode.
    setBackgroundImageNineSlice(layout->_backgroundImageNineSlice);
    setBackgroundImage(layout->_backgroundImageFile, layout->_backgroundImageTextureType);
    setBackgroundImageCapInsets(layout->_backgroundImageCapInsets);
    setBackgroundColorType(layout->_backgroundColorType);
    setBackgroundColor(layout->_backgroundColor);
    setBackgroundColor(layout->_gradientStartColor, layout->_gradientEndColor);
    setBackgroundColorOpacity(layout->_backgroundColorOpacity);
    setBackgroundColorVector(layout->_gradientVector);
    setLayoutType(layout->_layoutType);
    // This may build a stencil for the type the clone starts with; if the model's type differs,
    // setClippingType below turns clipping off and on again and so replaces it.
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    _isInterceptTouch = layout->_isInterceptTouch;
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
}

// Focus navigation.

namespace {

using FocusDirection = Widget::FocusDirection;

bool isLayoutNode(const Node* node)
{
    return dynamic_cast<const Layout*>(node) != nullptr;
}

// Where a widget sits for focus distances: the centre of what it shows (for a layout, of what
// its children take up), in world space.
Vec2 worldCenterOf(const Widget* widget)
{
    const auto* layout = dynamic_cast<const Layout*>(widget);
    const Size size = layout != nullptr ? layout->getAccumulatedSize() : widget->getContentSize();
    return widget->localToWorld(Vec2(size.width * 0.5f, size.height * 0.5f));
}

// Whether a layout of this type steps through its children for the direction.
bool stepsAlong(Layout::Type type, FocusDirection direction)
{
    const bool sideways = direction == FocusDirection::LEFT || direction == FocusDirection::RIGHT;
    return (type == Layout::Type::HORIZONTAL && sideways) || (type == Layout::Type::VERTICAL && !sideways);
}

// What a move that goes nowhere answers: the widget holding focus, not the layout the question
// came up through.
Widget* stayingWidget(Widget* current)
{
    Widget* focused = Widget::getFocusedWidget();
    return focused != nullptr ? focused : current;
}

// True for the directions that go to higher child indices; left and up go to lower ones.
bool isForward(FocusDirection direction)
{
    return direction == FocusDirection::RIGHT || direction == FocusDirection::DOWN;
}

// The least (or greatest) whole-number distance from a point to a focus target inside the
// layout, nested layouts included.
float extremeDistance(const Layout& layout, const Vec2& from, bool nearest)
{
    // Starts at the opposite extreme so that the first target replaces it. Recursion enters a
    // nested layout just when it is a focus target, which means it has a target inside and does
    // not hand this start value back.
    float best = nearest ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest();
    for (Node* child : layout.getChildren()) {
        if (!Layout::isFocusTarget(child)) {
            continue;
        }
        float distance = 0.0f;
        if (auto* inner = dynamic_cast<Layout*>(child)) {
            distance = extremeDistance(*inner, from, nearest);
        } else {
            // Fractions are dropped, so 12.9 and 12.2 both count as 12.
            distance = std::trunc(from.distance(worldCenterOf(static_cast<Widget*>(child))));
        }
        best = nearest ? std::min(best, distance) : std::max(best, distance);
    }
    return best;
}

// The index of the child focus target nearest to (or farthest from) base; the first wins ties.
int extremeChildIndex(const Layout& layout, const Widget* base, bool nearest)
{
    const Vec2 from = worldCenterOf(base);
    const auto& children = layout.getChildren();
    int best = 0;
    bool found = false;
    float bestDistance = 0.0f;
    for (int i = 0; i < static_cast<int>(children.size()); ++i) {
        Node* child = children.at(i);
        if (!Layout::isFocusTarget(child)) {
            continue;
        }
        const auto* inner = dynamic_cast<const Layout*>(child);
        const float distance = inner != nullptr ? extremeDistance(*inner, from, nearest)
                                                : from.distance(worldCenterOf(static_cast<Widget*>(child)));
        // With distances 30, 10 and 10 the nearest is index 1 and the farthest index 0. The found
        // flag is needed because bestDistance starts at 0, and no distance is less than that.
        if (!found || (nearest ? distance < bestDistance : distance > bestDistance)) {
            best = i;
            bestDistance = distance;
            found = true;
        }
    }
    return best;
}

} // namespace

bool Layout::isFocusTarget(const Node* node)
{
    const auto* widget = dynamic_cast<const Widget*>(node);
    if (widget == nullptr || !widget->isFocusEnabled()) {
        return false;
    }
    const auto* layout = dynamic_cast<const Layout*>(widget);
    if (layout == nullptr) {
        return true;
    }
    // A layout that keeps focus from its children, or has no child to give it to, would only
    // hand the question back to whoever entered it.
    if (!layout->_passFocusToChild) {
        return false;
    }
    const auto& children = layout->getChildren();
    // Looks through nested layouts, so a layout counts when at least one focusable plain widget
    // can be reached inside it. That is why passing focus down to a target ends at a plain widget.
    return std::any_of(children.begin(), children.end(), [](const Node* child) { return isFocusTarget(child); });
}

// Works in two modes. When this layout holds focus or _isFocusPassing is set, focus is going into
// it: it offers the move to its children and, failing that, to its parent. Otherwise a child asks
// where to go: along the layout's axis stepFocus looks for a sibling; across it the question goes
// up with this layout as the current widget, or focus stays where it is.
Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    if (_isFocusPassing || isFocused()) {
        // Good for one call; left set, the next question from a child would be taken for focus
        // coming in.
        _isFocusPassing = false;
        auto* parent = dynamic_cast<Layout*>(_parent);
        if (_passFocusToChild) {
            Widget* next = passFocusToChild(direction, current);
            // A plain widget ends the search. Getting a layout back means that no child took
            // focus, so the parent is tried; without a parent that answer stands.
            if (!isLayoutNode(next) || parent == nullptr) {
                return next;
            }
        } else if (parent == nullptr) {
            return this;
        }
        // The parent is put into the passing mode so that it searches among its own children by
        // distance instead of stepping on from this one.
        parent->_isFocusPassing = true;
        return parent->findNextFocusedWidget(direction, this);
    }
    // current has to hold focus, or be a layout that stands for the holder inside it; another
    // widget is returned as it is.
    if (current == nullptr || !(current->isFocused() || isLayoutNode(current))) {
        return current;
    }
    if (_layoutType != Type::HORIZONTAL && _layoutType != Type::VERTICAL) {
        return stayingWidget(current);
    }
    if (stepsAlong(_layoutType, direction)) {
        return isForward(direction) ? getNextFocusedWidget(direction, current)
                                    : getPreviousFocusedWidget(direction, current);
    }
    // In a horizontal row that is the last child of an outermost vertical column, DOWN finds the
    // row at the edge, so focus stays unless an ancestor loops that way. With another child below
    // the row, the question goes up.
    if (!isAtContainerEdge(this, direction) || ancestorLoopsFocus(current, direction)) {
        return Widget::findNextFocusedWidget(direction, this);
    }
    return stayingWidget(current);
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current)
{
    const auto& children = getChildren();
    if (std::none_of(children.begin(), children.end(), [](const Node* child) { return isFocusTarget(child); })) {
        return this;
    }
    // Distances are measured from the focus holder, not from current, which may be a layout. There
    // may be no holder; the built-in searches then take the first target.
    Widget* base = getFocusedWidget();
    chooseChildSearch(direction, base);
    const int index = _focusSearch ? _focusSearch(direction, base) : findNearestChildIndex(direction, base);
    return handFocusTo(focusTargetNear(index), direction, current);
}

Widget* Layout::handFocusTo(Widget* target, FocusDirection direction, Widget* current)
{
    // A layout as target does not get focus itself: it is put into the passing mode and asked in
    // turn, level by level, until a plain widget is reached and gets the event below.
    if (auto* layout = dynamic_cast<Layout*>(target)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    // Without a widget to take it from, focus still leaves whoever holds it.
    dispatchFocusEvent(current != nullptr ? current : getFocusedWidget(), target);
    return target;
}

Widget* Layout::focusTargetNear(int index) const
{
    const auto& children = getChildren();
    const int count = static_cast<int>(children.size());
    // With five children, index 3 and targets at 1 and 4, the forward loop returns child 4; if
    // child 1 is the one target, the backward loop reaches it by way of 2. An index past the end
    // is clamped to the count, and the search then runs backwards from the last child.
    const int start = std::clamp(index, 0, count);
    for (int i = start; i < count; ++i) {
        if (isFocusTarget(children.at(i))) {
            return static_cast<Widget*>(children.at(i));
        }
    }
    for (int i = start - 1; i >= 0; --i) {
        if (isFocusTarget(children.at(i))) {
            return static_cast<Widget*>(children.at(i));
        }
    }
    return nullptr;
}

void Layout::chooseChildSearch(FocusDirection direction, Widget* base)
{
    // Without a mover there is nothing to compare, and the search chosen before stays.
    if (base == nullptr) {
        return;
    }
    const Widget* first = findFirstPlainWidget();
    if (first == nullptr) {
        return;
    }
    // Entering from the side the children start on picks the child closest to the mover;
    // entering from beyond them (a wrap) picks the one at the far end.
    const Vec2 from = worldCenterOf(base);
    const Vec2 start = worldCenterOf(first);
    // Moving RIGHT from x 50 towards a first widget at x 200 picks the nearest child; from x 400,
    // after a wrap, the farthest. World y grows upwards, so UP from below the first widget and
    // DOWN from above it pick the nearest.
    bool nearest = true;
    switch (direction) {
    case FocusDirection::LEFT:
        nearest = from.x > start.x;
        break;
    case FocusDirection::RIGHT:
        nearest = !(from.x > start.x);
        break;
    case FocusDirection::UP:
        nearest = from.y < start.y;
        break;
    case FocusDirection::DOWN:
        nearest = from.y > start.y;
        break;
    }
    if (nearest) {
        _focusSearch = [this](FocusDirection dir, Widget* mover) { return findNearestChildIndex(dir, mover); };
    } else {
        _focusSearch = [this](FocusDirection dir, Widget* mover) { return findFarthestChildIndex(dir, mover); };
    }
}

int Layout::firstFocusTargetIndex() const
{
    const auto& children = getChildren();
    for (int i = 0; i < static_cast<int>(children.size()); ++i) {
        if (isFocusTarget(children.at(i))) {
            return i;
        }
    }
    return 0;
}

int Layout::findNearestChildIndex(FocusDirection, Widget* base) const
{
    // With no mover, or when the layout itself is the mover, a distance says nothing, so the first
    // target is taken. The direction is there to fit _focusSearch and plays no part.
    if (base == nullptr || base == this) {
        return firstFocusTargetIndex();
    }
    return extremeChildIndex(*this, base, true);
}

int Layout::findFarthestChildIndex(FocusDirection, Widget* base) const
{
    if (base == nullptr || base == this) {
        return firstFocusTargetIndex();
    }
    return extremeChildIndex(*this, base, false);
}

float Layout::nearestDistanceTo(Widget* base) const
{
    return extremeDistance(*this, worldCenterOf(base), true);
}

float Layout::farthestDistanceTo(Widget* base) const
{
    return extremeDistance(*this, worldCenterOf(base), false);
}

Widget* Layout::findFirstPlainWidget() const
{
    for (Node* child : getChildren()) {
        // Goes into nested layouts before later siblings, and passes over those without widgets.
        // Whether the widget can take focus is not asked: chooseChildSearch needs it as a
        // reference point.
        if (auto* layout = dynamic_cast<Layout*>(child)) {
            if (Widget* found = layout->findFirstPlainWidget()) {
                return found;
            }
        } else if (auto* widget = dynamic_cast<Widget*>(child)) {
            return widget;
        }
    }
    return nullptr;
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current)
{
    return stepFocus(direction, current, -1);
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current)
{
    return stepFocus(direction, current, 1);
}

// Walks the children from current's neighbour in the step direction and hands focus to the first
// target. Of three children with the last one as current, a step of 1 reaches index 3: a looping
// layout goes on at 0, another asks stayOrHandUp. Children that cannot take focus are passed over.
Widget* Layout::stepFocus(FocusDirection direction, Widget* current, int step)
{
    const auto& children = getChildren();
    const int count = static_cast<int>(children.size());
    int index = static_cast<int>(children.getIndex(current));
    // A widget that is not a child of this layout enters it from the near end.
    if (index < 0) {
        // Starting one place outside makes the first step land on index 0 going forward, or on
        // count - 1 going back.
        index = step > 0 ? -1 : count;
    }
    const bool anyTarget =
        std::any_of(children.begin(), children.end(), [](const Node* child) { return isFocusTarget(child); });
    Node* last = current;
    bool wrapped = false;
    for (int i = index + step;; i += step) {
        if (i < 0 || i >= count) {
            if (!_loopFocus) {
                return stayOrHandUp(direction, last, current);
            }
            // Ends the walk when there is nothing to find or the children have been wrapped once
            // already; otherwise a loop without targets would not stop. An empty looping layout
            // also ends here, before a child is read.
            if (!anyTarget || wrapped) {
                return stayingWidget(current);
            }
            wrapped = true;
            i = step > 0 ? 0 : count - 1;
        }
        Node* child = children.at(i);
        if (isFocusTarget(child)) {
            return handFocusTo(static_cast<Widget*>(child), direction, current);
        }
        last = child;
    }
}

Widget* Layout::stayOrHandUp(FocusDirection direction, Node* last, Widget* current)
{
    // Focus stays when no layout above has anything further on in this direction and none of them
    // loops that way. Otherwise the question goes on with this layout standing in for the child.
    if (isAtContainerEdge(last, direction) && !ancestorLoopsFocus(this, direction)) {
        return stayingWidget(current);
    }
    return Widget::findNextFocusedWidget(direction, this);
}

bool Layout::isAtContainerEdge(const Node* node, FocusDirection direction)
{
    // Climbs one level at a time: in each layout that steps along the direction, the node must be
    // the outermost child on that side. In a row of two, RIGHT from the first fails at once, while
    // from the second the row itself is tested within its own parent.
    for (; node != nullptr; node = node->getParent()) {
        const auto* parent = dynamic_cast<const Layout*>(node->getParent());
        if (parent == nullptr) {
            return true;
        }
        const auto& siblings = parent->getChildren();
        const bool first = siblings.front() == node;
        const bool last = siblings.back() == node;
        switch (parent->_layoutType) {
        case Type::HORIZONTAL:
            if ((direction == FocusDirection::LEFT && !first) || (direction == FocusDirection::RIGHT && !last)) {
                return false;
            }
            break;
        case Type::VERTICAL:
            if ((direction == FocusDirection::UP && !first) || (direction == FocusDirection::DOWN && !last)) {
                return false;
            }
            break;
        default:
            return false;
        }
    }
    return true;
}

bool Layout::ancestorLoopsFocus(const Node* node, FocusDirection direction)
{
    if (node == nullptr) {
        return false;
    }
    // Starts above the node, so the node's own setting does not count. A looping layout along the
    // direction answers yes; one looping across it is passed over, and one without an axis ends
    // the search with no.
    for (auto* layout = dynamic_cast<const Layout*>(node->getParent()); layout != nullptr;
         layout = dynamic_cast<const Layout*>(layout->getParent())) {
        if (!layout->_loopFocus) {
            continue;
        }
        if (layout->_layoutType != Type::HORIZONTAL && layout->_layoutType != Type::VERTICAL) {
            return false;
        }
        if (stepsAlong(layout->_layoutType, direction)) {
            return true;
        }
    }
    return false;
}

} // namespace engine::ui
