// A gentle two-pole low-pass on interleaved stereo, driven by a 0-100 amount.
#pragma once

namespace audio {

class LowPassFilter {
public:
    // 0 leaves the sound untouched; 100 closes the filter down to a dull rumble.
    void setAmount(float percent, int rate);
    bool isActive() const { return active_; }
    void process(float* stereo, int frames);
    void reset();

private:
    bool active_ = false;
    float coefficient_ = 1;
    float state_[2][2] = {{0, 0}, {0, 0}};
};

}  // namespace audio
