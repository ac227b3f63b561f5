// Fits a label's text into a box: first at smaller sizes with its words whole, then, for a
// word that would still not fit, broken inside the word.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Label;
}

class LabelFit {
public:
    // Below this share of its size a label rather breaks a word than shrinks further.
    static constexpr float kWholeWordFloor = 0.6f;
    // Tenths of the size a label is made with; nine steps at most, as the height fit takes.
    static constexpr int kSteps = 9;

    // The label (system or TrueType font, wrapping at maxWidth) shrinks in tenths of its size
    // while a word is wider than maxWidth or its drawn letters are taller than maxHeight
    // (engine::Label::getDrawnBox). A word still too wide at kWholeWordFloor of the size is
    // broken where it meets the edge, and the size goes on down only while the letters are too
    // tall. Returns the steps taken.
    static int fit(engine::Label* label, float maxWidth, float maxHeight);

    // The pieces a line never breaks inside: the words between spaces, with each CJK letter
    // (Chinese, Japanese, Korean) a piece of its own, since lines break between those.
    static std::vector<std::string> unbreakablePieces(const std::string& text);

    // The widest of the pieces when drawn as the label draws at its present size.
    static float widestPiece(const engine::Label* label, const std::vector<std::string>& pieces);
};
