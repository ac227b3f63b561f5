#pragma once

namespace engine {

// The device the program presents itself as. A desktop has no idiom or screen scale of its
// own, so the application shell chooses a profile at launch (a phone or a tablet and its
// scale); until then the screen is of no known idiom at scale 1.
struct DeviceProfile {
    enum class Idiom { UNSPECIFIED = -1, PHONE = 0, PAD = 1 };

    Idiom idiom = Idiom::UNSPECIFIED;
    float scale = 1.0f;

    static const DeviceProfile& getCurrent();
    static void setCurrent(const DeviceProfile& profile);
};

} // namespace engine
