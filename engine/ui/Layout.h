#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "engine/renderer/SceneChanges.h"
#include "engine/ui/LayoutProtocol.h"
#include "engine/ui/Widget.h"

namespace engine {
class CallbackCommand;
class DrawNode;
class GroupCommand;
class LayerColor;
class LayerGradient;
class StencilStateManager;
}

namespace engine::ui {

class LayoutManager;
class Scale9Sprite;

// A widget that holds and places other widgets through the layout manager of its type, and
// may clip them, which also limits where they can be touched.
class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    enum class BackgroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    // Autoreleased, or null when init fails.
    static Layout* create();

    ~Layout() override;

    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    void addChild(Node* child) override;
    void addChild(Node* child, int z) override;
    void addChild(Node* child, int z, int tag) override;
    void addChild(Node* child, int z, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildren(bool cleanup) override;
    void onEnter() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;
    bool init() override;
    void onSizeChanged() override;

    void onExit() override;
    void setCameraMask(uint16_t mask, bool applyToChildren = true) override;

    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The world rectangle this layout clips to, within the clipping layouts around it.
    const Rect& getClippingRect();

    void setBackgroundColorType(BackgroundColorType type);
    BackgroundColorType getBackgroundColorType() const { return _backgroundColorType; }
    void setBackgroundColor(const Color3B& color);
    const Color3B& getBackgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(const Color3B& start, const Color3B& end);
    const Color3B& getBackgroundStartColor() const { return _gradientStartColor; }
    const Color3B& getBackgroundEndColor() const { return _gradientEndColor; }
    void setBackgroundColorOpacity(uint8_t opacity);
    uint8_t getBackgroundColorOpacity() const { return _backgroundColorOpacity; }
    void setBackgroundColorVector(const Vec2& vector);
    const Vec2& getBackgroundColorVector() const { return _gradientVector; }

    // An image behind the content; texture type 0 names an image file, 1 a sprite frame.
    // An empty name is ignored.
    void setBackgroundImage(const std::string& file, int textureType = 0);
    // Nine-slice stretches the image over the whole layout; otherwise it keeps its own size.
    void setBackgroundImageNineSlice(bool nineSlice);
    bool isBackgroundImageNineSlice() const { return _backgroundImageNineSlice; }
    void setBackgroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackgroundImageCapInsets() const { return _backgroundImageCapInsets; }
    void setBackgroundImageColor(const Color3B& color);
    const Color3B& getBackgroundImageColor() const { return _backgroundImageColor; }
    void setBackgroundImageOpacity(uint8_t opacity);
    uint8_t getBackgroundImageOpacity() const { return _backgroundImageOpacity; }
    const Size& getBackgroundImageTextureSize() const { return _backgroundImageTextureSize; }

    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    virtual void forceDoLayout();
    virtual void requestDoLayout()
    {
        _doLayoutDirty = true;
        SceneChanges::note();
    }
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return getContentSize(); }
    const RefVector<Node>& getLayoutElements() const override { return getChildren(); }

    // The size the children take up, margins included; what focus search measures a layout by.
    Size getAccumulatedSize() const;

    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }

    // Directional focus: steps along a horizontal or vertical layout, hands the question to
    // the layout above at an edge, and enters child layouts at the child facing the mover.
    using FocusSearch = std::function<int(FocusDirection, Widget*)>;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // A focus-enabled widget that can hold focus: a plain widget, or a layout that passes
    // focus on and holds such a widget.
    static bool isFocusTarget(const Node* node);

protected:
    Layout();

    Widget* createEmptyClone() override;
    void copySubclassProperties(Widget* model) override;

    // Gives a widget child the parameter kind the current type reads, unless it has one.
    void supplyMissingLayoutParameter(Widget* widget);
    void prepareChild(Node* child);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void beginClippedGroup(Renderer* renderer);
    void endClippedGroup(Renderer* renderer);
    // Queues a callback to run where the renderer reaches this layout's commands; `state` is
    // everything its effect on the picture depends on, for the frame's record.
    void queueCallback(Renderer* renderer, CallbackCommand& command, std::function<void()> callback,
                       std::initializer_list<uint64_t> state);
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void drawStencil();
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    Layout* findClippingParent() const;

    void removeBackgroundLayers();
    void addBackgroundImage();
    void loadBackgroundImage();
    void applyBackgroundImageCapInsets();
    void fitBackgroundImage();

    bool _backgroundImageNineSlice = false;
    Scale9Sprite* _backgroundImage = nullptr;
    std::string _backgroundImageFile;
    Rect _backgroundImageCapInsets;
    int _backgroundImageTextureType = 0;
    Size _backgroundImageTextureSize;
    Color3B _backgroundImageColor = Color3B(255, 255, 255);
    uint8_t _backgroundImageOpacity = 255;
    BackgroundColorType _backgroundColorType = BackgroundColorType::NONE;
    LayerColor* _colorLayer = nullptr;
    LayerGradient* _gradientLayer = nullptr;
    Color3B _backgroundColor = Color3B(255, 255, 255);
    Color3B _gradientStartColor = Color3B(255, 255, 255);
    Color3B _gradientEndColor = Color3B(255, 255, 255);
    Vec2 _gradientVector = Vec2(0.0f, -1.0f);
    uint8_t _backgroundColorOpacity = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    bool _scissorOldState = false;
    Rect _clippingOldRect;
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;
    bool _clippingRectDirty = true;
    DrawNode* _clippingStencil = nullptr;
    std::unique_ptr<StencilStateManager> _stencilStateManager;
    std::unique_ptr<CallbackCommand> _afterDrawStencilCmd;
    std::unique_ptr<CallbackCommand> _afterVisitCmdStencil;
    std::unique_ptr<GroupCommand> _groupCommand;
    std::unique_ptr<CallbackCommand> _beforeVisitCmdScissor;
    std::unique_ptr<CallbackCommand> _afterVisitCmdScissor;
    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;
    bool _loopFocus = false;
    bool _passFocusToChild = true;

    // Focus navigation.
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* handFocusTo(Widget* target, FocusDirection direction, Widget* current);
    Widget* focusTargetNear(int index) const;
    void chooseChildSearch(FocusDirection direction, Widget* base);
    int findNearestChildIndex(FocusDirection direction, Widget* base) const;
    int findFarthestChildIndex(FocusDirection direction, Widget* base) const;
    int firstFocusTargetIndex() const;
    float nearestDistanceTo(Widget* base) const;
    float farthestDistanceTo(Widget* base) const;
    Widget* findFirstPlainWidget() const;
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* stepFocus(FocusDirection direction, Widget* current, int step);
    Widget* stayOrHandUp(FocusDirection direction, Node* last, Widget* current);
    static bool isAtContainerEdge(const Node* node, FocusDirection direction);
    static bool ancestorLoopsFocus(const Node* node, FocusDirection direction);

    FocusSearch _focusSearch;
    bool _isFocusPassing = false;
};

} // namespace engine::ui
