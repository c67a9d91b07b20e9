// The automation host over KD20's windows: what the automation objects and the
// bus service ask of the running program, answered by its application object,
// main window, document and view.
#pragma once

#include "automation/AutomationHost.h"

#include <memory>

class CKD20App;

std::unique_ptr<automation::AutomationHost> MakeKd20Host(CKD20App& app);
