// A document opener for tests: it records every path it is asked to open, in a
// list the test keeps (the opener itself goes to the dialog services), and
// reports success.
#pragma once

#include <string>
#include <vector>

#include "cam/CamDialog.h"

class RecordingOpener : public CamDocumentOpener {
public:
    explicit RecordingOpener(std::vector<std::string>& opened) : m_opened(opened) {}
    bool OpenDocument(const std::string& path) override {
        m_opened.push_back(path);
        return true;
    }

private:
    std::vector<std::string>& m_opened;
};
