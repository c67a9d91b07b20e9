// Small queries over the managers that the editing tests share: the selection,
// the CAMs of one object type, the chips, and rectangles and centres of objects.
#pragma once

#include <algorithm>
#include <vector>

#include "app/SelectionManager.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipManager.h"
#include "circuit/Contact.h"
#include "foundation/Geometry.h"
#include "foundation/Singleton.h"

inline SelectionManager& Selection() {
    return Singleton<SelectionManager>::Instance();
}

inline std::vector<CAMg*> CamsOfType(int type) {
    std::vector<CAMg*> out;
    auto& cams = Singleton<CAMManager>::Instance();
    for (auto it = cams.Begin(); it != cams.End(); ++it)
        if ((*it)->GetObjectType() == type)
            out.push_back(*it);
    return out;
}

inline std::vector<chip*> Chips() {
    return Singleton<ChipManager>::Instance().GetChips();
}

inline IRect DeviceRectOf(const chip& c) {
    int l = 0, t = 0, r = 0, b = 0;
    c.GetDeviceRect(l, t, r, b);
    return IRect{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

inline IPoint CentreOf(const IRect& r) {
    return IPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline IPoint CentreOf(const Contact& c) {
    int l = 0, t = 0, r = 0, b = 0;
    c.GetDeviceRect(l, t, r, b);
    return IPoint{(l + r) / 2, (t + b) / 2};
}
