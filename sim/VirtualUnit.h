#pragma once
// Placeholder until the virtual unit lands.
namespace gyvar { class VirtualUnit {}; }
