#pragma once

namespace engine {

// One mipmap level of an image: where its bytes are and how many there are.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int len = 0;
};

}  // namespace engine
