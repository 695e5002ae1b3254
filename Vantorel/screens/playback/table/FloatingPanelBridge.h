#pragma once

// The bridge belongs to the window now (state/); this path stays for code that names it here.
#include "state/FloatingPanelBridge.h"
