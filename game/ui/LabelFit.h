// Fits a label's text into a box at the largest size it fits: words whole, lines broken only
// where engine::LineBreaks lets them break; a word wider than the box is shrunk whole, and
// broken, with a hyphen, only where shrinking would make it too small to read (Chinese, Japanese
// and Korean words are cut without one, where the label cuts them).
#pragma once

#include <string>
#include <vector>

namespace engine {
class Label;
}

class LabelFit {
public:
    // The share of its size down to which a label shrinks with its words whole. A button's
    // label is made at half the button's height: at the phone's window about 30 px, so at 0.45
    // its letters are still about 14 px high and read at a glance, and most compound words of
    // the option labels stay whole ("Soundeffekte" needs 0.5). Below that a word rather breaks,
    // with a hyphen, than shrinks further ("geluidseffec-ten").
    static constexpr float kWholeWordFloor = 0.45f;
    // Sizes are tried on a grid of this share of the size the label is made with, so labels
    // made at one size end at shared sizes (and share their font atlases).
    static constexpr float kStep = 0.05f;
    // A word broken inside keeps at least this many letters on each side of the hyphen: a
    // broken-off "e" reads as a stray letter, not as the end of its word.
    static constexpr int kLeastPart = 3;

    // Sets the label (system or TrueType font, wrapping at maxWidth) to the largest size on the
    // grid at which its words are whole, its lines no wider than maxWidth and its drawn letters
    // (engine::Label::getDrawnBox) no taller than maxHeight, down to kWholeWordFloor. Below the
    // floor, a word still wider than maxWidth is broken with a hyphen (the label's text then
    // holds the hyphen and the line break), and the size goes on down only while the letters
    // are too tall. Returns the number of sizes tried; 0 when the label fits as it is.
    static int fit(engine::Label* label, float maxWidth, float maxHeight);

    // Sets the label to the largest size on the grid of `start` above its present size at which
    // its lines, broken only between words and set `leading` times the face's own line height
    // apart, are no wider than maxWidth and its drawn letters no taller than maxHeight. Returns
    // false, leaving the label as it was, when none does.
    static bool fitCloserSet(engine::Label* label, float start, float maxWidth, float maxHeight, float leading);

    // Moves the label, anchored at its middle in height, so that its drawn letters' middle is
    // at that height: lines set closer than the face's own, or a face whose line box reaches
    // far above or below its letters, leave the letters off the middle of the box.
    static void centreLetters(engine::Label* label, float x, float middle);

    // The pieces a line of a label never breaks inside while each fits a line: the text between
    // the places where a line may break (engine::LineBreaks), without their spaces. Words in
    // Korean and the Latin scripts, each Chinese character, and Japanese words: a label keeps a
    // Japanese phrase whole where it fits a line, and breaks one that does not between its words.
    // language: the text's, as the label has it.
    static std::vector<std::string> unbreakablePieces(const std::string& text, const std::string& language = {});

    // The widest of the pieces when drawn as the label draws at its present size.
    static float widestPiece(const engine::Label* label, const std::vector<std::string>& pieces);

    // The text with each word wider than maxWidth (drawn as the label draws at its present
    // size) broken with a hyphen and a line break into parts that fit, each at least
    // kLeastPart letters; empty when a word cannot be broken so. Chinese, Japanese and Korean
    // words are left for the label to cut.
    static std::string hyphenated(const engine::Label* label, const std::string& text, float maxWidth);
};
