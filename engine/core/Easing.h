#pragma once

namespace engine {

// Quintic ease-out: (t - 1)^5 + 1, steep at first and flat at the end; 0 at 0, 1 at 1.
float quintEaseOut(float t);

} // namespace engine
