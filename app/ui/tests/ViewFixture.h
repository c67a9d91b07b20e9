// A fixture over ShellTest that opens a copy of an example circuit in KD20's
// window (of a known size) and reaches its view and sheet.
#pragma once

#include "app/ui/tests/ShellFixture.h"

#include "app/ui/CKD20View.h"
#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "document/SchematicSheet.h"

#include <filesystem>
#include <string>
#include <vector>

inline const std::string kExamples = KV_SOURCE_DIR "/examples/";
// The circuits of these tests' own (app/ui/tests/data/).
inline const std::string kTestCircuits = KV_SOURCE_DIR "/app/ui/tests/data/";

// The CAMs of the registry that are no IO cells, in registry order.
inline std::vector<CAMg*> PlainCams() {
    std::vector<CAMg*> cams;
    auto& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        if ((*it)->GetObjectType() == kObjectCam)
            cams.push_back(*it);
    return cams;
}

// The CAM of that instance name, or null.
inline CAMg* CamNamed(const std::string& name) {
    auto& registry = Singleton<CAMManager>::Instance();
    for (auto it = registry.Begin(); it != registry.End(); ++it)
        if ((*it)->GetUserVisibleInstanceName() == name)
            return *it;
    return nullptr;
}

class ViewShellTest : public ShellTest {
protected:
    // Starts KD20 on a copy of the example (or of the circuit of that folder), in a window
    // of a known size.
    void Open(const std::string& example, const std::string& folder = kExamples) {
        const std::string copy = Path(example);
        std::filesystem::copy_file(folder + example, copy,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(Start({copy}));
        m_app->MainFrame()->resize(1280, 960);
        QApplication::processEvents();
        View().PaintSheet();
    }
    CKD20View& View() { return *m_app->View(); }
    SchematicSheet& Sheet() { return View().GetSheet(); }
    QWidget* Viewport() { return View().viewport(); }
};
