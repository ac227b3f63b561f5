// The engine's umbrella header: every public engine header, for programs that use the engine.
#pragma once

