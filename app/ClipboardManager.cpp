#include "app/ClipboardManager.h"

#include "circuit/chip.h"

ClipboardManager::ClipboardManager() = default;
ClipboardManager::~ClipboardManager() = default;
