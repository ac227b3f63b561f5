// The one folder that holds every scratch folder of a test process.
#pragma once

#include <string>

namespace tilvan::test {

// A folder of this process under the system's temporary folder ($TMPDIR, else /tmp), made when
// first asked for and removed with everything in it when the process exits. A test program
// that was killed cannot remove its own: the next test program to start removes it, once no
// process of it is left (the folder's owner file stays locked while one is).
const std::string& scratchRoot();

} // namespace tilvan::test
